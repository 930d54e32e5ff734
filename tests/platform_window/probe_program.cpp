// A tiny Win32 program run by the tests through the real entry point.
// "wait": a window and a message loop that never ends by itself.
// "click-quits": a window that ends with exit code 5 on a left click.
// "tick": as "wait", with a timer that keeps coming.
// "hidden": as "click-quits", with the window never shown.
// "session": as "tick"; ends by the session's end, with exit code 20 + 1 when it saw
//   WM_QUERYENDSESSION + 2 when it saw WM_ENDSESSION(TRUE). Prints "ready" once waiting.
// "stubborn": as "session", but refuses the session's end and ignores WM_CLOSE.
// anything else: returns 7 at once.
#include <windows.h>

#include <cstring>

#include <cstdio>

static int g_seen = 0;
static bool g_stubborn = false;

static LRESULT CALLBACK proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_LBUTTONDOWN) PostQuitMessage(5);
    if (m == WM_QUERYENDSESSION) {
        g_seen |= 1;
        if (g_stubborn) return FALSE;
    }
    if (m == WM_ENDSESSION && w) g_seen |= 2;
    if (m == WM_CLOSE && g_stubborn) return 0;
    if (m == WM_DESTROY) PostQuitMessage(20 + g_seen);
    return DefWindowProcA(h, m, w, l);
}

int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR cmd, int show) {
    bool hidden = strcmp(cmd, "hidden") == 0;
    g_stubborn = strcmp(cmd, "stubborn") == 0;
    bool session = g_stubborn || strcmp(cmd, "session") == 0;
    if (strcmp(cmd, "wait") != 0 && strcmp(cmd, "click-quits") != 0 && strcmp(cmd, "tick") != 0 && !hidden && !session)
        return 7;
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = inst;
    wc.lpszClassName = "PROBE";
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    RegisterClassA(&wc);
    HWND h = CreateWindowExA(0, "PROBE", "probe", WS_POPUP, 10, 10, 100, 100, nullptr, nullptr, inst, nullptr);
    if (!hidden) ShowWindow(h, show);
    if (strcmp(cmd, "tick") == 0 || session) SetTimer(h, 1, 100, nullptr);
    if (session) {
        printf("ready\n");
        fflush(stdout);
    }
    UpdateWindow(h);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return (int)msg.wParam;
}
