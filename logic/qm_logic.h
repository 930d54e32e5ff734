// The logic side of the game: places and characters, the collection of titles, items and actors, the
// trigger index that chooses books, the game clock with its hourly and daily events, and the logic records.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "qm_page_seam.h"
#include "qm_player.h"

// ---- places and characters ----

struct QM_Place {
    const char* id;         // "Park"
    const char* name;       // name in conditions and on the map
    const char* mapButton;  // skin control of the map page
    bool open;              // reachable from the map
};
constexpr int kPlaceCount = 12;
// Index 0 is "no known place" (all fields empty); 1..12 the town's places.
extern const QM_Place kPlaces[kPlaceCount + 1];
// Index of a place id (1..12), 0 when it is none of them.
int PlaceIndexOfId(const char* id);

// Character codes: 0 nobody, 1..4 the characters conditions know by name.
constexpr int kCharacterCount = 4;
extern const char* const kCharacterNames[kCharacterCount + 1];  // [0] is ""

constexpr const char* kBooksFolder = "Data\\Game\\Books\\";
constexpr int kSceneTextMax = 49;   // the scene page holds 49 characters of book path and of section label
constexpr int kBookNameMax = 33;    // kSceneTextMax minus the books folder prefix

// ---- records held by LogicState ----

enum QM_CollectionKind : uint32_t { kCollectImpression = 0, kCollectItem = 1, kCollectActor = 2 };

#pragma pack(push, 1)
struct QM_CollectionRow {
    uint8_t locked;       // 1 not yet earned
    uint8_t isNew;        // 1 until the album sees the row worn
    uint8_t reserved[2];
    uint32_t kind;        // QM_CollectionKind
    char name[256];       // key of rewards, awards and the worn title
    char text[256];       // description of a title, picture path of an item or actor
};
#pragma pack(pop)
static_assert(sizeof(QM_CollectionRow) == 520);

struct QM_TextEntry {
    char text[256];
};
static_assert(sizeof(QM_TextEntry) == 256);

// One valid .idx file: six conditions and the book they guard.
struct QM_IndexEntry {
    char Time[256];
    char Option[256];
    char Actor[256];
    char PerEvent[256];
    char Impression[256];
    char Flag[256];
    char bookName[256];
};

struct LogicState {
    char bookPath[512] = {};      // the book the last choice picked
    char currentPlace[256] = {};  // place id the player is at
    char impression[256] = {};    // worn title, "无" when none
    uint32_t charactersAt[kPlaceCount + 1] = {};  // character code at each place index
    uint32_t randomDraw = 0;      // 0..5 drawn every hour; the time condition "随机" consumes it
    std::vector<QM_IndexEntry> index;
    std::vector<QM_TextEntry> perEvents;
    std::vector<QM_TextEntry> contacts;
    std::vector<QM_CollectionRow> collection;
};

// The single logic state, empty on first use.
LogicState& Logic();

// The pseudo-random source of the logic: std::rand unless replaced (null restores it). Values are >= 0.
void SetLogicRandom(int (*source)());
int LogicRandom();

// ---- collection and titles ----

constexpr int kDefaultCollectionRows = 47;
// Fills `collection` with the 47 rows a new game starts with, all locked and new.
void BuildDefaultCollection(LogicState& s);
// Awards the titles whose activity count has reached its value exactly.
void TitleCheck(LogicState& s);
// Unlocks the impression row `name` and announces it; true when such a row exists (earned or not).
bool AwardTitle(LogicState& s, const char* name);

// ---- trigger index ----

// Rebuilds `index` from the .idx files of folder, in listing order.
void ScanIndex(LogicState& s, const char* folder);
// Tests the six conditions in file order; a passing "随机" consumes the draw.
bool EntryQualifies(LogicState& s, const QM_IndexEntry& e);
// The first entry of `index` that qualifies, or null.
const QM_IndexEntry* FirstQualifying(LogicState& s);
// Goes to placeId and picks its book: the first qualifying entry, else the place's own book.
bool ChooseBook(LogicState& s, const char* placeId);
// bookPath = books folder + name (at most 255 bytes of it) + extension.
void SetBookPath(LogicState& s, const char* name, const char* extension);
// Goes to a place from the map and plays its book; false when the book could not be handed over.
bool VisitPlace(const char* placeId);
// Plays a book from a section label (either may be null: not given), or parks the request while the
// game is minimized. False when nothing was requested: no seam, or a value longer than the scene page holds.
bool RequestScene(const char* book, const char* section);

// ---- game clock ----

struct GameClock {
    SYSTEMTIME now = {};
    WORD lastMinute = 0;
    WORD lastHour = 0;
    WORD lastDay = 0;
    // With lastDay the latest date seen: only a later date is a new day, so a clock set back
    // (or a machine that slept exactly a month) neither ends nor repeats a day.
    WORD lastMonth = 0;
    WORD lastYear = 0;
    // The latest hour (HourStamp) whose plan work is done: an hour is applied and its slot
    // counted only once, however often the game starts or the clock goes back.
    uint32_t settledHour = 0;
    bool minuteChanged = false;
    bool hourChanged = false;
    bool dayChanged = false;
};

// A date or an hour as one number that grows with time: yyyymmdd and yyyymmddhh.
uint32_t DateStamp(WORD year, WORD month, WORD day);
uint32_t HourStamp(const SYSTEMTIME& t);

GameClock& Clock();
// Reads the local time into now; flags and remembered values stay.
void ReadClock(GameClock& c);
// Once per main-loop iteration: raises the change flags and runs the hourly and daily work.
void ClockTick();

// ---- logic records and rewards ----

// Scans the trigger index of the books folder and reads the four logic records (defaults where missing).
void LoadLogic(LogicState& s);
// Writes the four logic records to the memory card.
void SaveLogic(const LogicState& s);
// Applies one reward string of a scene: "#C" contact, "#L" event mark, "#U" unlock.
bool ApplyReward(LogicState& s, const char* text);
// Once an hour: the blackout when stamina is spent, otherwise a random event at a random place.
void HourlyEvent(LogicState& s);
// Puts a character (or nobody) at every place, then the characters' usual places by the time of day.
void PlaceCharacters(LogicState& s);
