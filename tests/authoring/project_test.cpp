// The project in the Vac and its .prj file: layout, round trips, damaged files, the
// replace-on-complete save, the file commands and step names.
#include "authoring_fixture.h"
#include "qs_files.h"

#include <qm_file.h>

namespace {

// Saves, loads and resets projects, and checks the exact bytes on disk against the records left in
// the Vac and the step list shown by the host. A project file is a run of zero-terminated texts:
// the magic, the conditions with their count, the rewards with their count, then the number of
// steps and for each its name and its slots. Tests either fill the Vac and save it, or put such a
// file together by hand, often a damaged one, and load it. SetUp resets the project first, so each
// test starts with default conditions, no steps and no current file.
const Bytes kMagic = texts({"QM_PB_PRJ v1.00"});
// A record's image is its slot count followed by that many texts.
const Bytes kDefaultConditions = texts({"6", "随机", "无限制", "无", "无", "无", "仅执行一次"});
// The step's name is not part of its image; the file holds it just before.
const Bytes kEmptyStep = texts({"16", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""});

class ProjectTest : public AuthoringTest {
protected:
    Project p{host, vac};
    void SetUp() override {
        AuthoringTest::SetUp();
        p.Reset();
    }
    // Leaves out the current file, which the callers check themselves.
    void expectEmptyProject() {
        EXPECT_EQ(vac.Count(kConditionRecord), 6);
        EXPECT_EQ(slot(kConditionRecord, 0), "随机");
        EXPECT_EQ(slot(kConditionRecord, 5), "仅执行一次");
        // No rewards means no record at all, not one with zero slots.
        EXPECT_EQ(vac.Find(kResultRecord), nullptr);
        EXPECT_TRUE(host.items.empty());
        EXPECT_EQ(p.nextStepNumber(), 0);
    }
    // Expects that no reward record exists yet, as after SetUp; it does not delete an old one.
    void setRewards(std::initializer_list<const char*> rewards) {
        VacHandle r = vac.Create(kResultRecord, (int)rewards.size());
        int i = 0;
        for (const char* t : rewards) vac.Set(r, i++, t);
    }
};

TEST_F(ProjectTest, FreshProjectIsFiftyFourBytes) {
    ASSERT_TRUE(p.Save(win("fresh.prj").c_str()));
    Bytes b = readBytes(dir / "fresh.prj");
    EXPECT_EQ(b.size(), 54u);
    // The magic takes 16 bytes, the conditions 2 + 5 + 7 + 3 + 3 + 3 + 11 = 34 at two bytes a
    // character, and the two zero counts 4, which makes 54.
    EXPECT_EQ(b, kMagic + kDefaultConditions + texts({"0", "0"}));
    EXPECT_EQ(p.currentFile(), win("fresh.prj"));
    EXPECT_TRUE(host.messages.empty());
}

// Step 1 is added before step 0 and is also written first: the order of the list counts, not the
// names. Slots that were never set are written as empty texts.
TEST_F(ProjectTest, RewardsAndStepsAreWrittenInListOrder) {
    setRewards({"#L见面", "#C1", "#A2"});
    addStep("1", {{kStepText, "你好"}, {kStepMusic, "NONE"}, {kStepSpeaker, "左"}});
    addStep("0", {{kStepGround, "a.qig"}});
    ASSERT_TRUE(p.Save(win("s.prj").c_str()));
    Bytes step1 = texts({"16", "你好", "", "NONE", "", "", "", "", "", "", "", "", "", "", "", "", "左"});
    Bytes step0 = texts({"16", "", "a.qig", "", "", "", "", "", "", "", "", "", "", "", "", "", ""});
    EXPECT_EQ(readBytes(dir / "s.prj"), kMagic + kDefaultConditions + texts({"3", "#L见面", "#C1", "#A2", "2", "1"}) +
                                            step1 + texts({"0"}) + step0);
}

TEST_F(ProjectTest, SavedProjectLoadsBackTheSame) {
    // The empty reward in the middle must keep its place, so #C1 is still at index 2 after
    // loading.
    setRewards({"#L见面", "", "#C1"});
    vac.Set(vac.Find(kConditionRecord), 1, "公园");
    addStep("0", {{kStepText, "第一句\r\n第二句"}, {kStepSpeakerName, "????"}, {kStepBranchATarget + 2, "Next"}});
    addStep("7", {{kStepLeftActor, "Emily"}});
    ASSERT_TRUE(p.Save(win("r.prj").c_str()));
    Bytes saved = readBytes(dir / "r.prj");

    // A second Vac and host make sure that what is found came from the file and not from p.
    Vac other;
    RecordingHost otherHost;
    Project q(otherHost, other);
    q.Reset();
    ASSERT_TRUE(q.Load(win("r.prj").c_str()));
    EXPECT_TRUE(otherHost.messages.empty());
    EXPECT_EQ(otherHost.items, (std::vector<std::string>{"0", "7"}));
    // The number is the count of steps, 2, and not one more than the highest name, 7.
    EXPECT_EQ(q.nextStepNumber(), 2);
    EXPECT_EQ(q.currentFile(), win("r.prj"));
    EXPECT_EQ(other.Count(kResultRecord), 3);
    char buf[kVacSlotSize];
    other.Get(other.Find(kResultRecord), 2, buf);
    EXPECT_STREQ(buf, "#C1");
    other.Get(other.Find(kConditionRecord), 1, buf);
    EXPECT_STREQ(buf, "公园");
    other.Get(other.Find("0"), kStepText, buf);
    EXPECT_STREQ(buf, "第一句\r\n第二句");
    // Saving what was loaded gives the same bytes.
    ASSERT_TRUE(q.Save(win("again.prj").c_str()));
    EXPECT_EQ(readBytes(dir / "again.prj"), saved);
}

TEST_F(ProjectTest, ResetDiscardsStepsRewardsAndTheFile) {
    setRewards({"x"});
    addStep("0", {});
    addStep("1", {});
    // Gives Reset a number other than 0 to put back.
    p.setNextStepNumber(2);
    ASSERT_TRUE(p.Save(win("x.prj").c_str()));
    vac.Set(vac.Find(kConditionRecord), 0, "时段A(0~6)");
    // SetUp has already caused a reset, so only the difference is checked.
    int before = host.resets;
    p.Reset();
    expectEmptyProject();
    EXPECT_EQ(host.resets, before + 1);
    EXPECT_EQ(vac.Find("0"), nullptr);
    EXPECT_EQ(vac.Find("1"), nullptr);
    // The one record left is the conditions.
    EXPECT_EQ(vac.size(), 1u);
    EXPECT_EQ(p.currentFile(), "");
}

TEST_F(ProjectTest, FilesWithAnotherMagicAreRefusedAndLeaveAnEmptyProject) {
    // A well-formed body with one step, so that the magic alone can be the reason for refusing the
    // file.
    const Bytes rest = kDefaultConditions + texts({"0", "1", "0"}) + kEmptyStep;
    const Bytes files[] = {
        texts({"QM_PB_PRJ v1.01"}) + rest,
        texts({"qm_pb_prj v1.00"}) + rest,
        texts({"QM_PB_PRJ v1.00 "}) + rest,
        texts({"QM_PB_PRJ v1.0"}) + rest,
        Bytes("QM_PB_PRJ v1.00"),  // no terminator: not the 16 bytes of the magic
        Bytes(),
        Bytes(2000, 'Q'),
    };
    for (const Bytes& f : files) {
        writeBytes(dir / "bad.prj", f);
        // The refused load must remove this step, unlike a file that cannot be opened, which
        // leaves the project alone.
        addStep("9", {});  // something to lose
        host.messages.clear();
        EXPECT_FALSE(p.Load(win("bad.prj").c_str()));
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0], std::make_pair(std::string("读取失败！"), std::string("无法识别的文件版本！")));
        expectEmptyProject();
        EXPECT_EQ(p.currentFile(), "");
    }
}

