// A private desktop for tests that use the real programs as a person does: Xvfb, optionally
// a window manager with a task bar and tray (icewm), the programs on the GTK driver, input
// only through XTest and judgement only from what the screen shows and the files written.
// Every wait polls the screen or the process and is bounded.
//
// Include this header last: Xlib's macros (None, Bool, Status) clash with the Win32 headers.
#pragma once

#include <cairo.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qm_process.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace qm_test {

// One top-level window of a program as the X server has it.
struct XWin {
    unsigned long id = 0;
    std::string title;   // _NET_WM_NAME (UTF-8), else WM_NAME
    std::string wmClass; // "instance.class"
    int x = 0, y = 0, width = 0, height = 0;  // on the root window
    bool viewable = false;
    bool overrideRedirect = false;
    bool hasIcon = false;  // a non-empty _NET_WM_ICON
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

// The root window's pixels at one moment.
class Screen {
public:
    Screen() = default;
    explicit Screen(XImage* img) : img_(img) {}
    Screen(Screen&& o) noexcept : img_(o.img_) { o.img_ = nullptr; }
    Screen& operator=(Screen&& o) noexcept {
        std::swap(img_, o.img_);
        return *this;
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
    ~Screen() {
        if (img_) XDestroyImage(img_);
    }
    bool ok() const { return img_ != nullptr; }
    int width() const { return img_ ? img_->width : 0; }
    int height() const { return img_ ? img_->height : 0; }
    // 0xRRGGBB; 0xFFFFFFFF outside.
    uint32_t at(int x, int y) const {
        if (!img_ || x < 0 || y < 0 || x >= img_->width || y >= img_->height) return 0xFFFFFFFFu;
        return uint32_t(XGetPixel(img_, x, y)) & 0xFFFFFF;
    }
    // Pixels of the rectangle that differ from `other` by more than `tolerance` in a channel.
    int differing(const Screen& other, int x0, int y0, int w, int h, int tolerance = 0) const {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                uint32_t a = at(x, y), b = other.at(x, y);
                for (int shift = 0; shift <= 16; shift += 8)
                    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) {
                        ++n;
                        break;
                    }
            }
        return n;
    }
    // Pixels of the rectangle within `tolerance` of colour c (0xRRGGBB).
    int count(uint32_t c, int x0, int y0, int w, int h, int tolerance = 0) const {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                uint32_t a = at(x, y);
                bool near = true;
                for (int shift = 0; shift <= 16; shift += 8)
                    near = near && std::abs(int((a >> shift) & 0xFF) - int((c >> shift) & 0xFF)) <= tolerance;
                n += near;
            }
        return n;
    }
    bool writePng(const std::filesystem::path& file) const {
        if (!img_) return false;
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, img_->width, img_->height);
        cairo_surface_flush(s);
        unsigned char* d = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < img_->height; ++y)
            for (int x = 0; x < img_->width; ++x)
                reinterpret_cast<uint32_t*>(d + size_t(y) * stride)[x] = at(x, y);
        cairo_surface_mark_dirty(s);
        bool ok = cairo_surface_write_to_png(s, file.string().c_str()) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(s);
        return ok;
    }

private:
    XImage* img_ = nullptr;
};

class Desktop {
public:
    Desktop() = default;
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;
    ~Desktop() { stopAll(); }

