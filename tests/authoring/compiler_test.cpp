// The compiler's index and book, byte for byte, the names it derives from the target
// path, its failures, and the book read back by the game's own script reader.
#include "authoring_fixture.h"
#include "qs_compiler.h"

#include <qm_fbl.h>

namespace {

// Compiles small projects held in a Vac into an index and a book on disk, and compares bytes, file
// names and messages with what each test spells out. A test fills the Vac with steps, conditions
// and rewards, then calls Run for the whole path from file chooser to both files, or BuildTicket
// or BuildContent for one file alone. stepBytes builds the expected book from the same Step that
// add stored, so one description feeds both sides. The recording host replaces the dialogs: its
// queued answers are the chosen paths, and its messages are what the user would have been told.
const Bytes kNewIndex = texts({"6", "随机", "无限制", "无", "无", "无", "仅执行一次", "&START"});

// The fragments of one step as the book holds them.
struct Step {
    std::string text, ground, music = "NONE", se = "NONE", cg;
    std::string branch[3], target[3];
    std::string left = "无", middle = "无", right = "无";
    // The speaker is a position, not a name. It is stored in the project but never quoted in the
    // book, where it shows only as the number in FblRoleSaid.
    std::string speakerName = "????", speaker = "无";
};

// Each string given to texts ends in a zero byte, so how the statements are grouped matters as
// much as their wording. The caller passes the expected speaker number n itself, so the rule that
// turns a position into a number is tested, not repeated here.
Bytes stepBytes(const Step& s, int n) {
    Bytes b = texts({"#FblSetGround \"" + s.ground + "\";\n", "#FblSetBGM \"" + s.music + "\";\n",
                     "#FblSetSE \"" + s.se + "\";\n", "#FblSetCG \"" + s.cg + "\";\n"});
    // All three branches are written even when their texts are empty.
    for (int i = 0; i < 3; ++i)
        b += texts({"#FblSetBranch " + std::to_string(i) + " \"" + s.branch[i] + "\", \"" + s.target[i] + "\";\n"});
    // The order is left, right, middle, unlike the fields of Step. Setting and showing a role
    // share one fragment, with no zero byte between the two statements.
    b += texts({"#FblShowBranch;\n", "#FblSetRole 0 \"" + s.left + "\";\n#FblShowRole 0;\n",
                "#FblSetRole 1 \"" + s.right + "\";\n#FblShowRole 1;\n",
                "#FblSetRole 2 \"" + s.middle + "\";\n#FblShowRole 2;\n",
                "#FblSetSpeekerName \"" + s.speakerName + "\";\n",
                "#FblRoleSaid " + std::to_string(n) + ", \"" + s.text + "\";\n"});
    return b;
}

class CompilerTest : public AuthoringTest {
protected:
    Project p{host, vac};
    // Built from p, so it must stay declared after it.
    BuildPlayBook c{p};
    void SetUp() override {
        AuthoringTest::SetUp();
        // The compiler does not create a missing target folder; it fails with a message instead.
        fs::create_directories(dir / "Books");
        // Creates the condition record with its defaults, which setCondition needs to find.
        p.Reset();
    }
    // Slots 5 to 7 take the branch texts and 8 to 10 their targets, so branch i is spread over
    // slots 5 + i and 8 + i.
    void add(const std::string& name, const Step& s) {
        addStep(name,
                {{kStepText, s.text}, {kStepGround, s.ground}, {kStepMusic, s.music}, {kStepSe, s.se},
                 {kStepCG, s.cg}, {5, s.branch[0]}, {6, s.branch[1]}, {7, s.branch[2]}, {8, s.target[0]},
                 {9, s.target[1]}, {10, s.target[2]}, {kStepLeftActor, s.left}, {kStepMiddleActor, s.middle},
                 {kStepRightActor, s.right}, {kStepSpeakerName, s.speakerName}, {kStepSpeaker, s.speaker}});
    }
    void setCondition(int k, const char* text) { vac.Set(vac.Find(kConditionRecord), k, text); }
    void setRewards(std::initializer_list<const char*> rewards) {
        // A test may set rewards twice, so the record of the first call goes before one with the
        // new slot count is made.
        vac.Delete(kResultRecord);
        VacHandle r = vac.Create(kResultRecord, (int)rewards.size());
        int i = 0;
        for (const char* t : rewards) vac.Set(r, i++, t);
    }
    Bytes book(const char* name = "Meet") { return readBytes(dir / "Books" / (std::string(name) + ".book")); }
    Bytes compileBook() {
        // Writes the book alone, without asking for a target. EXPECT is used because ASSERT cannot
        // leave a function that returns a value.
        EXPECT_EQ(c.BuildContent(win("Books\\Meet.book").c_str()), 0);
        return book();
    }
};

TEST_F(CompilerTest, OneStepOnceOnlySceneGivesTheExpectedBook) {
    Step s;
    s.ground = "a.qig";
    s.speaker = "左";
    s.text = "hello";
    add("0", s);
    host.answers = {win("Books\\Meet.book")};
    ASSERT_EQ(c.Run(), 0);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.lastFlags, (DWORD)OFN_FILEMUSTEXIST);
    EXPECT_EQ(host.lastFilter, "剧本文件|*.book|");
    EXPECT_EQ(readBytes(dir / "Books" / "Meet.idx"), kNewIndex);
    // The position 左 gives speaker number 0. The default condition 仅执行一次 adds the closing reward,
    // #L followed by the book's file name.
    EXPECT_EQ(book(), texts({"&START;"}) + stepBytes(s, 0) + texts({"#FblAcceptReward \"#LMeet.book\";\n", "#End"}));
}