TEST_F(ProjectTest, MissingFileLeavesTheProjectAsItWas) {
    addStep("0", {{kStepText, "kept"}});
    ASSERT_TRUE(p.Save(win("kept.prj").c_str()));
    // Opening fails before anything is discarded, so the steps, their texts and the current file
    // all stay.
    EXPECT_FALSE(p.Load(win("nowhere.prj").c_str()));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], std::make_pair(std::string("读取失败！"), std::string("不能打开目标文件！")));
    EXPECT_EQ(host.items, std::vector<std::string>{"0"});
    EXPECT_EQ(slot("0", kStepText), "kept");
    EXPECT_EQ(p.currentFile(), win("kept.prj"));
}

TEST_F(ProjectTest, RecordImagesOfCountZeroOrLessGiveNoRecord) {
    // An empty text and "x" both parse as 0.
    for (const char* count : {"0", "-4", "", "x"}) {
        writeBytes(dir / "img.bin", texts({count, "would be a slot"}));
        // An older record under the same name must go too; without it the test could not tell
        // deleting from doing nothing.
        vac.Create("R", 2);
        QM_File f = QM_File::openRead(win("img.bin").c_str());
        p.ImportVac("R", f.handle());
        EXPECT_EQ(vac.Find("R"), nullptr) << count;
        EXPECT_EQ(vac.Count("R"), 0);
    }
}

