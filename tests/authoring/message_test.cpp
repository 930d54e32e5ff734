// Through the real layer: the failures reach the user as message boxes, and the file
// commands go through the system's chooser, which hands over Windows paths.
#include "authoring_fixture.h"
#include "qs_compiler.h"
#include "qw_headless.h"

#include <commdlg.h>

namespace {

// Runs the project and the compiler on real message boxes and file choosers, which a script
// answers in place of a user. Each test calls start with one script line for every dialog it
// expects, runs the commands, and then looks in the headless log or at the files written. Where
// scriptDone is checked, it proves that no expected dialog was left out. The script and the log
// hold UTF-8 while the program's texts are GBK, so both directions convert.
class SystemDialogTest : public AuthoringTest {
protected:
    MemoryProjectHost real;  // the system's message boxes and choosers
    Project p{real, vac};
    void start(const std::string& script) {
        qw_headless::Options o;
        o.script = script;
        ASSERT_TRUE(qw_headless::start(o));
        qw_headless::clearLog();
    }
    bool logged(const std::string& gbkLine) {
        std::string want = qw_gbk_to_utf8(gbkLine.c_str());
        for (const std::string& l : qw_headless::log())
            if (l.find(want) != std::string::npos) return true;
        return false;
    }
};

TEST_F(SystemDialogTest, FailuresAreShownInMessageBoxes) {
    p.Reset();
    writeBytes(dir / "v2.prj", texts({"QM_PB_PRJ v2.00"}));
    // One button press for each of the three failures below.
    start("button 1\nbutton 1\nbutton 1\n");
    EXPECT_FALSE(p.Load(win("v2.prj").c_str()));
    EXPECT_FALSE(p.Save(win("missing\\x.prj").c_str()));
    BuildPlayBook c(p);
    EXPECT_EQ(c.BuildTicket(win("missing\\x.book").c_str()), 1);
    EXPECT_TRUE(logged("messagebox caption=\"读取失败！\" text=\"无法识别的文件版本！\""));
    EXPECT_TRUE(logged("messagebox caption=\"保存失败！\" text=\"不能创建目标文件！\""));
    EXPECT_TRUE(logged("messagebox caption=\"编译失败！\" text=\"无法打开目标索引文件！\""));
    EXPECT_TRUE(qw_headless::scriptDone());
}

TEST_F(SystemDialogTest, SaveAsAndCompileGoThroughTheChooser) {
    fs::create_directories(dir / "Books");
    char cwd[1024];
    GetCurrentDirectoryA(sizeof cwd, cwd);
    p.Reset();
    start("choose-file " + qw_gbk_to_utf8(win("scene").c_str()) + "\n" +
          "choose-file " + qw_gbk_to_utf8(win("Books\\Meet").c_str()) + "\n");
    ASSERT_TRUE(p.SavePrjFileAs());
    // The project adds .prj to the chosen name and remembers the result.
    EXPECT_EQ(p.currentFile(), win("scene.prj"));
    EXPECT_EQ(readBytes(dir / "scene.prj").size(), 54u);
    BuildPlayBook c(p);
    ASSERT_EQ(c.Run(), 0);
    // The compiler keeps the path as chosen, without an extension, and derives both file names
    // from it.
    EXPECT_EQ(c.targetPath(), win("Books\\Meet"));
    EXPECT_EQ(readBytes(dir / "Books" / "Meet.book"), texts({"&START;", "#End"}));
    EXPECT_TRUE(fs::exists(dir / "Books" / "Meet.idx"));
    char after[1024];
    GetCurrentDirectoryA(sizeof after, after);
    // Two choosers have run, and neither may leave the working directory changed.
    EXPECT_STREQ(after, cwd);
    EXPECT_TRUE(qw_headless::scriptDone());
}

TEST_F(SystemDialogTest, CancelledChooserSavesNothing) {
    p.Reset();
    start("cancel-file\n");
    EXPECT_FALSE(p.SavePrjFile());
    EXPECT_TRUE(logged("file chooser cancelled"));
    EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