TEST_F(CompilerTest, EmptyStepListGivesThirteenBytesWhateverTheRewards) {
    setRewards({"#C1"});
    Bytes b = compileBook();
    EXPECT_EQ(b, texts({"&START;", "#End"}));
    // "&START;" takes 7 bytes and "#End" 4, each with a zero byte after it: 8 + 5 = 13. Without
    // steps neither the reward #C1 nor the once-only mark is written.
    EXPECT_EQ(b.size(), 13u);
}

TEST_F(CompilerTest, RewardsFollowTheLastStepAndOnlyOnceOnlyScenesAreMarked) {
    Step s;
    add("0", s);
    add("1", s);
    setRewards({"#L约会", "#C2"});
    // The default position 无 gives speaker number -1.
    Bytes steps = stepBytes(s, -1) + stepBytes(s, -1);
    Bytes rewards = texts({"#FblAcceptReward \"#L约会\";\n", "#FblAcceptReward \"#C2\";\n"});
    EXPECT_EQ(compileBook(), texts({"&START;"}) + steps + rewards +
                                 texts({"#FblAcceptReward \"#LMeet.book\";\n", "#End"}));
    // Slot 5 decides about the mark: with this text the rewards stay and only the #LMeet.book line
    // goes.
    setCondition(5, "无次数限制");
    EXPECT_EQ(compileBook(), texts({"&START;"}) + steps + rewards + texts({"#End"}));
    // An empty reward list, as the reward dialog leaves it, gives no reward line.
    setRewards({});
    EXPECT_EQ(compileBook(), texts({"&START;"}) + steps + texts({"#End"}));
}

// An unknown position repeats the number of the step before it, and the count starts at -1. The
// last two steps show this: both follow 中 and so keep 2, the second because "左 " with its trailing
// blank is not 左.
TEST_F(CompilerTest, SpeakerNumbersFollowThePositions) {
    // Position of each step, and the role slot that speaks.
    const std::pair<const char*, int> steps[] = {
        {"乱写", -1},  // nothing before it: nobody speaks
        {"右", 1}, {"中", 2}, {"左", 0}, {"无", -1}, {"中", 2},
        {"", 2},     // none of the four: as the step before
        {"左 ", 2},
    };
    Bytes want = texts({"&START;"});
    int i = 0;
    for (auto& [position, n] : steps) {
        Step s;
        s.speaker = position;
        s.text = std::to_string(i);
        add(std::to_string(i++), s);
        want += stepBytes(s, n);
    }
    // Drops the once-only mark, so the book ends right after the steps.
    setCondition(5, "无次数限制");
    EXPECT_EQ(compileBook(), want + texts({"#End"}));
}