    // Starts Xvfb in `work` and, with `withWm`, icewm on it, waiting until the window manager
    // manages windows and (when it has one) owns the tray. False with the reason in `why`.
    bool start(const std::filesystem::path& work, bool withWm, std::string& why) {
        work_ = work;
        std::filesystem::create_directories(work_);
        if (!startXvfb(work_ / "xvfb.log", xvfb_, display_)) {
            why = "Xvfb is not installed or does not start";
            return false;
        }
        x_ = XOpenDisplay(display_.c_str());
        int ev, er, maj, min;
        if (!x_ || !XTestQueryExtension(x_, &ev, &er, &maj, &min)) {
            why = "no XTest on the X server";
            return false;
        }
        // The tests decide themselves what a failed request means.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        if (!withWm) return true;
        // Its own home: no user configuration, no desktop files, no session to start.
        std::filesystem::path home = work_ / "wm-home";
        std::filesystem::create_directories(home / ".icewm");
        std::ofstream(home / ".icewm" / "preferences")
            << "TaskBarShowClock=0\nTaskBarShowCPUStatus=0\nTaskBarShowNetStatus=0\nTaskBarShowMailboxStatus=0\n"
               "TaskBarShowStartMenu=0\nTaskBarShowWindowListMenu=0\nTaskBarShowWorkspaces=0\nTaskBarShowTray=1\n"
               "ShowTaskBar=1\nTaskBarAtTop=0\nFocusRequestFlashTime=0\nDelayPointerFocus=0\n"
               // Chinese titles readable in failure screenshots.
               "TitleFontNameXft=\"WenQuanYi Zen Hei:size=10\"\nNormalTaskBarFontNameXft=\"WenQuanYi Zen Hei:size=10\"\n"
               "ActiveTaskBarFontNameXft=\"WenQuanYi Zen Hei:size=10:bold\"\n";
        wm_ = spawn({"icewm"}, {"DISPLAY=" + display_, "HOME=" + home.string(), "ICEWM_PRIVCFG=" + (home / ".icewm").string()},
                    home, work_ / "wm.log");
        if (!waitFor([&] { return wmRunning() && trayOwner() != 0; }, 20)) {
            why = "the window manager (icewm) is not installed or does not start";
            return false;
        }
        return true;
    }

    void stopAll() {
        for (pid_t& p : programs_) stop(p);
        programs_.clear();
        stop(wm_);
        if (x_) XCloseDisplay(x_);
        x_ = nullptr;
        stop(xvfb_);
    }

    // The X server goes away, as at the end of a session; only the programs are left.
    void killServer() {
        if (x_) XCloseDisplay(x_);
        x_ = nullptr;
        stop(wm_);
        stop(xvfb_);
    }

    Display* display() const { return x_; }
    const std::string& name() const { return display_; }
    bool withWm() const { return wm_ > 0; }

    // ---- programs ----

    // Starts a program on this display with the GTK driver; stdout and stderr go to `log`.
    pid_t launch(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                 const std::filesystem::path& log, std::vector<std::string> env = {}) {
        // In sanitizer builds: what GLib allocates in its library constructors and what D-Bus
        // caches for the process are theirs (full stacks are needed to tell them apart).
        std::ofstream(work_ / "lsan.supp") << "leak:_dl_init\nleak:libdbus-1.so\nleak:libfontconfig.so\n";
        const char* asan = getenv("ASAN_OPTIONS");
        std::string asanOptions = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "fast_unwind_on_malloc=0";
        env.insert(env.begin(), {"DISPLAY=" + display_, "QUILMAR_DRIVER=gtk", "NO_AT_BRIDGE=1", "GTK_A11Y=none",
                                 "GDK_BACKEND=x11", "ASAN_OPTIONS=" + asanOptions,
                                 "LSAN_OPTIONS=suppressions=" + (work_ / "lsan.supp").string()});
        pid_t pid = spawn(argv, env, cwd, log);
        programs_.push_back(pid);
        return pid;
    }

    // True once `pid` has ended; its wait status goes to `status`. The pid is forgotten.
    bool ended(pid_t pid, int* status = nullptr) {
        for (pid_t& p : programs_)
            if (p == pid) {
                int st = 0;
                if (waitpid(pid, &st, WNOHANG) != pid) return false;
                p = 0;
                statuses_.push_back({pid, st});
                break;
            }
        for (auto& [p, st] : statuses_)
            if (p == pid) {
                if (status) *status = st;
                return true;
            }
        return false;
    }
    bool endsWithin(pid_t pid, double seconds, int* status = nullptr) {
        for (double deadline = now() + seconds; now() < deadline; pause(0.05))
            if (ended(pid, status)) return true;
        return ended(pid, status);
    }

