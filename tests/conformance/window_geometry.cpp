// Window and client rectangles, coordinates and the non-client area.
#include "conformance.h"

// Creates windows of known position and size and compares the rectangles, coordinate conversions
// and messages with values worked out by hand or from system metrics. Sizes of borders and
// captions differ between systems, so the framed window is checked against GetSystemMetrics
// instead of fixed numbers.
QW_CASE(geometry, popup_client_is_window) {
    HWND h = qw_popup(100, 100, 480, 272);
    RECT w, c;
    GetWindowRect(h, &w);
    GetClientRect(h, &c);
    CHECK_EQ(w.left, 100);
    // Top 100 plus height 272.
    CHECK_EQ(w.bottom, 372);
    CHECK_EQ(c.right, 480);
    CHECK_EQ(c.bottom, 272);
    POINT p{5, 6};
    ClientToScreen(h, &p);
    CHECK_EQ(p.x, 105);
    ScreenToClient(h, &p);
    CHECK_EQ(p.y, 6);
    DestroyWindow(h);
}

QW_CASE(geometry, caption_and_border_metrics) {
    // Neither popup nor child, so the window is overlapped and gets a caption although the style
    // names just a border. That is why AdjustWindowRect below is given WS_CAPTION.
    HWND h = CreateWindowExA(0, qw_test_class(), "framed", WS_BORDER | WS_SYSMENU, 100, 100, 693, 501, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    RECT c;
    GetClientRect(h, &c);
    int frame = GetSystemMetrics(SM_CXFIXEDFRAME);
    CHECK_EQ(c.right, 693 - 2 * frame);
    CHECK_EQ(c.bottom, 501 - 2 * GetSystemMetrics(SM_CYFIXEDFRAME) - GetSystemMetrics(SM_CYCAPTION));
    // The way back: growing the client area by the frame must give the original 693 by 501.
    RECT adj = c;
    AdjustWindowRect(&adj, WS_CAPTION | WS_SYSMENU, FALSE);
    CHECK_EQ(adj.right - adj.left, 693);
    CHECK_EQ(adj.bottom - adj.top, 501);
    DestroyWindow(h);
}

QW_CASE(geometry, child_coordinates) {
    HWND p = qw_popup(200, 100, 300, 300);
    HWND c = CreateWindowExA(0, qw_test_class(), "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 20, 50, 40, p, (HMENU)9,
                             GetModuleHandleA(nullptr), nullptr);
    RECT r;
    GetWindowRect(c, &r);
    // Parent origin 200 plus child offset 10; popups have no frame to add.
    CHECK_EQ(r.left, 210);
    CHECK_EQ(r.top, 120);
    GetClientRect(c, &r);
    // WS_BORDER takes one pixel on each side: 50 - 2.
    CHECK_EQ(r.right, 48);
    CHECK(GetDlgItem(p, 9) == c);
    CHECK_EQ(GetDlgCtrlID(c), 9);
    CHECK(GetParent(c) == p);
    CHECK(IsChild(p, c));
    qw_records().clear();
    MoveWindow(c, 30, 40, 50, 40, TRUE);
    // Keeps the last WM_MOVE; it stays 0 if none arrived, and the checks then fail.
    LPARAM lp = 0;
    for (auto& rec : qw_records())
        if (rec.hwnd == c && rec.msg == WM_MOVE) lp = rec.lp;
    // Window position 30 plus the one-pixel border.
    CHECK_EQ(LOWORD(lp), 31);  // client origin in the parent's client area
    CHECK_EQ(HIWORD(lp), 41);
    DestroyWindow(p);
}

QW_CASE(geometry, desktop_and_screen) {
    RECT d;
    CHECK(GetWindowRect(GetDesktopWindow(), &d));
    CHECK_EQ(d.right - d.left, GetSystemMetrics(SM_CXSCREEN));
    CHECK_EQ(d.bottom - d.top, GetSystemMetrics(SM_CYSCREEN));
    CHECK(GetSystemMetrics(SM_CYCAPTION) > 0);
    CHECK(GetSystemMetrics(SM_CYMENU) > 0);
}

QW_CASE(geometry, move_keeps_size_and_topmost_keeps_place) {
    HWND h = qw_popup(100, 100, 80, 60);
    qw_records().clear();
    // The flags make the zeros for position and size irrelevant; just the z-order changes.
    SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    CHECK_EQ(qw_count(h, WM_MOVE), 0);
    CHECK((GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0);
    // SWP_NOSIZE ignores the zero size, so the width stays 80 and no WM_SIZE is sent.
    SetWindowPos(h, nullptr, 300, 310, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    RECT r;
    GetWindowRect(h, &r);
    CHECK_EQ(r.left, 300);
    CHECK_EQ(r.right - r.left, 80);
    CHECK_EQ(qw_count(h, WM_SIZE), 0);
    DestroyWindow(h);
}
