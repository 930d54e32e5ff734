// Window shape: WindowFromPoint follows the window region.
#include "conformance.h"

QW_CASE(regions, polygon_shape_hit_test) {
    HWND below = qw_popup(100, 100, 300, 300);
    HWND shaped = qw_popup(150, 150, 200, 200);
    SetWindowPos(shaped, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    POINT diamond[] = {{100, 0}, {200, 100}, {100, 200}, {0, 100}};
    // Once set, the region belongs to the system, so it is not deleted here.
    CHECK(SetWindowRgn(shaped, CreatePolygonRgn(diamond, 4, WINDING), TRUE) != 0);
    qw_pump();
    // Points are on the screen, the diamond is relative to the window at (150, 150). (160, 160) is
    // (10, 10) inside it, 90 + 90 away from the centre (100, 100) and so beyond the reach of 100;
    // (160, 250) is (10, 100), 90 + 0 away, and hits.
    struct {
        int x, y;
        HWND want;
    } cases[] = {{250, 250, shaped}, {250, 160, shaped}, {160, 160, below}, {340, 340, below}, {160, 250, shaped}};
    for (auto& c : cases) CHECK(WindowFromPoint(POINT{c.x, c.y}) == c.want);
    // GetWindowRgn copies into a region that must already exist; the test owns this one and
    // deletes it.
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    CHECK(GetWindowRgn(shaped, copy) == COMPLEXREGION);
    CHECK(PtInRegion(copy, 100, 100));
    CHECK(!PtInRegion(copy, 5, 5));
    DeleteObject(copy);
    // A null region gives the window back its full rectangle, so the corner that fell through
    // before now hits.
    SetWindowRgn(shaped, nullptr, TRUE);
    CHECK(WindowFromPoint(POINT{160, 160}) == shaped);
    DestroyWindow(shaped);
    DestroyWindow(below);
}

QW_CASE(regions, hidden_windows_are_not_hit) {
    HWND a = qw_popup(100, 100, 50, 50);
    SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    CHECK(WindowFromPoint(POINT{120, 120}) == a);
    ShowWindow(a, SW_HIDE);
    CHECK(WindowFromPoint(POINT{120, 120}) != a);
    DestroyWindow(a);
}