    // Polls cond every 50 ms; false at the deadline.
    template <class C>
    bool waitFor(C cond, double seconds) {
        for (double deadline = now() + seconds;; pause(0.05)) {
            if (cond()) return true;
            if (now() >= deadline) return false;
        }
    }
    // As waitFor, but gives up as soon as `pid` ends.
    template <class C>
    bool waitWhileRunning(pid_t pid, C cond, double seconds) {
        for (double deadline = now() + seconds;; pause(0.05)) {
            if (cond()) return true;
            if (now() >= deadline || ended(pid)) return false;
        }
    }

    // ---- windows ----

    // The top-level windows of `pid` (by _NET_WM_PID), framed or not, in stacking order.
    std::vector<XWin> windowsOf(pid_t pid) {
        std::vector<XWin> out;
        XSync(x_, False);
        collect(DefaultRootWindow(x_), pid, 0, out);
        return out;
    }
    std::vector<XWin> viewableWindowsOf(pid_t pid) {
        std::vector<XWin> out;
        for (XWin& w : windowsOf(pid))
            if (w.viewable) out.push_back(w);
        return out;
    }
    // Waits for a viewable window of `pid` that `pred` accepts.
    template <class P>
    bool waitForWindow(pid_t pid, P pred, XWin& found, double seconds = 30) {
        return waitWhileRunning(pid, [&] {
            for (const XWin& w : viewableWindowsOf(pid))
                if (pred(w)) {
                    found = w;
                    return true;
                }
            return false;
        }, seconds);
    }
    bool windowGone(pid_t pid, unsigned long id) {
        for (const XWin& w : viewableWindowsOf(pid))
            if (w.id == id) return false;
        return true;
    }

    // The tray's owner window (0 without a tray).
    unsigned long trayOwner() {
        return XGetSelectionOwner(x_, XInternAtom(x_, "_NET_SYSTEM_TRAY_S0", False));
    }

    // ---- the pointer and the keyboard ----

    void move(int x, int y) {
        XTestFakeMotionEvent(x_, -1, x, y, CurrentTime);
        XSync(x_, False);
    }
    void button(bool down, unsigned b = 1) {
        XTestFakeButtonEvent(x_, b, down ? True : False, CurrentTime);
        XSync(x_, False);
    }
    // A move there first, and a short rest before the press, as a hand would.
    void click(int x, int y, unsigned b = 1) {
        move(x, y);
        pause(0.1);
        button(true, b);
        button(false, b);
    }
    void doubleClick(int x, int y) {
        move(x, y);
        pause(0.1);
        for (int i = 0; i < 2; ++i) {
            button(true);
            button(false);
            pause(0.05);
        }
    }
    // Press at `from`, move there in steps, release at `to`.
    void drag(int fx, int fy, int tx, int ty, int steps = 10) {
        move(fx, fy);
        pause(0.1);
        button(true);
        for (int i = 1; i <= steps; ++i) {
            pause(0.03);
            move(fx + (tx - fx) * i / steps, fy + (ty - fy) * i / steps);
        }
        pause(0.1);
        button(false);
    }

