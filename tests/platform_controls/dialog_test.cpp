// Dialogs from the test template, the dialog manager's keys, and message boxes.
#include "ctl_fixture.h"
#include "data/test_resource.h"

namespace {

struct Seen {
    LPARAM initParam = 0;
    bool ownerEnabledInside = true;
    HWND owner = nullptr;
    HWND dlg = nullptr;
    RECT editMapped{}, editActual{};
    RECT clientMapped{}, client{};
    int focusIdAtInit = 0;
    bool postClose = false;
};
Seen g_seen;

INT_PTR CALLBACK profileProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG: {
        g_seen.dlg = dlg;
        g_seen.initParam = lp;
        g_seen.ownerEnabledInside = IsWindowEnabled(g_seen.owner) != 0;
        g_seen.focusIdAtInit = GetDlgCtrlID((HWND)wp);
        g_seen.editMapped = RECT{45, 44, 45 + 60, 44 + 12};  // EDITTEXT IDC_NAME in test.rc
        MapDialogRect(dlg, &g_seen.editMapped);
        HWND edit = GetDlgItem(dlg, IDC_NAME);
        GetWindowRect(edit, &g_seen.editActual);
        MapWindowPoints(nullptr, dlg, (LPPOINT)&g_seen.editActual, 2);
        g_seen.clientMapped = RECT{0, 0, 189, 120};
        MapDialogRect(dlg, &g_seen.clientMapped);
        GetClientRect(dlg, &g_seen.client);
        if (g_seen.postClose) PostMessageA(dlg, WM_SYSCOMMAND, SC_CLOSE, 0);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
            EndDialog(dlg, LOWORD(wp) == IDOK ? 100 : 200);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

TEST_F(ControlTest, ModalDialogFromTemplate) {
    g_seen = Seen{};
    g_seen.owner = parent;
    qw_headless::setScript("key ESCAPE");
    INT_PTR r = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_PROFILE), parent, profileProc, 0x5A5A);
    EXPECT_EQ(r, 200);
    EXPECT_EQ(g_seen.initParam, 0x5A5A);
    EXPECT_FALSE(g_seen.ownerEnabledInside);  // modal: the owner is disabled during the loop
    EXPECT_TRUE(IsWindowEnabled(parent));     // and enabled again after
    EXPECT_FALSE(IsWindow(g_seen.dlg));
    // Dialog units become pixels with the dialog font's base units, for controls and client alike.
    EXPECT_EQ(g_seen.editActual.left, g_seen.editMapped.left);
    EXPECT_EQ(g_seen.editActual.top, g_seen.editMapped.top);
    EXPECT_EQ(g_seen.editActual.right, g_seen.editMapped.right);
    EXPECT_EQ(g_seen.editActual.bottom, g_seen.editMapped.bottom);
    EXPECT_EQ(g_seen.client.right, g_seen.clientMapped.right);
    EXPECT_EQ(g_seen.client.bottom, g_seen.clientMapped.bottom);
    // An 8-point font is wider than 4 pixels per 4 units and taller than 8 per 8.
    EXPECT_GT(g_seen.clientMapped.right, 189);
    EXPECT_GT(g_seen.clientMapped.bottom, 120);
    EXPECT_EQ(g_seen.focusIdAtInit, IDOK);  // the first tab stop
    bool logged = false;
    for (const std::string& line : qw_headless::log()) logged |= line.find(utf8(u8"系统设置")) != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(ControlTest, DialogKeysAndButtons) {
    struct Case {
        const char8_t* script;  // UTF-8, as a script file
        INT_PTR result;
    } cases[] = {
        {u8"key RETURN", 100},              // the default button
        {u8"key ESCAPE", 200},
        {u8"button 取消", 200},
        {u8"button 1", 100},                // by id
        {u8"key TAB\nkey RETURN", 200},     // Tab moves to the next tab stop; Enter presses that button
        {u8"key TAB\nkey TAB\nkey TAB\nkey RETURN", 100},  // Enter in the name edit: the default button
    };
    for (const Case& c : cases) {
        g_seen = Seen{};
        g_seen.owner = parent;
        qw_headless::setScript(utf8(c.script));
        INT_PTR r = DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_PROFILE), parent, profileProc, 0);
        EXPECT_EQ(r, c.result) << utf8(c.script);
    }
}

TEST_F(ControlTest, CloseBoxAnswersCancel) {
    g_seen = Seen{};
    g_seen.owner = parent;
    g_seen.postClose = true;
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_PROFILE), parent, profileProc, 0), 200);
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(999), parent, profileProc, 0), -1);  // no such template
}

