// What a person does to a native widget, handed to the controls: the same filters, limits
// and notifications as typing, clicking and dragging in the core-drawn controls. Also the
// wheel and the menu bar that goes with its window.
#include "ctl_fixture.h"

#include "qw_driver.h"

namespace {

using Codes = std::vector<WORD>;

// One row is one edit. The control starts with `before`, receives `typed` as the complete new
// text, and must end with `after`, the listed notifications in that order and the given selection.
// Offsets count bytes of the ANSI text, so a Chinese character takes two.
struct EditCase {
    const char* name;
    DWORD style;
    int limit;  // 0: none
    const char* before;
    // Kept as a std::string because the driver call takes a pointer and a byte count.
    std::string typed;  // the widget's whole text after the person's edit
    // Caret position in `typed`, not in `after`. In "limit" it is 9, seven letters plus two bytes,
    // while the selection ends at 7 because the last character was cut.
    size_t caret;
    const char* after;
    Codes codes;
    DWORD selStart, selEnd;  // EM_GETSEL afterwards
};

// Each row hands the control a finished text, from which it must work out what was inserted or
// removed and put that through its own filters. "1x2" in a number field keeps the digit and drops
// the letter, giving "12". "1x" has nothing acceptable left, so it sends no notification and the
// caret stays at 0.
TEST_F(ControlTest, UserTextGoesThroughTheTypingPath) {
    const EditCase cases[] = {
        {"append", ES_AUTOHSCROLL, 0, "ab", "abc", 3, "abc", {EN_UPDATE, EN_CHANGE}, 3, 3},
        {"middle", ES_AUTOHSCROLL, 0, "abd", "abcd", 3, "abcd", {EN_UPDATE, EN_CHANGE}, 3, 3},
        {"delete", ES_AUTOHSCROLL, 0, "abcd", "ad", 1, "ad", {EN_UPDATE, EN_CHANGE}, 1, 1},
        // Cut at the limit on a character boundary: the Chinese character does not fit.
        {"limit", ES_AUTOHSCROLL, 8, "", "abcdefg中", 9, "abcdefg", {EN_MAXTEXT, EN_UPDATE, EN_CHANGE}, 7, 7},
        {"limit full", ES_AUTOHSCROLL, 2, "ab", "abc", 3, "ab", {EN_MAXTEXT}, 2, 2},
        {"number", ES_AUTOHSCROLL | ES_NUMBER, 0, "1", "1x", 2, "1", {}, 0, 0},
        {"number digits", ES_AUTOHSCROLL | ES_NUMBER, 0, "1", "1x2", 3, "12", {EN_UPDATE, EN_CHANGE}, 2, 2},
        {"upper", ES_AUTOHSCROLL | ES_UPPERCASE, 0, "", "ab", 2, "AB", {EN_UPDATE, EN_CHANGE}, 2, 2},
        {"read-only", ES_AUTOHSCROLL | ES_READONLY, 0, "keep", "kept", 4, "keep", {}, 0, 0},
        {"caret only", ES_AUTOHSCROLL, 0, "abc", "abc", 1, "abc", {}, 1, 1},
        // Trail bytes that look like ASCII ("中" is D6 D0, "文" is CE C4): the change is one
        // whole character, not a byte inside one.
        {"double-byte", ES_AUTOHSCROLL, 0, "中文", "中丈", 4, "中丈", {EN_UPDATE, EN_CHANGE}, 4, 4},
        {"line break", ES_MULTILINE, 0, "a", "a\r\nb", 4, "a\r\nb", {EN_UPDATE, EN_CHANGE}, 4, 4},
        {"single line", ES_AUTOHSCROLL, 0, "", "a\r\nb", 4, "a", {EN_UPDATE, EN_CHANGE}, 1, 1},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        HWND e = child("EDIT", c.style, 5, c.before, 300, 60);
        // A limit of 0 skips the message and leaves the control's default. With limit 8, "abcdefg"
        // uses seven bytes and the two-byte character would need nine, so the text stops at seven
        // rather than at half a character.
        if (c.limit) SendMessageA(e, EM_LIMITTEXT, c.limit, 0);
        // The list is shared by all controls of the test, so it is emptied after setup and before
        // the edit. Otherwise notes from an earlier row or from creation could mix with the codes
        // compared below.
        notes().clear();
        // The result is true for the read-only and the fully filtered rows as well. It says that
        // the edit was handled, not that the text changed.
        EXPECT_TRUE(qw_user_edit_text(e, c.typed.data(), c.typed.size(), c.caret));
        EXPECT_EQ(text(e), c.after);
        EXPECT_EQ(codesFrom(e), c.codes);
        // No row expects 99, so a control that leaves the two values unwritten fails the
        // comparison.
        DWORD s = 99, en = 99;
        SendMessageA(e, EM_GETSEL, (WPARAM)&s, (LPARAM)&en);
        EXPECT_EQ(s, c.selStart);
        EXPECT_EQ(en, c.selEnd);
        DestroyWindow(e);
    }
}

// The text occupies bytes 0-1 and 2-3 for the two characters, then 4 for "a" and 5 for "b". Offset
// 1 lies inside the first character and moves back to 0, while 5 is already a boundary. The ends
// were given in reverse order and come back ascending.
TEST_F(ControlTest, UserSelectionAndDisabledEdits) {
    HWND e = child("EDIT", ES_AUTOHSCROLL, 5, "中文ab");
    EXPECT_TRUE(qw_user_edit_select(e, 5, 1));  // inside a character: to its start
    DWORD s = 0, en = 0;
    SendMessageA(e, EM_GETSEL, (WPARAM)&s, (LPARAM)&en);
    EXPECT_EQ(s, 0u);
    EXPECT_EQ(en, 5u);
    // A disabled control refuses the edit with false and keeps its text, unlike a read-only one,
    // which returns true and ignores the change.
    EnableWindow(e, FALSE);
    EXPECT_FALSE(qw_user_edit_text(e, "x", 1, 1));
    EXPECT_EQ(text(e), "中文ab");
    HWND b = child("BUTTON", BS_PUSHBUTTON, 6, "b");
    EXPECT_FALSE(qw_user_edit_text(b, "x", 1, 1));  // no edit
    // Neither the selection change nor the refused edit may notify the parent.
    EXPECT_TRUE(codesFrom(e).empty());
}

TEST_F(ControlTest, ComboEditFieldTypingNotifiesTheCombo) {
    HWND combo = child("COMBOBOX", CBS_DROPDOWN | CBS_AUTOHSCROLL, 9, "", 150, 120);
    SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)"one");
    // Selecting the row first gives the combo a selection to lose, which the CB_GETCURSEL check at
    // the end depends on.
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    // The edit field is a child window of the combo with the id 1001. The edit goes to that child,
    // not to the combo.
    HWND edit = GetDlgItem(combo, 1001);
    ASSERT_NE(edit, nullptr);
    notes().clear();
    ASSERT_TRUE(qw_user_edit_text(edit, "ones", 4, 4));
    // The parent hears from the combo, with the combo's own codes in place of the edit's EN_UPDATE
    // and EN_CHANGE.
    EXPECT_EQ(codesFrom(combo), (Codes{CBN_EDITUPDATE, CBN_EDITCHANGE}));
    EXPECT_EQ(text(combo), "ones");
    // Once the text is typed over, the row chosen earlier no longer counts as selected.
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
}

