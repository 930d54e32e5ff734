// Mouse capture and keyboard focus bookkeeping.
#include "conformance.h"

// Moves mouse capture, focus and the enabled state between windows and checks both the return
// values and the recorded messages. Each case that counts messages clears the log after its setup,
// so creation messages do not count.
QW_CASE(capture, set_and_release) {
    HWND a = qw_popup(0, 0, 50, 50);
    HWND b = qw_popup(60, 0, 50, 50);
    qw_records().clear();
    CHECK(SetCapture(a) == nullptr);
    CHECK(GetCapture() == a);
    CHECK(SetCapture(b) == a);
    CHECK_EQ(qw_count(a, WM_CAPTURECHANGED), 1);
    // lParam of WM_CAPTURECHANGED names the window gaining the capture.
    for (auto& r : qw_records())
        if (r.hwnd == a && r.msg == WM_CAPTURECHANGED) CHECK((HWND)r.lp == b);
    CHECK(ReleaseCapture());
    CHECK(GetCapture() == nullptr);
    CHECK_EQ(qw_count(b, WM_CAPTURECHANGED), 1);
    DestroyWindow(a);
    DestroyWindow(b);
}

QW_CASE(capture, destroy_releases) {
    HWND a = qw_popup(0, 0, 50, 50);
    SetCapture(a);
    DestroyWindow(a);
    CHECK(GetCapture() == nullptr);
}

QW_CASE(capture, focus_messages) {
    HWND a = qw_popup(0, 0, 100, 100);
    HWND c = CreateWindowExA(0, qw_test_class(), "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, a, (HMENU)1,
                             GetModuleHandleA(nullptr), nullptr);
    // Gives the parent the focus first, so that it has one to lose.
    SetFocus(a);
    qw_records().clear();
    CHECK(SetFocus(c) == a);
    CHECK(GetFocus() == c);
    CHECK_EQ(qw_count(a, WM_KILLFOCUS), 1);
    CHECK_EQ(qw_count(c, WM_SETFOCUS), 1);
    // Takes the child c down with it, and c holds the focus.
    DestroyWindow(a);
    CHECK(GetFocus() == nullptr);
}

QW_CASE(capture, disable_sends_enable) {
    HWND a = qw_popup(0, 0, 100, 100);
    qw_records().clear();
    // EnableWindow returns whether the window was disabled before: zero here, nonzero on the
    // second call.
    CHECK(!EnableWindow(a, FALSE));
    CHECK(!IsWindowEnabled(a));
    CHECK(EnableWindow(a, TRUE));
    CHECK(IsWindowEnabled(a));
    CHECK_EQ(qw_count(a, WM_ENABLE), 2);
    DestroyWindow(a);
}
