#include <cstring>

#include "logic_fixture.h"

namespace {

void setField(char (&dst)[256], const char* src) {
    std::memset(dst, 0, sizeof dst);
    std::strncpy(dst, src, sizeof dst - 1);
}

}  // namespace

class ClockDay : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        setField(Logic().impression, "无");
        seam.current = "Calender";
    }
    static void tickAt(int y, int mo, int d, int h, int mi) {
        SetClock(y, mo, d, h, mi);
        ClockTick();
    }
    // Starts the game at the given time: player loaded, clock set up.
    static void startAt(int y, int mo, int d, int h, int mi) {
        SetClock(y, mo, d, h, mi);
        LoadPlayer(Player());
    }
    static uint16_t storedHour() {
        std::string b;
        if (!GetRecord("Player.dat", b) || b.size() < 332) return 0xFFFF;
        uint16_t h;
        std::memcpy(&h, b.data() + 316 + 8, 2);
        return h;
    }
};

TEST_F(ClockDay, FirstTickAfterAStartSeesHourAndMinuteButNoNewDay) {
    // A running plan saved at 10:20 the same day survives the restart at 14:37.
    startAt(2010, 5, 3, 10, 20);
    for (uint32_t& k : Player().plan) k = kActivityStocks;
    StartPlan(Player());  // hours 0..9
    EXPECT_EQ(Player().intellectuality, 20);
    CloseMemoryCards();

    Player() = PlayerRecord{};
    Clock() = GameClock{};
    startAt(2010, 5, 3, 14, 37);
    EXPECT_EQ(Player().intellectuality, 28);  // hours 10..13 at load
    ClockTick();
    const GameClock& c = Clock();
    EXPECT_TRUE(c.minuteChanged);
    EXPECT_TRUE(c.hourChanged);
    EXPECT_FALSE(c.dayChanged);
    EXPECT_TRUE(Player().planRunning);
    EXPECT_EQ(Player().intellectuality, 30);  // hour 14 as it begins
    EXPECT_EQ(Player().countedSlot, 3);
    EXPECT_EQ(Player().activityCount[kActivityStocks - 1], 1);

    struct Step {
        int hour, minute;
        bool minuteChanged, hourChanged;
        int32_t intel;
    } steps[] = {
        {14, 37, false, false, 30},  // flags fall with the next tick
        {14, 38, true, false, 30},
        {15, 38, false, true, 32},  // a jump of an hour, same minute
        {15, 59, true, false, 32},
        {16, 0, true, true, 34},
    };
    for (const Step& s : steps) {
        tickAt(2010, 5, 3, s.hour, s.minute);
        EXPECT_EQ(c.minuteChanged, s.minuteChanged) << s.hour << ":" << s.minute;
        EXPECT_EQ(c.hourChanged, s.hourChanged) << s.hour << ":" << s.minute;
        EXPECT_FALSE(c.dayChanged);
        EXPECT_EQ(Player().intellectuality, s.intel) << s.hour << ":" << s.minute;
    }
    EXPECT_EQ(storedHour(), 16);  // each applied hour is saved
    EXPECT_EQ(Player().activityCount[kActivityStocks - 1], 2);  // slot 4 began at 16:00
}

TEST_F(ClockDay, MidnightEndsARunningPlan) {
    startAt(2010, 1, 31, 23, 10);
    PlayerRecord& p = Player();
    for (uint32_t& k : p.plan) k = kActivityWork;
    p.work = 48;
    p.money = 10;
    p.planRunning = true;
    tickAt(2010, 1, 31, 23, 10);  // hour 23 begins
    EXPECT_EQ(p.work, 64);
    int32_t strength = p.strength;

    QueueRandom({5, 8});  // the draw, then the random place (Park)
    tickAt(2010, 2, 1, 0, 0);
    EXPECT_TRUE(Clock().dayChanged);
    EXPECT_TRUE(Clock().hourChanged);
    EXPECT_EQ(p.money, 74);
    EXPECT_EQ(p.work, 0);
    EXPECT_EQ(p.strength, strength);  // no hour of the new day applied
    EXPECT_FALSE(p.planRunning);
    for (uint32_t k : p.plan) EXPECT_EQ(k, 0u);
    // the logic side still ran
    EXPECT_EQ(Logic().randomDraw, 5u);
    EXPECT_STREQ(Logic().currentPlace, "Park");

    // the next hours leave the stopped plan alone
    tickAt(2010, 2, 1, 1, 0);
    EXPECT_EQ(p.work, 0);
    EXPECT_EQ(p.strength, strength);
}

