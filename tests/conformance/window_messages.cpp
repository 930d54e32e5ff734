// Message order of creation, showing and destruction; sent versus posted messages.
#include "conformance.h"

#include <cstring>

namespace {
// Picks one window's messages out of the shared records, in the order they were recorded, so that
// messages to other windows cannot disturb an order check.
std::vector<UINT> of(HWND h) {
    std::vector<UINT> out;
    for (auto& r : qw_records())
        if (r.hwnd == h) out.push_back(r.msg);
    return out;
}
// Matches want as a subsequence of got: i moves on when the next wanted message turns up, and
// others in between are passed over. For want {A, B}, got {A, X, B} passes and {B, A} fails, since
// B went by before i reached it. An empty want passes.
bool inOrder(const std::vector<UINT>& got, const std::vector<UINT>& want) {
    size_t i = 0;
    for (UINT g : got)
        if (i < want.size() && g == want[i]) i++;
    return i == want.size();
}
}  // namespace

QW_CASE(messages, create_order) {
    HWND h = qw_popup(40, 40, 120, 80, 0);
    CHECK(h != nullptr);
    CHECK(inOrder(of(h), {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
    CHECK_EQ(qw_count(h, WM_SHOWWINDOW), 0);
    CHECK(!IsWindowVisible(h));
    DestroyWindow(h);
}

QW_CASE(messages, show_and_hide) {
    HWND h = qw_popup(40, 40, 120, 80, 0);
    // Drops the creation messages, so the order check below sees just what ShowWindow causes.
    qw_records().clear();
    CHECK(!ShowWindow(h, SW_SHOWDEFAULT));
    CHECK(inOrder(of(h), {WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}));
    CHECK(IsWindowVisible(h));
    // ShowWindow answers whether the window was visible before the call, not whether it worked:
    // false for the first show, true for this hide, false for the next.
    CHECK(ShowWindow(h, SW_HIDE));
    CHECK(!IsWindowVisible(h));
    CHECK(!ShowWindow(h, SW_HIDE));
    DestroyWindow(h);
}

QW_CASE(messages, destroy_parent_before_children) {
    HWND h = qw_popup(40, 40, 120, 80);
    HWND c = CreateWindowExA(0, qw_test_class(), "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, h, (HMENU)5,
                             GetModuleHandleA(nullptr), nullptr);
    qw_records().clear();
    DestroyWindow(h);
    std::vector<std::pair<HWND, UINT>> got;
    for (auto& r : qw_records())
        if (r.msg == WM_DESTROY || r.msg == WM_NCDESTROY) got.push_back({r.hwnd, r.msg});
    CHECK_EQ(got.size(), 4);
    // WM_DESTROY reaches the parent before the child, WM_NCDESTROY the child before the parent.
    // The size is tested again because got[3] must exist to be read.
    if (got.size() == 4) {
        CHECK(got[0] == std::make_pair(h, (UINT)WM_DESTROY));
        CHECK(got[1] == std::make_pair(c, (UINT)WM_DESTROY));
        CHECK(got[2] == std::make_pair(c, (UINT)WM_NCDESTROY));
        CHECK(got[3] == std::make_pair(h, (UINT)WM_NCDESTROY));
    }
    CHECK(!IsWindow(c));
}

QW_CASE(messages, create_minus_one_fails) {
    // Answering WM_CREATE with -1 makes the creation fail; for other messages the hook returns
    // false and sets no result.
    qw_test_hook = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (m != WM_CREATE) return false;
        *r = -1;
        return true;
    };
    HWND h = qw_popup(0, 0, 10, 10);
    CHECK(h == nullptr);
    CHECK(!qw_records().empty());
    if (!qw_records().empty()) {
        // No handle came back from qw_popup, so the one that was tried is taken from the first
        // record.
        HWND tried = qw_records().front().hwnd;
        // Windows destroys the window (WM_DESTROY, then WM_NCDESTROY); wine sends only the last.
        int destroys = qw_count(tried, WM_DESTROY);
        CHECK(destroys == 1 || (qw_under_wine() && destroys == 0));
        CHECK_EQ(qw_count(tried, WM_NCDESTROY), 1);
    }
}

QW_CASE(messages, posted_come_in_order_sent_at_once) {
    HWND h = qw_popup(0, 0, 10, 10);
    qw_pump();
    qw_records().clear();
    PostMessageA(h, WM_USER + 1, 1, 0);
    PostMessageA(h, WM_USER + 2, 2, 0);
    // Sending to a window of the same thread calls its procedure directly, so this message is
    // recorded on return while the two posted ones still wait in the queue.
    CHECK_EQ(SendMessageA(h, WM_USER + 3, 0, 0), 0);
    CHECK_EQ(qw_count(h, WM_USER + 3), 1);
    CHECK_EQ(qw_count(h, WM_USER + 1), 0);
    MSG m;
    // PM_NOREMOVE leaves the message queued, which is why it can be found again below.
    CHECK(PeekMessageA(&m, h, WM_USER, WM_USER + 10, PM_NOREMOVE));
    CHECK_EQ(m.message, WM_USER + 1);
    CHECK(PeekMessageA(&m, h, WM_USER + 2, WM_USER + 2, PM_REMOVE));  // a filter skips the first
    CHECK_EQ(m.wParam, 2);
    CHECK(PeekMessageA(&m, h, WM_USER, WM_USER + 10, PM_REMOVE));
    CHECK_EQ(m.message, WM_USER + 1);
    CHECK(!PeekMessageA(&m, h, WM_USER, WM_USER + 10, PM_REMOVE));
    CHECK(!PostMessageA((HWND)(LONG_PTR)0x7FFF0000, WM_USER, 0, 0));
    DestroyWindow(h);
}

QW_CASE(messages, quit_after_posted) {
    HWND h = qw_popup(0, 0, 10, 10);
    qw_pump();
    // The quit request is held back until the posted messages are gone, so WM_USER comes first
    // although it was posted later.
    PostQuitMessage(3);
    PostMessageA(h, WM_USER, 0, 0);
    MSG m;
    CHECK(GetMessageA(&m, nullptr, 0, 0) != 0);
    CHECK_EQ(m.message, WM_USER);
    // GetMessageA returns 0 for WM_QUIT but still fills m, with the exit code in wParam.
    CHECK_EQ(GetMessageA(&m, nullptr, 0, 0), 0);
    CHECK_EQ(m.message, WM_QUIT);
    CHECK_EQ(m.wParam, 3);
    DestroyWindow(h);
}

QW_CASE(messages, close_destroys_by_default) {
    HWND h = qw_popup(0, 0, 10, 10);
    // The default answer to WM_CLOSE is DestroyWindow, and a sent message is finished on return,
    // so no pumping is needed.
    SendMessageA(h, WM_CLOSE, 0, 0);
    CHECK(!IsWindow(h));
}

QW_CASE(messages, text_and_longs) {
    HWND h = qw_popup(0, 0, 10, 10);
    CHECK(SetWindowTextA(h, "QUILMAR SOFT"));
    char buf[8];
    // Eight bytes hold seven characters and the terminator, so the twelve-character title is cut
    // after QUILMAR.
    CHECK_EQ(GetWindowTextA(h, buf, sizeof buf), 7);
    CHECK(strcmp(buf, "QUILMAR") == 0);
    CHECK_EQ(GetWindowTextLengthA(h), 12);
    SetWindowLongPtrA(h, GWLP_USERDATA, 77);
    CHECK_EQ(GetWindowLongPtrA(h, GWLP_USERDATA), 77);
    CHECK((GetWindowLongA(h, GWL_STYLE) & WS_POPUP) != 0);
    DestroyWindow(h);
}

QW_CASE(messages, set_icon_answers_the_one_it_replaces) {
    HWND h = qw_popup(40, 40, 120, 80, 0);
    HICON a = LoadIconA(nullptr, IDI_APPLICATION), b = LoadIconA(nullptr, IDI_WARNING);
    CHECK(a != nullptr && b != nullptr && a != b);
    // WM_SETICON returns the icon it replaces. Big and small are separate slots, so both first
    // calls answer 0.
    CHECK_EQ(SendMessageA(h, WM_SETICON, ICON_BIG, (LPARAM)a), 0);
    CHECK_EQ(SendMessageA(h, WM_SETICON, ICON_SMALL, (LPARAM)b), 0);
    CHECK(SendMessageA(h, WM_GETICON, ICON_BIG, 0) == (LRESULT)a);
    CHECK(SendMessageA(h, WM_GETICON, ICON_SMALL, 0) == (LRESULT)b);
    CHECK(SendMessageA(h, WM_SETICON, ICON_BIG, (LPARAM)b) == (LRESULT)a);
    CHECK(SendMessageA(h, WM_GETICON, ICON_BIG, 0) == (LRESULT)b);
    DestroyWindow(h);
}

QW_CASE(messages, default_answer_lets_the_session_end) {
    HWND h = qw_popup(40, 40, 120, 80, 0);
    CHECK(DefWindowProcA(h, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF) != 0);
    CHECK_EQ(DefWindowProcA(h, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF), 0);
    CHECK(IsWindow(h));
    DestroyWindow(h);
}