TEST_F(CompilerTest, TextsAreCopiedVerbatim) {
    Step s;
    s.left = "Emily";
    s.middle = "Wangdouma";
    s.right = "Xialan";
    s.text = "他说\"走\"\r\n然后";  // an inner quote stays, CR LF stays inside the quotes
    s.branch[1] = "去公园";
    s.target[1] = "Park01";
    s.cg = "cg01.qig";
    // The placeholder reaches the book unexpanded.
    s.speakerName = "%(Player)";
    add("0", s);
    setCondition(5, "无次数限制");
    Bytes b = compileBook();
    EXPECT_EQ(b, texts({"&START;"}) + stepBytes(s, -1) + texts({"#End"}));
    // Role 1 is the right actor, role 2 the middle one.
    EXPECT_NE(b.find("#FblSetRole 1 \"Xialan\""), Bytes::npos);
    EXPECT_NE(b.find("#FblSetRole 2 \"Wangdouma\""), Bytes::npos);
}

TEST_F(CompilerTest, IndexHoldsTheConditionsWholeHoweverLong) {
    std::string longPlace(600, 'p');
    setCondition(1, longPlace.c_str());
    setCondition(0, "时段B(7~12)");
    // Writes the index alone. Its texts are the slot count, the six conditions and the entry
    // label, so a shortened 600-byte place would show at once.
    ASSERT_EQ(c.BuildTicket(win("Books\\Long.book").c_str()), 0);
    EXPECT_EQ(readBytes(dir / "Books" / "Long.idx"),
              texts({"6", "时段B(7~12)", longPlace, "无", "无", "无", "仅执行一次", "&START"}));
}

// Only the last extension of the file name is replaced, so v.1.book gives v.1.idx, and a name
// without one gets it appended. The mark in the book is built from the same name.
TEST_F(CompilerTest, OutputNamesComeFromTheTargetPath) {
    fs::create_directories(dir / "my.dir");
    Step s;
    add("0", s);
    struct Case {
        std::string target;
        fs::path idx, book;
        std::string mark;
    };
    const Case cases[] = {
        {win("Books\\Meet.book"), dir / "Books" / "Meet.idx", dir / "Books" / "Meet.book", "#LMeet.book"},
        {win("Books\\Start"), dir / "Books" / "Start.idx", dir / "Books" / "Start.book", "#LStart.book"},
        // The dot of the folder is no extension: the files stay inside it, under the chosen name.
        {win("my.dir\\scene"), dir / "my.dir" / "scene.idx", dir / "my.dir" / "scene.book", "#Lscene.book"},
        {win("Books\\v.1.book"), dir / "Books" / "v.1.idx", dir / "Books" / "v.1.book", "#Lv.1.book"},
    };
    for (const Case& k : cases) {
        // A compiler keeps its target after the first run and would not ask for the next one, so
        // each case needs its own.
        BuildPlayBook fresh(p);
        host.answers = {k.target};
        ASSERT_EQ(fresh.Run(), 0) << k.target;
        EXPECT_EQ(readBytes(k.idx), kNewIndex) << k.target;
        Bytes b = readBytes(k.book);
        EXPECT_NE(b.find(texts({"#FblAcceptReward \"" + k.mark + "\";\n", "#End"})), Bytes::npos) << k.target;
    }
    // Cutting the path at the dot of my.dir would have put the files here.
    EXPECT_FALSE(fs::exists(dir / "my.idx"));
    EXPECT_FALSE(fs::exists(dir / "my.book"));
}

