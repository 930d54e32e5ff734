// The scene checker on small books, indexes and projects in a game folder of its own: one
// fixture per kind of problem with the line it must print, and scenec --check as a process.
#include "authoring_fixture.h"
#include "qs_checker.h"
#include "qs_compiler.h"

#include <gmock/gmock.h>
#include <sys/wait.h>

#include <cstdlib>

namespace {

using ::testing::ElementsAreArray;

// Feeds small books, indexes and a project to SceneChecker and compares the problem lines, their
// order and their number with what is expected. SetUp() builds a tiny game folder inside the
// test's own directory, and the expected lines depend on exactly which files it holds. The table
// tests hand text straight to CheckBook() or CheckIndex(); the later ones go through files with
// CheckPath() and, where reachability matters, Finish(). The last test starts scenec as a process
// and looks at its exit status and output.
class CheckerTest : public AuthoringTest {
protected:
    // The base runs first because it sets dir and empties it; everything below is created under
    // that folder.
    void SetUp() override {
        AuthoringTest::SetUp();
        fs::path g = dir / "Data" / "Game";
        // Role/Empty gets no Role.fbl below, which is what the "role file" case needs: a role
        // whose folder exists but holds nothing to load.
        for (const char* f : {"Ground", "CG", "BGM", "SE", "Role/Emily", "Role/Empty", "Books", "Ui"})
            fs::create_directories(g / f);
        // One letter is enough content: the clean book names these files and passes, so their
        // presence is what counts here.
        for (const char* f : {"Ground/a.qig", "CG/c.qig", "BGM/m.wav", "SE/s.wav", "Ui/f0.qig", "Ui/f1.qig"})
            writeBytes(g / f, "x");
        writeBytes(g / "Role/Emily/Role.fbl", "#StdImage \"e.qig\";\n#End");
        // Two branch targets: Next has the &START label a branch needs, NoStart has only another
        // label and so serves the "branch label" case.
        writeBytes(g / "Books/Next.book", "&START;\n#FblPause;\n#End");
        writeBytes(g / "Books/NoStart.book", "&OTHER;\n#FblPause;\n#End");
    }

    std::vector<std::string> lines(const SceneChecker& c) {
        std::vector<std::string> out;
        for (const CheckProblem& p : c.problems()) out.push_back(p.Text());
        return out;
    }