TEST_F(ClockDay, BlackoutWithoutARunningPlanStartsOneAndRepeats) {
    startAt(2010, 3, 4, 13, 59);
    tickAt(2010, 3, 4, 13, 59);
    PlayerRecord& p = Player();
    p.strength = 0;
    p.health = 3;
    tickAt(2010, 3, 4, 14, 0);

    std::vector<std::string> blackout = {"InternalBook_Blackout|(null)"};
    EXPECT_EQ(seam.scenes(), blackout);
    for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(p.plan[slot], 0u) << slot;
    for (int slot = 3; slot < 6; ++slot) EXPECT_EQ(p.plan[slot], (uint32_t)kActivitySleep) << slot;
    EXPECT_TRUE(p.planRunning);
    // hours 0..11 of empty slots at 0 strength used up the health; hours 12, 13 slept on nothing
    EXPECT_EQ(p.health, 0);
    EXPECT_EQ(p.strength, 0);  // health / 4
    EXPECT_EQ(storedHour(), 14);
    EXPECT_EQ(p.projection.strength, 0);

    tickAt(2010, 3, 4, 15, 0);
    blackout.push_back("InternalBook_Blackout|(null)");
    EXPECT_EQ(seam.scenes(), blackout);
}

TEST_F(ClockDay, BlackoutDuringARunningPlan) {
    startAt(2010, 3, 4, 8, 30);
    tickAt(2010, 3, 4, 8, 30);
    PlayerRecord& p = Player();
    for (uint32_t& k : p.plan) k = kActivityStocks;
    p.planRunning = true;
    p.strength = 0;
    p.intellectuality = 7;
    tickAt(2010, 3, 4, 9, 0);  // Stocks hour 9 at 0 strength: health 199
    EXPECT_EQ(seam.scenes().size(), 1u);
    EXPECT_EQ(p.intellectuality, 9);
    EXPECT_EQ(p.plan[0], (uint32_t)kActivityStocks);
    EXPECT_EQ(p.plan[1], (uint32_t)kActivityStocks);
    for (int slot = 2; slot < 6; ++slot) EXPECT_EQ(p.plan[slot], (uint32_t)kActivitySleep);
    EXPECT_EQ(p.health, 199);
    EXPECT_EQ(p.strength, 49);
}

TEST_F(ClockDay, RandomEventAtADrawnPlace) {
    WriteIdx("AtPark.idx", {"无限制", "公园", "无", "无", "无", "无次数限制"});
    LoadLogic(Logic());
    startAt(2010, 3, 4, 9, 30);
    struct Case {
        const char* what;
        const char* page;
        int draw;  // the place index drawn
        const char* placeAfter;
        std::vector<std::string> calls;
    } cases[] = {
        {"park has a book", "Map", 8, "Park", {"scene:Data\\Game\\Books\\AtPark.book:START", "switch:Cinema"}},
        {"nothing drawn", "Map", 13, "Park", {}},
        {"no book at the shop", "Map", 9, "Shop", {}},
        {"minimized: parked", "Minimize", 8 + 13, "Park", {"park:Data\\Game\\Books\\AtPark.book:START"}},
    };
    int hour = 10;
    for (const Case& c : cases) {
        seam.calls.clear();
        seam.current = c.page;
        QueueRandom({0, c.draw});
        tickAt(2010, 3, 4, hour++, 0);
        std::vector<std::string> calls;
        for (const SeamCall& call : seam.calls)
            calls.push_back(call.op == "switch" ? "switch:" + call.book : call.op + ":" + call.book + ":" + call.section);
        EXPECT_EQ(calls, c.calls) << c.what;
        EXPECT_STREQ(Logic().currentPlace, c.placeAfter) << c.what;
    }
}

