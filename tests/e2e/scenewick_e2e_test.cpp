// Scenewick run as a process of its own under the headless driver, in a game folder made
// here: a scene is written, saved, loaded, compiled and tested in the game, and a bitmap
// is installed through the converter that lies beside the tool.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// Checks the scene-writing tool from outside, as a process driven by a script. Each test starts
// from an empty game folder, puts in the input it needs, and hands Run a list of clicks, menu
// picks and file choices. When the process has ended, the test compares the files it left byte for
// byte with texts built here, and looks for lines in the event log that the script asked for. The
// folder is the state shared between steps, so input must be written before Run and results read
// after it.
std::string gScenewick;

namespace {

// Narrow literals become GBK, as the files hold their texts; the script and the event
// log are UTF-8, written u8.
std::string U(const char8_t* s) { return std::string(reinterpret_cast<const char*>(s)); }

// A file that is missing or can't be opened reads as an empty string, not as an error. The wait
// for the converter's picture relies on this.
std::string ReadBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Replaces the whole file and makes its parent folders first. The stream is a temporary, so the
// bytes are flushed and the file closed before the function returns.
void WriteBytes(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// Keeps empty lines in the middle but adds none for a final newline: "a\n\nb\n" gives "a", "" and
// "b". A last line without a newline is kept too.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        out.push_back(text.substr(at, nl - at));
        at = nl + 1;
    }
    return out;
}

// Zero-terminated texts, one after the other, as the tool's files hold them.
std::string Texts(std::initializer_list<std::string> texts) {
    std::string out;
    // The zero is added as a char; as the string literal "\0" it would add nothing. An empty text
    // therefore still leaves one zero byte, which keeps its slot in the record.
    for (const std::string& t : texts) out += t + '\0';
    return out;
}

