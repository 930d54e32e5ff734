// Standard controls: their messages, and which notifications they send.
#include "ctl_fixture.h"

namespace {

using Codes = std::vector<WORD>;

// ---- LISTBOX ----

struct ListStep {
    UINT msg;
    WPARAM wp;
    const char* text;  // lParam string, or null
    LRESULT expect;
};

TEST_F(ControlTest, ListBoxMessages) {
    HWND lb = child("LISTBOX", LBS_NOTIFY | WS_VSCROLL | WS_BORDER, 7, "", 150, 100);
    // The steps share one list, so each row builds on those before it. After the inserts it reads
    // first, b, a, last, with "a" selected at 2; adding zero in front moves "a" to 3. Deleting 3
    // leaves zero, first, b, last, hence the 4.
    const ListStep steps[] = {
        {LB_GETCOUNT, 0, nullptr, 0},
        {LB_GETCURSEL, 0, nullptr, LB_ERR},
        {LB_ADDSTRING, 0, "b", 0},
        {LB_ADDSTRING, 0, "a", 1},           // unsorted: appended
        {LB_INSERTSTRING, 0, "first", 0},
        {LB_INSERTSTRING, (WPARAM)-1, "last", 3},  // -1 appends
        {LB_INSERTSTRING, 9, "x", LB_ERR},   // past the end
        {LB_GETCOUNT, 0, nullptr, 4},
        {LB_SETCURSEL, 2, nullptr, 2},
        {LB_INSERTSTRING, 0, "zero", 0},     // selection moves with its item
        {LB_GETCURSEL, 0, nullptr, 3},
        {LB_GETTEXTLEN, 3, nullptr, 1},
        {LB_GETTEXTLEN, 9, nullptr, LB_ERR},
        {LB_FINDSTRING, (WPARAM)-1, "LA", 4},  // case-insensitive prefix
        {LB_FINDSTRING, 4, "f", 1},            // wraps from after the start
        {LB_FINDSTRINGEXACT, (WPARAM)-1, "l", LB_ERR},
        {LB_DELETESTRING, 3, nullptr, 4},      // deleting the selected item clears the selection
        {LB_GETCURSEL, 0, nullptr, LB_ERR},
        {LB_DELETESTRING, 8, nullptr, LB_ERR},
        {LB_SETCURSEL, 1, nullptr, 1},
        {LB_SETCURSEL, (WPARAM)-1, nullptr, LB_ERR},  // clears, and says LB_ERR as Windows does
        {LB_GETCURSEL, 0, nullptr, LB_ERR},
        {LB_SETCURSEL, 12, nullptr, LB_ERR},
        {LB_RESETCONTENT, 0, nullptr, 0},
        {LB_GETCOUNT, 0, nullptr, 0},
    };
    for (const ListStep& s : steps) {
        SCOPED_TRACE(testing::Message() << "msg 0x" << std::hex << s.msg << " wp " << std::dec << (INT_PTR)s.wp);
        EXPECT_EQ(SendMessageA(lb, s.msg, s.wp, (LPARAM)s.text), s.expect);
    }
    EXPECT_TRUE(codesFrom(lb).empty());  // nothing the program does notifies

    SendMessageA(lb, LB_ADDSTRING, 0, (LPARAM)"一");
    SendMessageA(lb, LB_ADDSTRING, 0, (LPARAM)"二");
    char buf[16] = {};
    // The length counts GBK bytes without the final null: one Chinese character is two.
    EXPECT_EQ(SendMessageA(lb, LB_GETTEXT, 1, (LPARAM)buf), 2);
    EXPECT_STREQ(buf, "二");

    // The user clicking the second item selects it and notifies once; the same item again does not.
    int itemH = (int)SendMessageA(lb, LB_GETITEMHEIGHT, 0, 0);
    SendMessageA(lb, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, itemH + itemH / 2));
    SendMessageA(lb, WM_LBUTTONUP, 0, MAKELPARAM(5, itemH + itemH / 2));
    SendMessageA(lb, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, itemH + itemH / 2));
    SendMessageA(lb, WM_LBUTTONUP, 0, MAKELPARAM(5, itemH + itemH / 2));
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 1);
    Codes c = codesFrom(lb);
    // Counts the selection change alone, since a click can bring focus notifications as well.
    EXPECT_EQ(std::count(c.begin(), c.end(), WORD(LBN_SELCHANGE)), 1);
}

