/*
 * Moves the game along with the local time and keeps its logic state on the memory card. ClockTick
 * compares the time with the last values in the shared GameClock; a change settles the player's
 * running plan first, then leads to title checks, hourly scenes or a new placing of characters.
 * These steps and ApplyReward work on a LogicState, of which Logic() holds the game's single
 * instance. LoadLogic fills it from four card records, with defaults for those it cannot read, and
 * SaveLogic writes the same four back.
 */
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "qm_card.h"
#include "qm_logic.h"

namespace {

// A damaged directory entry could claim any length; real lists are a few KiB.
constexpr uint32_t kRecordReadMax = 4u << 20;

const char* const kPerEventRecord = "Logic_PerEvent.dat";
const char* const kContactRecord = "Logic_Contact.dat";
const char* const kCollectionRecord = "Logic_Collection.dat";
const char* const kSystemRecord = "Logic_System.dat";

// Clears the whole field first, because entries go to the card as raw bytes and leftovers after
// the text would go with them. At most 255 bytes are copied, so the last one stays zero.
void setText(char (&dst)[256], const char* src) {
    std::memset(dst, 0, sizeof dst);
    std::strncpy(dst, src, sizeof dst - 1);
}

// The bytes of a record, capped; false when the card has no such record.
bool readRecordBytes(QM_MemoryCard* card, const char* name, std::vector<uint8_t>& out) {
    const QM_CardEntry* entry = card ? FindRecord(card, name) : nullptr;
    if (!entry) return false;
    uint32_t length = std::min(entry->length, kRecordReadMax);
    out.assign(length, 0);
    // A record of length zero counts as read. A list saved empty thus comes back empty instead of
    // getting its defaults again.
    return length == 0 || ReadRecord(card, entry->id, out.data(), length) != 0;
}

void loadTexts(QM_MemoryCard* card, const char* name, std::vector<QM_TextEntry>& list,
               std::initializer_list<const char*> defaults) {
    list.clear();
    std::vector<uint8_t> bytes;
    if (!readRecordBytes(card, name, bytes)) {
        for (const char* d : defaults) {
            QM_TextEntry t;
            setText(t.text, d);
            list.push_back(t);
        }
        return;
    }
    // Only whole entries are taken; a shorter tail is dropped.
    for (size_t off = 0; off + sizeof(QM_TextEntry) <= bytes.size(); off += sizeof(QM_TextEntry)) {
        QM_TextEntry t;
        std::memcpy(&t, bytes.data() + off, sizeof t);
        // The bytes may fill the field without a terminator, so one is forced before the text is
        // used as a string.
        t.text[sizeof t.text - 1] = '\0';
        list.push_back(t);
    }
}

template <typename T>
void writeList(QM_MemoryCard* card, const char* name, const std::vector<T>& list) {
    static const uint8_t empty = 0;
    // data() of an empty vector may be null, so a static byte gives WriteRecord a real address to
    // go with length 0.
    const void* data = list.empty() ? static_cast<const void*>(&empty) : static_cast<const void*>(list.data());
    WriteRecord(card, name, data, (uint32_t)(list.size() * sizeof(T)));
}

void appendText(std::vector<QM_TextEntry>& list, const char* text) {
    QM_TextEntry t;
    setText(t.text, text);
    list.push_back(t);
}

}  // namespace

GameClock& Clock() {
    static GameClock clock;
    return clock;
}

LogicState& Logic() {
    static LogicState state;
    return state;
}

void ReadClock(GameClock& c) { GetLocalTime(&c.now); }

// Packs a date into decimal digits so that a plain comparison follows the calendar: 14 February
// 2010 gives 20100214. The caps at 99 keep an odd month or day from spilling into the digits above
// it.
uint32_t DateStamp(WORD year, WORD month, WORD day) {
    return (uint32_t)year * 10000u + (uint32_t)std::min<WORD>(month, 99) * 100u + std::min<WORD>(day, 99);
}