TEST_F(ControlTest, UserClicksOnButtons) {
    struct Case {
        DWORD style;
        bool enabled;
        // Expected result of qw_user_click. A disabled button and a group box refuse the click,
        // and then no BN_CLICKED follows.
        bool taken;
        UINT check;  // afterwards
        Codes codes;
    } cases[] = {
        {BS_PUSHBUTTON, true, true, BST_UNCHECKED, {BN_CLICKED}},
        {BS_AUTOCHECKBOX, true, true, BST_CHECKED, {BN_CLICKED}},
        {BS_CHECKBOX, true, true, BST_UNCHECKED, {BN_CLICKED}},  // the program checks it
        {BS_AUTOCHECKBOX, false, false, BST_UNCHECKED, {}},
        {BS_GROUPBOX, true, false, BST_UNCHECKED, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        HWND b = child("BUTTON", c.style, 3, "b");
        // The enabled state is set before the notes are cleared, so the comparison covers the
        // click alone.
        EnableWindow(b, c.enabled);
        notes().clear();
        EXPECT_EQ(qw_user_click(b), c.taken);
        EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), (LRESULT)c.check);
        EXPECT_EQ(codesFrom(b), c.codes);
        DestroyWindow(b);
    }
}

// The steps run on one track bar, and each starts where the one before ended. Their order
// therefore matters: the second step to 3 and the TB_PAGEUP to 9 are silent about movement because
// the thumb is already there.
TEST_F(ControlTest, UserTrackBarMovesNotifyAsWindowsDoes) {
    HWND t = child(TRACKBAR_CLASSA, 0, 4, "", 200, 30);
    SendMessageA(t, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
    struct Step {
        // The position asked for. `after` is what TBM_GETPOS must report, which differs when the
        // request leaves the range 0 to 10, as 12 does.
        LONG pos;
        WORD code;
        LONG after;
        Codes codes;
    } steps[] = {
        {3, TB_THUMBTRACK, 3, {TB_THUMBTRACK}},
        {3, TB_THUMBTRACK, 3, {}},  // no movement, no message
        {12, TB_THUMBPOSITION, 10, {TB_THUMBTRACK, TB_THUMBPOSITION, TB_ENDTRACK}},  // clamped
        {9, TB_LINEUP, 9, {TB_LINEUP, TB_ENDTRACK}},
        {9, TB_PAGEUP, 9, {TB_ENDTRACK}},  // already there
        {0, TB_TOP, 0, {TB_TOP, TB_ENDTRACK}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "code " << s.code << " pos " << s.pos);
        notes().clear();
        EXPECT_TRUE(qw_user_track(t, s.pos, s.code));
        EXPECT_EQ(SendMessageA(t, TBM_GETPOS, 0, 0), s.after);
        EXPECT_EQ(codesFrom(t), s.codes);
    }
    // The thumb position travels in the high word of the final notifications.
    notes().clear();
    // Moving from 0 to 7 gives the tracking message, the final position and the end of tracking.
    // Index 1 below is therefore the TB_THUMBPOSITION message.
    qw_user_track(t, 7, TB_THUMBPOSITION);
    ASSERT_EQ(notes().size(), 3u);
    EXPECT_EQ(notes()[1].msg, (UINT)WM_HSCROLL);
    EXPECT_FALSE(qw_user_track(t, 1, 0xFF));  // no such move
    EnableWindow(t, FALSE);
    EXPECT_FALSE(qw_user_track(t, 1, TB_THUMBTRACK));
    // Both refused moves asked for position 1, so a 7 here shows that neither took effect.
    EXPECT_EQ(SendMessageA(t, TBM_GETPOS, 0, 0), 7);
}

// The double click selects the row before it reports itself, so a handler of LBN_DBLCLK can
// already read the new selection. Rows count from 0, which makes 3 the first index past the three
// strings.
TEST_F(ControlTest, UserDoubleClickOnAListRow) {
    HWND lb = child("LISTBOX", LBS_NOTIFY, 8, "", 150, 100);
    for (const char* s : {"a", "b", "c"}) SendMessageA(lb, LB_ADDSTRING, 0, (LPARAM)s);
    EXPECT_TRUE(qw_user_list_dblclk(lb, 1));
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(codesFrom(lb), (Codes{LBN_SELCHANGE, LBN_DBLCLK}));
    notes().clear();
    EXPECT_TRUE(qw_user_list_dblclk(lb, 1));  // already selected: only the double click
    EXPECT_EQ(codesFrom(lb), (Codes{LBN_DBLCLK}));
    EXPECT_FALSE(qw_user_list_dblclk(lb, 3));
}

// ---- wheel ----

std::vector<std::pair<HWND, WPARAM>>& wheels() {
    // The window procedure is a plain function without access to the fixture, so it shares its
    // record with the test through this static. It outlives a test and must be cleared before use.
    static std::vector<std::pair<HWND, WPARAM>> w;
    return w;
}

LRESULT CALLBACK wheelParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // The message is recorded and then still goes to DefWindowProcA like the others, so watching
    // does not change how it is handled.
    if (m == WM_MOUSEWHEEL) wheels().push_back({h, w});
    return DefWindowProcA(h, m, w, l);
}

