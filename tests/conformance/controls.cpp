// Standard controls, menus and modal dialogs, through the messages the programs send.
#include "conformance.h"

#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

HWND child(HWND parent, const char* cls, DWORD style, int id, int x, int y, int w, int h, const char* text = "") {
    return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent, (HMENU)(INT_PTR)id,
                           GetModuleHandleA(nullptr), nullptr);
}

std::string textOf(HWND h) {
    char buf[256];
    LRESULT n = SendMessageA(h, WM_GETTEXT, sizeof buf, (LPARAM)buf);
    return std::string(buf, n > 0 ? (size_t)n : 0);
}

// The WM_COMMAND notifications the parent received from one control.
int notifications(HWND parent, HWND control, int code) {
    int n = 0;
    for (auto& r : qw_records())
        if (r.hwnd == parent && r.msg == WM_COMMAND && (HWND)r.lp == control && HIWORD(r.wp) == code) n++;
    return n;
}

void click(HWND h, int x, int y) {
    SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    qw_pump();
}

void type(HWND h, const char* s) {
    for (; *s; s++) SendMessageA(h, WM_CHAR, (WPARAM)(BYTE)*s, 1);
}

}  // namespace

QW_CASE(controls, button_check_state_and_bn_clicked_from_a_click) {
    HWND parent = qw_popup(0, 0, 200, 100);
    HWND box = child(parent, "BUTTON", BS_AUTOCHECKBOX, 7, 10, 10, 120, 24, "Check");
    HWND push = child(parent, "BUTTON", BS_PUSHBUTTON, 8, 10, 40, 80, 24, "Push");
    CHECK_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);
    CHECK_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_CHECKED);
    qw_records().clear();
    SendMessageA(box, BM_SETCHECK, BST_UNCHECKED, 0);
    CHECK_EQ(notifications(parent, box, BN_CLICKED), 0);  // setting the state is not a click

    click(box, 5, 12);
    CHECK_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_CHECKED);  // an auto check box toggles itself
    CHECK_EQ(notifications(parent, box, BN_CLICKED), 1);
    for (auto& r : qw_records())
        if (r.hwnd == parent && r.msg == WM_COMMAND) CHECK_EQ(LOWORD(r.wp), 7);

    qw_records().clear();
    click(push, 10, 10);
    CHECK_EQ(notifications(parent, push, BN_CLICKED), 1);
    // Releasing outside the button is no click.
    qw_records().clear();
    SendMessageA(push, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    SendMessageA(push, WM_LBUTTONUP, 0, MAKELPARAM(150, 80));
    qw_pump();
    CHECK_EQ(notifications(parent, push, BN_CLICKED), 0);
    DestroyWindow(parent);
}

QW_CASE(controls, edit_limit_applies_to_typing_not_settext) {
    HWND parent = qw_popup(0, 0, 200, 100);
    HWND edit = child(parent, "EDIT", ES_AUTOHSCROLL, 3, 10, 10, 150, 24);
    SetFocus(edit);
    SendMessageA(edit, EM_LIMITTEXT, 5, 0);
    qw_records().clear();
    type(edit, "abcde");
    qw_pump();
    CHECK_EQ(notifications(parent, edit, EN_MAXTEXT), 0);
    type(edit, "fgh");
    qw_pump();
    CHECK(textOf(edit) == "abcde");
    CHECK(notifications(parent, edit, EN_MAXTEXT) >= 1);  // the parent hears of refused keys
    CHECK_EQ(SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0), 5);
    CHECK(SendMessageA(edit, WM_SETTEXT, 0, (LPARAM) "longer than five"));
    CHECK(textOf(edit) == "longer than five");

    // A short buffer gets as much as fits, always terminated.
    char small[4];
    memset(small, 'x', sizeof small);
    CHECK_EQ(SendMessageA(edit, WM_GETTEXT, sizeof small, (LPARAM)small), 3);
    CHECK(memcmp(small, "lon", 4) == 0);

    SendMessageA(edit, WM_SETTEXT, 0, (LPARAM) "");
    SendMessageA(edit, EM_LIMITTEXT, 0, 0);
    SendMessageA(edit, EM_SETREADONLY, TRUE, 0);
    CHECK((GetWindowLongA(edit, GWL_STYLE) & ES_READONLY) != 0);
    type(edit, "typed");
    CHECK(textOf(edit).empty());  // read-only ignores the keyboard
    SetWindowTextA(edit, "by program");
    CHECK(textOf(edit) == "by program");
    SendMessageA(edit, EM_SETREADONLY, FALSE, 0);
    SendMessageA(edit, WM_SETTEXT, 0, (LPARAM) "");
    type(edit, "ok");
    CHECK(textOf(edit) == "ok");
    DestroyWindow(parent);
}