    // A key by keysym, with Shift when the keysym sits on the shifted level, and with the
    // modifier keysyms given held around it. Keysyms without a key get a spare keycode.
    void key(KeySym sym, const std::vector<KeySym>& modifiers = {}) {
        press(sym, modifiers);
        pause(0.02);
    }
    // Keys sent in one burst, as a fast typist's: nothing waits between them.
    void keysAtOnce(const std::vector<std::pair<KeySym, std::vector<KeySym>>>& strokes) {
        for (const auto& [sym, mods] : strokes) press(sym, mods);
    }
    void press(KeySym sym, const std::vector<KeySym>& modifiers) {
        bool shift = false;
        KeyCode code = keyFor(sym, shift);
        if (!code) return;
        std::vector<KeyCode> held;
        for (KeySym m : modifiers)
            if (KeyCode c = XKeysymToKeycode(x_, m)) held.push_back(c);
        if (shift) held.push_back(XKeysymToKeycode(x_, XK_Shift_L));
        for (KeyCode c : held) XTestFakeKeyEvent(x_, c, True, CurrentTime);
        XTestFakeKeyEvent(x_, code, True, CurrentTime);
        XTestFakeKeyEvent(x_, code, False, CurrentTime);
        for (auto it = held.rbegin(); it != held.rend(); ++it) XTestFakeKeyEvent(x_, *it, False, CurrentTime);
        XSync(x_, False);
    }
    // UTF-8 text, one key per character (characters outside the keyboard map arrive as
    // their Unicode keysyms, as an input method's commit of single characters would).
    void type(const std::string& utf8) {
        for (size_t i = 0; i < utf8.size();) {
            unsigned c = (unsigned char)utf8[i];
            int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            unsigned cp = n == 1 ? c : c & (0x3F >> (n - 1));
            for (int k = 1; k < n && i + k < utf8.size(); ++k) cp = (cp << 6) | ((unsigned char)utf8[i + k] & 0x3F);
            i += n;
            KeySym sym = cp == '\n' ? XK_Return : cp < 0x100 ? KeySym(cp) : KeySym(0x1000000 + cp);
            key(sym);
        }
    }

    // ---- the screen ----

    Screen grab() {
        XSync(x_, False);
        Window root = DefaultRootWindow(x_);
        XWindowAttributes a;
        XGetWindowAttributes(x_, root, &a);
        return Screen(XGetImage(x_, root, 0, 0, a.width, a.height, AllPlanes, ZPixmap));
    }
    uint32_t pixel(int x, int y) {
        XImage* img = XGetImage(x_, DefaultRootWindow(x_), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!img) return 0xFFFFFFFFu;
        uint32_t p = uint32_t(XGetPixel(img, 0, 0)) & 0xFFFFFF;
        XDestroyImage(img);
        return p;
    }
    // Writes the screen as a PNG beside the test's other files (kept: the caller prints the
    // path when a check failed) and returns the path.
    std::string saveScreen(const std::string& name) {
        std::filesystem::path keep = std::filesystem::temp_directory_path() / "qm_desktop_failures";
        std::filesystem::create_directories(keep);
        std::filesystem::path file = keep / (name + "_" + std::to_string(getpid()) + ".png");
        return grab().writePng(file) ? file.string() : "(no screenshot)";
    }

    // ---- properties ----

    std::string textProperty(unsigned long w, const char* name) {
        Atom utf8 = XInternAtom(x_, "UTF8_STRING", False);
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        std::string out;
        if (XGetWindowProperty(x_, w, XInternAtom(x_, name, False), 0, 4096, False, AnyPropertyType, &type, &format,
                               &count, &after, &data) == Success && data) {
            if (format == 8 && (type == utf8 || type == XA_STRING)) out.assign(reinterpret_cast<char*>(data), count);
            XFree(data);
        }
        return out;
    }
    // A 32-bit property's items (CARDINAL, WINDOW, ATOM...), empty when absent.
    std::vector<unsigned long> longProperty(unsigned long w, const char* name, long max = 1 << 20) {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        std::vector<unsigned long> out;
        if (XGetWindowProperty(x_, w, XInternAtom(x_, name, False), 0, max, False, AnyPropertyType, &type, &format,
                               &count, &after, &data) == Success && data) {
            if (format == 32) out.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
            XFree(data);
        }
        return out;
    }

private:
    bool wmRunning() {
        std::vector<unsigned long> check = longProperty(DefaultRootWindow(x_), "_NET_SUPPORTING_WM_CHECK");
        if (check.empty()) return false;
        std::vector<unsigned long> self = longProperty(check[0], "_NET_SUPPORTING_WM_CHECK");
        return !self.empty() && self[0] == check[0];
    }

