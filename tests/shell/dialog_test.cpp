// The settings and agreement dialogs of the game's resources, driven as a user would.
#include "qw_headless.h"
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "qm_dialogs.h"
#include "qm_player.h"
#include "resource.h"
#include "shell_fixture.h"

namespace {

// A modeless copy of a dialog built by the real procedure: where its controls lie (client
// coordinates, centres) and what they show after initialisation.
struct DialogView {
    // Null when the dialog could not be created. Tests that go on to use the view assert on it
    // first, and the destructor skips it then.
    HWND dlg = nullptr;
    DialogView(int templateId, DLGPROC proc) {
        // WM_INITDIALOG has already been handled when this call returns, so a test can read
        // controls and positions at once, without a message loop.
        dlg = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(templateId), nullptr, proc, 0);
    }
    ~DialogView() {
        if (dlg) DestroyWindow(dlg);
    }
    std::string at(int id) const {
        RECT r{};
        HWND c = GetDlgItem(dlg, id);
        GetWindowRect(c, &r);
        // The count of 2 maps the two corners of the RECT together, from screen coordinates to the
        // dialog's client area.
        MapWindowPoints(nullptr, dlg, (POINT*)&r, 2);
        // Near the top left: for a combo box that is its edit field, not the arrow or the
        // space its list drops into.
        int x = id == IDC_DIALOGUE_SPEED ? (r.left + r.right) / 2 : r.left + 8;
        // Yields a script word such as "@108 58" for a control whose top left corner lies at 100,
        // 50. The slider takes its middle instead of the left inset.
        return "@" + std::to_string(x) + " " + std::to_string(r.top + 8);
    }
    std::string text(int id) const {
        char buf[4096] = {};
        GetDlgItemTextA(dlg, id, buf, sizeof buf);
        return buf;
    }
    std::string item(int id, int index) const {
        char buf[256] = {};
        // CB_GETLBTEXT takes no buffer size, so an item and its terminator must fit the 256 bytes.
        SendDlgItemMessageA(dlg, id, CB_GETLBTEXT, index, (LPARAM)buf);
        return buf;
    }
};

class Dialogs : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        SetPlayerDefaults(Player());
    }
};

TEST_F(Dialogs, SettingsShowTheCurrentValues) {
    struct Case {
        int32_t sound, transition, autoStart, speed;
        const char* gender;
        const char* name;
    } cases[] = {
        {1, 1, 1, 8, "男", "小雾"},
        {0, 0, 0, 16, "女", "ABCDEFGH"},
        {1, 0, 1, 0, "", ""},
    };
    // A new dialog is made for each row, because the values reach the controls only while the
    // dialog initialises.
    for (const Case& c : cases) {
        SystemSettings& s = AppContext().settings;
        s.soundOn = c.sound;
        s.transitionOn = c.transition;
        s.autoStart = c.autoStart;
        s.dialogueSpeed = c.speed;
        std::strcpy(Player().gender, c.gender);
        std::strcpy(Player().name, c.name);
        DialogView v(IDD_SETTINGS, SettingsDialogProc);
        ASSERT_NE(v.dlg, nullptr);
        EXPECT_EQ(IsDlgButtonChecked(v.dlg, IDC_SOUND) == BST_CHECKED, c.sound == 1);
        EXPECT_EQ(IsDlgButtonChecked(v.dlg, IDC_TRANSITION) == BST_CHECKED, c.transition == 1);
        // Both automatic boxes mirror the one autoStart field and are greyed, so they show the
        // value but cannot be clicked to change it.
        EXPECT_EQ(IsDlgButtonChecked(v.dlg, IDC_AUTO_UPDATE) == BST_CHECKED, c.autoStart == 1);
        EXPECT_EQ(IsDlgButtonChecked(v.dlg, IDC_AUTO_START) == BST_CHECKED, c.autoStart == 1);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(v.dlg, IDC_AUTO_UPDATE)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(v.dlg, IDC_AUTO_START)));
        // The slider counts in steps of two: a stored speed of 16 stands at position 8, its right
        // end, and 8 stands at 4.
        EXPECT_EQ(SendDlgItemMessageA(v.dlg, IDC_DIALOGUE_SPEED, TBM_GETPOS, 0, 0), c.speed / 2);
        EXPECT_EQ(SendDlgItemMessageA(v.dlg, IDC_DIALOGUE_SPEED, TBM_GETRANGEMAX, 0, 0), 8);
        EXPECT_EQ(v.text(IDC_GENDER), c.gender);
        EXPECT_EQ(v.text(IDC_NAME), c.name);
    }
    // Every list holds its items, shown sorted.
    DialogView v(IDD_SETTINGS, SettingsDialogProc);
    // The profile fields' labels, as the player reads them.
    std::vector<std::string> labels;
    // The callback has no captures, as a plain function pointer is needed, so the vector travels
    // through the LPARAM. Returning TRUE keeps the enumeration going.
    EnumChildWindows(
        v.dlg,
        [](HWND child, LPARAM out) -> BOOL {
            char buf[64] = {};
            GetWindowTextA(child, buf, sizeof buf);
            reinterpret_cast<std::vector<std::string>*>(out)->push_back(buf);
            return TRUE;
        },
        (LPARAM)&labels);
    // A count of exactly one catches a label that is missing as well as one that appears twice or
    // was garbled by a wrong code page.
    for (const char* label : {"姓名:", "性别:", "年龄:", "身高:", "体重:", "星座:", "气质:"})
        EXPECT_EQ(std::count(labels.begin(), labels.end(), std::string(label)), 1) << label;
    for (const QM_ProfileCombo& c : kProfileCombos) {
        ASSERT_EQ(SendDlgItemMessageA(v.dlg, c.id, CB_GETCOUNT, 0, 0), c.count) << c.id;
        // Neighbours are compared as raw bytes in the ANSI code page, which is the order the lists
        // are expected to have.
        for (int i = 1; i < c.count; ++i) EXPECT_LE(v.item(c.id, i - 1), v.item(c.id, i)) << c.id;
    }
}