INT_PTR CALLBACK itemsProc(HWND dlg, UINT msg, WPARAM, LPARAM) {
    if (msg != WM_INITDIALOG) return FALSE;
    struct IntCase {
        const char* text;
        BOOL isSigned;
        UINT value;
        BOOL ok;
    } ints[] = {
        {"42", FALSE, 42, TRUE},       {"  -7", TRUE, UINT(-7), TRUE}, {"-7", FALSE, 0, FALSE},
        {"12ab", FALSE, 0, FALSE},     {"", FALSE, 0, FALSE},           {"4294967295", FALSE, 4294967295u, TRUE},
        {"4294967296", FALSE, 0, FALSE}, {"2147483648", TRUE, 0, FALSE}, {"-2147483648", TRUE, 0x80000000u, TRUE},
    };
    for (const IntCase& c : ints) {
        SetDlgItemTextA(dlg, IDC_NOTES, c.text);
        BOOL ok = 2;
        EXPECT_EQ(GetDlgItemInt(dlg, IDC_NOTES, &ok, c.isSigned), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    SetDlgItemInt(dlg, IDC_NOTES, UINT(-15), TRUE);
    char buf[8];
    EXPECT_EQ(GetDlgItemTextA(dlg, IDC_NOTES, buf, sizeof buf), 3u);
    EXPECT_STREQ(buf, "-15");
    EXPECT_EQ(GetDlgItemTextA(dlg, 4242, buf, sizeof buf), 0u);
    EXPECT_STREQ(buf, "");
    CheckDlgButton(dlg, IDC_AGREE, BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_AGREE), UINT(BST_CHECKED));
    EXPECT_EQ(SendDlgItemMessageA(dlg, IDC_NOTES, EM_LIMITTEXT, 5, 0), 0);
    EXPECT_EQ(SendDlgItemMessageA(dlg, IDC_NOTES, EM_GETLIMITTEXT, 0, 0), 5);
    // A read-only edit ignores typing but takes text from the program.
    HWND notes = GetDlgItem(dlg, IDC_NOTES);
    EXPECT_TRUE(GetWindowLongA(notes, GWL_STYLE) & ES_READONLY);
    SendMessageA(notes, WM_CHAR, 'x', 1);
    EXPECT_EQ(GetDlgItemTextA(dlg, IDC_NOTES, buf, sizeof buf), 3u);
    EndDialog(dlg, 7);
    return TRUE;
}

TEST_F(ControlTest, DialogItemHelpers) {
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_PLAIN), nullptr, itemsProc, 0), 7);
}

TEST_F(ControlTest, ModelessDialogStaysUntilDestroyed) {
    HWND dlg = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_PLAIN), parent, itemsProc, 0);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(IsWindowEnabled(parent));  // modeless: the owner stays usable
    EXPECT_TRUE(DestroyWindow(dlg));
}

TEST_F(ControlTest, MessageBoxAnswersTheScript) {
    struct Case {
        UINT type;
        const char8_t* script;
        int result;
    } cases[] = {
        {MB_OK, u8"button 确定", IDOK},
        {MB_OK | MB_ICONERROR, u8"key ESCAPE", IDOK},  // a lone OK answers Escape with OK
        {MB_OKCANCEL, u8"key ESCAPE", IDCANCEL},
        {MB_YESNO, u8"button 7", IDNO},
        {MB_YESNO, u8"button 是(Y)", IDYES},  // the accelerator marker is not part of the text
        {MB_YESNOCANCEL | MB_DEFBUTTON2, u8"key RETURN", IDNO},
    };
    for (const Case& c : cases) {
        qw_headless::clearLog();
        qw_headless::setScript(utf8(c.script));
        EXPECT_EQ(MessageBoxA(nullptr, "保存失败！", "严重错误", c.type), c.result) << utf8(c.script);
        bool logged = false;
        for (const std::string& line : qw_headless::log())
            logged |= line.find(utf8(u8"严重错误")) != std::string::npos &&
                      line.find(utf8(u8"保存失败！")) != std::string::npos;
        EXPECT_TRUE(logged) << utf8(c.script);
    }
    // With an owner, the owner is disabled only while the box is up.
    qw_headless::setScript(utf8(u8"button 确定"));
    EXPECT_EQ(MessageBoxA(parent, "text", "caption", MB_OK), IDOK);
    EXPECT_TRUE(IsWindowEnabled(parent));
}

}  // namespace
