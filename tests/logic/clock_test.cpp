/*
 * Drives the game clock through scripted local times and compares what a tick does to the player,
 * the logic state and the page seam. A test sets the virtual time, loads a player, edits the
 * shared Player() and Logic() objects in place, then ticks and reads the change flags, the stats
 * and the recorded scenes. Such edits have to follow LoadPlayer, which overwrites stats and plan.
 * A further fixture plays one day with and without shutdowns in between and demands equal results,
 * so catching up at load and ticking live must follow the same hour rules.
 */
#include <cstring>

#include "logic_fixture.h"

namespace {

// Zeroes the whole buffer and copies at most 255 bytes, so the text stays terminated even when the
// source is longer than the field.
void setField(char (&dst)[256], const char* src) {
    std::memset(dst, 0, sizeof dst);
    std::strncpy(dst, src, sizeof dst - 1);
}

}  // namespace

class ClockDay : public LogicTest {
protected:
    // The base set-up runs first because it assigns a fresh LogicState, which would wipe the
    // impression written here.
    void SetUp() override {
        LogicTest::SetUp();
        setField(Logic().impression, "无");
        seam.current = "Calender";
    }
    // Moves the virtual time and runs one tick, so the flags in Clock() afterwards describe the
    // step from the previous tick to this time.
    static void tickAt(int y, int mo, int d, int h, int mi) {
        SetClock(y, mo, d, h, mi);
        ClockTick();
    }
    // Starts the game at the given time: player loaded, clock set up.
    static void startAt(int y, int mo, int d, int h, int mi) {
        SetClock(y, mo, d, h, mi);
        LoadPlayer(Player());
    }
    // Reads the hour out of the saved record: the time block starts at byte 316 and the hour is
    // its fifth 16-bit value, 8 bytes in. A missing or short record gives 0xFFFF, which matches no
    // real hour, so the caller's comparison fails.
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

    // With both globals cleared and the card closed, the file is the one source of state left, as
    // after a real restart.
    Player() = PlayerRecord{};
    Clock() = GameClock{};
    // Four caught-up hours at 2 each lift intellectuality from 20 to 28.
    startAt(2010, 5, 3, 14, 37);
    // Hours 11..14 began while the game was closed; hour 10 began before the plan was started.
    EXPECT_EQ(Player().intellectuality, 28);
    // 14 / 4 = 3 is the slot of the present hour, so the tick that follows has no slot left to
    // count.
    EXPECT_EQ(Player().countedSlot, 3);
    EXPECT_EQ(Player().activityCount[kActivityStocks - 1], 2);  // slots 2 and 3
    ClockTick();
    // Held as a reference, so the checks in the loop below see the flags of the latest tick.
    const GameClock& c = Clock();
    EXPECT_TRUE(c.minuteChanged);
    EXPECT_TRUE(c.hourChanged);
    EXPECT_FALSE(c.dayChanged);
    EXPECT_TRUE(Player().planRunning);
    EXPECT_EQ(Player().intellectuality, 28);  // hour 14 is not applied a second time
    EXPECT_EQ(Player().activityCount[kActivityStocks - 1], 2);

    // One tick per row, in order. A flag compares with the row before, which is why 15:38 after
    // 14:38 reports a new hour but no new minute. Intellectuality grows by 2 in the rows with
    // hourChanged and stays put in the others.
    struct Step {
        int hour, minute;
        bool minuteChanged, hourChanged;
        int32_t intel;
    } steps[] = {
        {14, 37, false, false, 28},  // flags fall with the next tick
        {14, 38, true, false, 28},
        {15, 38, false, true, 30},  // a jump of an hour, same minute
        {15, 59, true, false, 30},
        {16, 0, true, true, 32},
    };
    for (const Step& s : steps) {
        tickAt(2010, 5, 3, s.hour, s.minute);
        EXPECT_EQ(c.minuteChanged, s.minuteChanged) << s.hour << ":" << s.minute;
        EXPECT_EQ(c.hourChanged, s.hourChanged) << s.hour << ":" << s.minute;
        EXPECT_FALSE(c.dayChanged);
        EXPECT_EQ(Player().intellectuality, s.intel) << s.hour << ":" << s.minute;
    }
    EXPECT_EQ(storedHour(), 16);  // each applied hour is saved
    EXPECT_EQ(Player().activityCount[kActivityStocks - 1], 3);  // slot 4 began at 16:00
}

