// The entry point of every GUI program on Linux: picks the driver, calls WinMain.
#include "qw_driver.h"
#include "qw_headless.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef QW_HAVE_GTK
// Provided by the desktop driver: connects to the display; false when there is none.
bool qw_gtk_start(int* argc, char*** argv);
#endif

namespace {

bool wantHeadless() {
    const char* d = getenv("QUILMAR_DRIVER");
    if (d && strcmp(d, "headless") == 0) return true;
    const char* x = getenv("DISPLAY");
    const char* w = getenv("WAYLAND_DISPLAY");
    return !(x && *x) && !(w && *w);
}

// The command line without the program name, as WinMain receives it.
LPSTR commandTail() {
    LPSTR s = GetCommandLineA();
    if (!s) {
        static char empty[] = "";
        return empty;
    }
    if (*s == '"') {
        s++;
        while (*s && *s != '"') s++;
        if (*s) s++;
    } else {
        while (*s && *s != ' ' && *s != '\t') s++;
    }
    while (*s == ' ' || *s == '\t') s++;
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    qw_session_install();
    bool headless = wantHeadless();
#ifdef QW_HAVE_GTK
    if (!headless && !qw_gtk_start(&argc, &argv)) headless = true;
#else
    (void)argc;
    (void)argv;
    headless = true;
#endif
    if (headless) {
        std::string error;
        if (!qw_headless::startFromEnvironment(&error)) {
            fprintf(stderr, "quilmar: %s\n", error.c_str());
            return 2;
        }
    }
    int result = WinMain(GetModuleHandleA(nullptr), nullptr, commandTail(), SW_SHOWDEFAULT);
    if (headless) qw_headless::finish();
    qw_release_windows();
    fflush(stdout);
    return result;
}