TEST_F(ControlTest, ListBoxWithoutNotifyStaysQuiet) {
    HWND lb = child("LISTBOX", WS_BORDER, 8, "", 150, 100);
    SendMessageA(lb, LB_ADDSTRING, 0, (LPARAM)"a");
    SendMessageA(lb, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 2));
    SendMessageA(lb, WM_LBUTTONUP, 0, MAKELPARAM(5, 2));
    // Without LBS_NOTIFY the click still selects the item; just the message to the parent is left
    // out.
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(codesFrom(lb).empty());
}

// ---- COMBOBOX ----

std::vector<std::string> comboItems(HWND cb) {
    std::vector<std::string> out;
    int n = (int)SendMessageA(cb, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
        // CB_GETLBTEXT is not told the size of the buffer, so the items used in these tests must
        // stay below 64 bytes.
        char buf[64] = {};
        SendMessageA(cb, CB_GETLBTEXT, i, (LPARAM)buf);
        out.push_back(buf);
    }
    return out;
}

TEST_F(ControlTest, SortedComboOrdersAsWindows) {
    struct Case {
        std::vector<std::string> added, sorted;
    } cases[] = {
        {{"男", "女"}, {"男", "女"}},  // nan before nv
        {{"68岁", "30岁", "23岁"}, {"23岁", "30岁", "68岁"}},
        {{"高雅", "普通", "猥琐"}, {"高雅", "普通", "猥琐"}},  // gao, pu, wei
        {{"双子座", "白羊座", "处女座", "金牛座"}, {"白羊座", "处女座", "金牛座", "双子座"}},
        {{"b", "B", "a", "10", "9", "_x"}, {"_x", "10", "9", "a", "b", "B"}},  // symbols, digits, letters; lower first
        {{"co-op", "coop", "cook"}, {"cook", "coop", "co-op"}},  // a hyphen only breaks ties
        {{"中", "z", "1"}, {"1", "z", "中"}},
    };
    // Chinese text sorts by its reading: bai, chu, jin, shuang for the four star signs. Digits go
    // character by character, so "10" precedes "9". Without its hyphen "co-op" equals "coop", so
    // both follow "cook" and the plain spelling wins the tie.
    for (const Case& c : cases) {
        HWND cb = child("COMBOBOX", CBS_DROPDOWN | CBS_SORT | WS_VSCROLL, 9, "", 150, 200);
        // CBS_SORT places each string as CB_ADDSTRING adds it, so the order of adding must not
        // show in the result.
        for (const std::string& s : c.added) SendMessageA(cb, CB_ADDSTRING, 0, (LPARAM)s.c_str());
        EXPECT_EQ(comboItems(cb), c.sorted) << c.added[0];
        // CB_INSERTSTRING puts the item where it is told even in a sorted combo.
        EXPECT_EQ(SendMessageA(cb, CB_INSERTSTRING, 0, (LPARAM)"zzz"), 0);
        DestroyWindow(cb);
    }
}

// WS_VSCROLL on a combo box is for its drop-down list: the closed box has no scroll bar.
TEST_F(ControlTest, ComboScrollBarStyleGoesToTheList) {
    HWND cb = child("COMBOBOX", CBS_DROPDOWN | WS_VSCROLL, 11, "", 150, 200);
    RECT window{}, client{};
    GetWindowRect(cb, &window);
    GetClientRect(cb, &client);
    // A scroll bar or border on the closed box would make the client area narrower than the
    // window.
    EXPECT_EQ(client.right, window.right - window.left);
    EXPECT_EQ(GetWindowLongA(cb, GWL_STYLE) & WS_VSCROLL, 0);
    DestroyWindow(cb);
}

