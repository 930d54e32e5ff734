// scenec run as a process on projects made here: the same two files as the tool's compile
// command, and a non-zero status with a message when it cannot.
#include "authoring_fixture.h"
#include "qs_compiler.h"

#include <sys/wait.h>

#include <cstdlib>

#ifdef QS_SCENEC

namespace {

class ScenecTest : public AuthoringTest {
protected:
    struct Outcome {
        int status;
        std::string errors;  // UTF-8, as the console shows them
    };
    Outcome run(const std::string& args) {
        fs::path err = dir / "stderr.txt";
        std::string cmd = std::string("'") + QS_SCENEC + "' " + args + " 2>'" + err.string() + "'";
        int r = std::system(cmd.c_str());
        return {WIFEXITED(r) ? WEXITSTATUS(r) : -1, readBytes(err)};
    }
    static std::string q(const std::string& s) { return "'" + s + "'"; }
    static std::string u8(const char* gbk) { return qw_gbk_to_utf8(gbk); }

    // A two-step project with rewards, saved as Meet.prj.
    void makeProject() {
        Project p(host, vac);
        p.Reset();
        VacHandle r = vac.Create(kResultRecord, 1);
        vac.Set(r, 0, "#C1");
        addStep("0", {{kStepText, "你好"}, {kStepGround, "Park_01_Day.qig"}, {kStepSpeaker, "左"},
                      {kStepLeftActor, "Emily"}});
        addStep("1", {{kStepText, "再见"}, {kStepSpeaker, "右"}, {kStepRightActor, "Xialan"}});
        ASSERT_TRUE(p.Save(win("Meet.prj").c_str()));
        // What the tool's compile command writes for the same project.
        fs::create_directories(dir / "ref");
        BuildPlayBook c(p);
        c.setTargetPath(win("ref\\Meet.book"));
        ASSERT_EQ(c.Run(), 0);
    }
};

TEST_F(ScenecTest, WritesWhatTheCompileCommandWrites) {
    makeProject();
    // Host paths, as a build passes them, and Windows paths, as the tool's users know them.
    const std::pair<std::string, fs::path> forms[] = {
        {q((dir / "Meet.prj").string()) + " " + q((dir / "out").string()), dir / "out"},
        {q(win("Meet.prj")) + " " + q(win("win\\")), dir / "win"},
    };
    for (auto& [args, out] : forms) {
        Outcome o = run(args);
        EXPECT_EQ(o.status, 0) << args << o.errors;
        EXPECT_EQ(o.errors, "");
        EXPECT_EQ(readBytes(out / "Meet.idx"), readBytes(dir / "ref" / "Meet.idx")) << args;
        Bytes book = readBytes(out / "Meet.book");
        EXPECT_EQ(book, readBytes(dir / "ref" / "Meet.book")) << args;
        EXPECT_NE(book.find(texts({"#FblAcceptReward \"#LMeet.book\";\n", "#End"})), Bytes::npos);
        EXPECT_FALSE(fs::exists(out / "Meet.book.tmp"));
    }
}

TEST_F(ScenecTest, FailuresExitNonZeroWithAMessage) {
    makeProject();
    writeBytes(dir / "Old.prj", texts({"QM_PB_PRJ v0.99"}));
    struct Case {
        std::string args;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"", 2, "usage: scenec PROJECT.prj OUTDIR"},
        {q((dir / "Meet.prj").string()), 2, "usage"},
        {q((dir / "Nope.prj").string()) + " " + q((dir / "out").string()), 1, u8("不能打开目标文件！")},
        {q((dir / "Old.prj").string()) + " " + q((dir / "out").string()), 1, u8("无法识别的文件版本！")},
        {q((dir / "Meet.prj").string()) + " " + q((dir / "a" / "b").string()), 1, "cannot create the folder"},
    };
    for (const Case& c : cases) {
        Outcome o = run(c.args);
        EXPECT_EQ(o.status, c.status) << c.args;
        EXPECT_NE(o.errors.find(c.message), std::string::npos) << c.args << ": " << o.errors;
    }
    EXPECT_FALSE(fs::exists(dir / "out"));
}

}  // namespace

#endif