TEST_F(ClockDay, TitleAwardComesBeforeTheHourlyEvent) {
    WriteIdx("AtShop.idx", {"无限制", "超市", "无", "无", "无", "无次数限制"});
    LoadLogic(Logic());
    startAt(2010, 3, 4, 3, 30);
    Player().plan[1] = kActivityHairdressing;
    Player().planRunning = true;
    QueueRandom({0, 9});
    tickAt(2010, 3, 4, 4, 0);  // slot 1 begins: first Hairdressing slot
    std::vector<std::string> expected = {"InternalBook_NewImpression|干干净净", "Data\\Game\\Books\\AtShop.book|START"};
    EXPECT_EQ(seam.scenes(), expected);
}

TEST_F(ClockDay, WorkTitleCountsOneDayOnly) {
    struct Case {
        const char* what;
        std::vector<int> day1Slots, day2Slots;
        bool awarded;
    } cases[] = {
        {"five Work slots in one day", {0, 1, 2, 3, 4}, {}, true},
        {"five spread over two days", {2, 3, 4}, {0, 1}, false},
    };
    for (const Case& c : cases) {
        Player() = PlayerRecord{};
        Logic() = LogicState{};
        setField(Logic().impression, "无");
        BuildDefaultCollection(Logic());
        Clock() = GameClock{};
        CloseMemoryCards();
        DeleteFileA("Misc\\0.qmc");
        seam.calls.clear();

        int day = 10;
        for (const std::vector<int>* slots : {&c.day1Slots, &c.day2Slots}) {
            if (day == 10)
                startAt(2010, 3, day, 0, 30);
            else
                tickAt(2010, 3, day, 0, 30);
            for (int s : *slots) Player().plan[s] = kActivityWork;
            StartPlan(Player());
            for (int h = 1; h < 24; ++h) tickAt(2010, 3, day, h, 0);
            ++day;
        }
        tickAt(2010, 3, day, 0, 0);
        bool awarded = false;
        for (const std::string& s : seam.scenes()) awarded |= s == "InternalBook_NewImpression|工作狂";
        EXPECT_EQ(awarded, c.awarded) << c.what;
    }
}

TEST_F(ClockDay, PlaceCharactersByTimeOfDay) {
    struct Case {
        int hour;
        std::vector<int> coins;
        uint32_t expected[13];
    } cases[] = {
        // every place gets i % 5 first
        {2, {1}, {0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 3, 1, 2}},
        {2, {0}, {0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2}},
        {5, {1, 0, 1}, {0, 1, 2, 3, 4, 1, 1, 2, 3, 2, 0, 1, 2}},
        {9, {1, 1, 1}, {0, 1, 2, 2, 4, 0, 3, 2, 3, 4, 0, 1, 1}},
        {13, {1, 1, 0}, {0, 1, 2, 3, 4, 0, 3, 2, 3, 1, 0, 1, 2}},
        {17, {0, 1}, {0, 1, 2, 3, 4, 0, 1, 2, 2, 4, 0, 1, 2}},
        {23, {1}, {0, 1, 2, 3, 4, 3, 1, 2, 3, 4, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        SetClock(2010, 3, 4, c.hour, 0);
        ReadClock(Clock());
        QueueRandom({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        for (int coin : c.coins) QueueRandom({coin});
        PlaceCharacters(Logic());
        for (int i = 0; i < 13; ++i) EXPECT_EQ(Logic().charactersAt[i], c.expected[i]) << c.hour << " place " << i;
        EXPECT_EQ(RandomLeft(), 0u) << c.hour;
    }
}

TEST_F(ClockDay, MinuteChangeSometimesPlacesCharacters) {
    startAt(2010, 3, 4, 9, 0);
    tickAt(2010, 3, 4, 9, 0);
    struct Case {
        int draw;
        bool placed;
    } cases[] = {{1, true}, {31, true}, {2, false}, {0, false}};
    int minute = 1;
    for (const Case& c : cases) {
        Logic().charactersAt[7] = 9;  // no character has this code
        QueueRandom({c.draw});
        tickAt(2010, 3, 4, 9, minute++);
        EXPECT_EQ(Logic().charactersAt[7] != 9, c.placed) << c.draw;
        while (RandomLeft()) LogicRandom();
    }
}