TEST_F(ClockDay, MidnightEndsARunningPlan) {
    startAt(2010, 1, 31, 23, 10);
    PlayerRecord& p = Player();
    for (uint32_t& k : p.plan) k = kActivityWork;
    p.work = 48;
    p.money = 10;
    // Set directly instead of through StartPlan, so no past hours are applied and work is still 48
    // when the next tick comes.
    p.planRunning = true;
    tickAt(2010, 1, 31, 23, 10);  // hour 23 begins
    EXPECT_EQ(p.work, 64);
    int32_t strength = p.strength;

    // Queued in the order the midnight tick takes them: 5 ends up in randomDraw and 8 picks the
    // place. Swapped, both checks on the logic state would fail.
    QueueRandom({5, 8});  // the draw, then the random place (Park)
    tickAt(2010, 2, 1, 0, 0);
    EXPECT_TRUE(Clock().dayChanged);
    EXPECT_TRUE(Clock().hourChanged);
    // Money takes in the day's work, 10 + 64 = 74, before work starts again at 0.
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
    // Uses up the flags of the first tick while strength is still at its default, so the blackout
    // below belongs to the 14:00 tick.
    tickAt(2010, 3, 4, 13, 59);
    PlayerRecord& p = Player();
    p.strength = 0;
    p.health = 3;
    // At strength 0 this tick requests the blackout scene, fills the slots from 14 / 4 = 3 on with
    // Sleep and starts the plan, which applies hours 0 to 13 of the day.
    tickAt(2010, 3, 4, 14, 0);

    std::vector<std::string> blackout = {"InternalBook_Blackout|(null)"};
    EXPECT_EQ(seam.scenes(), blackout);
    for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(p.plan[slot], 0u) << slot;
    for (int slot = 3; slot < 6; ++slot) EXPECT_EQ(p.plan[slot], (uint32_t)kActivitySleep) << slot;
    EXPECT_TRUE(p.planRunning);
    // hours 0..11 of empty slots at 0 strength used up the health; hours 12, 13 slept on nothing
    EXPECT_EQ(p.health, 0);
    // Three of the twelve empty hours take health from 3 to 0. A quarter of that is 0, and Sleep,
    // limited by health, can't raise strength either, so the condition for a blackout still holds
    // at the next hour.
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
    // A plan that is already running isn't applied from the start of the day again: hour 9 alone
    // takes intellectuality from 7 to 9. The slots from 9 / 4 = 2 on then turn into Sleep, while 0
    // and 1 keep their activity.
    tickAt(2010, 3, 4, 9, 0);  // Stocks hour 9 at 0 strength: health 199
    EXPECT_EQ(seam.scenes().size(), 1u);
    EXPECT_EQ(p.intellectuality, 9);
    EXPECT_EQ(p.plan[0], (uint32_t)kActivityStocks);
    EXPECT_EQ(p.plan[1], (uint32_t)kActivityStocks);
    for (int slot = 2; slot < 6; ++slot) EXPECT_EQ(p.plan[slot], (uint32_t)kActivitySleep);
    EXPECT_EQ(p.health, 199);
    // Strength after the blackout is a quarter of health in whole numbers: 199 / 4 = 49.
    EXPECT_EQ(p.strength, 49);
}

