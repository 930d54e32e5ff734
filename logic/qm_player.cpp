#include "qm_player.h"

#include <windows.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstring>

#include "qm_card.h"
#include "qm_logic.h"

namespace {

// "Player.dat" as stored on the card: little-endian, no padding.
#pragma pack(push, 1)
struct PlayerFile {
    int32_t stats[29];
    char profile[7][kProfileBytes];
    uint32_t plan[kDaySlots];
    uint8_t planRunning;
    uint16_t savedTime[8];  // year, month, day of week, day, hour, minute, second, milliseconds
};
#pragma pack(pop)
static_assert(sizeof(PlayerFile) == 332);
static_assert(offsetof(PlayerFile, profile) == 116);
static_assert(offsetof(PlayerFile, plan) == 291);
static_assert(offsetof(PlayerFile, planRunning) == 315);
static_assert(offsetof(PlayerFile, savedTime) == 316);
static_assert(sizeof(SYSTEMTIME) == 16);
static_assert(std::endian::native == std::endian::little, "the stored form is copied as it is in memory");

constexpr const char* kRecordName = "Player.dat";
// The slot counted last, which "Player.dat" has no room for: without it every start would count
// the running slot once more.
constexpr const char* kSlotRecordName = "PlayerSlot.dat";

char* profileField(PlayerRecord& p, int i) {
    char* const fields[7] = {p.name, p.gender, p.height, p.age, p.weight, p.starSign, p.temperament};
    return fields[i];
}
const char* profileField(const PlayerRecord& p, int i) {
    return profileField(const_cast<PlayerRecord&>(p), i);
}

void copyProfile(char* dst, const char* src) {
    std::memcpy(dst, src, kProfileBytes);
    dst[kProfileBytes - 1] = '\0';  // a stored string may lack its terminator
}

void setProfile(char* dst, const char* text) {
    std::memset(dst, 0, kProfileBytes);
    for (int i = 0; i < kProfileBytes - 1 && text[i]; ++i) dst[i] = text[i];
}

void lower(int32_t& x) {
    if (x > 0) x -= 1;
}
void raise(int32_t& x) {
    if (x < kAttributeTop) x += 2;
}
void spend(PlayerStats& s) {
    if (s.strength > 0) s.strength -= 4;
}

void toFile(const PlayerRecord& p, const SYSTEMTIME& now, PlayerFile& f) {
    std::memset(&f, 0, sizeof f);
    std::memcpy(f.stats, static_cast<const PlayerStats*>(&p), sizeof f.stats);
    for (int i = 0; i < 7; ++i) copyProfile(f.profile[i], profileField(p, i));
    std::memcpy(f.plan, p.plan, sizeof f.plan);
    f.planRunning = p.planRunning ? 1 : 0;
    std::memcpy(f.savedTime, &now, sizeof f.savedTime);
}

void fromFile(const PlayerFile& f, PlayerRecord& p, SYSTEMTIME& saved) {
    std::memcpy(static_cast<PlayerStats*>(&p), f.stats, sizeof f.stats);
    for (int i = 0; i < 7; ++i) copyProfile(profileField(p, i), f.profile[i]);
    std::memcpy(p.plan, f.plan, sizeof p.plan);
    p.planRunning = f.planRunning != 0;
    std::memcpy(&saved, f.savedTime, sizeof saved);
}

}  // namespace

PlayerRecord& Player() {
    static PlayerRecord record;
    return record;
}

void SetPlayerDefaults(PlayerRecord& p) {
    p = PlayerRecord{};
    p.strength = 200;
    p.health = 200;
    const char* const profile[7] = {"007", "男", "183cm", "23岁", "70kg", "水瓶座", "普通"};
    for (int i = 0; i < 7; ++i) setProfile(profileField(p, i), profile[i]);
}

void ApplyHourEffect(PlayerStats& s, uint32_t kind) {
    switch (kind) {
    case kActivityStocks:
    case kActivityInfo:
        lower(s.charm);
        lower(s.sensibility);
        spend(s);
        raise(s.intellectuality);
        break;
    case kActivityPainting:
    case kActivityWrite:
        lower(s.charm);
        lower(s.intellectuality);
        spend(s);
        raise(s.sensibility);
        break;
    case kActivityHairdressing:
    case kActivityDressing:
        lower(s.sensibility);
        lower(s.intellectuality);
        spend(s);
        raise(s.charm);
        break;
    case kActivityOuting:
    case kActivitySport:
        raise(s.health);
        spend(s);
        break;
    case kActivityWork:
        if (s.work < kAttributeTop) s.work += 16;
        spend(s);
        break;
    case kActivitySleep:
        if (s.strength < s.health) {
            // 64-bit so that odd stored values cannot overflow
            s.strength = (int32_t)std::min<int64_t>((int64_t)s.strength + 33, s.health);
        }
        break;
    default:
        break;
    }
    if (s.strength == 0) lower(s.health);
}

void ApplyHours(PlayerRecord& p, int from, int to) {
    // Hours outside the day would index past the plan.
    from = std::max(from, 0);
    to = std::min(to, 24);
    for (int h = from; h < to; ++h) ApplyHourEffect(p, p.plan[h / 4]);
}

void ProjectPlan(PlayerRecord& p) {
    p.projection = static_cast<const PlayerStats&>(p);
    for (int h = 0; h < 24; ++h) ApplyHourEffect(p.projection, p.plan[h / 4]);
}