    // Puts &START in front, so a body holds only what follows the label. Its first statement is
    // reported as number 1, and in the "cg" case its second as 2. The text is passed in memory; no
    // B.book is written.
    std::vector<std::string> checkBook(const std::string& body) {
        SceneChecker c(dir.string());
        c.CheckBook("B.book", "B.book", "&START;\n" + body);
        return lines(c);
    }
};

TEST_F(CheckerTest, EachProblemOfABookIsOneLineWithItsStatementNumber) {
    // These two stand on either side of the speech limit of 92 bytes: 93 letters must be reported,
    // while 91 letters and a final b make 92 and belong to the clean case.
    const std::string said93 = "#FblRoleSaid -1, \"" + std::string(93, 'a') + "\";\n";
    const std::string said92 = "#FblRoleSaid -1, \"" + std::string(91, 'a') + "b\";\n";
    // Lengths are counted in GBK bytes, not characters: the speaker name of six Chinese characters
    // makes 12, one over the 11 that are shown. The branch limit is on the whole path: 16 bytes of
    // folder, 29 of name and 5 of extension make 50, where 49 are accepted. The lone \xd6 is the
    // first half of a two-byte character.
    struct Case {
        const char* what;
        std::string body;
        // Empty means the book must give no problem. One statement may give several, as the
        // animation case does with a bad number and an absent picture, and several may give one:
        // two statements after #End are reported once, at the first.
        std::vector<std::string> expected;
    } cases[] = {
        {"clean", "#FblSetGround \"a.qig\";\n#FblSetCG \"c.qig\";\n#FblSetBGM \"m.wav\";\n#FblSetSE \"s.wav\";\n"
                  "#FblSetRole 0 \"Emily\";\n#FblSetRole 1, \"无\";\n#FblShowRole 0;\n#FblSetSpeekerName \"%(Player)\";\n"
                  "#FblSetBranch 0 \"去\", \"Next\";\n#FblSetBranch 1 \"\", \"\";\n#FblShowBranch;\n"
                  "#FblAddAnimationBoard 3, 100, \"Data\\Game\\Ui\\f0.qig\", \"Data\\Game\\Ui\\f1.qig\", 5, 6;\n"
                  "#FblAcceptReward \"#UEmily\";\n#FblAcceptReward \"#CEmily\";\n" + said92 + "#End",
         {}},
        {"ground", "#FblSetGround \"x.qig\";\n#End", {"B.book:1: 背景 \"x.qig\" 不在 Data\\Game\\Ground\\ 中"}},
        {"cg", "#FblPause;\n#FblSetCG \"x.qig\";\n#End", {"B.book:2: CG \"x.qig\" 不在 Data\\Game\\CG\\ 中"}},
        {"music", "#FblSetBGM \"x.wav\";\n#FblSetBGM \"NONE\";\n#End", {"B.book:1: 音乐 \"x.wav\" 不在 Data\\Game\\BGM\\ 中"}},
        {"sound", "#FblSetSE \"x.wav\";\n#End", {"B.book:1: 音效 \"x.wav\" 不在 Data\\Game\\SE\\ 中"}},
        {"role folder", "#FblSetRole 2 \"Nobody\";\n#End", {"B.book:1: 角色 \"Nobody\" 不在 Data\\Game\\Role\\ 中"}},
        {"role file", "#FblSetRole 2 \"Empty\";\n#End", {"B.book:1: 角色 \"Empty\" 的文件夹里没有 Role.fbl"}},
        {"animation", "#FblAddAnimationBoard 10, 1, \"Data\\Game\\Ui\\f0.qig\", \"nope.qig\", 0, 0;\n#End",
         {"B.book:1: 动画编号 10 不是 0 到 9", "B.book:1: 动画图片 \"nope.qig\" 不在游戏文件夹中"}},
        {"branch book", "#FblSetBranch 0 \"去\", \"Gone\";\n#End",
         {"B.book:1: 分支目标 \"Gone\" 没有剧本 Data\\Game\\Books\\Gone.book"}},
        {"branch named with its extension", "#FblSetBranch 0 \"去\", \"Next.book\";\n#End",
         {"B.book:1: 分支目标 \"Next.book\" 没有剧本 Data\\Game\\Books\\Next.book.book（目标只写剧本名，不带 .book）"}},
        {"branch label", "#FblSetBranch 0 \"去\", \"NoStart\";\n#End",
         {"B.book:1: 分支目标 Data\\Game\\Books\\NoStart.book 没有标签 &START"}},
        {"branch without target", "#FblSetBranch 2 \"去\", \"\";\n#End", {"B.book:1: 分支 \"去\" 没有目标"}},
        {"branch too long", "#FblSetBranch 0 \"去\", \"" + std::string(29, 'n') + "\";\n#End",
         {"B.book:1: 分支目标 \"" + std::string(29, 'n') + "\" 太长：场景播放器只接受 49 字节的剧本路径 Data\\Game\\Books\\" +
          std::string(29, 'n') + ".book"}},
        {"after end", "#FblPause;\n#End;\n#FblPause;\n#FblPause;\n", {"B.book:3: #End 之后的语句不会播放"}},
        {"label nothing reaches", "#FblPause;\n#End;\n&Later;\n#FblPause;\n",
         {"B.book:3: 标签 &Later 前面已经结束（#End），没有任何地方会从这里播放"}},
        {"unknown command", "#FblSetGrund \"a.qig\";\n#End", {"B.book:1: 未知命令 #FblSetGrund（场景播放器会跳过它）"}},
        {"an End without its ;", "#FblPause;\n#End\n#FblPause;",
         {"B.book:2: 未知命令 #End\\n#FblPause（场景播放器会跳过它）"}},
        {"string for an integer", "#FblShowRole \"0\";\n#End", {"B.book:1: #FblShowRole 的参数不对：应为 整数"}},
        {"missing argument", "#FblSetRole 0;\n#FblPause;\n#End", {"B.book:1: #FblSetRole 的参数不对：应为 整数, \"文字\""}},
        {"extra argument", "#FblPause 3;\n#End", {"B.book:1: #FblPause 的参数不对：应为 没有参数"}},
        {"text before a quote", "#FblSetGround a\"a.qig\";\n#End", {"B.book:1: #FblSetGround 的参数不对：应为 \"文字\""}},
        {"slots", "#FblShowRole 3;\n#FblRoleSaid 4, \"x\";\n#FblSetBranch 3 \"\", \"\";\n#End",
         {"B.book:1: 角色位置 3 不是 0、1、2", "B.book:2: 说话者位置 4 不是 -1、0、1、2", "B.book:3: 分支编号 3 不是 0、1、2"}},
        {"93 bytes", said93 + "#End", {"B.book:1: 台词有 93 字节，对话框只显示 92 字节（最多 92）"}},
        {"cut inside a character", "#FblRoleSaid -1, \"ab\xd6\";\n#End", {"B.book:1: 台词在一个汉字的中间结束"}},
        {"speaker name", "#FblSetSpeekerName \"孟小桃和夏蓝\";\n#End", {"B.book:1: 说话者名字有 12 字节，对话框只显示 11 字节"}},
        {"rewards", "#FblAcceptReward \"C1\";\n#FblAcceptReward \"#UNothing\";\n#End",
         {"B.book:1: 奖励 \"C1\" 不起作用：奖励以 #C、#L 或 #U 开头", "B.book:2: 奖励 \"#UNothing\"：收藏里没有 \"Nothing\""}},
    };
    // Each case gets a checker of its own inside checkBook(), so problems do not add up. EXPECT
    // lets the remaining cases run after a failure, and the name in "what" tells which one it was.
    for (const Case& c : cases) EXPECT_THAT(checkBook(c.body), ElementsAreArray(c.expected)) << c.what;
}

// Covers books in which play never starts or finds nothing to do. The last case is the counterpart
// that must pass: statements divided by zero bytes and a final #End without a semicolon.
TEST_F(CheckerTest, BooksThatPlayNothing) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> expected;
    } cases[] = {
        {"no START", "&MAIN;\n#FblPause;\n#End",
         {"B.book:1: 标签 &MAIN 前面已经结束（#End），没有任何地方会从这里播放",
          "B.book:1: 没有标签 &START：游戏从 &START 开始播放，这本剧本什么也不会播放"}},
        {"before START", "#FblPause;\n&START;\n#FblPause;\n#End", {"B.book:1: &START 之前的语句不会播放"}},
        {"empty scene", texts({"&START;", "#End"}), {"B.book:1: 从 &START 起没有任何会播放的语句"}},
        {"compiled ending", texts({"&START;", "#FblPause;\n", "#End"}), {}},
    };
    for (const Case& c : cases) {
        SceneChecker checker(dir.string());
        // Called directly because checkBook() would add the very &START label whose absence or
        // place is being tested.
        checker.CheckBook("B.book", "B.book", c.bytes);
        EXPECT_THAT(lines(checker), ElementsAreArray(c.expected)) << c.what;
    }
}

