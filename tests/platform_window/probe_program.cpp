// A tiny Win32 program run by the tests through the real entry point.
// "wait": a window and a message loop that never ends by itself.
// "click-quits": a window that ends with exit code 5 on a left click.
// "tick": as "wait", with a timer that keeps coming.
// "hidden": as "click-quits", with the window never shown.
// anything else: returns 7 at once.
#include <windows.h>

#include <cstring>

static LRESULT CALLBACK proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_LBUTTONDOWN) PostQuitMessage(5);
    return DefWindowProcA(h, m, w, l);
}

int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR cmd, int show) {
    bool hidden = strcmp(cmd, "hidden") == 0;
    if (strcmp(cmd, "wait") != 0 && strcmp(cmd, "click-quits") != 0 && strcmp(cmd, "tick") != 0 && !hidden) return 7;
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = inst;
    wc.lpszClassName = "PROBE";
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    RegisterClassA(&wc);
    HWND h = CreateWindowExA(0, "PROBE", "probe", WS_POPUP, 10, 10, 100, 100, nullptr, nullptr, inst, nullptr);
    if (!hidden) ShowWindow(h, show);
    if (strcmp(cmd, "tick") == 0) SetTimer(h, 1, 100, nullptr);
    UpdateWindow(h);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return (int)msg.wParam;
}