TEST_F(ClockDay, RandomEventAtADrawnPlace) {
    // Written before LoadLogic so that the hourly event can find the book. The second condition
    // names the place it belongs to.
    WriteIdx("AtPark.idx", {"无限制", "公园", "无", "无", "无", "无次数限制"});
    LoadLogic(Logic());
    startAt(2010, 3, 4, 9, 30);
    // The rows build on each other: when nothing is drawn, the place stays as the row before left
    // it, here Park. The last draw, 8 + 13 = 21, has to land on the same place as 8.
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
    // Each row takes the next full hour, because the event comes with an hour change.
    int hour = 10;
    for (const Case& c : cases) {
        // Clearing the calls limits the record to this row's tick. The page is set again per row
        // because a played scene also switches to Cinema.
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
    // These edits follow startAt, since the load fills in the plan and the running flag itself.
    Player().plan[1] = kActivityHairdressing;
    Player().planRunning = true;
    QueueRandom({0, 9});
    tickAt(2010, 3, 4, 4, 0);  // slot 1 begins: first Hairdressing slot
    // Beginning slot 1 raises the Hairdressing count to 1, which earns the title. That request has
    // to be made before the one for the book at the shop.
    std::vector<std::string> expected = {"InternalBook_NewImpression|干干净净", "Data\\Game\\Books\\AtShop.book|START"};
    EXPECT_EQ(seam.scenes(), expected);
}

TEST_F(ClockDay, WorkTitleCountsOneDayOnly) {
    // Both rows add up to five Work slots. The second has three before midnight and two after, and
    // as the day change zeroes the Work count, it gets no further than 3 and the title needs 5.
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
        // The card is closed before its file is deleted, so the next load finds no stored player
        // instead of the one left by the row before.
        CloseMemoryCards();
        DeleteFileA("Misc\\0.qmc");
        seam.calls.clear();

        int day = 10;
        for (const std::vector<int>* slots : {&c.day1Slots, &c.day2Slots}) {
            // The first day begins with a load, the second with a tick, so one running game
            // crosses midnight without a restart.
            if (day == 10)
                startAt(2010, 3, day, 0, 30);
            else
                tickAt(2010, 3, day, 0, 30);
            // The day change emptied the plan and stopped it, so on day two the listed slots are
            // the ones with Work, and StartPlan has to be called again.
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

// Thirteen draws first give place i the code i % 5. Then the time of day decides how many coins
// are drawn, and a 1 overrides one place. At hour 9 three 1s set place 3 to 2, place 6 to 3 and
// place 12 to 1; at hour 2 a single coin decides whether place 10 gets 3.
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
        // Brings the new time into Clock() without a tick, so no minute or hour event uses up the
        // values queued next.
        ReadClock(Clock());
        QueueRandom({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        for (int coin : c.coins) QueueRandom({coin});
        PlaceCharacters(Logic());
        for (int i = 0; i < 13; ++i) EXPECT_EQ(Logic().charactersAt[i], c.expected[i]) << c.hour << " place " << i;
        // Values left over would mean that fewer coins were drawn than the row lists, which the
        // places alone might not show.
        EXPECT_EQ(RandomLeft(), 0u) << c.hour;
    }
}

TEST_F(ClockDay, MinuteChangeSometimesPlacesCharacters) {
    startAt(2010, 3, 4, 9, 0);
    // Spends the flags of the first tick before any value is queued.
    tickAt(2010, 3, 4, 9, 0);
    struct Case {
        int draw;
        bool placed;
    } cases[] = {{1, true}, {31, true}, {2, false}, {0, false}};
    int minute = 1;
    for (const Case& c : cases) {
        Logic().charactersAt[7] = 9;  // no character has this code
        // This one value decides whether characters are placed. If they are, the queue is already
        // empty, further draws give 0, and place 7 gets code 0, which differs from the marker 9.
        QueueRandom({c.draw});
        tickAt(2010, 3, 4, 9, minute++);
        EXPECT_EQ(Logic().charactersAt[7] != 9, c.placed) << c.draw;
        while (RandomLeft()) LogicRandom();
    }
}

namespace {

// Minutes from 2010-03-04 00:00.
constexpr int At(int day, int hour, int minute) { return (day * 24 + hour) * 60 + minute; }

// Both times are minutes as At gives them: At(1, 1, 15) = 25 * 60 + 15 = 1515 stands for 1:15 the
// next day.
struct Restart {
    int closed, started;  // the game is shut down at `closed` and started again at `started`
};

// What an unbroken run and one with restarts must agree on. memcmp goes over the whole
// PlayerStats, so a field added there is compared without a change here, as long as the struct has
// no padding.
struct DayResult {
    PlayerStats stats;
    uint32_t plan[kDaySlots];
    bool running;
    size_t scenes;
    bool operator==(const DayResult& o) const {
        return std::memcmp(&stats, &o.stats, sizeof stats) == 0 && std::memcmp(plan, o.plan, sizeof plan) == 0 &&
               running == o.running && scenes == o.scenes;
    }
};

// Lets gtest print both results in words when a comparison fails. It has to stay in the namespace
// of DayResult to be found.
std::ostream& operator<<(std::ostream& out, const DayResult& r) {
    out << "intel " << r.stats.intellectuality << " charm " << r.stats.charm << " strength " << r.stats.strength
        << " health " << r.stats.health << " work " << r.stats.work << " money " << r.stats.money << " counts";
    for (int32_t n : r.stats.activityCount) out << " " << n;
    out << " plan";
    for (uint32_t k : r.plan) out << " " << k;
    return out << (r.running ? " running" : " stopped") << " scenes " << r.scenes;
}

}  // namespace

class ClockRestart : public ClockDay {
protected:
    // Splits minutes since midnight of March 4 into date and time: 1530 is one day and 90 minutes,
    // so March 5, 1:30. The day isn't carried into the next month, so the range ends with March.
    static void setAt(int minutes) {
        SetClock(2010, 3, 4 + minutes / 1440, minutes % 1440 / 60, minutes % 60);
    }
    // A day of Stocks, Hairdressing, Work and Sleep started at 9:20, ticked every five minutes up to
    // 1:30 the next day; at each restart the shutdown saves and the next start loads from the card.
    DayResult play(int32_t strength, const std::vector<Restart>& restarts) {
        Player() = PlayerRecord{};
        Clock() = GameClock{};
        CloseMemoryCards();
        DeleteFileA("Misc\\0.qmc");
        seam.calls.clear();
        setAt(At(0, 9, 10));
        LoadPlayer(Player());
        Player().strength = strength;
        // This tick runs before there is a plan, so the first tick's flags are spent without
        // applying an hour.
        ClockTick();
        const uint32_t plan[kDaySlots] = {kActivityStocks, kActivityStocks, kActivityStocks, kActivityHairdressing,
                                          kActivityWork, kActivitySleep};
        std::memcpy(Player().plan, plan, sizeof plan);
        setAt(At(0, 9, 20));
        ReadClock(Clock());
        // Applies the finished hours 0 to 8. Hour 9 has already begun and is skipped, so the first
        // hour applied live is 10.
        StartPlan(Player());
        size_t next = 0;
        for (int t = At(0, 9, 25); t <= At(1, 1, 30); t += 5) {
            setAt(t);
            ClockTick();
            // A closing time has to lie on the five-minute grid and after the previous start, or
            // this comparison doesn't match and the restart is silently left out.
            if (next < restarts.size() && restarts[next].closed == t) {
                // The order copies a real shutdown: save while the state exists, clear the
                // globals, close the card, then load at the later time.
                SavePlayer(Player());
                Player() = PlayerRecord{};
                Clock() = GameClock{};
                CloseMemoryCards();
                // The jump skips the ticks in between, so hours that began while the game was
                // closed are left to LoadPlayer.
                t = restarts[next++].started;
                setAt(t);
                LoadPlayer(Player());
                ClockTick();
            }
        }
        DayResult r;
        r.stats = Player();
        std::memcpy(r.plan, Player().plan, sizeof r.plan);
        r.running = Player().planRunning;
        r.scenes = seam.scenes().size();
        return r;
    }
};

TEST_F(ClockRestart, RestartsChangeNothingThatOneRunningGameWouldDo) {
    struct Case {
        const char* what;
        // With 50, hours 0 to 8 spend 36 and leave 14. Hours 10, 11 and 12 leave 10, 6 and 2, and
        // hour 13 ends at -2, which brings the blackout.
        int32_t strength;  // 50 faints at 13:00
        std::vector<Restart> restarts;
    } cases[] = {
        {"the same minute", 200, {{At(0, 12, 30), At(0, 12, 30)}}},
        {"the same hour", 200, {{At(0, 12, 10), At(0, 12, 50)}}},
        {"five times in one hour", 200,
         {{At(0, 12, 5), At(0, 12, 10)},
          {At(0, 12, 15), At(0, 12, 20)},
          {At(0, 12, 30), At(0, 12, 35)},
          {At(0, 12, 40), At(0, 12, 45)},
          {At(0, 12, 50), At(0, 12, 55)}}},
        {"across the turn of an hour", 200, {{At(0, 12, 55), At(0, 13, 0)}}},
        {"later the same day", 200, {{At(0, 12, 30), At(0, 17, 45)}}},
        {"the next day", 200, {{At(0, 22, 30), At(1, 1, 15)}}},
        {"right after a blackout", 50, {{At(0, 13, 10), At(0, 13, 40)}, {At(0, 13, 45), At(0, 13, 45)}}},
        {"hours after a blackout", 50, {{At(0, 13, 5), At(0, 15, 20)}}},
    };
    for (const Case& c : cases) {
        const DayResult once = play(c.strength, {});
        EXPECT_EQ(play(c.strength, c.restarts), once) << c.what;
    }
    // The runs do what the day asks: titles are counted per slot begun, the blackout came once.
    DayResult fainted = play(50, {});
    EXPECT_EQ(fainted.scenes, 1u);
    DayResult healthy = play(200, {});
    EXPECT_EQ(healthy.stats.activityCount[kActivityHairdressing - 1], 1);
    EXPECT_EQ(healthy.stats.activityCount[kActivityStocks - 1], 1);  // slot 2 only: the plan began in slot 2
    EXPECT_FALSE(healthy.running);
    // The Work hours 16 to 19 earn 4 * 16 = 64, banked when the day ends.
    EXPECT_GT(healthy.stats.money, 0);
}

TEST_F(ClockDay, ARunningGameComparesWholeDates) {
    // The rows run in order against one game. April 4 has the same day number as March 4, so
    // comparing days alone would miss the change, and January 1 would look earlier without the
    // year. A day change seen by a running game doesn't make up the missed hours 12 to 23:
    // intellectuality stays at 22, unlike after a load.
    struct Step {
        int y, mo, d, h;
        bool dayChanged;
        int32_t intel;  // Stocks all day: 2 a new hour
        bool running;
    } steps[] = {
        {2010, 3, 4, 10, false, 20, true},
        {2010, 3, 3, 11, false, 20, true},  // set back a day: nothing applied, nothing reset
        {2010, 3, 4, 10, false, 20, true},  // back to the day: hour 10 was applied already
        {2010, 3, 4, 11, false, 22, true},
        {2010, 4, 4, 11, true, 22, false},  // asleep exactly a month: a new day
        {2010, 4, 4, 12, false, 22, false},
        {2011, 1, 1, 12, true, 22, false},  // earlier month and day of a later year
    };
    startAt(2010, 3, 4, 9, 40);
    tickAt(2010, 3, 4, 9, 40);
    for (uint32_t& k : Player().plan) k = kActivityStocks;
    StartPlan(Player());  // hours 0..8
    tickAt(2010, 3, 4, 10, 0);  // hour 10
    for (const Step& s : steps) {
        tickAt(s.y, s.mo, s.d, s.h, 30);
        EXPECT_EQ(Clock().dayChanged, s.dayChanged) << s.mo << "-" << s.d << " " << s.h;
        EXPECT_EQ(Player().intellectuality, s.intel) << s.mo << "-" << s.d << " " << s.h;
        EXPECT_EQ(Player().planRunning, s.running) << s.mo << "-" << s.d << " " << s.h;
    }
}