// The number after the file name is the position of the string in the index, counted from 1. The
// count stands at 1 and its six conditions at 2 to 7, so an index that stops after three strings
// is reported at 4, the first one not there.
TEST_F(CheckerTest, EachProblemOfAnIndexNamesItsString) {
    const std::string once = "仅执行一次", repeat = "无次数限制";
    // An event that runs once needs its book to grant the reward #L with the book's own file name.
    // This text has it for Meet.book; plainBook lacks it and so triggers the complaint at string
    // 7.
    const std::string markedBook = "&START;\n#FblPause;\n#FblAcceptReward \"#LMeet.book\";\n#End";
    const std::string plainBook = "&START;\n#FblPause;\n#End";
    struct Case {
        const char* what;
        std::string idx;
        // The index name decides the book name: Meet.idx belongs to Meet.book. Thirty letters plus
        // ".book" make 35 bytes, over the limit of 33, and that case expects no other complaint.
        std::string name;
        // Null stands for a book that does not exist; the call below derives its last argument
        // from it.
        const std::string* book;
        std::vector<std::string> expected;
    } cases[] = {
        {"clean", texts({"6", "时段C(13~18)", "公园", "Emily", "无", "无", once, "&START"}), "Meet.idx", &markedBook, {}},
        // A phone answer names the person called where a place stands.
        {"phone answer", texts({"6", "无限制", "小魔女", "无", "无", "无", once}), "Meet.idx", &markedBook, {}},
        {"count", texts({"5", "随机", "公园", "无", "无", "无", once}), "Meet.idx", &markedBook,
         {"Meet.idx:1: 索引应有 6 个条件，这里写的是 \"5\"，游戏会跳过它"}},
        // The count is read as the game reads it: digits up to the first other byte.
        {"count 06", texts({"06", "随机", "公园", "无", "无", "无", once}), "Meet.idx", &markedBook, {}},
        {"count 6x", texts({"6x", "随机", "公园", "无", "无", "无", once}), "Meet.idx", &markedBook, {}},
        {"ends early", texts({"6", "随机", "公园"}), "Meet.idx", &markedBook,
         {"Meet.idx:4: 索引在第 4 个字符串处就结束了，游戏会跳过它"}},
        {"long string", texts({"6", std::string(256, 'x'), "公园", "无", "无", "无", once}), "Meet.idx", &markedBook,
         {"Meet.idx:2: 第 2 个字符串超过 255 字节，游戏会跳过这个索引"}},
        {"vocabulary", texts({"6", "早上", "海边", "小明", "Meet.book", "美少女猎手(暂不开放)", "两次"}), "Meet.idx", &markedBook,
         {"Meet.idx:2: 时段 \"早上\" 不是游戏认识的时段（无限制、随机、时段A(0~6) … 时段D(19~24)）",
          "Meet.idx:3: 地点 \"海边\" 不是游戏里的地点，也不是能打电话的人物",
          "Meet.idx:4: 人物 \"小明\" 不是游戏里的人物（无、孟小桃、Emily、夏蓝、王豆妈）",
          "Meet.idx:6: 称号 \"美少女猎手(暂不开放)\" 不是游戏里的称号", "Meet.idx:7: 次数 \"两次\" 应为 仅执行一次 或 无次数限制",
          "Meet.idx:7: warning: 可重复的剧情：播放后条件依然成立，在同一地点会接连再次出现"}},
        {"book name too long", texts({"6", "随机", "公园", "无", "无", "无", once}), std::string(30, 'n') + ".idx",
         &markedBook,
         {std::string(30, 'n') + ".idx:1: 剧本名 " + std::string(30, 'n') + ".book 有 35 字节，超过 33：场景播放器接不下，游戏会跳过这个索引"}},
        {"missing book", texts({"6", "随机", "公园", "无", "无", "无", once}), "Meet.idx", nullptr,
         {"Meet.idx:1: 索引的剧本 Meet.book 不存在"}},
        {"once without mark", texts({"6", "随机", "公园", "无", "无", "无", once}), "Meet.idx", &plainBook,
         {"Meet.idx:7: 仅执行一次的剧情缺少奖励 \"#LMeet.book\"，会一次又一次地触发"}},
        {"repeatable", texts({"6", "无限制", "无限制", "无", "无", "路人甲", repeat}), "Meet.idx", &plainBook,
         {"Meet.idx:7: warning: 可重复的剧情：播放后条件依然成立，在同一地点会接连再次出现"}},
    };
    for (const Case& c : cases) {
        SceneChecker checker(dir.string());
        checker.CheckIndex(c.name, c.name, c.idx, c.book, c.book != nullptr);
        EXPECT_THAT(lines(checker), ElementsAreArray(c.expected)) << c.what;
        bool error = false;
        // Derived from the expected lines: one line without "warning:" makes the whole case an
        // error. The repeatable case has only a warning and must leave hasErrors() false, while
        // the vocabulary case mixes both and must set it.
        for (const std::string& l : c.expected) error |= l.find("warning:") == std::string::npos;
        EXPECT_EQ(checker.hasErrors(), error) << c.what;
    }
}