TEST_F(Dialogs, SettingsRoundTripThroughTheControls) {
    std::strcpy(Player().name, "");
    std::string gender1, sign0, age24, script;
    {
        // This copy only supplies coordinates and list items. It is destroyed at the end of the
        // block, before the real dialog opens, and the script must be complete by then.
        DialogView v(IDD_SETTINGS, SettingsDialogProc);
        ASSERT_NE(v.dlg, nullptr);
        gender1 = v.item(IDC_GENDER, 1);
        sign0 = v.item(IDC_STAR_SIGN, 0);
        // END puts the caret behind the age already there, so the 30 digits overrun the field. On
        // the slider, HOME goes to position 0 and three RIGHT keys to 3.
        script = "click " + v.at(IDC_NAME) + "\ntype ABCDEFGHIJ\n" +                      // 10 typed, 8 kept
                 "select " + v.at(IDC_GENDER) + " 1\nselect " + v.at(IDC_STAR_SIGN) + " 0\n" +
                 "click " + v.at(IDC_AGE) + "\nkey END\ntype 123456789012345678901234567890\n" +
                 "click " + v.at(IDC_SOUND) + "\nclick " + v.at(IDC_TRANSITION) + "\n" +
                 "click " + v.at(IDC_AUTO_UPDATE) + "\n" +                                   // disabled
                 "click " + v.at(IDC_DIALOGUE_SPEED) + "\nkey HOME\nkey RIGHT\nkey RIGHT\nkey RIGHT\n" +
                 utf8(u8"button 保存\n");
    }
    qw_headless::setScript(script);
    EXPECT_TRUE(openSettingsDialog());
    // Steps left over would mean the dialog ended before the button at the end of the script was
    // reached.
    EXPECT_TRUE(qw_headless::scriptDone());
    const PlayerRecord& p = Player();
    EXPECT_STREQ(p.name, "ABCDEFGH");
    EXPECT_EQ(std::string(p.gender), gender1);
    EXPECT_EQ(std::string(p.starSign), sign0);
    EXPECT_EQ(std::strlen(p.age), 24u);  // the field's 24 bytes, never more
    const SystemSettings& s = AppContext().settings;
    EXPECT_EQ(s.soundOn, 0);
    EXPECT_EQ(s.transitionOn, 0);
    EXPECT_EQ(s.autoStart, 1);
    // Position 3 on the slider is stored doubled, as 6.
    EXPECT_EQ(s.dialogueSpeed, 6);
    EXPECT_EQ(countLogLines("dialog shown 102"), 1);
}