void StartPlan(PlayerRecord& p) {
    if (p.planRunning) return;
    ApplyHours(p, 0, Clock().now.wHour);
    p.planRunning = true;
    SavePlayer(p);
}

void CountSlot(PlayerRecord& p, int slot) {
    if (slot == p.countedSlot) return;
    if (slot >= 0 && slot < kDaySlots) {
        uint32_t kind = p.plan[slot];
        if (kind >= 1 && kind <= (uint32_t)kActivityKinds && p.activityCount[kind - 1] < INT32_MAX)
            p.activityCount[kind - 1] += 1;
    }
    p.countedSlot = slot;
}

void BankWork(PlayerRecord& p) {
    int64_t sum = (int64_t)p.money + p.work;
    p.work = 0;
    if (sum >= kMoneyCap) sum = kMoneyCap;
    if (sum < INT32_MIN) sum = INT32_MIN;  // only reachable from a damaged record
    p.money = (int32_t)sum;
}

void ResetDay(PlayerRecord& p) {
    std::memset(p.plan, 0, sizeof p.plan);
    p.projection = PlayerStats{};
    p.activityCount[kActivityWork - 1] = 0;
    p.activityCount[kActivitySleep - 1] = 0;
    std::memset(p.visitCount, 0, sizeof p.visitCount);
    p.planRunning = false;
}

void SavePlayer(const PlayerRecord& p) {
    QM_MemoryCard* card = MemoryCard();
    if (!card) return;
    PlayerFile f;
    toFile(p, Clock().now, f);
    WriteRecord(card, kRecordName, &f, sizeof f);
    int32_t slot = p.countedSlot;
    WriteRecord(card, kSlotRecordName, &slot, sizeof slot);
}

namespace {

int32_t loadCountedSlot(QM_MemoryCard* card) {
    const QM_CardEntry* entry = FindRecord(card, kSlotRecordName);
    int32_t slot = -1;
    if (!entry || entry->length != sizeof slot || !ReadRecord(card, entry->id, &slot, sizeof slot)) return -1;
    return slot >= 0 && slot < kDaySlots ? slot : -1;
}

// The hours from..to-1 of a running plan that began while the game was closed, each as the clock
// would have done it: the slot counted as it begins, then the hour applied.
void catchUp(PlayerRecord& p, int from, int to) {
    from = std::max(from, 0);
    to = std::min(to, 24);
    for (int h = from; h < to; ++h) {
        CountSlot(p, h / 4);
        ApplyHourEffect(p, p.plan[h / 4]);
    }
}

void rememberDate(GameClock& clock, const SYSTEMTIME& t) {
    clock.lastYear = t.wYear;
    clock.lastMonth = t.wMonth;
    clock.lastDay = t.wDay;
}

}  // namespace

void LoadPlayer(PlayerRecord& p) {
    GameClock& clock = Clock();
    ReadClock(clock);
    const SYSTEMTIME& now = clock.now;
    rememberDate(clock, now);
    clock.settledHour = 0;  // a new game has played no hour yet

    QM_MemoryCard* card = MemoryCard();
    const QM_CardEntry* entry = card ? FindRecord(card, kRecordName) : nullptr;
    if (!entry) {
        SetPlayerDefaults(p);
        return;
    }

    // A record shorter than 332 bytes keeps the defaults and the present time where it ends, so a cut
    // record cannot bring in garbage or a bogus catch-up.
    PlayerRecord defaults;
    SetPlayerDefaults(defaults);
    PlayerFile f;
    toFile(defaults, now, f);
    uint32_t length = std::min<uint32_t>(entry->length, sizeof f);
    if (length > 0 && !ReadRecord(card, entry->id, &f, length)) {
        SetPlayerDefaults(p);
        return;
    }
    PlayerStats keptProjection = p.projection;
    SYSTEMTIME saved;
    fromFile(f, p, saved);
    p.projection = keptProjection;
    p.countedSlot = loadCountedSlot(card);
    clock.settledHour = HourStamp(now);

    // The saved time is the clock's last reading before the save: every hour up to and including
    // its hour was applied then (or, for a plan started in that hour, is never applied).
    const uint32_t today = DateStamp(now.wYear, now.wMonth, now.wDay);
    const uint32_t savedDay = DateStamp(saved.wYear, saved.wMonth, saved.wDay);
    if (today > savedDay) {
        if (p.planRunning) {
            catchUp(p, saved.wHour + 1, 24);
            BankWork(p);
        }
        ResetDay(p);
        // The first tick sees the hour begin, as a game left running would have.
        clock.lastHour = 24;
        clock.lastMinute = 60;
    } else if (today == savedDay) {
        if (p.planRunning) catchUp(p, saved.wHour + 1, now.wHour + 1);
        // The first tick sees only what changed since the save: nothing when in the same minute.
        clock.lastHour = saved.wHour;
        clock.lastMinute = saved.wMinute;
        clock.settledHour = std::max(clock.settledHour, HourStamp(saved));
    } else {
        // The clock was set back: nothing is applied or reset, and the later date stays the day
        // the game is in until the clock passes it again.
        rememberDate(clock, saved);
        clock.settledHour = HourStamp(saved);
        clock.lastHour = 24;
        clock.lastMinute = 60;
    }
    SavePlayer(p);
}