    KeyCode keyFor(KeySym sym, bool& shift) {
        int minCode, maxCode, per;
        XDisplayKeycodes(x_, &minCode, &maxCode);
        KeySym* map = XGetKeyboardMapping(x_, KeyCode(minCode), maxCode - minCode + 1, &per);
        KeyCode found = 0, spare = 0;
        for (int c = minCode; c <= maxCode && !found; ++c) {
            KeySym* row = map + size_t(c - minCode) * per;
            if (per > 0 && row[0] == sym) found = KeyCode(c), shift = false;
            else if (per > 1 && row[1] == sym && row[0] != sym) found = KeyCode(c), shift = true;
            bool empty = true;
            for (int i = 0; i < per; ++i) empty = empty && row[i] == NoSymbol;
            if (empty && !spare && c > minCode + 8) spare = KeyCode(c);
        }
        XFree(map);
        if (found || !spare) return found;
        // Both levels, so that no modifier changes what it gives; the clients read the new
        // map from the mapping notice that the server sends before this key's events.
        KeySym both[2] = {sym, sym};
        XChangeKeyboardMapping(x_, spare, 2, both, 1);
        XSync(x_, False);
        pause(0.05);
        shift = false;
        return spare;
    }

    void collect(Window w, pid_t pid, int depth, std::vector<XWin>& out) {
        Window root, parent, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(x_, w, &root, &parent, &children, &n)) return;
        for (unsigned i = 0; i < n; ++i) {
            Window c = children[i];
            std::vector<unsigned long> p = longProperty(c, "_NET_WM_PID");
            if (!p.empty() && pid_t(p[0]) == pid) {
                out.push_back(describe(c));
                continue;
            }
            // Window managers put clients in a frame, and tray icons deeper in the task bar.
            if (depth < 6) collect(c, pid, depth + 1, out);
        }
        if (children) XFree(children);
    }

    XWin describe(Window c) {
        XWin w;
        w.id = c;
        w.title = textProperty(c, "_NET_WM_NAME");
        if (w.title.empty()) w.title = textProperty(c, "WM_NAME");
        XClassHint hint{};
        if (XGetClassHint(x_, c, &hint)) {
            w.wmClass = std::string(hint.res_name ? hint.res_name : "") + "." + (hint.res_class ? hint.res_class : "");
            if (hint.res_name) XFree(hint.res_name);
            if (hint.res_class) XFree(hint.res_class);
        }
        XWindowAttributes a;
        if (XGetWindowAttributes(x_, c, &a)) {
            w.width = a.width;
            w.height = a.height;
            w.viewable = a.map_state == IsViewable;
            w.overrideRedirect = a.override_redirect;
        }
        Window child;
        XTranslateCoordinates(x_, c, DefaultRootWindow(x_), 0, 0, &w.x, &w.y, &child);
        w.hasIcon = longProperty(c, "_NET_WM_ICON", 16).size() > 2;
        return w;
    }

    std::filesystem::path work_;
    std::string display_;
    Display* x_ = nullptr;
    pid_t xvfb_ = 0, wm_ = 0;
    std::vector<pid_t> programs_;
    std::vector<std::pair<pid_t, int>> statuses_;
};

// Dialog units of a template, mapped as the dialog on screen shows them: the base units
// come from the client area's size in pixels and the template's size in dialog units.
struct DialogUnits {
    int cx = 0, cy = 0;  // base units
    DialogUnits(int clientWidth, int clientHeight, int templateWidth, int templateHeight)
        : cx((clientWidth * 4 + templateWidth / 2) / templateWidth),
          cy((clientHeight * 8 + templateHeight / 2) / templateHeight) {}
    static int mulDiv(int a, int b, int c) { return int(((long long)a * b + c / 2) / c); }
    // Centre of a control given as x, y, width, height in dialog units, in client pixels.
    void centre(int x, int y, int w, int h, int& px, int& py) const {
        px = (mulDiv(x, cx, 4) + mulDiv(x + w, cx, 4)) / 2;
        py = (mulDiv(y, cy, 8) + mulDiv(y + h, cy, 8)) / 2;
    }
    int toX(int x) const { return mulDiv(x, cx, 4); }
    int toY(int y) const { return mulDiv(y, cy, 8); }
};

}  // namespace qm_test