QW_CASE(controls, listbox_items_selection_and_errors) {
    HWND parent = qw_popup(0, 0, 200, 200);
    HWND list = child(parent, "LISTBOX", LBS_NOTIFY | WS_BORDER, 4, 10, 10, 150, 150);
    CHECK_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0);
    CHECK_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
    CHECK_EQ(SendMessageA(list, LB_ADDSTRING, 0, (LPARAM) "beta"), 0);
    CHECK_EQ(SendMessageA(list, LB_ADDSTRING, 0, (LPARAM) "alpha"), 1);  // unsorted: appended
    CHECK_EQ(SendMessageA(list, LB_INSERTSTRING, (WPARAM)-1, (LPARAM) "last"), 2);
    CHECK_EQ(SendMessageA(list, LB_INSERTSTRING, 0, (LPARAM) "first"), 0);
    CHECK_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 4);
    const char* want[] = {"first", "beta", "alpha", "last"};
    for (int i = 0; i < 4; i++) {
        char buf[32] = "";
        CHECK_EQ(SendMessageA(list, LB_GETTEXTLEN, i, 0), (LRESULT)strlen(want[i]));
        CHECK_EQ(SendMessageA(list, LB_GETTEXT, i, (LPARAM)buf), (LRESULT)strlen(want[i]));
        CHECK(strcmp(buf, want[i]) == 0);
    }
    char buf[32];
    CHECK_EQ(SendMessageA(list, LB_GETTEXT, 4, (LPARAM)buf), LB_ERR);
    CHECK_EQ(SendMessageA(list, LB_GETTEXTLEN, 9, 0), LB_ERR);

    qw_records().clear();
    CHECK_EQ(SendMessageA(list, LB_SETCURSEL, 2, 0), 2);
    CHECK_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);
    CHECK_EQ(SendMessageA(list, LB_SETCURSEL, 7, 0), LB_ERR);  // out of range
    CHECK_EQ(SendMessageA(list, LB_SETCURSEL, (WPARAM)-1, 0), LB_ERR);  // clears, yet answers LB_ERR
    CHECK_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
    qw_pump();
    CHECK_EQ(notifications(parent, list, LBN_SELCHANGE), 0);  // programs changing it hear nothing

    RECT item{};
    CHECK(SendMessageA(list, LB_GETITEMRECT, 1, (LPARAM)&item) != LB_ERR);
    CHECK(item.bottom > item.top);
    click(list, item.left + 5, (item.top + item.bottom) / 2);
    CHECK_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1);
    CHECK_EQ(notifications(parent, list, LBN_SELCHANGE), 1);
    for (auto& r : qw_records())
        if (r.hwnd == parent && r.msg == WM_COMMAND && HIWORD(r.wp) == LBN_SELCHANGE) CHECK_EQ(LOWORD(r.wp), 4);

    CHECK_EQ(SendMessageA(list, LB_DELETESTRING, 0, 0), 3);  // answers the remaining count
    CHECK_EQ(SendMessageA(list, LB_DELETESTRING, 3, 0), LB_ERR);
    SendMessageA(list, LB_GETTEXT, 0, (LPARAM)buf);
    CHECK(strcmp(buf, "beta") == 0);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    CHECK_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0);
    CHECK_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
    DestroyWindow(parent);
}

