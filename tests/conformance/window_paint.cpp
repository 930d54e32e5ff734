// WM_PAINT synthesis, validation and background erasing.
#include "conformance.h"

QW_CASE(paint, invalid_window_gets_one_paint) {
    HWND h = qw_popup(30, 30, 60, 60);
    qw_pump();
    // The window's first paint is already done; clearing its records leaves the count to the paint
    // asked for below.
    qw_records().clear();
    // TRUE asks for the background to be erased as well, which is what brings the one
    // WM_ERASEBKGND.
    InvalidateRect(h, nullptr, TRUE);
    qw_pump();
    CHECK_EQ(qw_count(h, WM_PAINT), 1);
    CHECK_EQ(qw_count(h, WM_ERASEBKGND), 1);
    RECT r;
    CHECK(!GetUpdateRect(h, &r, FALSE));
    DestroyWindow(h);
}

QW_CASE(paint, paint_only_when_nothing_else) {
    HWND h = qw_popup(30, 30, 60, 60);
    qw_pump();
    InvalidateRect(h, nullptr, FALSE);
    PostMessageA(h, WM_USER, 0, 0);
    MSG m;
    // WM_PAINT is made up when no posted message is left, so WM_USER wins although the window was
    // invalidated first.
    CHECK(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    CHECK_EQ(m.message, WM_USER);
    CHECK(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    CHECK_EQ(m.message, WM_PAINT);
    // PM_REMOVE does not take WM_PAINT away; it returns until the update region is empty, which
    // handling the message achieves.
    DispatchMessageA(&m);
    CHECK(!PeekMessageA(&m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    DestroyWindow(h);
}

QW_CASE(paint, validate_removes_update) {
    HWND h = qw_popup(30, 30, 60, 60);
    qw_pump();
    RECT a{0, 0, 10, 10};
    InvalidateRect(h, &a, FALSE);
    RECT u;
    CHECK(GetUpdateRect(h, &u, FALSE));
    CHECK_EQ(u.right, 10);
    ValidateRect(h, nullptr);
    qw_records().clear();
    qw_pump();
    CHECK_EQ(qw_count(h, WM_PAINT), 0);
    DestroyWindow(h);
}

QW_CASE(paint, update_window_paints_now) {
    HWND h = qw_popup(30, 30, 60, 60);
    qw_pump();
    InvalidateRect(h, nullptr, FALSE);
    qw_records().clear();
    // UpdateWindow sends WM_PAINT straight to the window procedure, so it is counted without
    // pumping.
    UpdateWindow(h);
    CHECK_EQ(qw_count(h, WM_PAINT), 1);
    DestroyWindow(h);
}

QW_CASE(paint, begin_paint_reports_invalid_box) {
    // Static, so the lambda can write to it without a capture.
    static RECT seen;
    qw_test_hook = [](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (m != WM_PAINT) return false;
        PAINTSTRUCT ps;
        // BeginPaint validates the window. Without it the update region would stay and WM_PAINT
        // would keep coming.
        BeginPaint(h, &ps);
        seen = ps.rcPaint;
        EndPaint(h, &ps);
        *r = 0;
        return true;
    };
    HWND h = qw_popup(30, 30, 60, 60);
    qw_pump();
    RECT a{5, 6, 20, 25};
    InvalidateRect(h, &a, FALSE);
    qw_pump();
    CHECK_EQ(seen.left, 5);
    CHECK_EQ(seen.top, 6);
    CHECK_EQ(seen.right, 20);
    CHECK_EQ(seen.bottom, 25);
    DestroyWindow(h);
}