TEST_F(ControlTest, WheelScrollsTheListUnderThePointerAndBubblesUp) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = wheelParentProc;
    wc.lpszClassName = "WheelParent";
    RegisterClassA(&wc);
    // A popup without a frame puts the client area at screen point (500, 400). The list then
    // covers x 500 to 650 and the label 660 to 760, which is why the wheel is turned at x 520 and
    // x 700.
    HWND top = CreateWindowExA(0, "WheelParent", "w", WS_POPUP | WS_VISIBLE, 500, 400, 300, 200, nullptr, nullptr,
                               nullptr, nullptr);
    HWND lb = CreateWindowExA(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE, 0, 0, 150, 60, top, nullptr, nullptr, nullptr);
    // SS_NOTIFY lets the static control be hit by the mouse. Without it the hit test would look
    // through the label to its parent.
    HWND label = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 160, 0, 100, 60, top, nullptr,
                                 nullptr, nullptr);
    // Thirty rows are far more than 60 pixels can show, so there is room to scroll.
    for (int i = 0; i < 30; i++) SendMessageA(lb, LB_ADDSTRING, 0, (LPARAM)std::to_string(i).c_str());
    wheels().clear();
    qw_input_wheel(-120, 520, 420);  // towards the user: down
    pump();
    // One notch of 120 moves the list three rows, and the opposite notch brings it back to 0.
    EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 3);
    EXPECT_TRUE(wheels().empty());  // the list used it
    qw_input_wheel(120, 520, 420);
    pump();
    EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 0);
    // Over a window that does not scroll: its parent hears of it, with the delta.
    qw_input_wheel(240, 700, 420);
    pump();
    ASSERT_EQ(wheels().size(), 1u);
    // The delta arrives in the high word of wParam as a signed value, hence the SHORT cast. Two
    // notches at once stay one message of 240.
    EXPECT_EQ(wheels()[0].first, top);
    EXPECT_EQ((SHORT)HIWORD(wheels()[0].second), 240);
    // A disabled window under the pointer gets nothing, nor does its parent.
    wheels().clear();
    // Disabling the top window also keeps input from its children, so the list must stay at row 0.
    EnableWindow(top, FALSE);
    qw_input_wheel(-120, 520, 420);
    pump();
    EXPECT_TRUE(wheels().empty());
    EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 0);
    (void)label;
    DestroyWindow(top);
}

