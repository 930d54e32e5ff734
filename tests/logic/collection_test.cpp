/*
 * Checks the collection table and the ways its rows get unlocked. TitleCheck turns the player's
 * activity counts into titles, AwardTitle unlocks one by name and announces it through the page
 * seam, and ApplyReward unlocks without a scene. A row's locked flag is the memory of what was
 * earned: once it is 0, the same title isn't announced again. Tests therefore rebuild the table
 * and clear the recorded calls when they need a fresh start.
 */
#include <cstring>
#include <set>
#include <string>

#include "logic_fixture.h"

namespace {

// Finds a row by its exact name, or gives null. The pointer leads into the collection vector, so
// it must not be kept across a change to that vector, such as the erase further down.
const QM_CollectionRow* row(const LogicState& s, const char* name) {
    for (const QM_CollectionRow& r : s.collection)
        if (std::strcmp(r.name, name) == 0) return &r;
    return nullptr;
}

}  // namespace

TEST(Collection, DefaultTable) {
    LogicState s;
    BuildDefaultCollection(s);
    ASSERT_EQ(s.collection.size(), 47u);
    int kinds[3] = {};
    std::set<std::string> names;
    for (size_t i = 0; i < s.collection.size(); ++i) {
        const QM_CollectionRow& r = s.collection[i];
        // Has to stop the test on failure, because kind is the index into kinds on the next line.
        ASSERT_LT(r.kind, 3u) << i;
        ++kinds[r.kind];
        EXPECT_EQ(r.locked, 1) << i;
        EXPECT_EQ(r.isNew, 1) << i;
        EXPECT_EQ(r.reserved[0] | r.reserved[1], 0) << i;
        EXPECT_GT(std::strlen(r.text), 0u) << i;
        EXPECT_TRUE(names.insert(r.name).second) << "duplicate " << r.name;
        // The table has a fixed order: 38 rows of kind 0, 4 of kind 1 and 5 of kind 2, 47
        // together.
        uint32_t expectedKind = i < 38 ? 0 : i < 42 ? 1 : 2;
        EXPECT_EQ(r.kind, expectedKind) << i;
    }
    EXPECT_EQ(kinds[0], 38);
    EXPECT_STREQ(s.collection[0].name, "路人甲");
    EXPECT_STREQ(s.collection[0].text, "史上最易入手的头衔,打酱油之必备马甲");
    EXPECT_STREQ(s.collection[37].name, "火星人");
    EXPECT_STREQ(s.collection[38].name, "CG01");
    EXPECT_STREQ(s.collection[41].name, "CG04");
    EXPECT_STREQ(s.collection[42].name, "孟小桃");
    EXPECT_STREQ(s.collection[46].name, "小魔女");
    // the four characters the conditions know are actors of the table
    for (int c = 1; c <= kCharacterCount; ++c) {
        // The loop starts at 1 because index 0 is not one of the four characters.
        const QM_CollectionRow* r = row(s, kCharacterNames[c]);
        ASSERT_NE(r, nullptr) << c;
        EXPECT_EQ(r->kind, (uint32_t)kCollectActor);
    }
}

class Titles : public LogicTest {
protected:
    // The table is built after the base set-up, which assigns a fresh Logic() and would drop it.
    void SetUp() override {
        LogicTest::SetUp();
        BuildDefaultCollection(Logic());
        seam.current = "Active";
    }
};