// Adds two digits for the hour: 09:00 on 14 February 2010 gives 2010021409.
uint32_t HourStamp(const SYSTEMTIME& t) {
    // Years beyond 4293 would not fit; the clock of a real machine never gets there.
    return DateStamp(std::min<WORD>(t.wYear, 4293), t.wMonth, t.wDay) * 100u + std::min<WORD>(t.wHour, 99);
}

void ClockTick() {
    GameClock& c = Clock();
    c.minuteChanged = c.hourChanged = c.dayChanged = false;
    ReadClock(c);
    if (c.now.wMinute != c.lastMinute) {
        c.lastMinute = c.now.wMinute;
        c.minuteChanged = true;
    }
    if (c.now.wHour != c.lastHour) {
        c.lastHour = c.now.wHour;
        c.hourChanged = true;
    }
    // Minutes and hours react to any difference, but the day only to a later date. Setting the
    // clock back to yesterday does not start a new day.
    if (DateStamp(c.now.wYear, c.now.wMonth, c.now.wDay) > DateStamp(c.lastYear, c.lastMonth, c.lastDay)) {
        c.lastYear = c.now.wYear;
        c.lastMonth = c.now.wMonth;
        c.lastDay = c.now.wDay;
        c.dayChanged = true;
    }

    PlayerRecord& p = Player();
    const uint32_t stamp = HourStamp(c.now);
    if (p.planRunning) {
        // A new day takes precedence over its hour: the tick that crosses midnight resets and
        // banks, and applies no hours itself.
        if (c.dayChanged) {
            ResetDay(p);
            BankWork(p);
        } else if (c.hourChanged && stamp > c.settledHour) {
            // At 09:00 this counts slot 2 (9 / 4) and applies hours 9 to 10. The settledHour test
            // above stops an hour from being applied twice when the clock is set back.
            int hour = c.now.wHour;
            CountSlot(p, hour / 4);
            ApplyHours(p, hour, hour + 1);
            c.settledHour = stamp;
            SavePlayer(p);
        }
    }
    // Moves forward even with no plan running, and never back, so hours that passed before a plan
    // started are not settled by this path later.
    c.settledHour = std::max(c.settledHour, stamp);

    LogicState& s = Logic();
    // Runs after the settling above, so titles and events see the player as this hour left them.
    if (c.hourChanged) {
        s.randomDraw = (uint32_t)(LogicRandom() % 6);
        TitleCheck(s);
        HourlyEvent(s);
    } else if (c.minuteChanged && LogicRandom() % 30 == 1) {
        PlaceCharacters(s);
    }
}

void HourlyEvent(LogicState& s) {
    PlayerRecord& p = Player();
    int hour = std::min<int>(Clock().now.wHour, 23);
    // An exhausted player sleeps from the current slot to the end of the day; at 14:00 that is
    // slot 3 onwards. If the plan had not started, the hours since midnight are applied and it is
    // set running. Strength is set last, over whatever those hours did to it: health 80 gives 20.
    if (p.strength <= 0) {
        RequestScene("InternalBook_Blackout", nullptr);
        for (int slot = hour / 4; slot < kDaySlots; ++slot) {
            p.plan[slot] = kActivitySleep;
            ProjectPlan(p);
        }
        if (!p.planRunning) {
            ApplyHours(p, 0, hour);
            p.planRunning = true;
            SavePlayer(p);
        }
        p.strength = p.health / 4;
        return;
    }
    // Draws 0 to 12: 0 means no event this hour, the rest index kPlaces, whose places count from
    // 1. The place is stored before FirstQualifying looks at the state, and stays even when no
    // entry qualifies.
    int r = LogicRandom() % 13;
    if (r == 0) return;
    setText(s.currentPlace, kPlaces[r].id);
    if (const QM_IndexEntry* e = FirstQualifying(s)) {
        SetBookPath(s, e->bookName, "");
        RequestScene(s.bookPath, "START");
    }
}

