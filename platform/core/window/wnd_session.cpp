// The end of the desktop session as the programs know it from Windows: SIGTERM, SIGHUP and
// SIGINT (what a logout, a closed terminal or Ctrl+C send) become WM_QUERYENDSESSION and
// WM_ENDSESSION to the top-level windows on the main thread, then WM_CLOSE to those that left
// it to the default answer, so each program ends by its own close path and saves what it
// saves there. A second signal ends the process at once.
#include "wnd_internal.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_signal = 0;
std::atomic<bool> g_pending{false};
bool g_ended = false;  // the messages went out once

void onSignal(int sig) {
    if (g_signal) _exit(128 + sig);
    g_signal = sig;
    g_pending.store(true);
    if (g_pipe[1] >= 0) {
        int saved = errno;
        char b = 1;
        ssize_t n = write(g_pipe[1], &b, 1);
        (void)n;
        errno = saved;
    }
}

}  // namespace

void qw_session_install() {
    if (g_pipe[0] < 0 && pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_pipe[0] = g_pipe[1] = -1;
    struct sigaction sa{};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGHUP, SIGINT}) sigaction(s, &sa, nullptr);
}

int qw_session_fd() { return g_pipe[0]; }

void qw_session_request_end() {
    g_pending.store(true);
    if (g_pipe[1] >= 0) {
        char b = 1;
        ssize_t n = write(g_pipe[1], &b, 1);
        (void)n;
    }
}

bool qw_session_poll() {
    if (!g_pending.load()) return false;
    if (g_pipe[0] >= 0) {
        char buf[16];
        while (read(g_pipe[0], buf, sizeof buf) > 0) {
        }
    }
    if (g_ended) return false;
    g_ended = true;
    using namespace qwwnd;
    std::vector<HWND> tops;
    for (Window* t : topLevels()) tops.push_back(t->handle);
    std::vector<HWND> agreed;
    for (HWND h : tops)
        if (Window* w = get(h))
            if (send(w, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF)) agreed.push_back(h);
    // The session ends whatever the answers: a signal cannot be refused.
    for (HWND h : tops)
        if (Window* w = get(h)) send(w, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    // Windows that took the default answer close the way their close box closes them.
    for (HWND h : agreed)
        if (get(h)) PostMessageA(h, WM_CLOSE, 0, 0);
    return true;
}