QW_CASE(controls, sorted_combobox_orders_finds_prefixes_and_limits_edit) {
    HWND parent = qw_popup(0, 0, 200, 200);
    HWND combo = child(parent, "COMBOBOX", CBS_DROPDOWN | CBS_SORT | WS_VSCROLL, 5, 10, 10, 150, 120);
    const char* added[] = {"pear", "Apple", "banana", "apricot"};
    for (const char* s : added) CHECK(SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)s) >= 0);
    CHECK_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 4);
    const char* sorted[] = {"Apple", "apricot", "banana", "pear"};  // case is ignored
    for (int i = 0; i < 4; i++) {
        char buf[32] = "";
        CHECK_EQ(SendMessageA(combo, CB_GETLBTEXT, i, (LPARAM)buf), (LRESULT)strlen(sorted[i]));
        CHECK(strcmp(buf, sorted[i]) == 0);
    }
    CHECK_EQ(SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM) "cherry"), 3);  // index where it went

    struct {
        int start;
        const char* prefix;
        LRESULT want;
    } finds[] = {
        {-1, "ap", 0}, {0, "ap", 1}, {1, "AP", 0},  // searching starts after the index and wraps
        {-1, "BAN", 2}, {-1, "cherry", 3}, {-1, "pearl", CB_ERR}, {-1, "zz", CB_ERR}, {2, "b", 2},
    };
    for (auto& f : finds) CHECK_EQ(SendMessageA(combo, CB_FINDSTRING, (WPARAM)f.start, (LPARAM)f.prefix), f.want);

    CHECK_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    CHECK_EQ(SendMessageA(combo, CB_SETCURSEL, 2, 0), 2);
    CHECK_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
    CHECK(textOf(combo) == "banana");  // the edit field shows the selection
    CHECK_EQ(SendMessageA(combo, CB_SETCURSEL, 99, 0), CB_ERR);
    CHECK_EQ(SendMessageA(combo, CB_SETCURSEL, (WPARAM)-1, 0), CB_ERR);
    CHECK_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    CHECK(textOf(combo).empty());

    CHECK(SendMessageA(combo, WM_SETTEXT, 0, (LPARAM) "free text"));
    CHECK(textOf(combo) == "free text");
    CHECK_EQ(SendMessageA(combo, WM_GETTEXTLENGTH, 0, 0), 9);

    HWND edit = GetWindow(combo, GW_CHILD);
    CHECK(edit != nullptr);
    if (edit) {
        SendMessageA(combo, WM_SETTEXT, 0, (LPARAM) "");
        // Documented to return TRUE always; wine returns 0.
        LRESULT limited = SendMessageA(combo, CB_LIMITTEXT, 4, 0);
        CHECK(limited == TRUE || (qw_under_wine() && limited == 0));
        type(edit, "abcdef");
        CHECK(textOf(combo) == "abcd");
    }

    CHECK_EQ(SendMessageA(combo, CB_DELETESTRING, 0, 0), 4);
    CHECK_EQ(SendMessageA(combo, CB_DELETESTRING, 9, 0), CB_ERR);
    CHECK_EQ(SendMessageA(combo, CB_FINDSTRING, (WPARAM)-1, (LPARAM) "ap"), 0);  // now "apricot"
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    CHECK_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 0);
    CHECK_EQ(SendMessageA(combo, CB_FINDSTRING, (WPARAM)-1, (LPARAM) "a"), CB_ERR);
    DestroyWindow(parent);
}

QW_CASE(controls, combobox_notifies_user_changes_only) {
    HWND parent = qw_popup(0, 0, 200, 200);
    HWND combo = child(parent, "COMBOBOX", CBS_DROPDOWN | WS_VSCROLL, 9, 10, 10, 150, 120);
    for (const char* s : {"zero", "one", "two"}) SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)s);
    CHECK_EQ(SendMessageA(combo, CB_GETLBTEXTLEN, 2, 0), 3);
    CHECK_EQ(SendMessageA(combo, CB_GETLBTEXTLEN, 3, 0), CB_ERR);
    char buf[16];
    CHECK_EQ(SendMessageA(combo, CB_GETLBTEXT, 5, (LPARAM)buf), CB_ERR);
    HWND edit = GetWindow(combo, GW_CHILD);
    CHECK(edit != nullptr);
    if (!edit) {
        DestroyWindow(parent);
        return;
    }
    SetFocus(edit);
    qw_pump();
    qw_records().clear();
    CHECK_EQ(SendMessageA(combo, CB_SETCURSEL, 0, 0), 0);
    qw_pump();
    CHECK_EQ(notifications(parent, combo, CBN_SELCHANGE), 0);

    // The down arrow in the closed list's edit field picks the next item, as a user would.
    SendMessageA(edit, WM_KEYDOWN, VK_DOWN, 1);
    SendMessageA(edit, WM_KEYUP, VK_DOWN, (LPARAM)0xC0000001);
    qw_pump();
    CHECK_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
    CHECK(textOf(combo) == "one");
    CHECK_EQ(notifications(parent, combo, CBN_SELCHANGE), 1);

    qw_records().clear();
    SendMessageA(edit, WM_CHAR, 'x', 1);
    qw_pump();
    CHECK(notifications(parent, combo, CBN_EDITUPDATE) >= 1);
    CHECK(notifications(parent, combo, CBN_EDITCHANGE) >= 1);
    CHECK_EQ(notifications(parent, combo, CBN_SELCHANGE), 0);
    DestroyWindow(parent);
}