TEST_F(CheckerTest, ABookNothingReachesIsAWarning) {
    fs::path books = dir / "Data" / "Game" / "Books";
    // Park has neither an index nor a branch leading to it, yet no warning is expected for it. Its
    // branch is what makes Side reachable, Meet.idx does the same for Meet, and nothing leads to
    // Lost.
    writeBytes(books / "Park.book", "&START;\n#FblSetBranch 0 \"去\", \"Side\";\n#End");
    writeBytes(books / "Side.book", "&START;\n#FblPause;\n#End");
    writeBytes(books / "Lost.book", "&START;\n#FblPause;\n#End");
    writeBytes(books / "Meet.book", "&START;\n#FblPause;\n#FblAcceptReward \"#LMeet.book\";\n#End");
    writeBytes(books / "Meet.idx", texts({"6", "随机", "公园", "无", "无", "无", "仅执行一次"}));
    SceneChecker checker(dir.string());
    // Next.book and NoStart.book from SetUp() lie in the same folder but are not handed over, so
    // no line about them is expected.
    for (const char* b : {"Park.book", "Side.book", "Lost.book", "Meet.book", "Meet.idx"})
        checker.CheckPath((books / b).string());
    // Must follow the last CheckPath(): whether a book is reached can be told only once all the
    // files that might lead to it have been read.
    checker.Finish();
    EXPECT_THAT(lines(checker), ElementsAreArray({(books / "Lost.book").string() + ":1: warning: 没有索引、分支或地点会播放这本剧本"}));
    EXPECT_FALSE(checker.hasErrors());
}