// A 4 x 2 bitmap with 8 bits per pixel and a grey palette.
std::string Bitmap8() {
    // The pixels start after the 14-byte file header, the 40-byte info header and 256 palette
    // entries of 4 bytes: 14 + 40 + 1024 = 1078. With two rows of 4 bytes the file has 1086 bytes.
    // Bitmap rows are padded to a multiple of 4, so a width of 4 needs no padding.
    const int w = 4, h = 2, stride = 4, palette = 256 * 4, pixelsAt = 14 + 40 + palette;
    std::string b((size_t)pixelsAt + stride * h, '\0');
    auto put32 = [&b](size_t at, uint32_t v) {
        // Header numbers are stored low byte first, whatever the byte order of the machine.
        for (int i = 0; i < 4; ++i) b[at + i] = (char)(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put32(2, (uint32_t)b.size());
    put32(10, pixelsAt);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    b[26] = 1;
    b[28] = 8;
    put32(46, 256);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) b[54 + 4 * i + c] = (char)i;
    // The values run from 0 to 210 in steps of 30, so all eight pixels differ and fit in a byte.
    for (int i = 0; i < stride * h; ++i) b[(size_t)pixelsAt + i] = (char)(i * 30);
    return b;
}

class ScenewickRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(gScenewick.empty()) << "pass --scenewick=PATH";
        // The process id and the test name keep tests that run at the same time out of each
        // other's folders.
        root_ = fs::temp_directory_path() /
                ("scenewick_e2e_" + std::to_string(getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "Data" / "Game" / "Books");
        fs::create_directories(root_ / "Config");
    }
    void TearDown() override { fs::remove_all(root_); }

    // Runs the tool in the game folder with this script; its exit status.
    int Run(const std::string& script) {
        WriteBytes(root_ / "script.txt", script);
        // The shell changes to the game folder before it starts the tool, so run.out, the script
        // and the relative paths in it belong to that folder. A relative path to the tool would be
        // looked up from there too, so gScenewick should be absolute.
        std::string cmd = "cd '" + root_.string() + "' && QUILMAR_DRIVER=headless QUILMAR_TIMEOUT_MS=20000 " +
                          "QUILMAR_SCRIPT=script.txt '" + gScenewick + "' >run.out 2>&1";
        int status = std::system(cmd.c_str());
        // The result of system is a wait status and has to be unpacked; -1 stands for a shell that
        // did not exit normally.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Reads the file named by the script's "log events.txt" step, so a script must contain that
    // step for the log to be checked.
    std::vector<std::string> Log() { return Lines(ReadBytes(root_ / "events.txt")); }

    // Compares whole lines, so an expected message must be given complete, with its caption and
    // text.
    bool LogHas(const std::string& line) {
        for (const std::string& l : Log())
            if (l == line) return true;
        return false;
    }

    std::string Windows(const fs::path& p) {
        std::string s = "Z:" + p.string();
        for (char& c : s)
            if (c == '/') c = '\\';
        return s;
    }

    fs::path root_;
};

// The sixteen slots of a step record, slot 0 first.
std::string Step(const std::string& name, const std::string& text, const std::string& speaker) {
    // After the name and the slot count, slots 5 to 7 hold the branch captions and slots 8 to 10
    // their targets: the caption in slot 5 belongs to Park.book in slot 8.
    return Texts({name, "16", text, "a.qig", "town.mp3", "NONE", "", "去公园", "", "", "Park.book", "", "",
                  "Emily", "无", "无", "孟小桃", speaker});
}

// The compiled form of the same step. The speaker's place becomes a number here: the project's "左"
// is 0 and "中" is 2. Empty branches and roles set to "无" still get their commands.
std::string StepFragments(const std::string& text, const std::string& speakerNumber) {
    return Texts({"#FblSetGround \"a.qig\";\n", "#FblSetBGM \"town.mp3\";\n", "#FblSetSE \"NONE\";\n", "#FblSetCG \"\";\n",
                  "#FblSetBranch 0 \"去公园\", \"Park.book\";\n", "#FblSetBranch 1 \"\", \"\";\n",
                  "#FblSetBranch 2 \"\", \"\";\n", "#FblShowBranch;\n", "#FblSetRole 0 \"Emily\";\n#FblShowRole 0;\n",
                  "#FblSetRole 1 \"无\";\n#FblShowRole 1;\n", "#FblSetRole 2 \"无\";\n#FblShowRole 2;\n",
                  "#FblSetSpeekerName \"孟小桃\";\n", "#FblRoleSaid " + speakerNumber + ", \"" + text + "\";\n"});
}

TEST_F(ScenewickRun, WriteSaveLoadCompileInstallAndTestAScene) {
    fs::path game = root_ / "Data" / "Game";
    // These one-byte files only lend their names; the expected project and books contain nothing
    // of their contents.
    WriteBytes(game / "Ground" / "a.qig", "x");
    WriteBytes(game / "BGM" / "town.mp3", "x");
    // The role folder stays without a Role.fbl on purpose, for the compile's report on Emily
    // checked below.
    fs::create_directories(game / "Role" / "Emily");
    fs::create_directories(game / "CG");
    WriteBytes(root_ / "Config" / "SpeekerName.lst", Texts({"孟小桃", "Emily"}));
    WriteBytes(root_ / "in" / "park.bmp", Bitmap8());

    // The second step changes only the text and the speaker's place; its other expected values are
    // those of the first, so the fields must keep their contents after a step is added. The reward
    // field does too, hence the three Backspaces that remove "#C1" before "#A3" is typed. Starting
    // a new scene before loading makes again.prj depend on what was read from scene.prj.
    int status = Run(U(u8R"(# the first step
select @310 15 0
select @310 48 1
click @310 330
type 早上好
click @310 153
type 去公园
click @430 153
type Park.book
select @310 252 1
select @310 288 0
select @405 288 1
button 添加
# the second: the same with more text, spoken from the middle, where nobody stands
click @560 420
key End
type ！
select @405 288 2
button 1
button 添加
menu 编辑触发条件
select @32 32 2
button 保存
menu 编辑奖励内容
click @250 105
type #C1
button 添加
click @250 105
key End
key Backspace
key Backspace
key Backspace
type #A3
button 添加
button 确定
menu 保存剧本
choose-file scene
menu 新建剧本
menu 读取剧本
choose-file scene.prj
menu 剧本另存为
choose-file again.prj
menu 编译剧本
choose-file Data/Game/Books/Meet.book
button 1
button 1
menu 安装背景
choose-file in/park.bmp
menu 调试剧本
log events.txt
menu 退出
)"));
    ASSERT_EQ(status, 0) << ReadBytes(root_ / "run.out");

    std::string conditions = Texts({"6", "时段A(0~6)", "无限制", "无", "无", "无", "仅执行一次"});
    // The first "2" counts the rewards that follow it, the second the steps.
    std::string project = std::string("QM_PB_PRJ v1.00") + '\0' + conditions + Texts({"2", "#C1", "#A3", "2"}) +
                          Step("0", "早上好", "左") + Step("1", "早上好！", "中");
    EXPECT_EQ(ReadBytes(root_ / "scene.prj"), project);
    EXPECT_EQ(ReadBytes(root_ / "again.prj"), project);  // loaded back whole

    fs::path books = root_ / "Data" / "Game" / "Books";
    EXPECT_EQ(ReadBytes(books / "Meet.idx"), conditions + Texts({"&START"}));
    std::string tail = Texts({"#FblAcceptReward \"#C1\";\n", "#FblAcceptReward \"#A3\";\n"});
    EXPECT_EQ(ReadBytes(books / "Meet.book"),
              Texts({"&START;"}) + StepFragments("早上好", "0") + StepFragments("早上好！", "2") + tail +
                  Texts({"#FblAcceptReward \"#LMeet.book\";\n", "#End"}));
    // Testing the scene compiles it again as the start book. Only the last reward differs, since
    // it carries the book's own file name.
    EXPECT_EQ(ReadBytes(books / "Start.book"),
              Texts({"&START;"}) + StepFragments("早上好", "0") + StepFragments("早上好！", "2") + tail +
                  Texts({"#FblAcceptReward \"#LStart.book\";\n", "#End"}));
    EXPECT_FALSE(fs::exists(books / "Start.idx"));

    EXPECT_TRUE(LogHas(U(u8"messagebox caption=\"操作提示\" text=\"所选择的位置没有对应角色！\"")));
    EXPECT_TRUE(LogHas(U(u8"messagebox caption=\"操作成功！\" text=\"已完成目标文件的编译！\"")));
    // The compile checked the book first: the branch leads nowhere and Emily has no Role.fbl.
    EXPECT_TRUE(LogHas(U(u8"Meet.book:5: 分支目标 \"Park.book\" 没有剧本 Data\\Game\\Books\\Park.book.book（目标只写剧本名，不带 .book）（步骤 0）")));
    EXPECT_TRUE(LogHas(U(u8"Meet.book:9: 角色 \"Emily\" 的文件夹里没有 Role.fbl（步骤 0）")));
    std::string bmp = Windows(root_ / "in" / "park.bmp");
    EXPECT_TRUE(LogHas("process QuilmarImage.exe I8C \"" + bmp + "\" \"Data\\Game\\Ground\\park.qig\""));
    EXPECT_TRUE(LogHas("process Quintalis.exe"));

    // The converter beside the tool writes the picture; the tool does not wait for it.
    fs::path qig = game / "Ground" / "park.qig";
    // Waits at most 200 times 50 ms, 10 seconds, and stops once the 8 bytes of the signature are
    // there. If they never come, the comparison below fails.
    for (int i = 0; i < 200 && ReadBytes(qig).size() < 8; ++i) usleep(50000);
    EXPECT_EQ(ReadBytes(qig).substr(0, 8), "QM_IMAGE");
}

TEST_F(ScenewickRun, ShowsTheMainWindowAndEndsWithItsCloseBox) {
    // The log step comes first because the click ends the tool. The point lies 12 pixels left of
    // the window's right edge at 915 and above the client area, which starts at y 141.
    int status = Run("log events.txt\nclick 903 111\n");
    ASSERT_EQ(status, 0) << ReadBytes(root_ / "run.out");
    EXPECT_TRUE(
        LogHas(U(u8"window show \"QUILMAR SOFT-《雾铃》剧本编写工具\" class=QUILMAR window=(100,100)-(915,601) "
                 u8"client=(103,141)-(912,598)")));
    // Nothing was saved or compiled.
    EXPECT_TRUE(fs::is_empty(root_ / "Data" / "Game" / "Books"));
}

TEST_F(ScenewickRun, CancelledChoosersWriteNothing) {
    int status = Run(U(u8"menu 保存剧本\ncancel-file\nmenu 编译剧本\ncancel-file\nmenu 安装CG\ncancel-file\n"
                       u8"log events.txt\nmenu 退出\n"));
    ASSERT_EQ(status, 0) << ReadBytes(root_ / "run.out");
    for (const std::string& l : Log()) {
        // rfind with position 0 only tries the start of the line, so 0 means that the line begins
        // with this word.
        EXPECT_NE(l.rfind("process", 0), 0u) << l;
        EXPECT_NE(l.rfind("messagebox", 0), 0u) << l;
    }
    EXPECT_TRUE(fs::is_empty(root_ / "Data" / "Game" / "Books"));
    EXPECT_FALSE(fs::exists(root_ / "scene.prj"));
}

// A read-only target is left as it was and the failure is shown, as Windows refuses to open it.
TEST_F(ScenewickRun, ReadOnlyTargetsAreKeptAndReported) {
    fs::path books = root_ / "Data" / "Game" / "Books";
    // One refused write: the file made read-only, the steps that try to write it, the message
    // expected, and files that must not appear. The index is written before the book, so a refused
    // index must leave no Meet.book. The book case stays last, because its Meet.idx is checked
    // after the loop.
    struct Case {
        const char* what;
        fs::path readOnly;
        std::string script;
        std::string message;
        std::vector<fs::path> unwritten;
    } cases[] = {
        {"project", root_ / "scene.prj", U(u8"menu 保存剧本\nchoose-file scene.prj\n"),
         U(u8"messagebox caption=\"保存失败！\" text=\"不能创建目标文件！\""), {}},
        {"index", books / "Meet.idx", U(u8"menu 编译剧本\nchoose-file Data/Game/Books/Meet.book\n"),
         U(u8"messagebox caption=\"编译失败！\" text=\"无法打开目标索引文件！\""), {books / "Meet.book"}},
        {"book", books / "Meet.book", U(u8"menu 编译剧本\nchoose-file Data/Game/Books/Meet.book\n"),
         U(u8"messagebox caption=\"编译失败！\" text=\"无法打开目标剧本文件！\""), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one folder. A read-only Meet.idx left by the index case would stop the
        // book case before it reached the book.
        for (const fs::path& p : {root_ / "scene.prj", books / "Meet.idx", books / "Meet.book"}) {
            if (fs::exists(p)) fs::permissions(p, fs::perms::owner_write, fs::perm_options::add);
            fs::remove(p);
        }
        WriteBytes(c.readOnly, "old bytes");
        // The permission is taken away only after the old bytes are in the file.
        fs::permissions(c.readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        ASSERT_EQ(Run(c.script + U(u8"button 1\nlog events.txt\nmenu 退出\n")), 0) << ReadBytes(root_ / "run.out");
        EXPECT_EQ(ReadBytes(c.readOnly), "old bytes");
        EXPECT_TRUE(LogHas(c.message));
        EXPECT_FALSE(LogHas(U(u8"messagebox caption=\"操作成功！\" text=\"已完成目标文件的编译！\"")));
        for (const fs::path& p : c.unwritten) EXPECT_FALSE(fs::exists(p)) << p;
        // Looks in the target's own folder, root_ for the project and the books folder for the
        // other two, for a temporary file left by the refused write.
        for (const auto& e : fs::directory_iterator(c.readOnly.parent_path()))
            EXPECT_NE(e.path().extension(), ".tmp") << e.path();
    }
    // The book case wrote the index before it met the book.
    EXPECT_EQ(ReadBytes(books / "Meet.idx"),
              Texts({"6", "随机", "无限制", "无", "无", "无", "仅执行一次", "&START"}));
    // The last case's target is the one file still read-only; it becomes writable again before
    // TearDown deletes the folder.
    fs::permissions(books / "Meet.book", fs::perms::owner_write, fs::perm_options::add);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // 12 is the length of "--scenewick=". If the option is given twice, the last one counts.
        if (a.rfind("--scenewick=", 0) == 0) gScenewick = a.substr(12);
    }
    // The environment variable is used only when the option is absent or empty.
    if (gScenewick.empty())
        if (const char* e = getenv("QUILMAR_SCENEWICK")) gScenewick = e;
    return RUN_ALL_TESTS();
}
