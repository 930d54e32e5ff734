// The private X server and input helpers shared by the desktop driver's tests.
#include "commctrl.h"
#include "gtk_test_support.h"

#include "qw_gtk.h"

#include <X11/Xutil.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <vector>

namespace {

// Runs a throwaway X server and connects two clients to it: the tests' own Xlib connection g_x and
// the GTK driver. startDisplay has to succeed first, because click, key and screenPixel all work
// through g_x. Faked input only reaches the server; the program under test sees it once pumpUntil
// or pumpFor lets the driver take events in and dispatches the resulting messages.
GPid g_xvfb = 0;

}  // namespace

Display* g_x = nullptr;
bool g_started = false;
std::string g_why;

namespace {

// Closes the connection before killing the server, since Xlib ends the process when it finds its
// server gone. The waitpid is needed because the child is spawned with G_SPAWN_DO_NOT_REAP_CHILD.
void stopXvfb() {
    if (g_x) XCloseDisplay(g_x);
    g_x = nullptr;
    if (g_xvfb > 0) {
        kill(g_xvfb, SIGTERM);
        waitpid(g_xvfb, nullptr, 0);
        g_spawn_close_pid(g_xvfb);
        g_xvfb = 0;
    }
}

}  // namespace

// Starts Xvfb on a display number it picks itself (-displayfd) and connects the driver.
bool startDisplay() {
    static bool tried = false;
    // The first outcome is kept, failure included, so later callers get the same answer and g_why
    // without a second server being spawned.
    if (tried) return g_started;
    tried = true;
    gchar* path = g_find_program_in_path("Xvfb");
    if (!path) {
        g_why = "Xvfb is not installed";
        return false;
    }
    // The vector only borrows path, which is why it is freed after the spawn. Descriptor 1 is the
    // server's standard output, the pipe read through out below.
    std::vector<gchar*> argv{path, (gchar*)"-displayfd", (gchar*)"1", (gchar*)"-screen", (gchar*)"0",
                             (gchar*)"1280x1024x24", (gchar*)"-nolisten", (gchar*)"tcp", nullptr};
    gint out = -1;
    GError* err = nullptr;
    bool spawned = g_spawn_async_with_pipes(nullptr, argv.data(), nullptr,
                                            (GSpawnFlags)(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDERR_TO_DEV_NULL),
                                            nullptr, nullptr, &g_xvfb, nullptr, &out, nullptr, &err);
    g_free(path);
    if (!spawned) {
        g_why = std::string("cannot start Xvfb: ") + (err ? err->message : "?");
        if (err) g_error_free(err);
        return false;
    }
    // Registered as soon as the child exists, so the failure returns further down still leave
    // nobody running.
    atexit(stopXvfb);
    // The display number arrives once the server is ready; give up after 15 s.
    std::string number;
    gint64 deadline = g_get_monotonic_time() + 15 * G_USEC_PER_SEC;
    while (g_get_monotonic_time() < deadline) {
        // The 200 ms poll lets the loop recheck the deadline while the server is silent. Bytes are
        // collected up to the newline: "99\n" gives "99" and the display ":99". A read that
        // returns no byte ends the wait early.
        GPollFD fd{out, G_IO_IN, 0};
        if (g_poll(&fd, 1, 200) <= 0) continue;
        char c;
        if (read(out, &c, 1) != 1) break;
        if (c == '\n') break;
        number += c;
    }
    close(out);
    if (number.empty()) {
        g_why = "Xvfb did not report a display";
        return false;
    }
    std::string display = ":" + number;
    // Has to be set before qw_gtk_start, because GTK takes its display from the environment.
    setenv("DISPLAY", display.c_str(), 1);
    g_x = XOpenDisplay(display.c_str());
    int ev, er, maj, min;
    if (!g_x || !XTestQueryExtension(g_x, &ev, &er, &maj, &min)) {
        g_why = "no XTest on the X server";
        return false;
    }
    // The plain input method of GTK, whatever the machine has configured.
    setenv("GTK_IM_MODULE", "gtk-im-context-simple", 1);
    setenv("NO_AT_BRIDGE", "1", 1);  // no accessibility bus on a private X server
    int argc = 1;
    static char name[] = "platform_gtk_tests";
    static char* args[] = {name, nullptr};
    char** argvp = args;
    if (!qw_gtk_start(&argc, &argvp)) {
        g_why = "the driver could not connect";
        return false;
    }
    g_started = true;
    return true;
}


// Runs the program side (messages) and the display side until done() or the deadline.
bool pumpUntil(const std::function<bool()>& done, int ms) {
    gint64 deadline = g_get_monotonic_time() + (gint64)ms * 1000;
    while (true) {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        // Tested after the queue is drained and before the deadline, so a condition that already
        // holds gives true even with ms 0.
        if (done()) return true;
        if (g_get_monotonic_time() >= deadline) return false;
        qw_gtk_driver()->waitForInput(20);
    }
}

void pumpFor(int ms) {
    pumpUntil([] { return false; }, ms);
}

COLORREF screenPixel(int x, int y) {
    XImage* img = XGetImage(g_x, DefaultRootWindow(g_x), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return CLR_INVALID;
    unsigned long p = XGetPixel(img, 0, 0);
    XDestroyImage(img);
    // Relies on the 24-bit screen requested above, with red in bits 16 to 23: 0xFF8000 becomes
    // RGB(255, 128, 0).
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

void click(int x, int y) {
    XTestFakeMotionEvent(g_x, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(g_x, 1, True, CurrentTime);
    XTestFakeButtonEvent(g_x, 1, False, CurrentTime);
    // Waits until the server has processed the faked events; the driver has still to be pumped
    // before their effect shows.
    XSync(g_x, False);
}

void key(KeySym sym, bool withShift) {
    // Both cases of a letter share one key code, so XK_A without withShift types a small a.
    KeyCode shift = XKeysymToKeycode(g_x, XK_Shift_L), code = XKeysymToKeycode(g_x, sym);
    if (withShift) XTestFakeKeyEvent(g_x, shift, True, CurrentTime);
    XTestFakeKeyEvent(g_x, code, True, CurrentTime);
    XTestFakeKeyEvent(g_x, code, False, CurrentTime);
    if (withShift) XTestFakeKeyEvent(g_x, shift, False, CurrentTime);
    XSync(g_x, False);
}

bool registerTestClass(const char* name, WNDPROC proc, HBRUSH background) {
    static std::set<std::string> registered;
    // A repeated name returns here, and the new proc and background are ignored.
    if (registered.count(name)) return true;
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = name;
    wc.hbrBackground = background;
    if (!RegisterClassA(&wc)) return false;
    InitCommonControls();
    registered.insert(name);
    return true;
}