TEST_F(ControlTest, ComboFindString) {
    HWND cb = child("COMBOBOX", CBS_DROPDOWN | WS_VSCROLL, 10, "", 150, 200);
    // The items have indexes 0 to 5 in this order. A search begins after its start index and comes
    // round to it last: "." from 0 finds ".." at 1, while from 1 it passes 2 to 5 and finds 0. "夏"
    // is a prefix of item 4 but equals item 5.
    for (const char* s : {".", "..", "Alice", "alex", "夏蓝", "夏"}) SendMessageA(cb, CB_ADDSTRING, 0, (LPARAM)s);
    struct Case {
        UINT msg;
        int start;
        const char* text;
        LRESULT expect;
    } cases[] = {
        {CB_FINDSTRING, -1, ".", 0},  // the first item starting with a dot, not ".."
        {CB_FINDSTRING, 0, ".", 1},
        {CB_FINDSTRING, 1, ".", 0},   // wraps around
        {CB_FINDSTRING, -1, "AL", 2},
        {CB_FINDSTRING, 2, "al", 3},
        {CB_FINDSTRING, -1, "夏", 4},
        {CB_FINDSTRINGEXACT, -1, "夏", 5},
        {CB_FINDSTRINGEXACT, -1, "ALICE", 2},
        {CB_FINDSTRINGEXACT, -1, "Ali", CB_ERR},
        {CB_FINDSTRING, -1, "bob", CB_ERR},
        {CB_FINDSTRING, 99, "..", 1},  // an out-of-range start searches everything
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendMessageA(cb, c.msg, (WPARAM)(INT_PTR)c.start, (LPARAM)c.text), c.expect) << c.text << " " << c.start;
}