// Every prefix of a good file loads without crashing or reading past a buffer; what it
// holds up to the cut is kept.
TEST_F(ProjectTest, TruncatedFilesLoadWhatTheyHold) {
    setRewards({"#L见面"});
    addStep("0", {{kStepText, "一"}});
    addStep("1", {{kStepText, "二"}, {kStepSpeaker, "右"}});
    ASSERT_TRUE(p.Save(win("good.prj").c_str()));
    Bytes good = readBytes(dir / "good.prj");
    // Shorter prefixes would lack the whole magic and be refused, so the cuts start right behind
    // it.
    for (size_t n = kMagic.size(); n < good.size(); ++n) {
        writeBytes(dir / "cut.prj", good.substr(0, n));
        host.messages.clear();
        ASSERT_TRUE(p.Load(win("cut.prj").c_str())) << n;
        EXPECT_TRUE(host.messages.empty());
        EXPECT_LE(host.items.size(), 2u);
        // A step cut short still gets its full number of slots, the missing ones empty.
        for (const std::string& name : host.items) EXPECT_GE(vac.Count(name.c_str()), kStepSlots) << n;
        EXPECT_EQ(p.nextStepNumber(), (int)host.items.size());
    }
    // Cut inside the second step's texts: the first step is whole.
    writeBytes(dir / "cut.prj", good.substr(0, good.size() - 3));
    ASSERT_TRUE(p.Load(win("cut.prj").c_str()));
    ASSERT_EQ(host.items, (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(slot("0", kStepText), "一");
    EXPECT_EQ(slot("1", kStepText), "二");
    // The file ends in 右 and its zero byte, 3 bytes in all, so the cut takes exactly this last
    // text.
    EXPECT_EQ(slot("1", kStepSpeaker), "");
}

// Counts in the file are only claims. 999999999 steps with one present load as one step, a
// negative count as none, and 2147483647 conditions as 16 slots.
TEST_F(ProjectTest, HugeCountsAndUnterminatedTextsAreHeldToTheFile) {
    const Bytes longText(5000, 'x');
    struct Case {
        const char* what;
        Bytes file;
        size_t steps;
        int32_t conditions;  // slots of AcceptCondition after the load
    };
    const Case cases[] = {
        {"huge condition count", kMagic + texts({"2147483647", "随机"}), 0, 16},
        {"huge step count", kMagic + kDefaultConditions + texts({"0", "999999999", "0", "1", "a"}), 1, 6},
        {"negative step count", kMagic + kDefaultConditions + texts({"0", "-7", "0", "1", "a"}), 0, 6},
        {"huge slot count in a step", kMagic + kDefaultConditions + texts({"0", "1", "0", "2000000000", "t"}), 1, 6},
        {"unterminated long text", kMagic + kDefaultConditions + texts({"0", "1", "0", "16"}) + longText, 1, 6},
        {"long step name", kMagic + kDefaultConditions + texts({"0", "1", longText, "16"}), 1, 6},
    };
    for (const Case& c : cases) {
        writeBytes(dir / "d.prj", c.file);
        ASSERT_TRUE(p.Load(win("d.prj").c_str())) << c.what;
        EXPECT_EQ(host.items.size(), c.steps) << c.what;
        EXPECT_EQ(vac.Count(kConditionRecord), c.conditions) << c.what;
        for (const std::string& name : host.items) {
            // A text buffer holds 1024 bytes with its terminator, so the name of 5000 bytes is cut
            // to at most 1023.
            EXPECT_LT(name.size(), 1024u) << c.what;
            VacHandle h = vac.Find(name.c_str());
            ASSERT_NE(h, nullptr) << c.what;
            // No record may have more slots than the file has bytes, which keeps a count of
            // 2000000000 from claiming memory.
            EXPECT_LE(h->count, (int32_t)c.file.size()) << c.what;
            for (int k = 0; k < h->count; ++k) EXPECT_LT(h->slots[(size_t)k].size(), 1024u);
        }
    }
}

// Steps, rewards and conditions live in one Vac and are found by name, so a second step "3" would
// overwrite the first and a step called Result the rewards. Such steps are loaded under new names,
// and none is dropped.
TEST_F(ProjectTest, StepsThatWouldShareOrReplaceARecordAreRenamed) {
    Bytes step = texts({"16", "t", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""});
    Bytes shortStep = texts({"2", "short", "g.qig"});
    Bytes f = kMagic + kDefaultConditions + texts({"1", "#C1", "5"}) + texts({"3"}) + step + texts({"3"}) + shortStep +
              texts({"Result"}) + step + texts({""}) + step + texts({"0"}) + step;
    writeBytes(dir / "dup.prj", f);
    ASSERT_TRUE(p.Load(win("dup.prj").c_str()));
    ASSERT_EQ(host.items.size(), 5u);
    std::set<std::string> names(host.items.begin(), host.items.end());
    // All five names differ, so no two list entries lead to the same record.
    EXPECT_EQ(names.size(), 5u);
    EXPECT_EQ(host.items[0], "3");
    EXPECT_EQ(slot("3", 0), "t");  // the first step of a name keeps it and its texts
    EXPECT_EQ(slot(kResultRecord, 0), "#C1");
    EXPECT_EQ(vac.Count(kResultRecord), 1);
    // The short record is padded, so every slot of the editor has a place.
    const char* renamed = host.items[1].c_str();
    EXPECT_EQ(vac.Count(renamed), kStepSlots);
    EXPECT_EQ(slot(renamed, 0), "short");
    EXPECT_EQ(slot(renamed, 1), "g.qig");
    EXPECT_EQ(slot(renamed, 15), "");
}

TEST_F(ProjectTest, NewStepNamesAreNeverOnesAStepHas) {
    // Steps removed before the save leave names at or above the step count.
    writeBytes(dir / "gaps.prj", kMagic + kDefaultConditions + texts({"0", "3", "3"}) + kEmptyStep + texts({"0"}) +
                                     kEmptyStep + texts({"4"}) + kEmptyStep);
    ASSERT_TRUE(p.Load(win("gaps.prj").c_str()));
    EXPECT_EQ(p.nextStepNumber(), 3);
    // Counting starts at 3, the number of steps, but 3 and 4 are taken, so 5 is the first free
    // name. The next call goes on from there.
    EXPECT_EQ(p.TakeStepName(), "5");
    EXPECT_EQ(p.TakeStepName(), "6");
    p.Reset();
    EXPECT_EQ(p.TakeStepName(), "0");
}

TEST_F(ProjectTest, FailedWriteKeepsTheOldProjectFile) {
    addStep("0", {{kStepText, "old"}});
    ASSERT_TRUE(p.Save(win("keep.prj").c_str()));
    Bytes old = readBytes(dir / "keep.prj");
    vac.Set(vac.Find("0"), kStepText, "new");
    // The save writes keep.prj.tmp and moves it over the old file at the end. Whichever of these
    // stages fails, the old file stays whole and the temporary one is removed.
    for (const char* op : {"write", "flush", "move"}) {
        FileFault fault(op, "keep.prj.tmp");
        host.messages.clear();
        EXPECT_FALSE(p.Save(win("keep.prj").c_str())) << op;
        ASSERT_EQ(host.messages.size(), 1u) << op;
        EXPECT_EQ(host.messages[0], std::make_pair(std::string("保存失败！"), std::string("不能创建目标文件！")));
        EXPECT_EQ(readBytes(dir / "keep.prj"), old) << op;
        EXPECT_FALSE(fs::exists(dir / "keep.prj.tmp")) << op;
    }
    // The faults are gone by now, and the failed saves have not touched the project in memory, so
    // the new text can still be saved.
    ASSERT_TRUE(p.Save(win("keep.prj").c_str()));
    EXPECT_NE(readBytes(dir / "keep.prj"), old);
}

TEST_F(ProjectTest, SaveIntoAMissingFolderFailsAndKeepsTheCurrentFile) {
    ASSERT_TRUE(p.Save(win("first.prj").c_str()));
    EXPECT_FALSE(p.Save(win("no\\such\\folder.prj").c_str()));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].first, "保存失败！");
    // The current file changes only after a successful save, so the next save command still goes
    // to first.prj.
    EXPECT_EQ(p.currentFile(), win("first.prj"));
}