TEST_F(CheckerTest, AProjectIsCheckedAsItsCompiledBookWithItsSteps) {
    Project p(host, vac);
    p.Reset();
    // A step without problems, so that every reported line has to come from the second one. NONE
    // and 无 fill the slots that name no sound and no actor.
    addStep("0", {{kStepText, "你好"}, {kStepGround, "a.qig"}, {kStepMusic, "NONE"}, {kStepSe, "NONE"},
                  {kStepLeftActor, "无"}, {kStepMiddleActor, "无"}, {kStepRightActor, "无"}, {kStepSpeakerName, "????"},
                  {kStepSpeaker, "无"}});
    // Two faults in one step: a ground picture that is not in the folder and a speech one byte
    // over the limit. The messages must name the step by its record name, 7, although it is second
    // in the list.
    addStep("7", {{kStepText, std::string(93, 'a')}, {kStepGround, "gone.qig"}, {kStepMusic, "NONE"}, {kStepSe, "NONE"},
                  {kStepLeftActor, "无"}, {kStepMiddleActor, "无"}, {kStepRightActor, "无"}, {kStepSpeakerName, "????"},
                  {kStepSpeaker, "无"}});
    ASSERT_TRUE(p.Save(win("Meet.prj").c_str()));
    SceneChecker checker(dir.string());
    ASSERT_TRUE(checker.CheckPath(win("Meet.prj")));
    // Statement 17 opens the second step, 32 is its speech.
    EXPECT_THAT(lines(checker),
                ElementsAreArray({win("Meet.prj") + ":17: 背景 \"gone.qig\" 不在 Data\\Game\\Ground\\ 中（步骤 7）",
                                  win("Meet.prj") + ":32: 台词有 93 字节，对话框只显示 92 字节（最多 92）（步骤 7）"}));
}

#ifdef QS_SCENEC

// Exit status and output of scenec --check over a folder, as the build runs it.
TEST_F(CheckerTest, ScenecCheckPrintsOneLinePerProblemAndFailsOnErrors) {
    fs::path books = dir / "Data" / "Game" / "Books";
    // Runs in the test folder, so relative arguments come back as relative paths in the output.
    // Errors go to the same file as normal output, which means any stray message also breaks the
    // exact comparisons below.
    auto run = [&](const std::string& args, std::string* out) {
        fs::path o = dir / "out.txt";
        std::string cmd = "cd '" + dir.string() + "' && QUILMAR_DRIVER=headless '" + std::string(QS_SCENEC) + "' " + args +
                          " >'" + o.string() + "' 2>&1";
        int r = std::system(cmd.c_str());
        *out = readBytes(o);
        // system() returns a wait status, not the exit code. A process ended by a signal gives -1,
        // which none of the expectations accept.
        return WIFEXITED(r) ? WEXITSTATUS(r) : -1;
    };
    std::string out;
    // The whole folder is checked here, and a book without &START would be an error in a run that
    // must be silent.
    fs::remove(books / "NoStart.book");
    // The branch gives Next.book a way to be reached; otherwise it would draw the warning that
    // Lost.book gets further down.
    writeBytes(books / "Park.book", "&START;\n#FblSetBranch 0 \"go\", \"Next\";\n#End");
    EXPECT_EQ(run("--check Data/Game/Books", &out), 0) << out;
    EXPECT_EQ(out, "");
    writeBytes(books / "Lost.book", "&START;\n#FblPause;\n#End");
    // A warning is printed but keeps the exit status at 0; only errors raise it to 1.
    EXPECT_EQ(run("--check Data/Game/Books", &out), 0) << out;
    // The literals in this source are GBK while the tool prints UTF-8, so the expected text is
    // converted before comparing.
    EXPECT_EQ(out, qw_gbk_to_utf8("Data/Game/Books/Lost.book:1: warning: 没有索引、分支或地点会播放这本剧本") + "\n");
    writeBytes(dir / "elsewhere.book", "&START;\n#FblSetGround \"x.qig\";\n#End");
    // A book outside the Books folder, with --game naming the folder its pictures are looked up
    // in. Only this file is handed over, so Lost.book does not appear again.
    EXPECT_EQ(run("--check --game '" + dir.string() + "' elsewhere.book", &out), 1);
    EXPECT_EQ(out, qw_gbk_to_utf8("elsewhere.book:1: 背景 \"x.qig\" 不在 Data\\Game\\Ground\\ 中\n"
                                  "elsewhere.book:1: warning: 没有索引、分支或地点会播放这本剧本") + "\n");
    // With no path to check the status is 2, which keeps a wrong call apart from a book with
    // errors.
    EXPECT_EQ(run("--check", &out), 2);
}

#endif

}  // namespace