// ---- menus ----

TEST_F(ControlTest, DestroyingAWindowDestroysItsMenuBar) {
    HWND top = CreateWindowExA(0, "ControlTestParent", "m", WS_OVERLAPPED | WS_CAPTION, 0, 0, 200, 150, nullptr,
                               nullptr, nullptr, nullptr);
    // The popup becomes part of the bar when it is appended, and the bar part of the window with
    // SetMenu. Destroying the window therefore takes both handles along.
    HMENU bar = CreateMenu(), sub = CreatePopupMenu();
    AppendMenuA(sub, MF_STRING, 1, "&Open");
    AppendMenuA(bar, MF_POPUP, (UINT_PTR)sub, "&File");
    HMENU loose = CreatePopupMenu();  // not attached: stays
    ASSERT_TRUE(SetMenu(top, bar));
    EXPECT_TRUE(qw_menu_holds(bar, sub));
    EXPECT_FALSE(qw_menu_holds(bar, loose));
    DestroyWindow(top);
    EXPECT_FALSE(IsMenu(bar));
    EXPECT_FALSE(IsMenu(sub));
    EXPECT_TRUE(IsMenu(loose));
    // The popup that was never attached still belongs to the test and has to be destroyed here.
    DestroyMenu(loose);
}

// qw_menu_item_state takes a position, whereas the two calls that set the state address the item
// by its command id 1, which sits at position 0. A position past the end and a null menu both
// answer with all bits set.
TEST_F(ControlTest, MenuItemStatesForTheDesktopMenuBar) {
    HMENU m = CreatePopupMenu(), sub = CreatePopupMenu();
    AppendMenuA(m, MF_STRING, 1, "a");
    AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(m, MF_POPUP, (UINT_PTR)sub, "s");
    EnableMenuItem(m, 1, MF_BYCOMMAND | MF_GRAYED);
    CheckMenuItem(m, 1, MF_BYCOMMAND | MF_CHECKED);
    EXPECT_EQ(qw_menu_item_state(m, 0), (UINT)(MF_GRAYED | MF_CHECKED));
    EXPECT_EQ(qw_menu_item_state(m, 1) & MF_SEPARATOR, (UINT)MF_SEPARATOR);
    EXPECT_EQ(qw_menu_item_state(m, 2), (UINT)MF_POPUP);
    EXPECT_EQ(qw_menu_item_state(m, 3), 0xFFFFFFFFu);
    EXPECT_EQ(qw_menu_item_state(nullptr, 0), 0xFFFFFFFFu);
    // Destroying the menu takes the attached popup with it.
    DestroyMenu(m);
}

}  // namespace