TEST_F(ProjectTest, SaveAsAppendsTheExtensionUnlessItIsThere) {
    const std::pair<const char*, const char*> cases[] = {
        {"scene", "scene.prj"}, {"scene.prj", "scene.prj"}, {"scene.PRJ", "scene.PRJ.prj"},
        {"prj", "prj.prj"},     {"a.b", "a.b.prj"},         {".prj", ".prj"},
    };
    for (auto& [chosen, written] : cases) {
        host.answers = {win(chosen)};
        ASSERT_TRUE(p.SavePrjFileAs()) << chosen;
        EXPECT_EQ(host.lastFlags, (DWORD)OFN_FILEMUSTEXIST);
        EXPECT_EQ(host.lastFilter, "Project Files|*.prj|All files|*.*|");
        EXPECT_TRUE(fs::exists(dir / written)) << chosen;
        EXPECT_EQ(p.currentFile(), win(written));
        // Two cases write scene.prj; without removing it the second would pass on the file of the
        // first.
        fs::remove(dir / written);
    }
    // An empty answer is a cancelled chooser: the command returns false, but it is no failure and
    // shows no message.
    host.answers = {""};
    EXPECT_FALSE(p.SavePrjFileAs());
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(ProjectTest, SaveAfterLoadWritesBackWithoutAsking) {
    ASSERT_TRUE(p.Save(win("orig.prj").c_str()));
    p.Reset();
    host.answers = {win("orig.prj")};
    ASSERT_TRUE(p.LoadPrjFile());
    EXPECT_EQ(host.chooserCalls, 1);
    addStep("0", {{kStepText, "added"}});
    ASSERT_TRUE(p.SavePrjFile());
    // Still 1: loading set the current file, so saving did not ask. The count runs on through the
    // test and reaches 2 only after the Reset.
    EXPECT_EQ(host.chooserCalls, 1);
    EXPECT_NE(readBytes(dir / "orig.prj").find(texts({"added"})), Bytes::npos);
    // A new project has no file: the save command asks.
    p.Reset();
    host.answers = {""};
    EXPECT_FALSE(p.SavePrjFile());
    EXPECT_EQ(host.chooserCalls, 2);
    host.answers = {""};
    EXPECT_FALSE(p.LoadPrjFile());
}

}  // namespace
