// The tool's own objects in-process: start-up and the choice lists, the step list and its
// buttons, the speaker check, the dialogs, image installation and the game test.
#include "wmf_fixture.h"

#include <qw_hooks.h>
#include <sw_tool.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using ::testing::ElementsAre;

std::string Gbk(const char8_t* utf8) { return qw_utf8_to_gbk((const char*)utf8); }

std::string ReadBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// A game folder of its own for each test, made the current directory, with the tool started in it.
class ToolTest : public FrameworkTest {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("scenewick_tool_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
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

    static std::vector<std::string> Steps() { return ListItems("ContentList"); }

    static std::string Slot(const char* record, int slot) {
        char t[kVacSlotSize] = "";
        Vac& vac = ToolProject().vac();
        vac.Get(vac.Find(record), slot, t);
        return t;
    }

    static void Click(const char* button) { ClickCentre(FindObject(button)->hwnd()); }

    static int MessageBoxes() {
        int n = 0;
        for (const std::string& l : qw_headless::log()) n += l.rfind("messagebox", 0) == 0;
        return n;
    }

    static std::vector<std::string> Processes() {
        std::vector<std::string> out;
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
    EXPECT_EQ(r.right - r.left, 693);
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
    void Populate() override {
        fs::path g = root_ / "Data" / "Game";
        for (const char* f : {"Ground/b.qig", "Ground/a.qig", "Ground/c.bmp", "CG/ev1.qig", "BGM/town.mp3", "BGM/x.wav",
                              "SE/door.mp3", "Role/readme.txt"})
            WriteBytes(g / f, "x");
        fs::create_directories(g / "Role" / "Emily");
        fs::create_directories(g / "Role" / (const char*)u8"夏蓝");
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
    EXPECT_EQ(ListGetSelection("ContentList"), -1);
    EXPECT_EQ(Slot("1", kStepText), "第二句");
    EXPECT_EQ(Slot("1", kStepSpeakerName), "????");  // a copy of every control

    // Adding with the second step selected inserts after it and selects the new one.
    Select("ContentList", 1);
    EXPECT_EQ(Text("Content"), "第二句");
    Click("AddContent");
    EXPECT_THAT(Steps(), ElementsAre("0", "1", "3", "2"));
    EXPECT_EQ(ListGetSelection("ContentList"), 2);

    // Saving stores the controls into the selected step; resetting discards edits.
    SetObjectText("Content", "改过的");
    SetObjectText("BranchATargetEdit", "Park.book");
    Click("SaveContent");
    EXPECT_EQ(Slot("3", kStepText), "改过的");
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
    EXPECT_THAT(Steps(), ElementsAre("1", "3", "2", "4"));
}

TEST_F(ToolTest, StepButtonsWithoutSelectionChangeNothing) {
    SetObjectText("Content", "文字");
    Click("AddContent");
    SetObjectText("Content", "别的");
    Click("SaveContent");
    Click("ResetContent");
    EXPECT_EQ(Slot("0", kStepText), "文字");
    EXPECT_EQ(Text("Content"), "别的");
}

TEST_F(ToolTest, ContentTakesAtMost92Bytes) {
    ClickCentre(FindObject("Content")->hwnd());
    Type((const char8_t*)std::string(93, 'a').c_str());
    EXPECT_EQ(Text("Content"), std::string(92, 'a'));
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
    EXPECT_EQ(dr.left, mr.left + 693 / 4);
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
    Select("ItemList", 0);
    Click("RemoveItem");
    Click("SaveList");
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
    EXPECT_EQ(ReadBytes(root_ / "Config" / "SpeekerName.lst"),
              Gbk(u8"夏蓝") + '\0' + "Emily" + '\0' + Gbk(u8"孟小桃") + '\0');
    EXPECT_THAT(ComboItems("SpeekerNameEditor"), ElementsAre("夏蓝", "Emily", "孟小桃"));

    ChooseMenu(u8"设置说话者列表");
    EXPECT_THAT(ListItems("ItemList"), ElementsAre("夏蓝", "Emily", "孟小桃"));
    Click("Cancel");
}

TEST_F(ToolTest, UnknownConfiguredObjectIsAnInternalError) {
    qw_headless::setScript("button 1\nbutton 1\n");
    RememberSettingDialog("标题", "NoSuchObject");
    Start("SettingDlg");
    EXPECT_TRUE(LogHas(u8"messagebox caption=\"Internal Error\" text=\"Undefined option!\""));
    Click("SaveList");
    EXPECT_NE(FindObject("SettingDlg"), nullptr);  // stays open
    EXPECT_EQ(MessageBoxes(), 2);
    Click("Cancel");
    EXPECT_EQ(FindObject("SettingDlg"), nullptr);
}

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
    std::string choose = "choose-file " + qw_gbk_to_utf8(sky.c_str()) + "\n";
    for (const char8_t* command : {u8"安装背景", u8"安装背景", u8"安装CG"}) {
        qw_headless::setScript(choose);
        ChooseMenu(command);
    }
    qw_headless::setScript("cancel-file\n");
    ChooseMenu(u8"安装CG");
    EXPECT_THAT(ComboItems("GroundSelector"), ElementsAre("sky.qig", "sky.qig"));
    EXPECT_THAT(ComboItems("CGSelector"), ElementsAre("sky.qig"));
    std::string ground = "QuilmarImage.exe I8C \"" + qw_gbk_to_utf8(sky.c_str()) + "\" \"Data\\Game\\Ground\\sky.qig\"";
    std::string cg = "QuilmarImage.exe I8C \"" + qw_gbk_to_utf8(sky.c_str()) + "\" \"Data\\Game\\CG\\sky.qig\"";
    EXPECT_THAT(Processes(), ElementsAre(ground, ground, cg));
}

TEST_F(ToolTest, GameTestWritesTheStartBookAndStartsTheGame) {
    ToolCompiler().setTargetPath("Z:\\elsewhere\\Meet.book");
    SetObjectText("Content", "你好");
    SetObjectText("SpeekerSelector", "左");
    Click("AddContent");
    ChooseMenu(u8"调试剧本");
    std::string book = ReadBytes(root_ / "Data" / "Game" / "Books" / "Start.book");
    EXPECT_EQ(book.rfind(std::string("&START;") + '\0', 0), 0u);
    EXPECT_NE(book.find(Gbk(u8"#FblRoleSaid 0, \"你好\";\n")), std::string::npos);
    EXPECT_NE(book.find(std::string("#FblAcceptReward \"#LStart.book\";\n") + '\0' + "#End" + '\0'), std::string::npos);
    EXPECT_FALSE(fs::exists(root_ / "Data" / "Game" / "Books" / "Start.idx"));
    EXPECT_THAT(Processes(), ElementsAre("Quintalis.exe"));
    EXPECT_EQ(ToolCompiler().targetPath(), "Z:\\elsewhere\\Meet.book");

    // Without the books folder the book cannot be written: a message, and no game.
    fs::remove_all(root_ / "Data" / "Game" / "Books");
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
    HWND h = main->hwnd();
    Close();
    EXPECT_FALSE(IsWindow(h));
    WNDCLASSA wc;
    EXPECT_FALSE(GetClassInfoA(GetModuleHandleA(nullptr), "QUILMAR", &wc));
}

}  // namespace
