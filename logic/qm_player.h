// The player: six attributes, banked money, activity and visit counters, the day's plan of six
// four-hour slots, and the profile strings; stored on the memory card as "Player.dat".
#pragma once

#include <cstdint>

// Activity kinds held in the plan; 0 is an empty slot.
enum QM_Activity : uint32_t {
    kActivityNone = 0,
    kActivityStocks = 1,
    kActivityInfo = 2,
    kActivityPainting = 3,
    kActivityWrite = 4,
    kActivityHairdressing = 5,
    kActivityDressing = 6,
    kActivityOuting = 7,
    kActivitySport = 8,
    kActivityWork = 9,
    kActivitySleep = 10,
};
constexpr int kActivityKinds = 10;
constexpr int kDaySlots = 6;
constexpr int kPlayerPlaces = 12;
constexpr int kAttributeTop = 400;    // attributes grow only while below this
constexpr int32_t kMoneyCap = 9999999;
constexpr int kProfileBytes = 25;     // 24 bytes of text and the terminating zero

// The attributes and counters: the block the projection copies and "Player.dat" stores as 29 words.
struct PlayerStats {
    int32_t intellectuality = 0;
    int32_t sensibility = 0;
    int32_t charm = 0;
    int32_t strength = 0;  // current stamina; blackout at 0 or below
    int32_t work = 0;      // today's pay, banked at the end of the day
    int32_t health = 0;    // ceiling of strength
    int32_t money = 0;
    int32_t activityCount[kActivityKinds] = {};  // kinds 1..10
    int32_t visitCount[kPlayerPlaces] = {};      // places 1..12
};
static_assert(sizeof(PlayerStats) == 116);

struct PlayerRecord : PlayerStats {
    PlayerStats projection;                // the stats after a whole day of the plan (ProjectPlan)
    uint32_t plan[kDaySlots] = {};         // activity kind of each slot
    char name[kProfileBytes] = {};
    char gender[kProfileBytes] = {};
    char height[kProfileBytes] = {};
    char age[kProfileBytes] = {};
    char weight[kProfileBytes] = {};
    char starSign[kProfileBytes] = {};
    char temperament[kProfileBytes] = {};
    int32_t countedSlot = -1;              // slot whose activity was counted last; -1 none
    bool planRunning = false;
};

// The single record, zero-filled with countedSlot -1 on first use.
PlayerRecord& Player();

// A new player: strength and health 200, the default profile, everything else 0.
void SetPlayerDefaults(PlayerRecord& p);

// Reads "Player.dat" from the memory card and catches up the hours after the saved one up to the
// present one (counting their slots); also sets up the game clock so that its first tick goes on
// from the saved moment. Without a stored record the defaults are used.
void LoadPlayer(PlayerRecord& p);
// Writes "Player.dat" (332 bytes, with the clock's current reading) and the counted slot
// ("PlayerSlot.dat"); nothing when no card can be opened.
void SavePlayer(const PlayerRecord& p);

// The effect of one hour of activity `kind` on s, including the health loss at exactly 0 stamina.
void ApplyHourEffect(PlayerStats& s, uint32_t kind);
// Applies the plan for every hour h with from <= h < to, within 0..23.
void ApplyHours(PlayerRecord& p, int from, int to);
// Recomputes the projection: the current stats after all 24 hours of the plan.
void ProjectPlan(PlayerRecord& p);
// Starts the plan: hours of today before the clock's current hour count as done; saves.
void StartPlan(PlayerRecord& p);
// Counts the activity of a slot that has just begun, once per slot change.
void CountSlot(PlayerRecord& p, int slot);
// Moves today's pay into the bank, capped at kMoneyCap.
void BankWork(PlayerRecord& p);
// Ends the day's plan: empty plan and projection, daily counters (Work, Sleep, visits) cleared.
void ResetDay(PlayerRecord& p);