TEST_F(Dialogs, SettingsCloseBoxKeepsEverything) {
    // Speed 12 is slider position 6, so the END key in the script really moves it, to 8. Had that
    // been saved, the field would read 16.
    AppContext().settings.dialogueSpeed = 12;
    std::strcpy(Player().gender, "女");
    // The whole structure is copied so that the memcmp at the end notices a change in any field,
    // not just in those the script touches.
    const SystemSettings before = AppContext().settings;
    std::string script;
    {
        DialogView v(IDD_SETTINGS, SettingsDialogProc);
        // The script ends with ESCAPE and never presses 保存, so the dialog is left with changed
        // controls that must be dropped.
        script = "click " + v.at(IDC_SOUND) + "\nclick " + v.at(IDC_DIALOGUE_SPEED) + "\nkey END\n" +
                 "select " + v.at(IDC_GENDER) + " 0\nselect " + v.at(IDC_GENDER) + " 1\nkey ESCAPE\n";
    }
    qw_headless::setScript(script);
    openSettingsDialog();
    EXPECT_EQ(std::memcmp(&before, &AppContext().settings, sizeof before), 0);
    EXPECT_STREQ(Player().gender, "女");
}

TEST_F(Dialogs, AgreementShowsItsTextAndWaitsForTheTick) {
    DialogView v(IDD_AGREEMENT, AgreementDialogProc);
    ASSERT_NE(v.dlg, nullptr);
    std::string text = v.text(IDC_AGREEMENT_TEXT);
    // Searching backwards from position 0 can only match at the very start, so this is a test for
    // the prefix.
    EXPECT_EQ(text.rfind("《雾铃》", 0), 0u);
    EXPECT_LT(text.size(), QM_AGREEMENT_MAX);
    HWND ok = GetDlgItem(v.dlg, IDOK), box = GetDlgItem(v.dlg, IDC_AGREE);
    EXPECT_FALSE(IsWindowEnabled(ok));
    // BM_CLICK is sent, not posted: the box has toggled and the dialog has been notified when the
    // call returns, so the button's state can be checked directly.
    SendMessageA(box, BM_CLICK, 0, 0);
    EXPECT_TRUE(IsWindowEnabled(ok));
    SendMessageA(box, BM_CLICK, 0, 0);
    EXPECT_FALSE(IsWindowEnabled(ok));
}

// Centred across, a little below the top; never past the bottom of a low screen.
TEST_F(Dialogs, AgreementStaysOnTheDesktop) {
    struct Case {
        int width, height;
    } cases[] = {{1920, 1080}, {1024, 600}};
    for (const Case& c : cases) {
        // The size must be set before the dialog is made, since its place is read right after
        // creation.
        qw_headless::setDesktopSize(c.width, c.height);
        DialogView v(IDD_AGREEMENT, AgreementDialogProc);
        ASSERT_NE(v.dlg, nullptr);
        RECT r{};
        GetWindowRect(v.dlg, &r);
        const int h = r.bottom - r.top;
        EXPECT_EQ(r.left, (c.width - (r.right - r.left)) / 2) << c.height;
        // If menu and caption came to 40 and the dialog were 500 high, wanted would be 270. That
        // fits a height of 1080, ending at 770, but not 600, where the top moves up to 100.
        const int wanted = (GetSystemMetrics(SM_CYMENU) + GetSystemMetrics(SM_CYCAPTION) + h) / 2;
        EXPECT_EQ(r.top, wanted + h <= c.height ? wanted : c.height - h) << c.height;
        EXPECT_LE(r.bottom, c.height);
    }
    // The desktop size outlives the test body, so it is put back for the tests that follow.
    qw_headless::setDesktopSize(1920, 1080);
}

TEST_F(Dialogs, AgreementAnswers) {
    std::string box;
    {
        DialogView v(IDD_AGREEMENT, AgreementDialogProc);
        // The tick box is found on a throwaway copy. One click ticks it, and two in a row leave it
        // unticked again.
        box = "click " + v.at(IDC_AGREE) + "\n";
    }
    const std::string confirm = utf8(u8"button 确认\n"), cancel = utf8(u8"button 取消\n");
    // A refused confirmation leaves the dialog open, so those rows need a closing cancel to end
    // it. The same cancel proves the refusal: had the confirmation been accepted, the answer would
    // be true and the cancel would stay unplayed.
    struct Case {
        std::string script;
        bool accepted;
    } cases[] = {
        {box + confirm, true},
        {confirm + cancel, false},                    // refused while not ticked
        {box + box + confirm + cancel, false},        // and again once unticked
        {box + box + "key RETURN\n" + cancel, false}, // Enter does not confirm either
        {box + "key ESCAPE\n", false},
        {box + cancel, false},
    };
    for (const Case& c : cases) {
        qw_headless::setScript(c.script);
        EXPECT_EQ(openAgreementDialog(), c.accepted) << c.script;
        EXPECT_TRUE(qw_headless::scriptDone()) << c.script;
    }
}

}  // namespace
