// The tool's own objects in-process: start-up and the choice lists, the step list and its
// buttons, the speaker check, the dialogs, image installation and the game test.
#include "wmf_fixture.h"

#include <qw_hooks.h>
#include <sw_tool.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using ::testing::ElementsAre;

// GBK is the encoding of the project, book and name list files, while the headless log and the
// scripts hold UTF-8. Expected file contents pass through here before they are compared.
std::string Gbk(const char8_t* utf8) { return qw_utf8_to_gbk((const char*)utf8); }

// A file that cannot be opened gives an empty text, the same as an empty file. Where the
// difference matters the tests ask fs::exists.
std::string ReadBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The parent folders are made first, because an ofstream does not create them. The stream is a
// temporary and closes at the end of the statement, so the bytes are in the file when the function
// returns.
void WriteBytes(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// A game folder of its own for each test, made the current directory, with the tool started in it.
class ToolTest : public FrameworkTest {
protected:
    // The order is needed: the tool reads Data and Config relative to the current directory while
    // it starts, so the files have to exist and the directory has to be changed before Main.Start
    // runs. The project's store outlives a single test and is cleared so that steps of an earlier
    // one do not show up.
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("scenewick_tool_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a run that was stopped halfway may have left under the same name.
        fs::remove_all(root_);
        fs::create_directories(root_ / "Data" / "Game" / "Books");
        fs::create_directories(root_ / "Config");
        Populate();
        GetCurrentDirectoryA(sizeof saved_, saved_);
        ASSERT_TRUE(SetCurrentDirectoryA(qw_windows_path(root_.string()).c_str()));
        FrameworkTest::SetUp();
        ToolProject().vac().Clear();
        DefineToolObjects();
        ASSERT_EQ(Dispatch("Main", "Start"), kCallGoOn);
    }

    // Undoes SetUp. The script is emptied first, so unused answers do not reach the next test, and
    // the window goes while the framework still exists. The old directory is restored before the
    // folder is deleted, so the process is not left in a directory that is gone.
    void TearDown() override {
        qw_headless::setScript("");
        if (WindowObject* m = FindObject("MainWindow")) DestroyWindow(m->hwnd());
        FrameworkTest::TearDown();
        ToolProject().vac().Clear();
        SetCurrentDirectoryA(saved_);
        fs::remove_all(root_);
    }

    // The folders and files of the game before the tool starts; none by default.
    virtual void Populate() {}

    // The step names; the list shows each with the first words of its text.
    static std::vector<std::string> Steps() { return StepNames(); }

    // Returns "" both for an empty slot and for a record that does not exist, since Get leaves the
    // buffer alone when the handle is null. Tests that care about the difference use Find or
    // Count.
    static std::string Slot(const char* record, int slot) {
        char t[kVacSlotSize] = "";
        Vac& vac = ToolProject().vac();
        vac.Get(vac.Find(record), slot, t);
        return t;
    }

    static void Click(const char* button) { ClickCentre(FindObject(button)->hwnd()); }

    // Whether some event of the log (UTF-8) holds this text; a message box is one event.
    static bool LogContains(const char8_t* utf8) {
        for (const std::string& l : qw_headless::log())
            if (l.find((const char*)utf8) != std::string::npos) return true;
        return false;
    }

    static int MessageBoxes() {
        int n = 0;
        // rfind with position 0 matches only at the start of the line, and the comparison adds 1
        // or 0 to the count.
        for (const std::string& l : qw_headless::log()) n += l.rfind("messagebox", 0) == 0;
        return n;
    }

    static std::vector<std::string> Processes() {
        std::vector<std::string> out;
        // The 8 characters cut off are the prefix "process ", which leaves the bare command line.
        for (const std::string& l : qw_headless::log())
            if (l.rfind("process ", 0) == 0) out.push_back(l.substr(8));
        return out;
    }

    fs::path root_;
    char saved_[MAX_PATH * 4] = "";
};

TEST_F(ToolTest, StartUpWithAnEmptyDataFolderKeepsOnlyTheFixedEntries) {
    EXPECT_TRUE(ComboItems("GroundSelector").empty());
    EXPECT_TRUE(ComboItems("CGSelector").empty());
    EXPECT_THAT(ComboItems("MusicSelector"), ElementsAre("NONE"));
    EXPECT_THAT(ComboItems("SeSelector"), ElementsAre("NONE"));
    for (const char* a : {"LeftActorSelector", "MiddleActorSelector", "RightActorSelector"})
        EXPECT_THAT(ComboItems(a), ElementsAre("无")) << a;
    EXPECT_THAT(ComboItems("SpeekerSelector"), ElementsAre("无", "左", "中", "右"));
    EXPECT_TRUE(ComboItems("SpeekerNameEditor").empty());
    EXPECT_TRUE(Steps().empty());
    // The height changes from kStartupDropDownHeight to this one during start-up, so selectors
    // made later, in dialogs, get another height than those of the main window.
    EXPECT_EQ(DropDownHeight(), kDialogDropDownHeight);

    // The default texts of the editor.
    struct Case {
        const char* control;
        const char* text;
    } cases[] = {{"GroundSelector", ""},  {"MusicSelector", "NONE"},    {"SeSelector", "NONE"},
                 {"CGSelector", ""},      {"BranchAEdit", ""},          {"BranchCTargetEdit", ""},
                 {"LeftActorSelector", "无"}, {"RightActorSelector", "无"}, {"SpeekerNameEditor", "????"},
                 {"SpeekerSelector", "无"}, {"Content", ""}};
    for (const Case& c : cases) EXPECT_EQ(Text(c.control), c.text) << c.control;
    EXPECT_EQ(Slot(kConditionRecord, 0), "随机");
    EXPECT_EQ(Slot(kConditionRecord, 5), "仅执行一次");
}

TEST_F(ToolTest, MainWindowLayout) {
    WindowObject* main = FindObject("MainWindow");
    ASSERT_TRUE(main && main->handle);
    EXPECT_EQ(MainWindowObject(), main);
    RECT r;
    GetWindowRect(main->hwnd(), &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(r.right - r.left, 815);  // widened for the column of labels
    EXPECT_EQ(r.bottom - r.top, 501);
    struct Case {
        const char* name;
        int x, y, w, h;
    } cases[] = {{"ContentList", 11, 10, 269, 441}, {"Content", 302, 316, 278, 121}, {"BranchBTargetEdit", 422, 181, 160, 21},
                 {"SaveContent", 593, 408, 78, 28}, {"RemoveContent", 593, 319, 78, 28}, {"TextBranchC", 607, 217, 80, 21}};
    for (const Case& c : cases) {
        WindowObject* o = FindObject(c.name);
        ASSERT_TRUE(o && o->handle) << c.name;
        EXPECT_EQ(GetParent(o->hwnd()), main->hwnd()) << c.name;
        RECT cr;
        GetWindowRect(o->hwnd(), &cr);
        // The expected positions count from the client area, while GetWindowRect gives screen
        // coordinates. The conversion keeps the thickness of the frame and the place of the window
        // out of the comparison.
        POINT p{cr.left, cr.top};
        ScreenToClient(main->hwnd(), &p);
        EXPECT_EQ(p.x, c.x) << c.name;
        EXPECT_EQ(p.y, c.y) << c.name;
        EXPECT_EQ(cr.right - cr.left, c.w) << c.name;
        EXPECT_EQ(cr.bottom - cr.top, c.h) << c.name;
    }
    // Selectors of the main window were made while the drop-down height was the start-up one.
    EXPECT_EQ(FindObject("GroundSelector")->height, kStartupDropDownHeight);
    EXPECT_EQ(Text("SaveContent"), "保存");
    EXPECT_EQ(Text("TextBkGround"), "背景");
}

class PopulatedToolTest : public ToolTest {
protected:
    // SetUp calls this before the tool starts, so the selectors find these entries. b.qig is
    // listed before a.qig to show that the result is sorted, c.bmp is there to be left out of the
    // grounds, and readme.txt shows that a plain file in Role is offered like a folder.
    void Populate() override {
        fs::path g = root_ / "Data" / "Game";
        for (const char* f : {"Ground/b.qig", "Ground/a.qig", "Ground/c.bmp", "CG/ev1.qig", "BGM/town.mp3", "BGM/x.wav",
                              "SE/door.mp3", "Role/readme.txt"})
            WriteBytes(g / f, "x");
        fs::create_directories(g / "Role" / "Emily");
        fs::create_directories(g / "Role" / (const char*)u8"夏蓝");
        // Each name ends with a zero byte, and the file has neither a header nor a count. The
        // zeros are appended as characters, because one inside a string literal would end the text
        // early.
        WriteBytes(root_ / "Config" / "SpeekerName.lst", Gbk(u8"孟小桃") + '\0' + "Emily" + '\0');
    }
};

TEST_F(PopulatedToolTest, SelectorsAreFilledFromTheDataFolders) {
    EXPECT_THAT(ComboItems("GroundSelector"), ElementsAre("a.qig", "b.qig"));
    EXPECT_THAT(ComboItems("CGSelector"), ElementsAre("ev1.qig"));
    EXPECT_THAT(ComboItems("MusicSelector"), ElementsAre("NONE", "town.mp3", "x.wav"));
    EXPECT_THAT(ComboItems("SeSelector"), ElementsAre("NONE", "door.mp3"));
    // Files and folders alike, never "." and "..".
    for (const char* a : {"LeftActorSelector", "MiddleActorSelector", "RightActorSelector"})
        EXPECT_THAT(ComboItems(a), ElementsAre("无", "Emily", "readme.txt", "夏蓝")) << a;
    EXPECT_THAT(ComboItems("SpeekerNameEditor"), ElementsAre("孟小桃", "Emily"));
}

TEST_F(ToolTest, AddingSelectingSavingAndRemovingSteps) {
    SetObjectText("Content", "第一句");
    Click("AddContent");  // nothing selected: appended, nothing selected
    SetObjectText("Content", "第二句");
    Click("AddContent");
    SetObjectText("Content", "第三句");
    Click("AddContent");
    EXPECT_THAT(Steps(), ElementsAre("0", "1", "2"));
    EXPECT_THAT(ListItems("ContentList"), ElementsAre("0 · 第一句", "1 · 第二句", "2 · 第三句"));
    EXPECT_EQ(ListGetSelection("ContentList"), -1);
    EXPECT_EQ(Slot("1", kStepText), "第二句");
    EXPECT_EQ(Slot("1", kStepSpeakerName), "????");  // a copy of every control

    // Adding with the second step selected inserts after it and selects the new one.
    Select("ContentList", 1);
    EXPECT_EQ(Text("Content"), "第二句");
    Click("AddContent");
    // The new step is called 3 although it stands third: a name identifies a step and its record
    // and says nothing about its position. Steps after the insertion keep their names.
    EXPECT_THAT(Steps(), ElementsAre("0", "1", "3", "2"));
    EXPECT_EQ(ListGetSelection("ContentList"), 2);

    // Saving stores the controls into the selected step; resetting discards edits.
    SetObjectText("Content", "改过的");
    SetObjectText("BranchATargetEdit", "Park.book");
    Click("SaveContent");
    EXPECT_EQ(Slot("3", kStepText), "改过的");
    EXPECT_THAT(ListItems("ContentList"), ElementsAre("0 · 第一句", "1 · 第二句", "3 · 改过的", "2 · 第三句"));
    // The save changed the caption of the row, and the same row has to stay selected so that the
    // next save or reset still reaches step 3.
    EXPECT_EQ(ListGetSelection("ContentList"), 2);
    EXPECT_EQ(Slot("3", kStepBranchATarget), "Park.book");
    SetObjectText("Content", "没保存");
    Click("ResetContent");
    EXPECT_EQ(Text("Content"), "改过的");

    // Removing keeps the other names; a later step gets a name no step has.
    Select("ContentList", 0);
    Click("RemoveContent");
    EXPECT_THAT(Steps(), ElementsAre("1", "3", "2"));
    EXPECT_EQ(ToolProject().vac().Find("0"), nullptr);
    Click("RemoveContent");  // nothing selected any more
    EXPECT_THAT(Steps(), ElementsAre("1", "3", "2"));
    Click("AddContent");
    // Three steps are left, so a name taken from their number would be 3, which is in use. 4
    // follows the highest name, and the freed 0 is not used again.
    EXPECT_THAT(Steps(), ElementsAre("1", "3", "2", "4"));
}

TEST_F(ToolTest, StepButtonsWithoutSelectionChangeNothing) {
    SetObjectText("Content", "文字");
    Click("AddContent");
    SetObjectText("Content", "别的");
    // With no row selected, Save has no step to write to, so step 0 keeps its text, and Reset has
    // nothing to load, so the edited text stays in the control.
    Click("SaveContent");
    Click("ResetContent");
    EXPECT_EQ(Slot("0", kStepText), "文字");
    EXPECT_EQ(Text("Content"), "别的");
}

// The limit applies to typing: the 93rd character is dropped. Text put in by the program gets past
// it, which is why saving and adding check the length again.
TEST_F(ToolTest, ContentTakesAtMost92Bytes) {
    ClickCentre(FindObject("Content")->hwnd());
    Type((const char8_t*)std::string(93, 'a').c_str());
    EXPECT_EQ(Text("Content"), std::string(92, 'a'));
}

TEST_F(ToolTest, StepCaptionsShowTheFirstWordsWithoutHalfACharacter) {
    struct Case {
        const char* text;
        const char* caption;
    } cases[] = {{"", "0"},
                 {"谢谢！我是Emily，在这里当交换生。", "1 · 谢谢！我是Emily…"},
                 {"abcdefghijklmno中文", "2 · abcdefghijklmno…"},  // the character at byte 15 does not fit
                 {"一\r\n二", "3 · 一  二"}};
    // Lengths count in GBK bytes. "谢谢！我是Emily" is five characters of two bytes and five letters,
    // 15 bytes; the comma after it needs two more and is left out whole, with "…" marking the cut.
    // In the last row the two bytes of the line break become two spaces, so the caption stays on
    // one line.
    for (const Case& c : cases) {
        SetObjectText("Content", c.text);
        Click("AddContent");
    }
    std::vector<std::string> shown = ListItems("ContentList");
    ASSERT_EQ(shown.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(shown[i], cases[i].caption);
}

TEST_F(ToolTest, EveryEditingControlHasALabel) {
    struct Case {
        const char* label;
        const char* text;
        const char* control;  // the control it stands beside, on the same row
    } cases[] = {{"LabelBranchA", "分支文字/目标", "BranchAEdit"}, {"LabelBranchC", "分支文字/目标", "BranchCTargetEdit"},
                 {"LabelActors", "演员左/中/右", "RightActorSelector"}, {"LabelSpeaker", "说话者/位置", "SpeekerSelector"},
                 {"ContentCounter", "台词 0/92", "Content"},         {"TextBkGround", "背景", "GroundSelector"}};
    RECT main;
    GetClientRect(FindObject("MainWindow")->hwnd(), &main);
    for (const Case& c : cases) {
        WindowObject* l = FindObject(c.label);
        ASSERT_TRUE(l && l->handle) << c.label;
        EXPECT_EQ(Text(c.label), c.text);
        RECT lr, cr;
        GetWindowRect(l->hwnd(), &lr);
        GetWindowRect(FindObject(c.control)->hwnd(), &cr);
        // Same top edge and a left edge beyond the control's right edge: the label stands in the
        // column to the right of what it describes.
        EXPECT_EQ(lr.top, cr.top) << c.label;
        EXPECT_GT(lr.left, cr.right) << c.label;
        POINT br{lr.right, lr.bottom};
        // GetClientRect counts from 0, so the label's corner has to be turned from screen into
        // client coordinates before it can be compared with main.right.
        ScreenToClient(FindObject("MainWindow")->hwnd(), &br);
        EXPECT_LE(br.x, main.right) << c.label << " lies outside the window";
    }
    ChooseMenu(u8"编辑触发条件");
    struct Row {
        const char* label;
        const char* text;
        const char* selector;
    } rows[] = {{"TimeConditionLabel", "时段", "TimeConditionSelector"},     {"OptionConditionLabel", "地点", "OptionConditionSelector"},
                {"ActorConditionLabel", "人物", "ActorConditionSelector"},    {"PerEventConditionLabel", "前置事件", "PerEventConditionSelector"},
                {"ImpressionConditionLabel", "称号", "ImpressionConditionSelector"}, {"FlagConditionLabel", "次数", "FlagConditionSelector"}};
    for (const Row& r : rows) {
        ASSERT_NE(FindObject(r.label), nullptr) << r.label;
        EXPECT_EQ(Text(r.label), r.text);
        RECT lr, sr;
        GetWindowRect(FindObject(r.label)->hwnd(), &lr);
        GetWindowRect(FindObject(r.selector)->hwnd(), &sr);
        EXPECT_EQ(lr.top, sr.top) << r.label;
        EXPECT_GT(lr.left, sr.right) << r.label;
    }
    // Saving closes the modal dialog, which would otherwise still be open, with the main window
    // disabled, at the end of the test.
    Click("SaveCondition");
}

TEST_F(PopulatedToolTest, RewardSelectorOffersContactsRowsAndBookMarks) {
    // Written after the tool has started: the books on offer are read when the dialog opens, not
    // at start-up.
    WriteBytes(root_ / "Data" / "Game" / "Books" / "Meet_Emily.book", "x");
    ChooseMenu(u8"编辑奖励内容");
    std::vector<std::string> offered = ComboItems("NewItemSelector");
    for (const char* r : {"#C孟小桃", "#CEmily", "#C夏蓝", "#C王豆妈", "#U路人甲", "#UCG03", "#U小魔女", "#LMeet_Emily.book"})
        EXPECT_NE(std::find(offered.begin(), offered.end(), std::string(r)), offered.end()) << r;
    // The last 1 is the #L entry for the book written above, the one file in the Books folder.
    EXPECT_EQ(offered.size(), 4u + 47u + 1u);
    // A typed text is still taken as it is.
    SetObjectText("NewItemSelector", "#Cnobody");
    Click("AddItem");
    Click("SaveList");
    EXPECT_EQ(Slot(kResultRecord, 0), "#Cnobody");
}

TEST_F(ToolTest, ASpokenTextLongerThanTheBoxIsCountedAndRefused) {
    SetObjectText("Content", "开始");
    Click("AddContent");
    Select("ContentList", 0);
    // The counter counts bytes: two characters of two bytes each make 4, and one more makes 6.
    EXPECT_EQ(Text("ContentCounter"), "台词 4/92");
    ClickCentre(FindObject("Content")->hwnd());
    Type(u8"好");
    EXPECT_EQ(Text("ContentCounter"), "台词 6/92");
    // The edit takes at most 92 bytes from the keyboard; a longer text comes from a project
    // file written elsewhere, and shows when its step is selected.
    SetObjectText("Content", "第二步");
    Click("AddContent");
    ToolProject().vac().Set(ToolProject().vac().Find("1"), kStepText, std::string(93, 'a').c_str());
    // Step 1 was not selected while its record was changed, so this selection loads the long text
    // into the controls, as it would after opening such a project.
    Select("ContentList", 1);
    EXPECT_EQ(Text("Content"), std::string(93, 'a'));
    EXPECT_EQ(Text("ContentCounter"), "台词 93/92 超长!");
    qw_headless::clearLog();
    for (const char* button : {"SaveContent", "AddContent"}) {
        // Each button opens its own message box, hence the new answer in every round and the count
        // of two below.
        qw_headless::setScript("button 1\n");
        Click(button);
    }
    EXPECT_TRUE(LogContains(u8"messagebox caption=\"操作提示\" text=\"台词有 93 字节，对话框两行只显示 92 字节。\n"));
    EXPECT_EQ(MessageBoxes(), 2);
    EXPECT_EQ(Slot("1", kStepText), std::string(93, 'a'));
    EXPECT_THAT(Steps(), ElementsAre("0", "1"));
    // Cut to 92 by the writer, it is taken.
    ClickCentre(FindObject("Content")->hwnd());
    // A click in the middle leaves the caret somewhere within the text, so End comes first and
    // Backspace takes the last character. The 92 bytes that remain are exactly the limit, which is
    // still accepted.
    Line("key End");
    Line("key Backspace");
    EXPECT_EQ(Text("ContentCounter"), "台词 92/92");
    Click("SaveContent");
    EXPECT_EQ(Slot("1", kStepText), std::string(92, 'a'));
}

TEST_F(ToolTest, UnsavedChangesAreAskedAboutBeforeTheyAreLost) {
    fs::path prj = root_ / "scene.prj";
    std::string chosen = "choose-file " + qw_windows_path(prj.string()) + "\n";
    HWND main = FindObject("MainWindow")->hwnd();
    auto prompts = [] {
        int n = 0;
        for (const std::string& l : qw_headless::log()) n += l.find((const char*)u8"剧本已修改，是否保存？") != std::string::npos;
        return n;
    };
    // Nothing changed: nothing is asked.
    qw_headless::clearLog();
    ChooseMenu(u8"新建剧本");
    EXPECT_EQ(prompts(), 0);

    // The button numbers are the Win32 results: 2 is cancel, 6 is yes, 7 is no. Yes leads on to a
    // file chooser because the project has no file yet; if that is cancelled, nothing has been
    // saved and the window has to stay.
    struct Case {
        const char* how;
        const char* script;  // the answer, then what it leads to
        bool windowStays;
        bool saved;
    } cases[] = {
        {"cancel keeps the window", "button 2\n", true, false},
        {"no closes without saving", "button 7\n", false, false},
        {"yes saves, then closes", "button 6\n", false, true},
        {"yes with the chooser cancelled keeps the window", "button 6\ncancel-file\n", true, false},
    };
    for (const Case& c : cases) {
        SetObjectText("Content", "要保存的");
        Click("AddContent");
        // Without this, the file saved in one round would make the existence check of another
        // meaningless.
        fs::remove(prj);
        qw_headless::clearLog();
        qw_headless::setScript(std::string(c.script) + (c.saved ? chosen : ""));
        SendMessageA(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(prompts(), 1) << c.how;
        EXPECT_EQ(IsWindow(main) != 0, c.windowStays) << c.how;
        EXPECT_EQ(fs::exists(prj), c.saved) << c.how;
        // What "yes" saved is the project that was open.
        if (c.saved) {
            EXPECT_NE(ReadBytes(prj).find(Gbk(u8"要保存的")), std::string::npos);
        }
        if (!IsWindow(main)) {
            // Start the tool again for the next case.
            MSG m;
            // Closing the window may leave a quit message behind. The queue is emptied so that it
            // does not end a message loop of the tool started next.
            while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            }
            ToolProject().vac().Clear();
            ASSERT_EQ(Dispatch("Main", "Start"), kCallGoOn);
            // The old handle belongs to the destroyed window, and the next round sends its
            // WM_CLOSE to this one.
            main = FindObject("MainWindow")->hwnd();
        }
    }

    // New and open ask too; cancel leaves the project as it is.
    SetObjectText("Content", "还没保存");
    Click("AddContent");
    const size_t steps = Steps().size();
    for (const char8_t* command : {u8"新建剧本", u8"读取剧本"}) {
        qw_headless::clearLog();
        qw_headless::setScript("button 2\n");
        ChooseMenu(command);
        EXPECT_EQ(prompts(), 1) << (const char*)command;
        EXPECT_EQ(Steps().size(), steps) << (const char*)command;
    }
    qw_headless::clearLog();
    qw_headless::setScript("button 7\n");
    ChooseMenu(u8"新建剧本");
    EXPECT_TRUE(Steps().empty());

    // Edits of the selected step that 保存 has not stored count too; yes stores them first.
    SetObjectText("Content", "第一版");
    Click("AddContent");
    qw_headless::setScript("choose-file " + qw_windows_path(prj.string()) + "\n");
    ChooseMenu(u8"保存剧本");
    // Loading a step into the controls must not count as an edit: what they hold is what is
    // stored, so New asks nothing.
    Select("ContentList", 0);
    qw_headless::clearLog();
    ChooseMenu(u8"新建剧本");  // saved and unedited: nothing to ask
    EXPECT_EQ(prompts(), 0);
    EXPECT_TRUE(Steps().empty());
    qw_headless::setScript("choose-file " + qw_windows_path(prj.string()) + "\n");
    ChooseMenu(u8"读取剧本");
    Select("ContentList", 0);
    SetObjectText("Content", "第二版");
    qw_headless::clearLog();
    // One answer is enough: the project was opened from a file, so yes writes to that file without
    // a chooser.
    qw_headless::setScript("button 6\n");
    ChooseMenu(u8"新建剧本");
    EXPECT_EQ(prompts(), 1);
    // The second text was only typed and never stored by its button, so it reaches the file only
    // if yes stores the controls before it writes.
    EXPECT_NE(ReadBytes(prj).find(Gbk(u8"第二版")), std::string::npos);
}

TEST_F(ToolTest, CompileChooserOpensInTheBooksFolderAndProjectsRememberTheirs) {
    // The expected lines are built as the log has them: a Windows path, turned from GBK into
    // UTF-8.
    const std::string books = "file chooser folder " + qw_gbk_to_utf8(qw_windows_path((root_ / "Data" / "Game" / "Books").string()).c_str());
    const std::string work = "file chooser folder " + qw_gbk_to_utf8(qw_windows_path((root_ / "work").string()).c_str());
    const std::string start = "file chooser folder " + qw_gbk_to_utf8(qw_windows_path(root_.string()).c_str());
    auto folders = [] {
        std::vector<std::string> out;
        for (const std::string& l : qw_headless::log())
            if (l.rfind("file chooser folder ", 0) == 0) out.push_back(l);
        return out;
    };
    qw_headless::clearLog();
    // The first answer is the target file. The other two are for the message boxes a compile can
    // open, the checker's problems and the success.
    qw_headless::setScript("choose-file " + qw_windows_path((root_ / "Data" / "Game" / "Books" / "Meet.book").string()) +
                           "\nbutton 1\nbutton 1\n");
    ChooseMenu(u8"编译剧本");
    EXPECT_TRUE(fs::exists(root_ / "Data" / "Game" / "Books" / "Meet.book"));
    // The first project chooser opens where the tool started; later ones where the last project was.
    fs::create_directories(root_ / "work");
    qw_headless::setScript("choose-file " + qw_windows_path((root_ / "work" / "a.prj").string()) + "\n");
    ChooseMenu(u8"剧本另存为");
    ASSERT_TRUE(fs::exists(root_ / "work" / "a.prj"));
    // A cancelled chooser logs the folder it opened in too, so the folder can be checked without
    // choosing a file.
    qw_headless::setScript("cancel-file\n");
    ChooseMenu(u8"读取剧本");
    qw_headless::setScript("cancel-file\n");
    ChooseMenu(u8"剧本另存为");
    // The compile opens in Books and does not change where projects are looked for, so the first
    // save still opens in the start folder. That save puts a.prj into work, and the two later
    // choosers open there.
    EXPECT_THAT(folders(), ElementsAre(books, start, work, work));
    // The tool's own folder is current again after every chooser.
    char cwd[MAX_PATH * 4] = "";
    GetCurrentDirectoryA(sizeof cwd, cwd);
    EXPECT_EQ(std::string(cwd), qw_windows_path(root_.string()));
}

TEST_F(ToolTest, CompileShowsTheCheckersProblemsBeforeItsSuccess) {
    SetObjectText("GroundSelector", "gone.qig");
    SetObjectText("Content", "你好");
    Click("AddContent");
    // With a target set beforehand the compile asks for no file, so the script needs answers for
    // the two message boxes only.
    ToolCompiler().setTargetPath(qw_windows_path((root_ / "Data" / "Game" / "Books" / "Meet.book").string()));
    qw_headless::clearLog();
    qw_headless::setScript("button 1\nbutton 1\n");
    ChooseMenu(u8"编译剧本");
    std::vector<std::string> boxes;
    for (const std::string& l : qw_headless::log())
        if (l.rfind("messagebox", 0) == 0) boxes.push_back(l);
    // The problems do not stop the compile: the ground is not in its folder, and the second box
    // still reports success.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find((const char*)u8"剧本检查"), std::string::npos);
    EXPECT_TRUE(LogContains(u8"\nMeet.book:1: 背景 \"gone.qig\" 不在 Data\\Game\\Ground\\ 中（步骤 0）\n"));
    EXPECT_NE(boxes[1].find((const char*)u8"已完成目标文件的编译！"), std::string::npos);
}

TEST_F(ToolTest, SpeakerPositionWithoutActorWarns) {
    struct Case {
        int speaker;  // index in 无 左 中 右
        const char* middleActor;
        bool warns;
    } cases[] = {{2, "无", true}, {2, "Emily", false}, {1, "无", true}, {0, "无", false}};
    for (const Case& c : cases) {
        SetObjectText("MiddleActorSelector", c.middleActor);
        SetObjectText("LeftActorSelector", "无");
        qw_headless::clearLog();
        qw_headless::setScript(c.warns ? "button 1\n" : "");
        Select("SpeekerSelector", c.speaker);
        EXPECT_EQ(LogHas(u8"messagebox caption=\"操作提示\" text=\"所选择的位置没有对应角色！\""), c.warns)
            << c.speaker << " " << c.middleActor;
        EXPECT_EQ(MessageBoxes(), c.warns ? 1 : 0);
    }
}

TEST_F(ToolTest, ConditionDialogShowsAndKeepsTheConditions) {
    HWND main = FindObject("MainWindow")->hwnd();
    ChooseMenu(u8"编辑触发条件");
    WindowObject* dlg = FindObject("ConditionDlg");
    ASSERT_TRUE(dlg && dlg->handle);
    EXPECT_FALSE(IsWindowEnabled(main));
    EXPECT_EQ(Text("ConditionDlg"), "编辑剧情触发条件");
    RECT mr, dr;
    GetWindowRect(main, &mr);
    GetWindowRect(dlg->hwnd(), &dr);
    // The dialog is placed relative to the main window with integer division: a quarter of 815 is
    // 203 and a sixth of 501 is 83, so with the window at 100,100 the corner lies at 303,183.
    EXPECT_EQ(dr.left, mr.left + (mr.right - mr.left) / 4);
    EXPECT_EQ(dr.top, mr.top + 501 / 6);
    EXPECT_EQ(dr.right - dr.left, 400);
    EXPECT_EQ(FindObject("TimeConditionSelector")->height, kDialogDropDownHeight);

    std::vector<std::string> shown;
    for (const char* s : {"TimeConditionSelector", "OptionConditionSelector", "ActorConditionSelector",
                          "PerEventConditionSelector", "ImpressionConditionSelector", "FlagConditionSelector"})
        shown.push_back(Text(s));
    EXPECT_THAT(shown, ElementsAre("随机", "无限制", "无", "无", "无", "仅执行一次"));
    std::vector<std::string> titles = ComboItems("ImpressionConditionSelector");
    ASSERT_EQ(titles.size(), 39u);
    EXPECT_EQ(titles[1], "路人甲");
    EXPECT_EQ(titles[38], "火星人(暂不开放)");
    EXPECT_THAT(ComboItems("ActorConditionSelector"), ElementsAre("无", "孟小桃", "王豆妈", "Emily", "夏蓝"));

    // Closed with its close box: the conditions stay as they were.
    Select("OptionConditionSelector", 4);
    SendMessageA(dlg->hwnd(), WM_CLOSE, 0, 0);
    EXPECT_EQ(FindObject("ConditionDlg"), nullptr);
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_EQ(Slot(kConditionRecord, 1), "无限制");

    // Saved: every selector's text goes to its slot, typed texts included.
    ChooseMenu(u8"编辑触发条件");
    Select("OptionConditionSelector", 4);
    SetObjectText("PerEventConditionSelector", "Meet.book");
    SetObjectText("FlagConditionSelector", "无次数限制");
    Click("SaveCondition");
    EXPECT_EQ(FindObject("ConditionDlg"), nullptr);
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_EQ(Slot(kConditionRecord, 0), "随机");
    EXPECT_EQ(Slot(kConditionRecord, 1), "公园");
    EXPECT_EQ(Slot(kConditionRecord, 3), "Meet.book");
    EXPECT_EQ(Slot(kConditionRecord, 5), "无次数限制");
}

TEST_F(ToolTest, SavingConditionsRestoresAMissingRecord) {
    // A project file may come without its conditions record.
    ToolProject().vac().Delete(kConditionRecord);
    ChooseMenu(u8"编辑触发条件");
    SetObjectText("TimeConditionSelector", "随机");
    SetObjectText("FlagConditionSelector", "仅执行一次");
    Click("SaveCondition");
    // Saving has to create the record again with all its slots. Set on a null handle does nothing,
    // so without that the chosen texts would be lost with no message.
    EXPECT_EQ(ToolProject().vac().Count(kConditionRecord), kConditionSlots);
    EXPECT_EQ(Slot(kConditionRecord, 0), "随机");
    EXPECT_EQ(Slot(kConditionRecord, 5), "仅执行一次");
}

TEST_F(ToolTest, RewardListDialog) {
    ChooseMenu(u8"编辑奖励内容");
    WindowObject* dlg = FindObject("SettingDlg");
    ASSERT_TRUE(dlg && dlg->handle);
    EXPECT_EQ(Text("SettingDlg"), "设置剧情奖励");
    EXPECT_TRUE(ListItems("ItemList").empty());

    for (const char* t : {"#C1", "", "#A3"}) {  // an empty text is an item too
        SetObjectText("NewItemSelector", t);
        Click("AddItem");
    }
    EXPECT_THAT(ListItems("ItemList"), ElementsAre("#C1", "", "#A3"));
    Select("ItemList", 1);
    Click("RemoveItem");
    Click("RemoveItem");  // nothing selected
    Click("SaveList");
    EXPECT_EQ(FindObject("SettingDlg"), nullptr);
    // The record gets exactly one slot per item: three were added and the empty one in the middle
    // was removed, so "#A3" moves up to slot 1.
    EXPECT_EQ(ToolProject().vac().Count(kResultRecord), 2);
    EXPECT_EQ(Slot(kResultRecord, 1), "#A3");

    // Opened again: the list shows the rewards; cancelling drops the edits.
    ChooseMenu(u8"编辑奖励内容");
    EXPECT_THAT(ListItems("ItemList"), ElementsAre("#C1", "#A3"));
    SetObjectText("NewItemSelector", "#B2");
    Click("AddItem");
    Click("Cancel");
    EXPECT_EQ(ToolProject().vac().Count(kResultRecord), 2);

    // Saving an empty list leaves an empty record.
    ChooseMenu(u8"编辑奖励内容");
    Select("ItemList", 0);
    Click("RemoveItem");
    // A removal clears the selection, so the next item has to be selected again or the second
    // click would do nothing.
    Select("ItemList", 0);
    Click("RemoveItem");
    Click("SaveList");
    // Count is 0 for a record without slots and for one that does not exist, so Find is what shows
    // that the record is still there.
    EXPECT_NE(ToolProject().vac().Find(kResultRecord), nullptr);
    EXPECT_EQ(ToolProject().vac().Count(kResultRecord), 0);
}

TEST_F(ToolTest, SpeakerNameListIsSavedInOrderAndFollowedAtOnce) {
    ChooseMenu(u8"设置说话者列表");
    EXPECT_EQ(Text("SettingDlg"), "设置说话者名称候选列表");
    for (const char* t : {"夏蓝", "Emily", "孟小桃"}) {
        SetObjectText("NewItemSelector", t);
        Click("AddItem");
    }
    Click("SaveList");
    // The names are written in the order they were added, not sorted, each with its zero byte.
    // This is the format read at start-up.
    EXPECT_EQ(ReadBytes(root_ / "Config" / "SpeekerName.lst"),
              Gbk(u8"夏蓝") + '\0' + "Emily" + '\0' + Gbk(u8"孟小桃") + '\0');
    EXPECT_THAT(ComboItems("SpeekerNameEditor"), ElementsAre("夏蓝", "Emily", "孟小桃"));

    // Rewards and speaker names share the object SettingDlg. The title and the entries depend on
    // the command that opened it, so it must show names here.
    ChooseMenu(u8"设置说话者列表");
    EXPECT_THAT(ListItems("ItemList"), ElementsAre("夏蓝", "Emily", "孟小桃"));
    Click("Cancel");
}

TEST_F(ToolTest, UnknownConfiguredObjectIsAnInternalError) {
    qw_headless::setScript("button 1\nbutton 1\n");
    // Sets the title and the object that SettingDlg works for. The name is looked up when the
    // dialog opens and again when the list is saved, and each failure shows one box, which
    // accounts for the two answers above.
    RememberSettingDialog("标题", "NoSuchObject");
    Start("SettingDlg");
    EXPECT_TRUE(LogHas(u8"messagebox caption=\"Internal Error\" text=\"Undefined option!\""));
    Click("SaveList");
    EXPECT_NE(FindObject("SettingDlg"), nullptr);  // stays open
    EXPECT_EQ(MessageBoxes(), 2);
    Click("Cancel");
    EXPECT_EQ(FindObject("SettingDlg"), nullptr);
}

// The name starts after the last backslash, and its last three bytes are replaced without a look
// for a dot: "sky.bmp" becomes "sky." plus "qig", and "noext" becomes "no" plus "qig". A name too
// short for that gets ".qig" appended. A path with no backslash, or with one only at position 0,
// gives an empty name.
TEST(TargetImageName, ExtensionLettersGiveWayToQig) {
    struct Case {
        const char8_t* path;
        const char8_t* name;
    } cases[] = {
        {u8"Z:\\pics\\sky.bmp", u8"sky.qig"},
        {u8"Z:\\pics\\sky.BMP", u8"sky.qig"},
        {u8"Z:\\pics\\noext", u8"noqig"},  // loses its last three bytes anyway
        {u8"Z:\\pics\\ab", u8"ab.qig"},     // too short to have extension letters
        {u8"Z:\\pics\\天空.bmp", u8"天空.qig"},
        {u8"Z:\\pics\\", u8""},
        {u8"sky.bmp", u8""},  // no backslash
        {u8"\\sky.bmp", u8""},  // only at the first position
    };
    for (const Case& c : cases)
        EXPECT_EQ(TargetImageName(Gbk(c.path).c_str()), Gbk(c.name)) << (const char*)c.path;
}

TEST_F(ToolTest, InstallingImagesStartsTheConverter) {
    std::string sky = qw_windows_path((root_ / "in" / "sky.bmp").string());
    WriteBytes(root_ / "in" / "sky.bmp", "BM");
    // Scripts are read as UTF-8, so the path is converted, just as it is for the expected command
    // lines below.
    std::string choose = "choose-file " + qw_gbk_to_utf8(sky.c_str()) + "\n";
    // The ground is installed twice on purpose: the selector gets a second, equal entry and the
    // converter is started again, since nothing looks for duplicates.
    for (const char8_t* command : {u8"安装背景", u8"安装背景", u8"安装CG"}) {
        qw_headless::setScript(choose);
        ChooseMenu(command);
    }
    qw_headless::setScript("cancel-file\n");
    ChooseMenu(u8"安装CG");
    EXPECT_THAT(ComboItems("GroundSelector"), ElementsAre("sky.qig", "sky.qig"));
    EXPECT_THAT(ComboItems("CGSelector"), ElementsAre("sky.qig"));
    // The source is given in full, but the target is relative to the game folder. The converter
    // writes to the right place only if the current directory is still that folder after the
    // chooser.
    std::string ground = "QuilmarImage.exe I8C \"" + qw_gbk_to_utf8(sky.c_str()) + "\" \"Data\\Game\\Ground\\sky.qig\"";
    std::string cg = "QuilmarImage.exe I8C \"" + qw_gbk_to_utf8(sky.c_str()) + "\" \"Data\\Game\\CG\\sky.qig\"";
    EXPECT_THAT(Processes(), ElementsAre(ground, ground, cg));
}

TEST_F(ToolTest, GameTestWritesTheStartBookAndStartsTheGame) {
    // The game test compiles to Start.book. The user's own target is set here so that the check
    // below can show it is put back afterwards.
    ToolCompiler().setTargetPath("Z:\\elsewhere\\Meet.book");
    SetObjectText("Content", "你好");
    SetObjectText("SpeekerSelector", "左");
    Click("AddContent");
    ChooseMenu(u8"调试剧本");
    std::string book = ReadBytes(root_ / "Data" / "Game" / "Books" / "Start.book");
    // Texts in a book end with a zero byte, so it is appended as a character, and rfind at
    // position 0 checks that the book begins with this text.
    EXPECT_EQ(book.rfind(std::string("&START;") + '\0', 0), 0u);
    EXPECT_NE(book.find(Gbk(u8"#FblRoleSaid 0, \"你好\";\n")), std::string::npos);
    EXPECT_NE(book.find(std::string("#FblAcceptReward \"#LStart.book\";\n") + '\0' + "#End" + '\0'), std::string::npos);
    EXPECT_FALSE(fs::exists(root_ / "Data" / "Game" / "Books" / "Start.idx"));
    EXPECT_THAT(Processes(), ElementsAre("Quintalis.exe"));
    EXPECT_EQ(ToolCompiler().targetPath(), "Z:\\elsewhere\\Meet.book");

    // Without the books folder the book cannot be written: a message, and no game.
    fs::remove_all(root_ / "Data" / "Game" / "Books");
    // Removes the first start of the game from the log, so that Processes() speaks only for the
    // attempt that fails.
    qw_headless::clearLog();
    qw_headless::setScript("button 1\n");
    ChooseMenu(u8"调试剧本");
    EXPECT_EQ(MessageBoxes(), 1);
    EXPECT_TRUE(Processes().empty());
}

TEST_F(ToolTest, ExitCommandEndsTheLoop) {
    ChooseMenu(u8"退出");
    EXPECT_EQ(MsgLoop(), kCallGoOn);
    WindowObject* main = FindObject("MainWindow");
    ASSERT_NE(main, nullptr);  // the loop ended; the window is left to Close
    // The handle is copied first, because Close frees the record that `main` points to.
    HWND h = main->hwnd();
    Close();
    EXPECT_FALSE(IsWindow(h));
    WNDCLASSA wc;
    EXPECT_FALSE(GetClassInfoA(GetModuleHandleA(nullptr), "QUILMAR", &wc));
}

}  // namespace