// The rules ask for an exact count, not for a minimum: 9 Stocks slots earn a title, 10 earn
// nothing. Each row starts with a new table, since a title unlocked by an earlier row would not be
// announced again.
TEST_F(Titles, CountRulesFireAtTheirExactValue) {
    struct Case {
        int kind;
        int32_t count;
        const char* title;  // null: nothing awarded
    } cases[] = {
        {kActivityStocks, 9, "投资爱好者"},   {kActivityStocks, 10, nullptr},     {kActivityStocks, 47, "大佬"},
        {kActivityInfo, 11, "优秀职员"},      {kActivityInfo, 23, "商业精英"},    {kActivityPainting, 63, "大师"},
        {kActivityPainting, 5, "白面书生"},   {kActivityWrite, 47, "花花公子"},   {kActivityHairdressing, 1, "干干净净"},
        {kActivityHairdressing, 0, nullptr},  {kActivityDressing, 23, "风度翩翩"}, {kActivityOuting, 11, "闲不住"},
        {kActivitySport, 22, nullptr},        {kActivitySport, 47, "筋肉男"},     {kActivityWork, 5, "工作狂"},
        {kActivitySleep, 1, "早睡早起精神好"}, {kActivitySleep, 3, "颓废青年"},   {kActivitySleep, 5, "猪一样的人生"},
    };
    for (const Case& c : cases) {
        Logic() = LogicState{};
        BuildDefaultCollection(Logic());
        Player() = PlayerRecord{};
        Player().activityCount[c.kind - 1] = c.count;
        seam.calls.clear();
        TitleCheck(Logic());
        std::vector<std::string> expected;
        if (c.title) {
            expected.push_back(std::string("InternalBook_NewImpression|") + c.title);
            EXPECT_EQ(row(Logic(), c.title)->locked, 0) << c.title;
        }
        EXPECT_EQ(seam.scenes(), expected) << c.kind << " count " << c.count;
        // Counting over the whole table shows that no row besides the expected one was opened.
        int unlocked = 0;
        for (const QM_CollectionRow& r : Logic().collection) unlocked += r.locked == 0;
        EXPECT_EQ(unlocked, c.title ? 1 : 0);
    }
}

TEST_F(Titles, OnlyTheFirstFiringAnnounces) {
    // The order of these two assignments has no effect; Stocks is announced first because the
    // check goes by kind.
    Player().activityCount[kActivityHairdressing - 1] = 1;
    Player().activityCount[kActivityStocks - 1] = 9;
    TitleCheck(Logic());
    // The counts still match here. That both rows are already unlocked is what keeps the scenes at
    // two.
    TitleCheck(Logic());
    // two kinds in one check: requests in kind order, and never again
    std::vector<std::string> expected = {"InternalBook_NewImpression|投资爱好者", "InternalBook_NewImpression|干干净净"};
    EXPECT_EQ(seam.scenes(), expected);
}

TEST_F(Titles, AwardTitleLooksOnlyAtImpressions) {
    EXPECT_FALSE(AwardTitle(Logic(), "CG01"));
    EXPECT_FALSE(AwardTitle(Logic(), "孟小桃"));
    EXPECT_FALSE(AwardTitle(Logic(), "不存在的头衔"));
    EXPECT_EQ(row(Logic(), "CG01")->locked, 1);
    EXPECT_TRUE(seam.calls.empty());

    EXPECT_TRUE(AwardTitle(Logic(), "火星人"));
    EXPECT_TRUE(AwardTitle(Logic(), "火星人"));  // already earned: true, nothing more
    EXPECT_EQ(seam.scenes().size(), 1u);

    // a title missing from an older collection record is not awarded
    Logic().collection.erase(Logic().collection.begin() + 1);  // 投资爱好者
    // With row 1 gone, the count of 9 still meets the Stocks rule, but there is no row to unlock
    // and so nothing to announce.
    Player().activityCount[kActivityStocks - 1] = 9;
    seam.calls.clear();
    TitleCheck(Logic());
    EXPECT_TRUE(seam.calls.empty());
}

TEST_F(Titles, UnlockRewardPlaysNoScene) {
    // The text after #U is the row's name. Unlike AwardTitle, this also opens CG01, and a title
    // opened this way is not announced.
    EXPECT_TRUE(ApplyReward(Logic(), "#UCG01"));
    EXPECT_EQ(row(Logic(), "CG01")->locked, 0);
    EXPECT_TRUE(ApplyReward(Logic(), "#U路人甲"));
    EXPECT_EQ(row(Logic(), "路人甲")->locked, 0);
    EXPECT_TRUE(seam.calls.empty());
}

TEST_F(Titles, AnnouncementWhileMinimizedIsParked) {
    // With this page current the request goes to parkSceneRequest instead of setSceneBook, and the
    // title is passed as the section.
    seam.current = "Minimize";
    EXPECT_TRUE(AwardTitle(Logic(), "大师"));
    ASSERT_EQ(seam.calls.size(), 1u);
    EXPECT_EQ(seam.calls[0].op, "park");
    EXPECT_EQ(seam.calls[0].section, "大师");
}