QW_CASE(controls, trackbar_range_and_clamped_position) {
    InitCommonControls();
    HWND parent = qw_popup(0, 0, 300, 100);
    HWND bar = child(parent, TRACKBAR_CLASSA, TBS_HORZ, 6, 10, 10, 250, 30);
    CHECK(bar != nullptr);
    SendMessageA(bar, TBM_SETRANGE, TRUE, MAKELPARAM(10, 50));
    CHECK_EQ(SendMessageA(bar, TBM_GETRANGEMIN, 0, 0), 10);
    CHECK_EQ(SendMessageA(bar, TBM_GETRANGEMAX, 0, 0), 50);
    struct {
        LPARAM set;
        LRESULT got;
    } cases[] = {{30, 30}, {10, 10}, {50, 50}, {99, 50}, {3, 10}, {-5, 10}};
    for (auto& c : cases) {
        SendMessageA(bar, TBM_SETPOS, TRUE, c.set);
        CHECK_EQ(SendMessageA(bar, TBM_GETPOS, 0, 0), c.got);
    }
    // Narrowing the range pulls the position inside it.
    SendMessageA(bar, TBM_SETPOS, TRUE, 45);
    SendMessageA(bar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 20));
    CHECK_EQ(SendMessageA(bar, TBM_GETPOS, 0, 0), 20);
    DestroyWindow(parent);
}

QW_CASE(controls, menu_bar_shrinks_the_client_area) {
    HWND w = CreateWindowExA(0, qw_test_class(), "menu", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200, nullptr,
                             nullptr, GetModuleHandleA(nullptr), nullptr);
    RECT before;
    GetClientRect(w, &before);
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    CHECK(AppendMenuA(file, MF_STRING, 100, "&Open"));
    CHECK(AppendMenuA(file, MF_STRING, 101, "E&xit"));
    CHECK(InsertMenuA(bar, 0, MF_BYPOSITION | MF_POPUP | MF_STRING, (UINT_PTR)file, "&File"));
    CHECK(InsertMenuA(bar, 0, MF_BYPOSITION | MF_STRING, 200, "&Help"));  // goes before "File"
    CHECK_EQ(GetMenuItemCount(bar), 2);
    CHECK_EQ(GetMenuItemCount(file), 2);
    CHECK(GetSubMenu(bar, 1) == file);
    CHECK(GetSubMenu(bar, 0) == nullptr);
    CHECK(GetMenu(w) == nullptr);

    CHECK(SetMenu(w, bar));
    CHECK(GetMenu(w) == bar);
    RECT with;
    GetClientRect(w, &with);
    int shrink = (before.bottom - before.top) - (with.bottom - with.top);
    int cyMenu = GetSystemMetrics(SM_CYMENU);
    CHECK(shrink >= cyMenu - 1 && shrink <= cyMenu + 2);  // one row of menu
    CHECK_EQ(with.right - with.left, before.right - before.left);

    CHECK(SetMenu(w, nullptr));
    CHECK(GetMenu(w) == nullptr);
    RECT after;
    GetClientRect(w, &after);
    CHECK_EQ(after.bottom, before.bottom);
    DestroyWindow(w);
    DestroyMenu(bar);  // no longer owned by the window, so ours to free
}