TEST_F(ControlTest, ComboSelectionTextAndNotifications) {
    HWND cb = child("COMBOBOX", CBS_DROPDOWN | WS_VSCROLL, 11, "", 150, 200);
    for (const char* s : {"无", "左", "中", "右"}) SendMessageA(cb, CB_ADDSTRING, 0, (LPARAM)s);
    RECT r;
    GetWindowRect(cb, &r);
    EXPECT_LT(r.bottom - r.top, 60);  // the field, not the drop-down height asked for

    EXPECT_EQ(SendMessageA(cb, CB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(text(cb), "中");
    char buf[16];
    EXPECT_EQ(SendMessageA(cb, CB_GETLBTEXTLEN, 2, 0), 2);
    EXPECT_EQ(SendMessageA(cb, CB_GETLBTEXT, 3, (LPARAM)buf), 2);
    EXPECT_STREQ(buf, "右");
    EXPECT_EQ(SendMessageA(cb, CB_GETLBTEXT, 4, (LPARAM)buf), CB_ERR);
    // Index -1 clears the selection and the field, yet returns CB_ERR, so the return value alone
    // does not tell this from a bad index.
    EXPECT_EQ(SendMessageA(cb, CB_SETCURSEL, (WPARAM)-1, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(text(cb), "");
    SetWindowTextA(cb, "自定义");  // any text, even one that is no item
    EXPECT_EQ(text(cb), "自定义");
    EXPECT_TRUE(codesFrom(cb).empty());  // nothing above came from the user

    // The user picking an item (the script's select) notifies with the new text in place.
    const QwListHooks* hooks = qw_list_hooks();
    ASSERT_NE(hooks, nullptr);
    // Item 1 is the second one added. Unlike CB_SETCURSEL, this path counts as the user's act and
    // sends CBN_SELCHANGE; index 4 is past the last item and is refused.
    EXPECT_TRUE(hooks->selectItem(cb, 1));
    EXPECT_EQ(codesFrom(cb), Codes{CBN_SELCHANGE});
    EXPECT_EQ(text(cb), "左");
    EXPECT_FALSE(hooks->selectItem(cb, 4));

    // Typing into the edit field: update then change, per character.
    notes().clear();
    HWND edit = GetWindow(cb, GW_CHILD);
    ASSERT_NE(edit, nullptr);
    // Selects the whole field, so the typed character replaces the item text instead of joining
    // it.
    SendMessageA(edit, EM_SETSEL, 0, -1);
    typeBytes(edit, "x");
    EXPECT_EQ(codesFrom(cb), (Codes{CBN_EDITUPDATE, CBN_EDITCHANGE}));
    EXPECT_EQ(text(cb), "x");

    // CB_LIMITTEXT limits the edit field; CB_RESETCONTENT empties list and field.
    SendMessageA(cb, CB_LIMITTEXT, 2, 0);
    // The field holds "x" and may hold two bytes: "y" fits and "z" is refused.
    typeBytes(edit, "yz");
    EXPECT_EQ(text(cb), "xy");
    // A successful delete returns the number of items left, three of four.
    EXPECT_EQ(SendMessageA(cb, CB_DELETESTRING, 0, 0), 3);
    EXPECT_EQ(SendMessageA(cb, CB_DELETESTRING, 5, 0), CB_ERR);
    SendMessageA(cb, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(cb, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(text(cb), "");
}

TEST_F(ControlTest, DropDownListShowsTheSelectedItem) {
    HWND cb = child("COMBOBOX", CBS_DROPDOWNLIST, 12, "", 150, 200);
    EXPECT_EQ(GetWindow(cb, GW_CHILD), nullptr);  // no edit field
    SendMessageA(cb, CB_ADDSTRING, 0, (LPARAM)"one");
    SendMessageA(cb, CB_ADDSTRING, 0, (LPARAM)"two");
    EXPECT_EQ(SendMessageA(cb, CB_LIMITTEXT, 3, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(cb, WM_SETTEXT, 0, (LPARAM)"TWO"), TRUE);  // selects the matching item
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 1);
    // A text that matches no item fails and leaves the selection where it was.
    EXPECT_EQ(SendMessageA(cb, WM_SETTEXT, 0, (LPARAM)"three"), CB_ERR);
    EXPECT_EQ(text(cb), "two");
    // The key moves the selection from 1 to 0. Its notification is the single one of this test, so
    // choosing by WM_SETTEXT sent none.
    SendMessageA(cb, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(text(cb), "one");
    EXPECT_EQ(codesFrom(cb), Codes{CBN_SELCHANGE});
}

// ---- EDIT ----

TEST_F(ControlTest, EditLimitCountsGbkBytes) {
    struct Case {
        size_t limit;
        std::string typed, expect;
    } cases[] = {
        {8, "abcdefghij", "abcdefgh"},
        {8, "你好世界天", "你好世界"},
        {8, "abcdefg你", "abcdefg"},  // one byte left: the character does not fit and is not split
        {3, "a你b", "a你"},
        {92, std::string(46, 'x') + "剧本剧本", std::string(46, 'x') + "剧本剧本"},
    };
    // A Chinese character costs two bytes. "abcdefg你" needs 9 of 8, so the character is dropped
    // whole, while "a你" fills a limit of 3 exactly. The long case needs 46 + 8 = 54 of 92 bytes
    // and passes uncut.
    for (const Case& c : cases) {
        HWND e = child("EDIT", ES_AUTOHSCROLL | WS_BORDER, 20);
        SendMessageA(e, EM_LIMITTEXT, c.limit, 0);
        typeBytes(e, c.typed);
        EXPECT_EQ(text(e), c.expect) << c.limit;
        EXPECT_EQ(SendMessageA(e, EM_GETLIMITTEXT, 0, 0), (LRESULT)c.limit);
        DestroyWindow(e);
    }
}

TEST_F(ControlTest, EditSelectionAndReplace) {
    // Eight bytes: a and b at 0 and 1, 中 at 2, 文 at 4, c and d at 6 and 7. Offsets 3 and 5
    // therefore fall inside characters and move back to 2 and 4.
    HWND e = child("EDIT", ES_AUTOHSCROLL | WS_BORDER, 21, "ab中文cd");
    DWORD s = 0, en = 0;
    struct Sel {
        int from, to;
        DWORD wantS, wantE;
    } sels[] = {
        {0, -1, 0, 8},  // -1 end: to the end
        {3, 5, 2, 4},   // inside a double-byte character: moved to its start
        {6, 2, 2, 6},   // reversed: GETSEL gives the lower first
        {2, 99, 2, 8},
    };
    for (const Sel& t : sels) {
        SendMessageA(e, EM_SETSEL, (WPARAM)(INT_PTR)t.from, t.to);
        // EM_GETSEL reports the range twice, through the two pointers and packed into the return
        // value; both are checked.
        LRESULT r = SendMessageA(e, EM_GETSEL, (WPARAM)&s, (LPARAM)&en);
        EXPECT_EQ(s, t.wantS) << t.from;
        EXPECT_EQ(en, t.wantE) << t.from;
        EXPECT_EQ(r, MAKELRESULT(t.wantS, t.wantE));
    }
    // Bytes 2 to 6 are the two Chinese characters, which give way to a single one.
    SendMessageA(e, EM_SETSEL, 2, 6);
    SendMessageA(e, EM_REPLACESEL, TRUE, (LPARAM)"和");
    EXPECT_EQ(text(e), "ab和cd");
    SendMessageA(e, EM_GETSEL, (WPARAM)&s, (LPARAM)&en);
    EXPECT_EQ(s, 4u);  // caret after the inserted text
    EXPECT_EQ(en, 4u);

    // Replacing is limited too, cut at a character boundary.
    SendMessageA(e, EM_LIMITTEXT, 9, 0);
    // The text has 6 bytes and the limit is 9, so three are free: 甲 takes two and 乙 no longer
    // fits. The cut is announced by EN_MAXTEXT.
    SendMessageA(e, EM_REPLACESEL, TRUE, (LPARAM)"甲乙丙");
    EXPECT_EQ(text(e), "ab和甲cd");
    Codes c = codesFrom(e);
    EXPECT_NE(std::find(c.begin(), c.end(), WORD(EN_MAXTEXT)), c.end());

    // Backspace and Delete remove whole characters.
    SendMessageA(e, EM_SETSEL, 4, 4);
    SendMessageA(e, WM_CHAR, VK_BACK, 1);
    EXPECT_EQ(text(e), "ab甲cd");
    SendMessageA(e, WM_KEYDOWN, VK_DELETE, 1);
    EXPECT_EQ(text(e), "abcd");
}

TEST_F(ControlTest, EditNotificationsSentAndNot) {
    struct Case {
        DWORD style;
        const char* what;
        // A plain function pointer, so the actions in the table cannot capture anything and get
        // their control as the argument.
        void (*act)(HWND);
        Codes expect;
    } cases[] = {
        {ES_AUTOHSCROLL, "typing", [](HWND e) { typeBytes(e, "a"); }, {EN_UPDATE, EN_CHANGE}},
        {ES_AUTOHSCROLL, "typing GBK", [](HWND e) { typeBytes(e, "字"); }, {EN_UPDATE, EN_CHANGE}},
        {ES_AUTOHSCROLL, "selecting", [](HWND e) { SendMessageA(e, EM_SETSEL, 0, -1); }, {}},
        {ES_AUTOHSCROLL, "set text", [](HWND e) { SetWindowTextA(e, "x"); }, {EN_UPDATE, EN_CHANGE}},
        {ES_MULTILINE, "set text multi-line", [](HWND e) { SetWindowTextA(e, "x"); }, {}},
        {ES_AUTOHSCROLL | ES_READONLY, "typing read-only", [](HWND e) { typeBytes(e, "a"); }, {}},
        {ES_AUTOHSCROLL, "replace", [](HWND e) { SendMessageA(e, EM_REPLACESEL, 0, (LPARAM)"q"); }, {EN_UPDATE, EN_CHANGE}},
        {ES_AUTOHSCROLL, "limit", [](HWND e) { SendMessageA(e, EM_LIMITTEXT, 4, 0); }, {}},
    };
    for (const Case& c : cases) {
        HWND e = child("EDIT", c.style | WS_BORDER, 22, "", 150, c.style & ES_MULTILINE ? 60 : 24);
        // Cleared once the control exists, so that messages from its creation do not count.
        notes().clear();
        c.act(e);
        Codes got;
        // Focus changes are left out, because the table lists what the action does to the text.
        // Setting the text notifies for a single-line edit but not for a multi-line one.
        for (WORD code : codesFrom(e))
            if (code != EN_SETFOCUS && code != EN_KILLFOCUS) got.push_back(code);
        EXPECT_EQ(got, c.expect) << c.what;
        DestroyWindow(e);
    }
}

TEST_F(ControlTest, MultiLineEditLines) {
    HWND e = child("EDIT", ES_MULTILINE | ES_AUTOHSCROLL | WS_VSCROLL, 23, "", 200, 80);
    typeBytes(e, "one\rtwo\rthree");  // Enter makes a line break
    EXPECT_EQ(text(e), "one\r\ntwo\r\nthree");
    EXPECT_EQ(SendMessageA(e, EM_GETLINECOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageA(e, EM_LINEINDEX, 2, 0), 10);
    EXPECT_EQ(SendMessageA(e, EM_LINEINDEX, 5, 0), -1);
    EXPECT_EQ(SendMessageA(e, EM_LINEFROMCHAR, 6, 0), 1);
    // EM_LINELENGTH takes a character offset, not a line number: 10 is the start of "three".
    EXPECT_EQ(SendMessageA(e, EM_LINELENGTH, 10, 0), 5);
    char line[16] = {};
    *(WORD*)line = sizeof line - 1;
    // EM_GETLINE reads the room available from the first WORD of the buffer, which must be set
    // before the call. The copied text overwrites it, and the zeroed rest of the buffer ends the
    // string.
    EXPECT_EQ(SendMessageA(e, EM_GETLINE, 1, (LPARAM)line), 3);
    EXPECT_STREQ(line, "two");

    HWND single = child("EDIT", ES_AUTOHSCROLL, 24);
    typeBytes(single, "a\rb");  // a single line takes no line break
    EXPECT_EQ(text(single), "ab");
    // Text set by the program is cut at the line break, whereas a typed Enter is skipped and the
    // typing goes on.
    SetWindowTextA(single, "x\r\ny");
    EXPECT_EQ(text(single), "x");
}

// ---- BUTTON ----

TEST_F(ControlTest, ButtonChecksAndClicks) {
    struct Case {
        DWORD style;
        UINT afterSet;    // BM_GETCHECK after BM_SETCHECK(BST_CHECKED)
        UINT afterClick;  // after a click from unchecked
    } cases[] = {
        {BS_AUTOCHECKBOX, BST_CHECKED, BST_CHECKED},
        {BS_CHECKBOX, BST_CHECKED, BST_UNCHECKED},  // the program decides
        {BS_PUSHBUTTON, BST_UNCHECKED, BST_UNCHECKED},
        {BS_DEFPUSHBUTTON, BST_UNCHECKED, BST_UNCHECKED},
    };
    // BM_SETCHECK works on both kinds of check box and does nothing to push buttons. A click ticks
    // just the automatic kind; a plain check box sends BN_CLICKED and waits for the program to set
    // it.
    for (const Case& c : cases) {
        HWND b = child("BUTTON", c.style | WS_TABSTOP, 30, "按钮", 80, 24);
        SendMessageA(b, BM_SETCHECK, BST_CHECKED, 0);
        EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), (LRESULT)c.afterSet) << c.style;
        // Back to unchecked, so that the state after the click comes from the click.
        SendMessageA(b, BM_SETCHECK, BST_UNCHECKED, 0);
        notes().clear();
        SendMessageA(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageA(b, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), (LRESULT)c.afterClick) << c.style;
        EXPECT_EQ(codesFrom(b), Codes{BN_CLICKED}) << c.style;
        ASSERT_FALSE(notes().empty());
        EXPECT_EQ(notes().back().id, 30);
        DestroyWindow(b);
    }

    HWND b = child("BUTTON", BS_AUTOCHECKBOX, 31, "x", 80, 24);
    // Released outside: no click.
    SendMessageA(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // The button is 80 wide, so x = 300 is well outside. The press began inside, but the release
    // decides.
    SendMessageA(b, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 5));
    SendMessageA(b, WM_LBUTTONUP, 0, MAKELPARAM(300, 5));
    EXPECT_TRUE(codesFrom(b).empty());
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // BM_CLICK and the space bar click too; BM_SETCHECK never notifies.
    SendMessageA(b, BM_CLICK, 0, 0);
    // Key down and key up together make one click, which with BM_CLICK gives the two expected
    // below.
    SendMessageA(b, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageA(b, WM_KEYUP, VK_SPACE, 0);
    SendMessageA(b, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(codesFrom(b), (Codes{BN_CLICKED, BN_CLICKED}));
    // A disabled button ignores BM_CLICK.
    EnableWindow(b, FALSE);
    SendMessageA(b, BM_CLICK, 0, 0);
    // Still the two clicks from before the button was disabled.
    EXPECT_EQ(codesFrom(b).size(), 2u);
}

// ---- Track bar ----

TEST_F(ControlTest, TrackBarRangeAndPosition) {
    HWND t = child(TRACKBAR_CLASSA, TBS_AUTOTICKS | WS_TABSTOP, 40, "", 150, 30);
    EXPECT_EQ(SendMessageA(t, TBM_GETRANGEMAX, 0, 0), 100);  // default range 0..100
    struct Step {
        UINT msg;
        WPARAM wp;
        LPARAM lp;
        LONG pos, min, max;
    } steps[] = {
        {TBM_SETRANGE, TRUE, MAKELONG(0, 8), 0, 0, 8},
        {TBM_SETPOS, TRUE, 4, 4, 0, 8},
        {TBM_SETPOS, TRUE, 12, 8, 0, 8},  // clamped to the range
        {TBM_SETPOS, TRUE, -3, 0, 0, 8},
        {TBM_SETPOS, TRUE, 6, 6, 0, 8},
        {TBM_SETRANGEMAX, TRUE, 5, 5, 0, 5},  // a smaller range pulls the position in
        {TBM_SETRANGEMIN, TRUE, 2, 5, 2, 5},
        {TBM_SETPOS, TRUE, 1, 2, 2, 5},
    };
    // The steps build on each other. The position stands at 6 when the maximum drops to 5, which
    // pulls it to 5; raising the minimum to 2 leaves it there, and asking for 1 then gives 2.
    for (const Step& s : steps) {
        SendMessageA(t, s.msg, s.wp, s.lp);
        EXPECT_EQ(SendMessageA(t, TBM_GETPOS, 0, 0), s.pos) << s.msg;
        EXPECT_EQ(SendMessageA(t, TBM_GETRANGEMIN, 0, 0), s.min);
        EXPECT_EQ(SendMessageA(t, TBM_GETRANGEMAX, 0, 0), s.max);
    }
    EXPECT_TRUE(notes().empty());  // the program moving it tells nobody

    // From 2 the key moves one step to 3. The parent hears of it as WM_HSCROLL, first the move,
    // then TB_ENDTRACK for the release.
    SendMessageA(t, WM_KEYDOWN, VK_RIGHT, 0);
    SendMessageA(t, WM_KEYUP, VK_RIGHT, 0);
    EXPECT_EQ(SendMessageA(t, TBM_GETPOS, 0, 0), 3);
    ASSERT_EQ(notes().size(), 2u);
    EXPECT_EQ(notes()[0].msg, UINT(WM_HSCROLL));
    EXPECT_EQ(notes()[0].code, TB_LINEDOWN);
    EXPECT_EQ(notes()[1].code, TB_ENDTRACK);
    // End jumps to the current maximum, which is 5 after the steps above and no longer the default
    // 100.
    SendMessageA(t, WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(SendMessageA(t, TBM_GETPOS, 0, 0), 5);
}

TEST_F(ControlTest, ClassesOfTheToolExist) {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
    EXPECT_TRUE(InitCommonControlsEx(&icc));
    // The first field must hold the size of the structure; 3 does not match it, so the call is
    // refused.
    INITCOMMONCONTROLSEX bad{3, ICC_WIN95_CLASSES};
    EXPECT_FALSE(InitCommonControlsEx(&bad));
    // Class names are matched without regard to case, so "button" and "Static" must work like the
    // capitals used elsewhere.
    for (const char* cls : {"SysTreeView32", "Static", "button", "ComboBox", "ListBox", "Edit"})
        EXPECT_NE(child(cls, 0, 50), nullptr) << cls;
    HWND st = child("STATIC", SS_CENTER, 51, "标题");
    EXPECT_EQ(text(st), "标题");
}

}  // namespace