// First every place gets a random value from 0 to 4, then each assignment of the current slot
// replaces its place's value on an odd draw. Places are drawn separately, so one character may
// stand at several.
void PlaceCharacters(LogicState& s) {
    for (uint32_t& who : s.charactersAt) who = (uint32_t)(LogicRandom() % 5);

    struct Assignment {
        int place;
        uint32_t character;
    };
    static const Assignment bySlot[kDaySlots][3] = {
        {{10, 3}},
        {{5, 1}, {10, 3}, {9, 2}},
        {{12, 1}, {6, 3}, {3, 2}},
        {{9, 1}, {6, 3}, {3, 2}},
        {{5, 1}, {8, 2}},
        {{5, 3}},
    };
    int slot = std::min<int>(Clock().now.wHour, 23) / 4;
    for (const Assignment& a : bySlot[slot]) {
        // Rows with fewer than three assignments are filled up with zeros, so place 0 marks the
        // end.
        if (a.place == 0) break;
        if (LogicRandom() % 2 == 1) s.charactersAt[a.place] = a.character;
    }
}

// Text that is null or lacks a leading '#' asks for nothing and returns true. "#C夏蓝" adds the
// contact 夏蓝; neither list is checked for duplicates. A lone "#" falls to the default case and
// returns false.
bool ApplyReward(LogicState& s, const char* text) {
    if (!text || text[0] != '#') return true;
    const char* rest = text[1] ? text + 2 : text + 1;
    switch (text[1]) {
    case 'C':
        appendText(s.contacts, rest);
        return true;
    case 'L':
        appendText(s.perEvents, rest);
        return true;
    case 'U': {
        char name[256];
        setText(name, rest);  // compared as cut to 255 bytes, as it would be stored
        for (QM_CollectionRow& row : s.collection) {
            if (std::strcmp(row.name, name) == 0) {
                row.locked = 0;
                return true;
            }
        }
        return false;
    }
    default:
        return false;
    }
}

void LoadLogic(LogicState& s) {
    ScanIndex(s, kBooksFolder);
    QM_MemoryCard* card = MemoryCard();

    loadTexts(card, kPerEventRecord, s.perEvents, {});
    loadTexts(card, kContactRecord, s.contacts, {"小妹", "老爸", "老妈"});

    std::vector<uint8_t> bytes;
    // A readable record replaces the collection as it stands; default rows missing from it are not
    // added.
    if (readRecordBytes(card, kCollectionRecord, bytes)) {
        s.collection.clear();
        for (size_t off = 0; off + sizeof(QM_CollectionRow) <= bytes.size(); off += sizeof(QM_CollectionRow)) {
            QM_CollectionRow row;
            std::memcpy(&row, bytes.data() + off, sizeof row);
            row.name[sizeof row.name - 1] = '\0';
            row.text[sizeof row.text - 1] = '\0';
            s.collection.push_back(row);
        }
    } else {
        BuildDefaultCollection(s);
    }

    if (readRecordBytes(card, kSystemRecord, bytes)) {
        std::memset(s.impression, 0, sizeof s.impression);
        std::memcpy(s.impression, bytes.data(), std::min(bytes.size(), sizeof s.impression));
        s.impression[sizeof s.impression - 1] = '\0';
    } else {
        setText(s.impression, "无");
    }
}

// Without a card nothing is written and the caller is not told. The random draw, current place,
// book path and character places are not among the records.
void SaveLogic(const LogicState& s) {
    QM_MemoryCard* card = MemoryCard();
    if (!card) return;
    writeList(card, kPerEventRecord, s.perEvents);
    writeList(card, kContactRecord, s.contacts);
    writeList(card, kCollectionRecord, s.collection);
    WriteRecord(card, kSystemRecord, s.impression, sizeof s.impression);
}
