/*
 * Checks the player's rules from the smallest step up to the stored record. ApplyHourEffect
 * changes the stats for one hour, ApplyHours walks a range of hours through the plan's slots, and
 * ProjectPlan runs a whole day for a preview. CountSlot, ResetDay and BankWork do the bookkeeping
 * around a day. The store tests write Player.dat byte by byte or through SavePlayer and watch
 * LoadPlayer catch up the hours between the saved time and the virtual present.
 */
#include <climits>
#include <cstring>

#include "logic_fixture.h"

namespace {

// A plain aggregate, so a table row can give the stats before and after an hour as two short lists
// in this field order.
struct Six {
    int32_t intel, sens, charm, strength, work, health;
};

// Fields outside the six keep the values a new PlayerStats starts with.
PlayerStats statsOf(const Six& v) {
    PlayerStats s;
    s.intellectuality = v.intel;
    s.sensibility = v.sens;
    s.charm = v.charm;
    s.strength = v.strength;
    s.work = v.work;
    s.health = v.health;
    return s;
}

void expectSix(const PlayerStats& s, const Six& v, const char* what) {
    EXPECT_EQ(s.intellectuality, v.intel) << what;
    EXPECT_EQ(s.sensibility, v.sens) << what;
    EXPECT_EQ(s.charm, v.charm) << what;
    EXPECT_EQ(s.strength, v.strength) << what;
    EXPECT_EQ(s.work, v.work) << what;
    EXPECT_EQ(s.health, v.health) << what;
}

struct HourCase {
    const char* what;
    uint32_t kind;
    Six before;
    Six after;
};

// One hour per row. An activity other than Sleep spends 4 strength if strength is above 0, so 2
// becomes -2 and -2 stays. A raise of 2 is given while the value is below 400: 399 becomes 401,
// 400 stays. Health drops by 1 when strength is exactly 0 at the end of the hour, which is why
// Sleep from 0 costs nothing and -2 costs nothing either. Unknown kinds have no effect of their
// own, but the check for 0 still applies.
const HourCase kHourCases[] = {
    {"fresh player, Stocks", kActivityStocks, {0, 0, 0, 200, 0, 200}, {2, 0, 0, 196, 0, 200}},
    {"Info lowers charm and sensibility", kActivityInfo, {10, 5, 5, 50, 0, 200}, {12, 4, 4, 46, 0, 200}},
    {"Painting", kActivityPainting, {3, 7, 3, 50, 0, 200}, {2, 9, 2, 46, 0, 200}},
    {"Write", kActivityWrite, {1, 0, 1, 50, 0, 200}, {0, 2, 0, 46, 0, 200}},
    {"Hairdressing", kActivityHairdressing, {1, 1, 0, 50, 0, 200}, {0, 0, 2, 46, 0, 200}},
    {"Dressing", kActivityDressing, {4, 4, 398, 50, 0, 200}, {3, 3, 400, 46, 0, 200}},
    {"raise stops at 400", kActivityStocks, {400, 0, 0, 50, 0, 200}, {400, 0, 0, 46, 0, 200}},
    {"raise from 399 reaches 401", kActivityStocks, {399, 0, 0, 50, 0, 200}, {401, 0, 0, 46, 0, 200}},
    {"Outing raises health", kActivityOuting, {0, 0, 0, 50, 0, 200}, {0, 0, 0, 46, 0, 202}},
    {"Sport at 399 health", kActivitySport, {0, 0, 0, 50, 0, 399}, {0, 0, 0, 46, 0, 401}},
    {"Sport at 400 health", kActivitySport, {0, 0, 0, 50, 0, 400}, {0, 0, 0, 46, 0, 400}},
    {"Work earns 16", kActivityWork, {0, 0, 0, 50, 0, 200}, {0, 0, 0, 46, 16, 200}},
    {"Work from 399 gives 415", kActivityWork, {0, 0, 0, 50, 399, 200}, {0, 0, 0, 46, 415, 200}},
    {"Work at 415 earns nothing", kActivityWork, {0, 0, 0, 50, 415, 200}, {0, 0, 0, 46, 415, 200}},
    {"Work with strength 2 goes to -2, health kept", kActivityWork, {0, 0, 0, 2, 0, 200}, {0, 0, 0, -2, 16, 200}},
    {"no spending below zero", kActivityStocks, {0, 0, 0, -2, 0, 200}, {2, 0, 0, -2, 0, 200}},
    {"spending down to exactly 0 costs health", kActivityStocks, {0, 0, 0, 4, 0, 200}, {2, 0, 0, 0, 0, 199}},
    {"Sleep stops at health", kActivitySleep, {0, 0, 0, 190, 0, 200}, {0, 0, 0, 200, 0, 200}},
    {"Sleep at full strength", kActivitySleep, {0, 0, 0, 200, 0, 200}, {0, 0, 0, 200, 0, 200}},
    {"Sleep adds 33", kActivitySleep, {0, 0, 0, 100, 0, 200}, {0, 0, 0, 133, 0, 200}},
    {"Sleep from 0 spares health", kActivitySleep, {0, 0, 0, 0, 0, 200}, {0, 0, 0, 33, 0, 200}},
    {"Sleep never lowers strength above health", kActivitySleep, {0, 0, 0, 250, 0, 200}, {0, 0, 0, 250, 0, 200}},
    {"empty slot at 0 strength costs health", kActivityNone, {0, 0, 0, 0, 0, 200}, {0, 0, 0, 0, 0, 199}},
    {"health does not go below 0", kActivityNone, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
    {"unknown kind at 0 strength", 11, {5, 5, 5, 0, 5, 10}, {5, 5, 5, 0, 5, 9}},
    {"unknown kind", 0xFFFFFFFFu, {5, 5, 5, 9, 5, 10}, {5, 5, 5, 9, 5, 10}},
};

}  // namespace

TEST(PlayerHour, EffectOfOneHour) {
    for (const HourCase& c : kHourCases) {
        PlayerStats s = statsOf(c.before);
        ApplyHourEffect(s, c.kind);
        expectSix(s, c.after, c.what);
    }
}

// Adding 33 to this strength would pass the range of int32_t. The room up to health is just 10, so
// the raise must be limited before the addition, not after.
TEST(PlayerHour, SleepNearIntMaxDoesNotOverflow) {
    PlayerStats s;
    s.strength = INT32_MAX - 10;
    s.health = INT32_MAX;
    ApplyHourEffect(s, kActivitySleep);
    EXPECT_EQ(s.strength, INT32_MAX);
}

TEST(PlayerHour, ApplyHoursUsesTheSlotOfEachHour) {
    PlayerRecord p;
    SetPlayerDefaults(p);
    p.plan[0] = kActivityStocks;    // hours 0-3
    p.plan[3] = kActivityWork;      // hours 12-15
    p.plan[5] = kActivityPainting;  // hours 20-23

    // The range includes from and excludes to, and hour / 4 picks the slot. Hours 2 to 13 hit
    // Stocks twice and Work twice: 4 intellectuality, 32 work, 200 - 4 * 4 = 184 strength. The
    // full day ends at 4 intellectuality because four Painting hours take back 4 of the 8. Bounds
    // outside the day are clipped, so -5 to 2 is hours 0 and 1, and an empty or reversed range
    // does nothing.
    struct Range {
        int from, to;
        int32_t intel, sens, work, strength;
    } ranges[] = {
        {0, 24, 4, 8, 64, 152}, {2, 14, 4, 0, 32, 184},  {13, 13, 0, 0, 0, 200}, {15, 3, 0, 0, 0, 200},
        {-5, 2, 4, 0, 0, 192},  {22, 99, 0, 4, 0, 192}, {12, 16, 0, 0, 64, 184},
    };
    for (const Range& r : ranges) {
        // Each range gets its own copy, so results don't add up from row to row.
        PlayerRecord q = p;
        ApplyHours(q, r.from, r.to);
        EXPECT_EQ(q.intellectuality, r.intel) << r.from << ".." << r.to;
        EXPECT_EQ(q.sensibility, r.sens) << r.from << ".." << r.to;
        EXPECT_EQ(q.work, r.work) << r.from << ".." << r.to;
        EXPECT_EQ(q.strength, r.strength) << r.from << ".." << r.to;
    }
}

TEST(PlayerHour, ProjectionPreviewsTheWholeDayOnACopy) {
    PlayerRecord p;
    SetPlayerDefaults(p);
    p.strength = 10;
    for (uint32_t& k : p.plan) k = kActivityWork;
    // Kept to show that the preview leaves the real stats alone.
    PlayerRecord before = p;
    ProjectPlan(p);
    // 24 Work hours from strength 10: 10, 6, 2, -2, then nothing more is spent
    EXPECT_EQ(p.projection.strength, -2);
    // 24 * 16 = 384. Work is still below 400 at the start of the last hour, so no hour goes
    // unpaid.
    EXPECT_EQ(p.projection.work, 384);
    // Strength goes from 2 to -2 without stopping at 0, so no hour costs health.
    EXPECT_EQ(p.projection.health, 200);
    EXPECT_EQ(p.strength, before.strength);
    EXPECT_EQ(p.work, before.work);

    // The copy's own strength decides: three hours of Stocks to 0, then Sleep brings it back.
    PlayerRecord q;
    SetPlayerDefaults(q);
    q.strength = 12;
    q.plan[0] = kActivityStocks;
    q.plan[1] = kActivityNone;
    ProjectPlan(q);
    // hours 0-2 spend 12, hour 3 spends nothing; every hour from hour 2 on is at exactly 0
    EXPECT_EQ(q.projection.strength, 0);
    // Hours 2 to 23 are 22 hours at exactly 0, each costing 1 health.
    EXPECT_EQ(q.projection.health, 200 - 22);
    EXPECT_EQ(q.projection.intellectuality, 8);
}

// CountSlot remembers one slot, the last one, in countedSlot. Calling it again with that slot does
// nothing, but slot 0 counts a second time once slot 2 has come between. An empty slot is
// remembered without raising a count, and so are 9 and -4, for which there is no plan entry to
// count.
TEST(PlayerDay, CountSlotCountsEachSlotOnce) {
    PlayerRecord p;
    SetPlayerDefaults(p);
    p.plan[0] = kActivityStocks;
    p.plan[2] = kActivitySleep;
    struct Step {
        int slot;
        int32_t stocks, sleep, counted;
    } steps[] = {
        {0, 1, 0, 0}, {0, 1, 0, 0}, {1, 1, 0, 1}, {2, 1, 1, 2}, {0, 2, 1, 0}, {9, 2, 1, 9}, {-4, 2, 1, -4},
    };
    for (const Step& s : steps) {
        CountSlot(p, s.slot);
        EXPECT_EQ(p.activityCount[kActivityStocks - 1], s.stocks) << s.slot;
        EXPECT_EQ(p.activityCount[kActivitySleep - 1], s.sleep) << s.slot;
        EXPECT_EQ(p.countedSlot, s.counted) << s.slot;
    }
}

// The first call counts slot 5 and ResetDay zeroes that count, but countedSlot stays at 5. The
// second call therefore sees a slot it has already handled, and the count remains 0.
TEST(PlayerDay, ResetDayKeepsTheLastCountedSlot) {
    PlayerRecord p;
    SetPlayerDefaults(p);
    p.plan[5] = kActivityWork;
    CountSlot(p, 5);
    ResetDay(p);
    p.plan[5] = kActivityWork;  // next day's plan begins with slot 5 again
    CountSlot(p, 5);
    EXPECT_EQ(p.activityCount[kActivityWork - 1], 0);
}

TEST(PlayerDay, ResetDayClearsOnlyTheDailyCounters) {
    PlayerRecord p;
    SetPlayerDefaults(p);
    // Different start values make a mix-up between two counters visible.
    for (int k = 0; k < kActivityKinds; ++k) p.activityCount[k] = 10 + k;
    for (int i = 0; i < kPlayerPlaces; ++i) p.visitCount[i] = 3;
    for (uint32_t& k : p.plan) k = kActivityOuting;
    ProjectPlan(p);
    p.planRunning = true;
    p.work = 48;
    ResetDay(p);
    // The counts at index 0 to 7 run on over days; those of Work and Sleep start again with each
    // day.
    for (int k = 0; k < 8; ++k) EXPECT_EQ(p.activityCount[k], 10 + k);
    EXPECT_EQ(p.activityCount[kActivityWork - 1], 0);
    EXPECT_EQ(p.activityCount[kActivitySleep - 1], 0);
    for (int i = 0; i < kPlayerPlaces; ++i) EXPECT_EQ(p.visitCount[i], 0);
    for (uint32_t k : p.plan) EXPECT_EQ(k, 0u);
    EXPECT_EQ(p.projection.health, 0);
    EXPECT_EQ(p.projection.strength, 0);
    EXPECT_FALSE(p.planRunning);
    EXPECT_EQ(p.work, 48);  // banking is separate
}

// Money ends at kMoneyCap at most, and work becomes 0 even when part of it no longer fits. At
// kMoneyCap - 33 with 32 to bank, the sum is one below the cap and is kept whole. For INT32_MAX
// the limit has to be applied without first adding the two, as the sum would overflow.
TEST(PlayerDay, BankWorkCapsMoney) {
    struct Case {
        int32_t money, work, expected;
    } cases[] = {
        {0, 32, 32},
        {kMoneyCap - 16, 32, kMoneyCap},
        {kMoneyCap - 32, 32, kMoneyCap},
        {kMoneyCap - 33, 32, kMoneyCap - 1},
        {kMoneyCap, 0, kMoneyCap},
        {INT32_MAX, 16, kMoneyCap},  // a damaged record must not overflow
    };
    for (const Case& c : cases) {
        PlayerRecord p;
        p.money = c.money;
        p.work = c.work;
        BankWork(p);
        EXPECT_EQ(p.money, c.expected) << c.money << "+" << c.work;
        EXPECT_EQ(p.work, 0);
    }
}

namespace {

// "Player.dat" built by hand, byte offset by byte offset.
struct StoredPlayer {
    // 29 words fill bytes 0 to 115: 7 stats, 10 activity counts and 12 visit counts. After them
    // come seven texts of 25 bytes up to 291, six plan words up to 315, the running byte, and 16
    // bytes of time from 316 to 332.
    int32_t words[29] = {};
    std::string profile[7] = {"007", "男", "183cm", "23岁", "70kg", "水瓶座", "普通"};
    uint32_t plan[6] = {};
    uint8_t running = 0;
    uint16_t time[8] = {};

