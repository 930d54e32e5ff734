// Menus and their commands; the file choosers.
#include "qw_test_dir.h"
#include "ctl_fixture.h"

#include <commdlg.h>

#include "qw_hooks.h"

namespace {

// Counts the logged WM_COMMAND notes with this id; the scroll messages parentProc also logs are
// skipped. lParamZero starts true and falls to false on a match with a nonzero lParam, so with no
// match it stays true and says nothing. The log is shared, so clear notes() before the action
// under test.
int commandsWithId(WORD id, bool* lParamZero) {
    int n = 0;
    *lParamZero = true;
    for (const Note& note : notes())
        if (note.msg == WM_COMMAND && note.id == id) {
            ++n;
            *lParamZero &= note.from == nullptr;
        }
    return n;
}

TEST_F(ControlTest, MenuBuildingAndCommands) {
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    HMENU edit = CreatePopupMenu();
    ASSERT_TRUE(InsertMenuA(bar, 0, MF_BYPOSITION | MF_POPUP, (UINT_PTR)file, "文件"));
    ASSERT_TRUE(InsertMenuA(bar, 0, MF_BYPOSITION | MF_POPUP, (UINT_PTR)edit, "编辑"));  // before 文件
    // Both inserts go in at position 0, so the later one ends up first: 16476, 16477, separator,
    // 16480. That gives the count of 4, and 16476 as the id at position 0.
    ASSERT_TRUE(InsertMenuA(file, 0, MF_BYPOSITION | MF_STRING, 16477, "读取剧本"));
    ASSERT_TRUE(InsertMenuA(file, 0, MF_BYPOSITION | MF_STRING, 16476, "新建剧本"));
    ASSERT_TRUE(AppendMenuA(file, MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(AppendMenuA(file, MF_STRING, 16480, "退出(&X)"));
    ASSERT_TRUE(AppendMenuA(edit, MF_STRING | MF_GRAYED, 16481, "灰色"));
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    EXPECT_EQ(GetMenuItemCount(file), 4);
    EXPECT_EQ(GetSubMenu(bar, 1), file);
    EXPECT_EQ(GetSubMenu(bar, 0), edit);
    EXPECT_EQ(GetSubMenu(file, 0), nullptr);
    EXPECT_EQ(GetMenuItemID(file, 0), 16476u);
    EXPECT_EQ(GetMenuItemID(bar, 0), 0xFFFFFFFFu);  // a pop-up has no command id
    // The address of a local variable is no menu handle. The calls have to refuse it, with -1 for
    // the count and FALSE for the insert.
    EXPECT_EQ(GetMenuItemCount((HMENU)&bar), -1);
    EXPECT_FALSE(InsertMenuA((HMENU)&bar, 0, MF_BYPOSITION, 1, "x"));

    RECT before, after;
    GetClientRect(parent, &before);
    ASSERT_TRUE(SetMenu(parent, bar));
    EXPECT_EQ(GetMenu(parent), bar);
    GetClientRect(parent, &after);
    EXPECT_EQ(before.bottom - after.bottom, GetSystemMetrics(SM_CYMENU));  // the bar takes the client's top

    const QwMenuHooks* hooks = qw_menu_hooks();
    ASSERT_NE(hooks, nullptr);
    // In the rows with found false, id is the command that must not arrive. The last row is only
    // the start of an item's text, so it shows that a partial match does not count.
    struct Choice {
        const char* text;
        bool found;
        WORD id;
    } choices[] = {
        {"读取剧本", true, 16477},
        {"退出(X)", true, 16480},  // matched without the & marker
        {"退出(&X)", true, 16480},
        {"灰色", false, 16481},    // a greyed item cannot be chosen
        {"文件", false, 0},        // a pop-up is no command
        {"读取", false, 0},
    };
    for (const Choice& c : choices) {
        notes().clear();
        EXPECT_EQ(hooks->chooseByText(parent, bar, c.text), c.found) << c.text;
        // A command that was posted, not sent, reaches parentProc only through the message loop,
        // so pump before counting.
        pump();
        bool zero = false;
        if (c.found) {
            EXPECT_EQ(commandsWithId(c.id, &zero), 1) << c.text;
            EXPECT_TRUE(zero) << c.text;  // a menu command carries lParam 0
        } else {
            EXPECT_EQ(commandsWithId(c.id, &zero), 0) << c.text;
        }
    }

    // The script's menu line goes the same way.
    notes().clear();
    // The script line gives the item's text but no window, so parent is made the active one first.
    SetActiveWindow(parent);
    std::string err;
    EXPECT_TRUE(qw_headless::runLine(utf8(u8"menu 新建剧本"), &err)) << err;
    pump();
    bool zero = false;
    EXPECT_EQ(commandsWithId(16476, &zero), 1);

    // Position 1 is the file menu, because edit was inserted in front of it.
    EXPECT_TRUE(DeleteMenu(bar, 1, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(file));  // deleted with its item
    EXPECT_TRUE(DestroyMenu(bar) || !IsMenu(bar));
}

// ---- File choosers ----

class FileChooserTest : public ControlTest {
protected:
    std::string dir;   // Windows form, with a trailing backslash
    std::string host;  // the same folder as the script names it, with a trailing slash
    // The base SetUp goes first because it starts the session that the file calls below run in.
    void SetUp() override {
        ControlTest::SetUp();
        dir = qw_windows_path(qw_test::uniqueDir("qw_ofn_test_").string()) + "\\";
        host = qw_host_path(dir.c_str()) + "/";
        // An empty have.prj is the one file that exists for the choosers; new.prj and other.prj
        // are not created here. The handle is closed at once so that TearDown can delete the file.
        HANDLE h = CreateFileA((dir + "have.prj").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(h);
        GetCurrentDirectoryA(sizeof cwd, cwd);
    }
    // The order matters. A test may have left the current directory inside dir, and Windows does
    // not remove a folder in use as one, so that is restored first. RemoveDirectoryA takes only an
    // empty folder, so the file goes next.
    void TearDown() override {
        SetCurrentDirectoryA(cwd);
        DeleteFileA((dir + "have.prj").c_str());
        RemoveDirectoryA(dir.c_str());
        ControlTest::TearDown();
    }
    char cwd[MAX_PATH] = {};

    // The result borrows buf and dir, so both must outlive it and dir must not change meanwhile.
    // The filter is a list of label and pattern pairs, each string ended by a NUL; the literal's
    // own NUL adds the second one that ends the list.
    OPENFILENAMEA ofn(char* buf, DWORD size, DWORD flags) {
        OPENFILENAMEA o{};
        o.lStructSize = sizeof o;
        o.lpstrFilter = "bmp files\0*.bmp\0All files\0*.*\0";
        o.lpstrFile = buf;
        o.nMaxFile = size;
        o.Flags = flags;
        o.lpstrInitialDir = dir.c_str();
        return o;
    }
};

TEST_F(FileChooserTest, AnswersFromTheScript) {
    // FOLDER/ in a script stands for the test folder and is filled in below. In the third row
    // new.prj does not exist, so a message box comes up, the button line closes it and the chooser
    // takes have.prj next. In the fifth, answering No to the overwrite question leads on to
    // other.prj.
    struct Case {
        bool save;
        DWORD flags;
        std::string script;
        bool ok;
        const char* name;  // expected file name part
    } cases[] = {
        {false, 0, "choose-file FOLDER/have.prj", true, "have.prj"},
        {false, 0, "cancel-file", false, ""},
        {false, OFN_FILEMUSTEXIST, utf8(u8"choose-file FOLDER/new.prj\nbutton 确定\nchoose-file FOLDER/have.prj"), true, "have.prj"},
        {true, OFN_FILEMUSTEXIST, "choose-file FOLDER/new.prj", true, "new.prj"},  // binds the open chooser only
        {true, OFN_OVERWRITEPROMPT, utf8(u8"choose-file FOLDER/have.prj\nbutton 否(N)\nchoose-file FOLDER/other.prj"), true, "other.prj"},
        {true, OFN_OVERWRITEPROMPT, utf8(u8"choose-file FOLDER/have.prj\nbutton 是(Y)"), true, "have.prj"},
    };
    for (const Case& c : cases) {
        char buf[200] = "junk";
        // OFN_NOCHANGEDIR keeps one case from moving the current directory for the next.
        OPENFILENAMEA o = ofn(buf, sizeof buf, c.flags | OFN_NOCHANGEDIR);
        std::string script = c.script;
        // 7 is the length of "FOLDER/", and host brings its own trailing slash. The search
        // restarts from the beginning each time, so host must not contain "FOLDER/" itself or the
        // loop would not end.
        for (size_t at; (at = script.find("FOLDER/")) != std::string::npos;) script.replace(at, 7, host);
        qw_headless::setScript(script);
        BOOL ok = c.save ? GetSaveFileNameA(&o) : GetOpenFileNameA(&o);
        EXPECT_EQ(ok != 0, c.ok) << c.script;
        if (!c.ok) continue;
        std::string got = buf;
        EXPECT_EQ(got, dir + c.name) << c.script;
        EXPECT_EQ(got.compare(0, 3, "Z:\\"), 0);  // Windows form
        // Both offsets count from the start of buf. If dir has n characters, have.prj gives a file
        // offset of n and an extension offset of n + 5, just past the dot.
        EXPECT_STREQ(buf + o.nFileOffset, c.name);
        EXPECT_STREQ(buf + o.nFileExtension, "prj");
    }
}

TEST_F(FileChooserTest, BufferSizeAndCurrentDirectory) {
    char small[8];
    OPENFILENAMEA o = ofn(small, sizeof small, 0);
    qw_headless::setScript("choose-file " + host + "have.prj");
    EXPECT_FALSE(GetOpenFileNameA(&o));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(FNERR_BUFFERTOOSMALL));
    // When the buffer is too small, its first two bytes receive the size needed, including the
    // final NUL. memcpy reads them without assuming that small is aligned for a WORD.
    WORD need;
    memcpy(&need, small, 2);
    EXPECT_EQ(need, dir.size() + strlen("have.prj") + 1);

    char buf[200];
    char before[MAX_PATH], now[MAX_PATH];
    // The call above ran without OFN_NOCHANGEDIR, so go back to the starting directory before
    // taking the reference value.
    SetCurrentDirectoryA(cwd);
    GetCurrentDirectoryA(sizeof before, before);
    o = ofn(buf, sizeof buf, OFN_NOCHANGEDIR);
    qw_headless::setScript("choose-file " + host + "have.prj");
    ASSERT_TRUE(GetOpenFileNameA(&o));
    GetCurrentDirectoryA(sizeof now, now);
    EXPECT_STREQ(now, before);

    o = ofn(buf, sizeof buf, 0);  // without OFN_NOCHANGEDIR the chooser moves to the file's folder
    qw_headless::setScript("choose-file " + host + "have.prj");
    ASSERT_TRUE(GetOpenFileNameA(&o));
    GetCurrentDirectoryA(sizeof now, now);
    // GetCurrentDirectoryA puts no backslash after an ordinary folder, while dir ends in one.
    EXPECT_EQ(std::string(now) + "\\", dir);

    // The extended error tells this failure from a cancelled chooser, which also returns FALSE but
    // leaves the error at 0.
    o.lStructSize = 12;
    EXPECT_FALSE(GetOpenFileNameA(&o));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_STRUCTSIZE));
}

}  // namespace