TEST_F(CompilerTest, RelativeStartBookIsNamedByItsFileName) {
    // The test command's book, relative to the game folder.
    fs::create_directories(dir / "Data" / "Game" / "Books");
    char cwd[1024];
    GetCurrentDirectoryA(sizeof cwd, cwd);
    // The working directory belongs to the whole process. The results are therefore collected
    // first and checked only after it is restored, so no failed check can leave later tests in
    // this folder.
    ASSERT_TRUE(SetCurrentDirectoryA(win("").c_str()));
    Step s;
    add("0", s);
    int r = c.BuildContent("Data\\Game\\Books\\Start");
    Bytes b = readBytes(dir / "Data" / "Game" / "Books" / "Start.book");
    int r2 = c.BuildContent("Bare");  // no folder at all: the whole path is the name
    Bytes bare = readBytes(dir / "Bare.book");
    SetCurrentDirectoryA(cwd);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(r2, 0);
    EXPECT_NE(b.find("#LStart.book"), Bytes::npos);
    EXPECT_NE(bare.find("#LBare.book"), Bytes::npos);
    EXPECT_EQ(c.targetPath(), "");  // the test command leaves the compile target alone
}

// The target belongs to the compiler, not to the project: it outlives both a Reset and a failed
// Load, and the second Run goes ahead without a chooser or a message.
TEST_F(CompilerTest, TheTargetIsAskedForOnceARun) {
    host.answers = {win("Books\\Meet.book")};
    ASSERT_EQ(c.Run(), 0);
    p.Reset();
    // An index starts with "6" instead of the project magic, so Load refuses it. Its message is
    // cleared below, before the second run.
    writeBytes(dir / "other.prj", readBytes(dir / "Books" / "Meet.idx"));  // any file: the load fails
    p.Load(win("other.prj").c_str());
    host.messages.clear();
    ASSERT_EQ(c.Run(), 0);
    EXPECT_EQ(host.chooserCalls, 1);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(CompilerTest, CancelledChooserWritesNothing) {
    host.answers = {""};
    // Cancelling returns 1 like a failure, but shows no message and leaves the target empty, so a
    // later run would ask again.
    EXPECT_EQ(c.Run(), 1);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(fs::is_empty(dir / "Books"));
    EXPECT_EQ(c.targetPath(), "");
}

// The index is finished before the book is begun. An index failure thus leaves both old files
// alone, while a book failure leaves a new index and no book. The faults name .tmp files because
// the output is written there first.
TEST_F(CompilerTest, FailuresStopTheCompileWithAMessage) {
    struct Case {
        const char* what;
        std::string target;
        const char* op;      // fault to inject, or null
        const char* suffix;  // on host paths ending so
        const char* message;
        bool bookWritten;
    };
    const Case cases[] = {
        {"index folder missing", win("gone\\Meet.book"), nullptr, "", "无法打开目标索引文件！", false},
        {"index cannot be created", win("Books\\Meet.book"), "open", "Meet.idx.tmp", "无法打开目标索引文件！", false},
        {"book cannot be created", win("Books\\Meet.book"), "open", "Meet.book.tmp", "无法打开目标剧本文件！", false},
        {"index write fails", win("Books\\Meet.book"), "write", "Meet.idx.tmp", "无法写入目标索引文件！", false},
        {"book write fails", win("Books\\Meet.book"), "write", "Meet.book.tmp", "无法写入目标剧本文件！", false},
    };
    for (const Case& k : cases) {
        // Each case starts from no book and a known old index, whatever the case before it left.
        fs::remove(dir / "Books" / "Meet.book");
        writeBytes(dir / "Books" / "Meet.idx", "old index");
        std::unique_ptr<FileFault> fault;
        // The fault lasts until the end of this pass, so it cannot reach the next case.
        if (k.op) fault = std::make_unique<FileFault>(k.op, k.suffix);
        BuildPlayBook fresh(p);
        host.answers = {k.target};
        host.messages.clear();
        EXPECT_EQ(fresh.Run(), 1) << k.what;
        ASSERT_EQ(host.messages.size(), 1u) << k.what;
        EXPECT_EQ(host.messages[0], std::make_pair(std::string("编译失败！"), std::string(k.message))) << k.what;
        EXPECT_EQ(fs::exists(dir / "Books" / "Meet.book"), k.bookWritten) << k.what;
        // A failed index leaves the old one; a failed book comes after a new index.
        bool indexFailed = std::string(k.message).find("索引") != std::string::npos;
        // The index may equal the old content only when the index itself failed; after a book
        // failure it must differ.
        EXPECT_EQ(readBytes(dir / "Books" / "Meet.idx") == "old index", indexFailed) << k.what;
        // Only .idx files may remain, so a leftover .tmp file fails here as well.
        for (auto& e : fs::directory_iterator(dir / "Books"))
            EXPECT_EQ(e.path().extension(), ".idx") << k.what << " left " << e.path();
    }
}

// The game's own reader plays the book statement by statement as written.
TEST_F(CompilerTest, TheGamesReaderFindsEveryStatement) {
    Step a;
    a.ground = "Park_01_Day.qig";
    a.left = "Emily";
    a.speaker = "左";
    a.speakerName = "Emily";
    a.text = "早上好";
    a.branch[0] = "跟她走";
    a.target[0] = "Follow";
    Step b;
    b.speaker = "无";
    b.text = "……";
    add("0", a);
    add("1", b);
    setRewards({"#C1"});
    Bytes raw = compileBook();

    FblReader r;
    ASSERT_TRUE(r.openBytes(raw.data(), (uint32_t)raw.size()));
    std::vector<std::string> said;
    std::vector<std::string> commands;
    char s1[FBL_BUFFER_SIZE], s2[FBL_BUFFER_SIZE];
    // The first call enters the section by its name; null goes on from the current place.
    for (const char* cmd = r.nextCommand("START"); cmd; cmd = r.nextCommand(nullptr)) {
        std::string name = cmd;
        commands.push_back(name);
        int32_t n = 99;
        // Arguments are read only for some commands. The others are left unread, and nextCommand
        // must still find the statement after them.
        if (name == "FblRoleSaid") {
            ASSERT_TRUE(r.readInt(&n));
            ASSERT_TRUE(r.readString(s1));
            said.push_back(std::to_string(n) + ":" + s1);
        } else if (name == "FblSetBranch") {
            ASSERT_TRUE(r.readInt(&n));
            ASSERT_TRUE(r.readString(s1));
            ASSERT_TRUE(r.readString(s2));
            // The limit picks out the first step: its branch 0 is the 5th command, that of the
            // second step the 21st.
            if (n == 0 && commands.size() < 10) {
                EXPECT_EQ(std::string(s1) + ">" + s2, "跟她走>Follow");
            }
        } else if (name == "FblSetRole") {
            ASSERT_TRUE(r.readInt(&n));
            ASSERT_TRUE(r.readString(s1));
        } else if (name == "FblAcceptReward") {
            ASSERT_TRUE(r.readString(s1));
            said.push_back(std::string("reward:") + s1);
        }
    }
    EXPECT_EQ(said, (std::vector<std::string>{"0:早上好", "-1:……", "reward:#C1", "reward:#LMeet.book"}));
    // Sixteen commands from thirteen fragments, because each of the three role fragments holds two
    // statements.
    const std::vector<std::string> oneStep = {
        "FblSetGround", "FblSetBGM",  "FblSetSE",   "FblSetCG",    "FblSetBranch",       "FblSetBranch",
        "FblSetBranch", "FblShowBranch", "FblSetRole", "FblShowRole", "FblSetRole",      "FblShowRole",
        "FblSetRole",   "FblShowRole", "FblSetSpeekerName", "FblRoleSaid"};
    // Two steps of 16 commands and two rewards, #C1 and the once-only mark, make 34.
    std::vector<std::string> want = oneStep;
    want.insert(want.end(), oneStep.begin(), oneStep.end());
    want.push_back("FblAcceptReward");
    want.push_back("FblAcceptReward");
    EXPECT_EQ(commands, want);  // and nothing after the rewards: the section ends at End
}

}  // namespace