namespace {

// Appends a template member, keeping the DWORD alignment items need.
struct TemplateWriter {
    std::vector<WORD> words;
    void word(WORD w) { words.push_back(w); }
    void dword(DWORD d) {
        word(LOWORD(d));
        word(HIWORD(d));
    }
    void text(const char* s) {
        for (; *s; s++) word((WORD)(BYTE)*s);
        word(0);
    }
    void align() {
        if (words.size() % 2) word(0);
    }
    void item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD atom, const char* title) {
        align();
        dword(style | WS_CHILD | WS_VISIBLE);
        dword(0);
        word((WORD)x);
        word((WORD)y);
        word((WORD)cx);
        word((WORD)cy);
        word(id);
        word(0xFFFF);
        word(atom);
        text(title);
        word(0);  // no creation data
    }
};

struct DialogRun {
    HWND owner = nullptr;
    LPARAM initParam = 0;
    bool ownerDisabledInside = false;
    bool sawInit = false;
    std::string editBefore, editAfter;
    UINT checkedAfterSet = 99;
    LRESULT checkBySend = 99;
    bool itemsFound = false;
};
DialogRun* g_run = nullptr;

INT_PTR CALLBACK dialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    (void)wp;
    switch (msg) {
    case WM_INITDIALOG:
        g_run->sawInit = true;
        g_run->initParam = lp;
        PostMessageA(dlg, WM_APP + 1, 0, 0);  // the work runs inside the modal loop
        return TRUE;
    case WM_APP + 1: {
        g_run->ownerDisabledInside = !IsWindowEnabled(g_run->owner);
        g_run->itemsFound = GetDlgItem(dlg, 10) && GetDlgItem(dlg, 11) && GetDlgItem(dlg, IDOK) &&
                            GetDlgItem(dlg, 99) == nullptr && GetDlgCtrlID(GetDlgItem(dlg, 11)) == 11;
        char buf[64] = "";
        GetDlgItemTextA(dlg, 11, buf, sizeof buf);
        g_run->editBefore = buf;
        SetDlgItemTextA(dlg, 11, "changed");
        GetDlgItemTextA(dlg, 11, buf, sizeof buf);
        g_run->editAfter = buf;
        CheckDlgButton(dlg, 10, BST_CHECKED);
        g_run->checkedAfterSet = IsDlgButtonChecked(dlg, 10);
        g_run->checkBySend = SendDlgItemMessageA(dlg, 10, BM_GETCHECK, 0, 0);
        EndDialog(dlg, 42);
        return TRUE;
    }
    }
    return FALSE;
}

}  // namespace

QW_CASE(controls, modal_dialog_disables_owner_and_returns_enddialog_value) {
    TemplateWriter t;
    t.dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
    t.dword(0);
    t.word(3);  // items
    t.word(10);
    t.word(10);
    t.word(160);
    t.word(80);
    t.word(0);  // no menu
    t.word(0);  // standard class
    t.text("Conformance dialog");
    t.item(BS_AUTOCHECKBOX | WS_TABSTOP, 7, 7, 100, 12, 10, 0x0080, "Option");
    t.item(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 24, 100, 12, 11, 0x0081, "start");
    t.item(BS_DEFPUSHBUTTON | WS_TABSTOP, 110, 60, 40, 14, IDOK, 0x0080, "OK");

    DialogRun run;
    run.owner = qw_popup(0, 0, 300, 200);
    g_run = &run;
    INT_PTR r = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), (LPCDLGTEMPLATEA)t.words.data(), run.owner,
                                        dialogProc, 0x1234);
    g_run = nullptr;
    CHECK_EQ(r, 42);
    CHECK(run.sawInit);
    CHECK_EQ(run.initParam, 0x1234);
    CHECK(run.ownerDisabledInside);
    CHECK(IsWindowEnabled(run.owner));
    CHECK(run.itemsFound);
    CHECK(run.editBefore == "start");
    CHECK(run.editAfter == "changed");
    CHECK_EQ(run.checkedAfterSet, BST_CHECKED);
    CHECK_EQ(run.checkBySend, BST_CHECKED);
    DestroyWindow(run.owner);
}