    // The indexes are those of SYSTEMTIME, where entry 2 is the day of the week; it stays 0 here.
    void setTime(int y, int mo, int d, int h, int mi) {
        time[0] = (uint16_t)y;
        time[1] = (uint16_t)mo;
        time[3] = (uint16_t)d;
        time[4] = (uint16_t)h;
        time[5] = (uint16_t)mi;
    }
    // Builds the record with memcpy, because the plan at byte 291 is not aligned for 32-bit words.
    // A short text is padded with zeros; one of 25 bytes or more fills its field and has no
    // terminator, which the test of damaged records makes use of.
    std::string bytes() const {
        std::string b(332, '\0');
        std::memcpy(&b[0], words, 116);
        for (int i = 0; i < 7; ++i) std::memcpy(&b[116 + 25 * i], profile[i].data(), std::min<size_t>(25, profile[i].size()));
        std::memcpy(&b[291], plan, 24);
        b[315] = (char)running;
        std::memcpy(&b[316], time, 16);
        return b;
    }
};

// Indexes into words; times 4 they are byte offsets in the record, so kMoney is found at byte 24.
enum Word { kIntel = 0, kSens, kCharm, kStrength, kWork, kHealth, kMoney };

int32_t wordAt(const std::string& b, size_t offset) {
    int32_t v;
    std::memcpy(&v, b.data() + offset, 4);
    return v;
}

}  // namespace

class PlayerStore : public LogicTest {};

TEST_F(PlayerStore, NoStoredRecordGivesANewPlayerAndSavesNothing) {
    SetClock(2010, 5, 3, 14, 37);
    PlayerRecord& p = Player();
    // A value that must disappear: the load resets the record it is given even when the card holds
    // nothing.
    p.money = 77;
    LoadPlayer(p);
    EXPECT_EQ(p.strength, 200);
    EXPECT_EQ(p.health, 200);
    EXPECT_EQ(p.money, 0);
    EXPECT_EQ(p.countedSlot, -1);
    EXPECT_FALSE(p.planRunning);
    const char* expected[7] = {"007", "男", "183cm", "23岁", "70kg", "水瓶座", "普通"};
    const char* actual[7] = {p.name, p.gender, p.height, p.age, p.weight, p.starSign, p.temperament};
    for (int i = 0; i < 7; ++i) EXPECT_STREQ(actual[i], expected[i]);
    std::string bytes;
    EXPECT_FALSE(GetRecord("Player.dat", bytes));
    EXPECT_EQ(Clock().lastDay, 3);
    // The last hour is left at 0 although it is 14:37, while the day is already the present one. A
    // first tick can so report a new hour but no new day.
    EXPECT_EQ(Clock().lastHour, 0);
}

TEST_F(PlayerStore, SaveWritesTheStoredLayout) {
    SetClock(2011, 7, 9, 21, 5, 44);
    // Puts the virtual time into Clock() before the save, as no tick or load has done so in this
    // test.
    ReadClock(Clock());
    PlayerRecord p;
    SetPlayerDefaults(p);
    p.intellectuality = 11;
    p.money = 123456;
    p.activityCount[0] = 5;
    p.visitCount[11] = 9;
    std::strcpy(p.name, "小明");
    p.plan[0] = kActivityStocks;
    p.plan[5] = kActivitySleep;
    p.planRunning = true;
    p.projection.charm = 99;  // not stored
    SavePlayer(p);

    std::string b;
    ASSERT_TRUE(GetRecord("Player.dat", b));
    ASSERT_EQ(b.size(), 332u);
    EXPECT_EQ(wordAt(b, 0), 11);
    EXPECT_EQ(wordAt(b, 4 * kStrength), 200);
    EXPECT_EQ(wordAt(b, 4 * kMoney), 123456);
    // Byte 28 is word 7, the first after the seven stats; byte 112 is word 28, the last before the
    // texts.
    EXPECT_EQ(wordAt(b, 28), 5);        // activityCount[0]
    EXPECT_EQ(wordAt(b, 112), 9);       // visitCount[11]
    EXPECT_STREQ(b.data() + 116, "小明");
    EXPECT_STREQ(b.data() + 116 + 25, "男");
    EXPECT_STREQ(b.data() + 116 + 150, "普通");
    EXPECT_EQ(wordAt(b, 291), (int32_t)kActivityStocks);
    // The sixth plan word starts at 291 + 5 * 4 = 311 and ends right before the running byte.
    EXPECT_EQ(wordAt(b, 311), (int32_t)kActivitySleep);
    EXPECT_EQ(b[315], 1);
    uint16_t t[8];
    std::memcpy(t, b.data() + 316, 16);
    EXPECT_EQ(t[0], 2011);
    EXPECT_EQ(t[1], 7);
    EXPECT_EQ(t[3], 9);
    EXPECT_EQ(t[4], 21);
    EXPECT_EQ(t[5], 5);
    EXPECT_EQ(t[6], 44);
}

TEST_F(PlayerStore, RoundTripThroughTheCard) {
    SetClock(2011, 7, 9, 8, 0);
    ReadClock(Clock());
    PlayerRecord p;
    SetPlayerDefaults(p);
    p.charm = 41;
    p.work = 48;
    p.activityCount[9] = 2;
    std::strcpy(p.temperament, "热情");
    p.plan[2] = kActivityDressing;
    SavePlayer(p);

    CloseMemoryCards();  // read back from the file, not from memory
    PlayerRecord q;
    // Planted so that a load which touched the projection would show.
    q.projection.charm = 7;
    LoadPlayer(q);
    EXPECT_EQ(q.charm, 41);
    EXPECT_EQ(q.work, 48);
    EXPECT_EQ(q.activityCount[9], 2);
    EXPECT_STREQ(q.temperament, "热情");
    EXPECT_EQ(q.plan[2], (uint32_t)kActivityDressing);
    EXPECT_EQ(q.projection.charm, 7);  // the projection is not stored
    // The last counted slot is not part of the record; a loaded player starts as if no slot had
    // been counted.
    EXPECT_EQ(q.countedSlot, -1);
}

namespace {

// One load: the record's saved time, the present time, and what the player should look like after
// catching up. planKept tells whether slot 0 still holds Stocks.
struct CatchUp {
    const char* what;
    int savedY, savedMo, savedD, savedH;
    int nowY, nowMo, nowD, nowH;
    bool running;
    // expected afterwards
    int32_t intel, work, money;
    bool stillRunning;
    bool planKept;
};

// Within one day the hours after the saved one, up to and including the present one, are applied:
// 11 is Stocks, 12 to 14 are Work, so 2 and 48. On a later date the saved day is finished up to
// hour 23 and its work banked; days in between and the new day add nothing. A week after 2:00 this
// means hours 3 to 23: nine of Stocks for 18, twelve of Work for 192. A stopped plan is cleared on
// a new day, but its work is not banked.
const CatchUp kCatchUps[] = {
    // plan: Stocks all day is slot 0..2, Work in slots 3..5; stored work 32, money 100
    // The saved hour was applied before the save; the hours after it up to the present one began while closed.
    {"same day, running: hours 11..14", 2010, 3, 4, 10, 2010, 3, 4, 14, true, 2, 32 + 48, 100, true, true},
    {"same day, stopped", 2010, 3, 4, 10, 2010, 3, 4, 14, false, 0, 32, 100, false, true},
    {"same hour, running", 2010, 3, 4, 14, 2010, 3, 4, 14, true, 0, 32, 100, true, true},
    {"next day, running: rest of the day, then banked", 2010, 3, 4, 20, 2010, 3, 5, 9, true, 0, 0, 100 + 32 + 48, false,
     false},
    {"next day, stopped: no banking", 2010, 3, 4, 20, 2010, 3, 5, 9, false, 0, 32, 100, false, false},
    {"31 January to 1 February", 2010, 1, 31, 22, 2010, 2, 1, 0, true, 0, 0, 100 + 32 + 16, false, false},
    {"31 December to 1 January", 2010, 12, 31, 23, 2011, 1, 1, 3, true, 0, 0, 100 + 32, false, false},
    {"a week later in the morning", 2010, 3, 4, 2, 2010, 3, 11, 1, true, 18, 0, 100 + 32 + 192, false, false},
    {"a month later, same day of the month", 2010, 3, 4, 20, 2010, 4, 4, 9, true, 0, 0, 100 + 32 + 48, false, false},
    {"a year later, earlier month and day", 2010, 12, 20, 20, 2011, 1, 10, 9, true, 0, 0, 100 + 32 + 48, false, false},
    // A clock set back: nothing applied, nothing reset.
    {"clock set back a day", 2010, 3, 4, 10, 2010, 3, 3, 14, true, 0, 32, 100, true, true},
    {"clock set back a year, later month and day", 2011, 1, 10, 10, 2010, 12, 20, 14, true, 0, 32, 100, true, true},
    {"clock set back within the day", 2010, 3, 4, 14, 2010, 3, 4, 10, true, 0, 32, 100, true, true},
};

}  // namespace

TEST_F(PlayerStore, CatchUpAtLoad) {
    for (const CatchUp& c : kCatchUps) {
        // Closing before deleting makes the next PutRecord start a new card, not go on with the
        // one from the row before.
        CloseMemoryCards();
        DeleteFileA("Misc\\0.qmc");
        StoredPlayer s;
        s.words[kStrength] = 200;
        s.words[kHealth] = 200;
        s.words[kWork] = 32;
        s.words[kMoney] = 100;
        for (int i = 0; i < 3; ++i) s.plan[i] = kActivityStocks;
        for (int i = 3; i < 6; ++i) s.plan[i] = kActivityWork;
        s.running = c.running ? 1 : 0;
        s.setTime(c.savedY, c.savedMo, c.savedD, c.savedH, 20);
        // Written past the logic, so the saved time can differ freely from the virtual present.
        PutRecord("Player.dat", s.bytes());

        SetClock(c.nowY, c.nowMo, c.nowD, c.nowH, 5);
        PlayerRecord p;
        LoadPlayer(p);
        EXPECT_EQ(p.intellectuality, c.intel) << c.what;
        EXPECT_EQ(p.work, c.work) << c.what;
        EXPECT_EQ(p.money, c.money) << c.what;
        EXPECT_EQ(p.planRunning, c.stillRunning) << c.what;
        EXPECT_EQ(p.plan[0] == kActivityStocks, c.planKept) << c.what;
        // A clock set back leaves the game in the later, saved day.
        const bool setBack = c.nowY * 10000 + c.nowMo * 100 + c.nowD < c.savedY * 10000 + c.savedMo * 100 + c.savedD;
        EXPECT_EQ(Clock().lastDay, setBack ? c.savedD : c.nowD) << c.what;

        // the load saves what it caught up, with the present time
        std::string b;
        // The saved hour is the present one in every row, so a second load in the same hour would
        // find nothing more to apply.
        ASSERT_TRUE(GetRecord("Player.dat", b)) << c.what;
        EXPECT_EQ(wordAt(b, 4 * kMoney), c.money) << c.what;
        uint16_t hour;
        std::memcpy(&hour, b.data() + 316 + 8, 2);
        EXPECT_EQ(hour, c.nowH) << c.what;
    }
}

TEST_F(PlayerStore, DamagedRecordsAreReadSafely) {
    StoredPlayer s;
    s.words[kIntel] = 12;
    s.words[kStrength] = 150;
    s.words[kHealth] = 180;
    // 40 bytes are cut to the 25 of the field. The loaded name must end after 24 characters,
    // leaving room for its terminator.
    s.profile[0] = std::string(40, 'A');  // no terminator within its 25 bytes
    s.running = 1;
    s.plan[0] = kActivityStocks;
    s.setTime(2010, 3, 4, 1, 0);
    std::string full = s.bytes();

    // What a short record lacks keeps its default: with 116 bytes the name is still 007, and with
    // 130 bytes it consists of the 14 that are there. The running byte is missing in both, so the
    // plan counts as stopped. Bytes after 332 are ignored, and the full record catches up two
    // Stocks hours: 12 + 4 = 16 intellectuality and 150 - 8 = 142 strength.
    struct Case {
        const char* what;
        std::string record;
        int32_t intel, strength;
        size_t nameLength;
        bool running;
    } cases[] = {
        // a cut record has no stored time to catch up from; the full one catches up hours 2 and 3
        {"only the attribute block", full.substr(0, 116), 12, 150, 3, false},
        {"cut inside the profile", full.substr(0, 130), 12, 150, 14, false},
        {"empty record", std::string(), 0, 200, 3, false},
        {"longer than 332 bytes", full + std::string(100, '\x7f'), 16, 142, 24, true},
    };
    for (const Case& c : cases) {
        CloseMemoryCards();
        DeleteFileA("Misc\\0.qmc");
        PutRecord("Player.dat", c.record);
        // Two hours after the saved time, so a record that still has its time and running flag
        // shows it in the stats.
        SetClock(2010, 3, 4, 3, 0);
        PlayerRecord p;
        LoadPlayer(p);
        EXPECT_EQ(p.strength, c.strength) << c.what;
        EXPECT_EQ(std::strlen(p.name), c.nameLength) << c.what;
        EXPECT_EQ(p.planRunning, c.running) << c.what;
        EXPECT_EQ(p.intellectuality, c.intel) << c.what;
    }
}

TEST_F(PlayerStore, StartPlanCountsTheHoursAlreadyGone) {
    SetClock(2010, 3, 4, 14, 30);
    ReadClock(Clock());
    PlayerRecord& p = Player();
    SetPlayerDefaults(p);
    for (uint32_t& k : p.plan) k = kActivityStocks;
    // The 14 finished hours bring 2 each. Hour 14 has begun but not ended and is not applied. The
    // record is saved right away with the running flag set, so a shutdown after this point can be
    // caught up.
    StartPlan(p);
    EXPECT_EQ(p.intellectuality, 28);  // hours 0..13
    EXPECT_TRUE(p.planRunning);
    std::string b;
    ASSERT_TRUE(GetRecord("Player.dat", b));
    EXPECT_EQ(b[315], 1);

    // Without the check for a running plan, this call would apply hours 0 to 13 again and double
    // the result.
    StartPlan(p);  // already running: nothing more
    EXPECT_EQ(p.intellectuality, 28);
}
