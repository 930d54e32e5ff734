// The story in the assembled game folder, read as the scene player reads it: every book a
// visit, a branch or the trigger index can name exists, plays from "START" with known
// commands only, and names only pictures, roles and sounds that the game folder holds.
#include "qm_card.h"
#include "qm_fbl.h"
#include "qm_logic.h"
#include "qm_scene_commands.h"
#include "qm_sound.h"
#include "qw_hooks.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string kGame = QW_TEST_GAME_DIR;
const std::string kBooks = kGame + "/Data/Game/Books/";
const std::string kNobody = "无";

bool Exists(const std::string& path) { return std::ifstream(path, std::ios::binary).good(); }

// Argument kinds of each command the scene player knows: i integer, s string.
const std::map<std::string, std::string>& Commands() {
    static const std::map<std::string, std::string> table = [] {
        std::map<std::string, std::string> t;
        for (const QM_SceneCommand& c : QM_SCENE_COMMANDS) t[c.name] = c.args;
        return t;
    }();
    return table;
}

struct Statement {
    std::string command;
    std::vector<int32_t> ints;
    std::vector<std::string> strings;
};

// Reads a book from "START" to its End; problems go to `faults`.
std::vector<Statement> ReadBook(const std::string& path, std::vector<std::string>& faults) {
    std::vector<Statement> out;
    FblReader r;
    if (!r.openFile(path.c_str())) {
        faults.push_back("cannot open " + path);
        return out;
    }
    const char* label = "START";
    while (const char* name = r.nextCommand(label)) {
        label = nullptr;
        Statement st{name, {}, {}};
        auto known = Commands().find(st.command);
        if (known == Commands().end()) {
            faults.push_back(path + ": unknown command " + st.command);
            continue;
        }
        for (char kind : known->second) {
            if (kind == 'i') {
                int32_t v = 0;
                if (!r.readInt(&v)) faults.push_back(path + ": " + st.command + " lacks an integer");
                st.ints.push_back(v);
            } else {
                const char* s = r.readStringField();
                if (!s) faults.push_back(path + ": " + st.command + " lacks a string");
                st.strings.push_back(s ? s : "");
            }
        }
        out.push_back(st);
    }
    // The authoring tool ends a book with "#End" and its zero byte, which the reader only
    // sees as a name running into the end of the data.
    std::string tail(r.data.get(), r.length);
    while (!tail.empty() && tail.back() == 0) tail.pop_back();
    bool endsInEnd = tail.size() >= 4 && tail.compare(tail.size() - 4, 4, "#End") == 0;
    if (r.error != FBL_OK && !(r.error == FBL_EOF_IN_COMMAND && endsInEnd))
        faults.push_back(path + ": reader stopped with error " + std::to_string(r.error));
    return out;
}

// Slots hold role folders; a branch book goes on with the roles its parent had on stage.
using Slots = std::array<std::string, 3>;

// The game's pages a book may hand the screen to.
const std::set<std::string> kPages = {"Calender", "Active", "Map", "Phone", "Album", "PunchBoard"};

// The dialog box shows 92 bytes of a speech; the rest would be lost.
constexpr size_t kSpeechBytes = 92;
// Its first line takes 46 bytes (whole characters); the second starts where that ends.
constexpr int32_t kFirstLineBytes = 46;
// Marks that may not open a line: a reader sees a stray comma or full stop on the line below.
const char* const kNoLineStart[] = {"，", "。", "！", "？", "、", "；", "：", "）", "」", "』", "…", "～", "~"};

// The mark a speech's second line opens with, if it is one of those; empty otherwise.
std::string SecondLineOpensWithAMark(const std::string& speech) {
    if ((int32_t)speech.size() <= kFirstLineBytes) return "";
    int32_t cut = QM_WholeCharacters(speech.c_str(), (int32_t)speech.size(), kFirstLineBytes);
    for (const char* mark : kNoLineStart)
        if (speech.compare((size_t)cut, std::strlen(mark), mark) == 0) return mark;
    return "";
}

struct Walk {
    std::vector<std::string> faults;
    std::set<std::string> seen;
    std::set<std::string> unlocked;  // names given to #U rewards
    std::set<std::string> marks;     // event marks given by #L rewards
    std::set<std::string> speakers;  // names given to FblSetSpeekerName

    void check(const std::string& file, const std::string& what, const std::string& path) {
        if (!Exists(path)) faults.push_back(file + ": " + what + " not in the game folder: " + path);
    }

    void book(const std::string& name, Slots slots) {
        if (!seen.insert(name).second) return;
        const std::string file = name + ".book";
        if (name.size() + 5 > 33) faults.push_back(file + ": name too long for the scene player");
        std::vector<Statement> body = ReadBook(kBooks + file, faults);
        if (body.empty()) faults.push_back(file + ": plays nothing");
        std::vector<std::string> branches;
        for (const Statement& st : body) {
            const std::string& c = st.command;
            const std::string s0 = st.strings.empty() ? "" : st.strings[0];
            if (c == "FblSetGround") check(file, "ground", kGame + "/Data/Game/Ground/" + s0);
            if (c == "FblSetSpeekerName") speakers.insert(s0);
            if (c == "FblSetCG" && !s0.empty()) check(file, "CG", kGame + "/Data/Game/CG/" + s0);
            if (c == "FblSetBGM" && s0 != "NONE") check(file, "music", kGame + "/Data/Game/BGM/" + s0);
            if (c == "FblSetSE" && s0 != "NONE") check(file, "sound", kGame + "/Data/Game/SE/" + s0);
            if (c == "FblSetRole") {
                // The authoring tool's compiler empties a place with the role "无".
                bool empty = s0 == kNobody;
                if (!empty) check(file, "role", kGame + "/Data/Game/Role/" + s0 + "/Role.fbl");
                if (st.ints[0] < 0 || st.ints[0] > 2) faults.push_back(file + ": role slot out of range");
                else slots[st.ints[0]] = empty ? "" : s0;
            }
            if (c == "FblRoleSaid" && st.ints[0] >= 0) {
                if (st.ints[0] > 2 || slots[st.ints[0]].empty())
                    faults.push_back(file + ": " + c + " " + std::to_string(st.ints[0]) + " with no role set");
            }
            // Empty branches are the compiler's filler for a step without a choice.
            if (c == "FblSetBranch" && !st.strings[1].empty()) branches.push_back(st.strings[1]);
            if (c == "FblAcceptReward" && s0.rfind("#U", 0) == 0) unlocked.insert(s0.substr(2));
            if (c == "FblAcceptReward" && s0.rfind("#L", 0) == 0) marks.insert(s0.substr(2));
            if (c == "FblAddCgToAlbum") check(file, "album picture", kGame + "/Data/Game/CG/" + s0);
            if (c == "FblSwitchStuff" && !kPages.count(s0)) faults.push_back(file + ": no page " + s0);
            if (c == "FblRoleSaid" && st.strings[0].size() > kSpeechBytes)
                faults.push_back(file + ": a speech longer than the dialog box shows: " + st.strings[0]);
            if (c == "FblRoleSaid" && !SecondLineOpensWithAMark(st.strings[0]).empty())
                faults.push_back(file + ": the dialog box's second line opens with a punctuation mark: " + st.strings[0]);
        }
        for (const std::string& target : branches) book(target, slots);
    }
};

const char* const kOpenPlaces[] = {"CoffeeShop", "SowntownB", "PlayerHouse", "Park", "Shop", "AugurHouse"};

TEST(Story, EveryBookTheGameCanNamePlaysAndNamesOnlyWhatExists) {
    Walk walk;
    for (const char* place : kOpenPlaces) walk.book(place, {});
    LogicState state;
    ScanIndex(state, kBooks.c_str());
    for (const QM_IndexEntry& e : state.index) {
        std::string name = e.bookName;
        ASSERT_GT(name.size(), 5u);
        walk.book(name.substr(0, name.size() - 5), {});
    }
    for (const std::string& f : walk.faults) ADD_FAILURE() << f;

    // A scene waiting for an event that no book marks can never play.
    for (const QM_IndexEntry& e : state.index) {
        if (std::string(e.PerEvent) == kNobody) continue;
        EXPECT_TRUE(walk.marks.count(e.PerEvent)) << e.bookName << " waits for " << e.PerEvent << ", which no book gives";
    }

    // Every #U reward must find its row in a new game's collection.
    BuildDefaultCollection(state);
    for (const std::string& name : walk.unlocked) {
        bool found = false;
        for (const QM_CollectionRow& row : state.collection) found |= name == row.name;
        EXPECT_TRUE(found) << "no collection row " << name;
    }
}

TEST(Story, EachOpenPlaceShowsItsGroundBeforeAnyoneSpeaks) {
    for (const char* place : kOpenPlaces) {
        std::vector<std::string> faults;
        std::vector<Statement> body = ReadBook(kBooks + place + ".book", faults);
        bool ground = false, spoke = false;
        for (const Statement& st : body) {
            if (st.command == "FblSetGround") ground = true;
            if (st.command == "FblRoleSaid") {
                EXPECT_TRUE(ground) << place << ": speech over an empty background";
                spoke = true;
                break;
            }
        }
        EXPECT_TRUE(spoke) << place;
    }
}

// Scenewick offers the writer every speaker the default story uses (its list file: texts, each
// ended by a zero).
TEST(Story, EverySpeakerOfTheStoryIsOfferedToWriters) {
    std::ifstream in(kGame + "/Config/SpeekerName.lst", std::ios::binary);
    ASSERT_TRUE(in.good());
    const std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> offered;
    for (size_t at = 0; at < list.size();) {
        size_t end = at;
        while (end < list.size() && list[end]) ++end;
        ASSERT_LT(end, list.size()) << "the last name has no zero";
        offered.insert(list.substr(at, end - at));
        at = end + 1;
    }
    Walk walk;
    for (const char* place : kOpenPlaces) walk.book(place, {});
    LogicState state;
    ScanIndex(state, kBooks.c_str());
    for (const QM_IndexEntry& e : state.index) walk.book(std::string(e.bookName).substr(0, std::strlen(e.bookName) - 5), {});
    ASSERT_FALSE(walk.speakers.empty());
    for (const std::string& speaker : walk.speakers) EXPECT_TRUE(offered.count(speaker)) << speaker;
}

// An earned item or actor shows the picture its row names; a missing one is an empty album page.
TEST(Story, EveryCollectionPictureExists) {
    LogicState state;
    BuildDefaultCollection(state);
    int pictures = 0;
    for (const QM_CollectionRow& row : state.collection) {
        if (row.kind == kCollectImpression) continue;
        std::string path = row.text;
        for (char& c : path)
            if (c == '\\') c = '/';
        EXPECT_TRUE(Exists(kGame + "/" + path)) << row.name << ": " << row.text;
        ++pictures;
    }
    EXPECT_GT(pictures, 0);
}

// Every .idx in the books folder must be one the game accepts: a file it skips is a
// meeting that never happens.
TEST(Story, EveryTriggerIndexFileLoads) {
    std::set<std::string> files;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((kBooks + "*.idx").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do files.insert(fd.cFileName);
        while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    LogicState state;
    ScanIndex(state, kBooks.c_str());
    std::set<std::string> books;
    for (const QM_IndexEntry& e : state.index) books.insert(e.bookName);
    EXPECT_EQ(state.index.size(), files.size());
    for (const std::string& f : files) {
        std::string book = f.substr(0, f.size() - 3) + "book";
        EXPECT_TRUE(books.count(book)) << f << " was skipped";
        EXPECT_TRUE(Exists(kBooks + book)) << f << " names a missing book";
    }
}

#ifdef QW_TEST_SCENEC
// The scene checker over the default books and indexes finds no error (warnings are allowed).
TEST(Story, TheSceneCheckerFindsNoErrorInTheDefaultBooks) {
    std::string out = (std::filesystem::temp_directory_path() / ("qm_scene_check_" + std::to_string(std::random_device{}()))).string();
    std::string cmd = "QUILMAR_DRIVER=headless '" + std::string(QW_TEST_SCENEC) + "' --check --game '" + kGame + "' '" +
                      kBooks + "' >'" + out + "' 2>&1";
    int status = std::system(cmd.c_str());
    std::ifstream in(out, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(out);
    EXPECT_EQ(status, 0) << text;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        EXPECT_NE(line.find(": warning: "), std::string::npos) << line;
}
#endif
// ---- a first week: the story played by a scripted player on a virtual clock ----

SYSTEMTIME g_now{};
DWORD g_ticks = 0;
std::mt19937 g_rng;
DWORD weekTicks() { return g_ticks; }
void weekLocalTime(SYSTEMTIME* out) { *out = g_now; }
void weekSleep(DWORD ms) { g_ticks += ms; }
int weekRandom() { return (int)(g_rng() >> 1); }


void At(int day, int hour, int minute) {
    g_now = SYSTEMTIME{};
    g_now.wYear = 2010;
    g_now.wMonth = 2;
    g_now.wDay = (WORD)(14 + day);
    g_now.wDayOfWeek = (WORD)day;  // 2010-02-14 was a Sunday
    g_now.wHour = (WORD)hour;
    g_now.wMinute = (WORD)minute;
}

// Takes the scene requests the logic makes (hourly events, title announcements, visits).
class RequestSeam : public QM_PageSeam {
public:
    std::vector<std::string> books;
    bool switchTo(const char*) override { return true; }
    const char* currentName() const override { return "Map"; }
    const char* previousName() const override { return "Map"; }
    void setSceneBook(const char* bookPath, const char*) override { books.push_back(bookPath ? bookPath : ""); }
    void parkSceneRequest(const char*, const char*) override {}
};

struct WeekPlayer {
    std::vector<std::string> faults;
    std::vector<std::string> played;           // story books, branches included, in order
    std::map<std::string, std::string> lastAt; // place → the book its last visit played
    std::set<std::string> album, pages;
    int visits = 0;
    unsigned choice = 0;  // branches are taken in turn

    // Plays a book as the scene page would, to its end: rewards, album pictures, page switches,
    // and the branch shown (the chosen branch's book replaces the rest).
    void play(const std::string& path) {
        const std::string folder = kBooksFolder;
        if (path.compare(0, folder.size(), folder) != 0) return;  // the built-in books change nothing
        std::string name = path.substr(folder.size());
        played.push_back(name);
        std::vector<std::string> branches;
        for (const Statement& st : ReadBook(kBooks + name, faults)) {
            const std::string s0 = st.strings.empty() ? "" : st.strings[0];
            if (st.command == "FblAcceptReward") ApplyReward(Logic(), s0.c_str());
            if (st.command == "FblAddCgToAlbum") album.insert(s0);
            if (st.command == "FblSwitchStuff") pages.insert(s0);
            if (st.command == "FblSetBranch" && !st.strings[1].empty()) branches.push_back(st.strings[1]);
            if (st.command == "FblShowBranch" && !branches.empty()) {
                play(folder + branches[choice++ % branches.size()] + ".book");
                return;
            }
        }
    }

    void visit(const char* place, RequestSeam& seam) {
        seam.books.clear();
        ASSERT_TRUE(VisitPlace(place));
        ASSERT_EQ(seam.books.size(), 1u);
        std::string book = seam.books[0];
        seam.books.clear();
        if (lastAt[place] == book) faults.push_back(book + " played twice in a row at " + place);
        lastAt[place] = book;
        ++visits;
        play(book);
    }

    // The phone rings through: the dialled contact is looked up in the index.
    void call(const char* contact) {
        LogicState& s = Logic();
        std::snprintf(s.currentPlace, sizeof s.currentPlace, "%s", contact);
        const QM_IndexEntry* answer = FirstQualifying(s);
        if (!answer) {
            faults.push_back(std::string("nobody answers ") + contact);
            return;
        }
        play(std::string(kBooksFolder) + answer->bookName);
    }
};

bool Unlocked(const char* name) {
    for (const QM_CollectionRow& row : Logic().collection)
        if (std::strcmp(row.name, name) == 0) return !row.locked;
    return false;
}

bool PlayedEver(const WeekPlayer& p, const std::string& book) {
    return std::find(p.played.begin(), p.played.end(), book) != p.played.end();
}

class FirstWeek : public ::testing::Test {
protected:
    RequestSeam seam;
    char savedDir[MAX_PATH] = {};
    std::filesystem::path dir;

    void SetUp() override {
        ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, savedDir), 0u);
        dir = std::filesystem::temp_directory_path() / ("qm_week_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir / "Misc");
        ASSERT_TRUE(SetCurrentDirectoryA(dir.string().c_str()));
        QwTimeHooks hooks{};
        hooks.tickCount = weekTicks;
        hooks.localTime = weekLocalTime;
        hooks.sleep = weekSleep;
        qw_set_time_hooks(&hooks);
        g_rng.seed(20100214);
        SetLogicRandom(weekRandom);
        SetSoundSwitch([] { return false; });
        SetPageSeam(&seam);
        CloseMemoryCards();
    }
    void TearDown() override {
        SetPageSeam(nullptr);
        SetSoundSwitch(nullptr);
        SetLogicRandom(nullptr);
        CloseMemoryCards();
        qw_set_time_hooks(nullptr);
        SetCurrentDirectoryA(savedDir);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

struct Act {
    int hour, minute;
    const char* place;    // a visit, or
    const char* contact;  // a call
};

// Seven days on the virtual clock: a plan of study and drawing every day, the acts at their times,
// and what the album lets the player wear: the title the next scene asks for.
WeekPlayer PlayWeek(RequestSeam& seam, const std::vector<Act>& acts) {
    At(0, 0, 0);
    LoadPlayer(Player());
    LogicState& s = Logic();
    s = LogicState{};
    ScanIndex(s, kBooks.c_str());
    BuildDefaultCollection(s);
    for (const char* family : {"小妹", "老爸", "老妈"}) {
        QM_TextEntry e{};
        std::snprintf(e.text, sizeof e.text, "%s", family);
        s.contacts.push_back(e);
    }
    std::snprintf(s.impression, sizeof s.impression, "无");
    const uint32_t plan[kDaySlots] = {kActivitySleep, kActivitySleep, kActivityInfo,
                                      kActivityPainting, kActivityInfo, kActivityPainting};
    WeekPlayer player;
    for (int d = 0; d < 7; ++d) {
        for (int h = 0; h < 24; ++h) {
            for (int m = 0; m < 60; ++m) {
                At(d, h, m);
                ClockTick();
                for (const std::string& book : seam.books) player.play(book);
                seam.books.clear();
                if (h == 0 && m == 1) {  // a new day's plan
                    std::copy(std::begin(plan), std::end(plan), Player().plan);
                    ProjectPlan(Player());
                    StartPlan(Player());
                }
                if (h == 12 && m == 0) {
                    const char* wear = nullptr;
                    if (Unlocked("白面书生") && !PlayedEver(player, "Arc_Emily3_Sketch.book")) wear = "白面书生";
                    else if (Unlocked("百事通")) wear = "百事通";
                    if (wear) std::snprintf(s.impression, sizeof s.impression, "%s", wear);
                }
                for (const Act& act : acts) {
                    if (act.hour != h || act.minute != m) continue;
                    if (act.place) player.visit(act.place, seam);
                    else player.call(act.contact);
                }
            }
        }
    }
    return player;
}

// The event marks saved in "Logic_PerEvent.dat".
std::set<std::string> SavedMarks() {
    SaveLogic(Logic());
    CloseMemoryCards();
    std::set<std::string> marks;
    if (!OpenMemoryCard()) return marks;
    const QM_CardEntry* rec = FindRecord(MemoryCard(), "Logic_PerEvent.dat");
    if (!rec) return marks;
    std::vector<char> bytes(rec->length);
    if (ReadRecord(MemoryCard(), rec->id, bytes.data(), rec->length) != 1) return marks;
    for (size_t at = 0; at + 256 <= bytes.size(); at += 256) marks.insert(std::string(bytes.data() + at));
    return marks;
}

// A player who goes out at several hours every day and calls in the evening: within seven days one
// heroine's story ends, many scenes are seen, the album keeps the pictures, and no visit plays the
// same book as the visit to that place before it.
TEST_F(FirstWeek, AScriptedPlayerFinishesAnArcAndSeesMuchOfTheTown) {
    WeekPlayer player = PlayWeek(seam, {
        {2, 30, "Park", nullptr},         {7, 30, "Shop", nullptr},          {8, 30, "PlayerHouse", nullptr},
        {9, 30, "SowntownB", nullptr},    {10, 30, "CoffeeShop", nullptr},   {13, 30, "Shop", nullptr},
        {14, 30, "CoffeeShop", nullptr},  {15, 30, "AugurHouse", nullptr},   {16, 30, "Park", nullptr},
        {19, 30, "SowntownB", nullptr},   {20, 30, "CoffeeShop", nullptr},   {21, 0, nullptr, "孟小桃"},
        {21, 30, "Park", nullptr},        {22, 30, "AugurHouse", nullptr},   {23, 30, "PlayerHouse", nullptr},
    });
    for (const std::string& f : player.faults) ADD_FAILURE() << f;

    // The ending's mark is in the saved event list.
    std::set<std::string> marks = SavedMarks();
    const struct {
        const char* ending;
        std::vector<const char*> pictures;
    } arcs[] = {
        {"Arc_Tao5_End.book", {"CG_Tao_Kitchen.qig", "CG_Tao_Rain.qig", "CG01.qig"}},
        {"Arc_Xialan5_End.book", {"CG_Xialan_Lab.qig", "CG02.qig"}},
        {"Arc_Emily5_End.book", {"CG_Emily_Sea.qig", "CG03.qig"}},
        {"Arc_Witch5_End.book", {"CG_Witch_Crystal.qig", "CG04.qig"}},
    };
    int finished = 0;
    for (const auto& arc : arcs) {
        if (!marks.count(arc.ending)) continue;
        ++finished;
        for (const char* picture : arc.pictures) EXPECT_TRUE(player.album.count(picture)) << arc.ending << " " << picture;
    }
    EXPECT_GE(finished, 1);
    // The ending's picture row of the album is earned.
    EXPECT_TRUE(Unlocked("CG01") || Unlocked("CG02") || Unlocked("CG03") || Unlocked("CG04"));

    std::set<std::string> distinct(player.played.begin(), player.played.end());
    EXPECT_GE(distinct.size(), 20u);
    EXPECT_TRUE(PlayedEver(player, "Call_Tao_1.book"));
    EXPECT_TRUE(player.pages.count("PunchBoard"));
    // A worn title brought its own scene.
    bool titleScene = false;
    for (const std::string& b : distinct) titleScene |= b.rfind("Title_", 0) == 0;
    EXPECT_TRUE(titleScene);

    std::printf("first week: %zu plays, %zu distinct books, %d visits, %d endings, album %zu\n", player.played.size(),
                distinct.size(), player.visits, finished, player.album.size());
}

// An evening a day is enough for the fortune teller's story.
TEST_F(FirstWeek, AnEveningADayFinishesTheFortuneTellersStory) {
    WeekPlayer player = PlayWeek(seam, {{0, 30, "PlayerHouse", nullptr}, {19, 30, "AugurHouse", nullptr},
                                        {21, 30, "Park", nullptr}});
    for (const std::string& f : player.faults)
        if (f.find("twice in a row") == std::string::npos) ADD_FAILURE() << f;
    EXPECT_TRUE(SavedMarks().count("Arc_Witch5_End.book"));
    EXPECT_TRUE(player.album.count("CG04.qig"));
}

// ---- the time of day a scene speaks of ----

// A GBK text holds a word when the word starts on a character of the text.
bool HoldsWord(const std::string& text, const std::string& word) {
    for (size_t i = 0; i + word.size() <= text.size(); i += (uint8_t)text[i] >= 0x81 ? 2 : 1)
        if (text.compare(i, word.size(), word) == 0) return true;
    return false;
}

// The periods of the index's Time condition, and the words and ground names that only some of them
// guarantee: a scene may use one only when its Time is one of those periods.
const char* const kPeriods[] = {"时段A(0~6)", "时段B(7~12)", "时段C(13~18)", "时段D(19~24)"};
struct TimeWord {
    const char* word;
    const char* periods;  // letters of the periods that guarantee it; empty: none does
};
const TimeWord kTimeWords[] = {
    {"早上", "B"}, {"上午", "B"}, {"早安", "B"}, {"早晨", "B"}, {"下午", "C"}, {"午后", "C"},
    {"中午", ""},  {"傍晚", ""},  {"黄昏", ""},  {"夕阳", ""},  {"日落", ""},  {"晚霞满天", ""},
    {"晚上", "D"}, {"今晚", "D"}, {"深夜", "A"}, {"凌晨", "A"}, {"半夜", "A"}, {"晚安", "AD"},
    {"月亮", "AD"}, {"月光", "AD"}, {"星空", "AD"}, {"阳光", "BC"}, {"太阳", "BC"}, {"白天", "BC"},
};
const TimeWord kGroundWords[] = {{"_Day", "BC"}, {"_Night", "AD"}, {"_Evening", ""}};

// The period letter of a Time condition; 0 for "随机", "无限制" and anything else.
char PeriodOf(const std::string& time) {
    for (int i = 0; i < 4; ++i)
        if (time == kPeriods[i]) return (char)('A' + i);
    return 0;
}

bool Allowed(const TimeWord& w, char period) { return period && std::strchr(w.periods, period); }

struct SceneWords {
    std::vector<std::string> texts, grounds;
};

// The texts and grounds of a book and of every book its branches lead to: a branch goes on at the
// hour its parent started.
void Gather(const std::string& name, SceneWords& out, std::set<std::string>& seen, std::vector<std::string>& faults) {
    if (!seen.insert(name).second) return;
    for (const Statement& st : ReadBook(kBooks + name + ".book", faults)) {
        if (st.command == "FblRoleSaid") out.texts.push_back(st.strings[0]);
        if (st.command == "FblSetGround") out.grounds.push_back(st.strings[0]);
        if (st.command == "FblSetBranch" && !st.strings[1].empty()) Gather(st.strings[1], out, seen, faults);
    }
}

// The rule checked on a few made-up scenes, so that the table cannot pass everything.
TEST(StoryTime, WordsAndGroundsNeedAPeriodThatGuaranteesThem) {
    const struct {
        const char* time;
        const char* text;
        const char* ground;
        bool fits;
    } cases[] = {
        {"时段B(7~12)", "早上的公园", "Park_01_Day.qig", true},
        {"时段C(13~18)", "早上的公园", "Park_01_Day.qig", false},
        {"时段C(13~18)", "傍晚的钟声", "Park_01_Day.qig", false},
        {"时段D(19~24)", "晚上的海", "Park_01_Night.qig", true},
        {"时段A(0~6)", "晚上的海", "Park_01_Night.qig", false},
        {"时段A(0~6)", "深夜的海", "Park_01_Day.qig", false},
        {"随机", "雾里的钟声", "Park_01_Fog.qig", true},
        {"随机", "雾里的钟声", "Park_01_Night.qig", false},
        {"无限制", "月光下", "Shop_01.qig", false},
        {"时段D(19~24)", "雾中的月光", "Shop_01.qig", true},
    };
    for (const auto& c : cases) {
        char period = PeriodOf(c.time);
        bool fits = true;
        for (const TimeWord& w : kTimeWords) fits &= !HoldsWord(c.text, w.word) || Allowed(w, period);
        for (const TimeWord& w : kGroundWords) fits &= !HoldsWord(c.ground, w.word) || Allowed(w, period);
        EXPECT_EQ(fits, c.fits) << c.time << " " << c.ground;
    }
}

TEST(StoryTime, EveryScenesTextAndGroundFitItsTimeCondition) {
    LogicState state;
    ScanIndex(state, kBooks.c_str());
    ASSERT_FALSE(state.index.empty());
    std::vector<std::string> faults;
    std::map<char, int> periods;
    for (const QM_IndexEntry& e : state.index) {
        std::string book = e.bookName;
        char period = PeriodOf(e.Time);
        ++periods[period];
        SceneWords words;
        std::set<std::string> seen;
        Gather(book.substr(0, book.size() - 5), words, seen, faults);
        for (const std::string& text : words.texts)
            for (const TimeWord& w : kTimeWords)
                if (HoldsWord(text, w.word) && !Allowed(w, period))
                    faults.push_back(book + " (" + e.Time + ") speaks of " + w.word + ": " + text);
        for (const std::string& ground : words.grounds)
            for (const TimeWord& w : kGroundWords)
                if (HoldsWord(ground, w.word) && !Allowed(w, period))
                    faults.push_back(book + " (" + e.Time + ") shows " + ground);
    }
    // The places' own books play whenever nothing else does: at any hour.
    for (const char* place : kOpenPlaces) {
        SceneWords words;
        std::set<std::string> seen;
        Gather(place, words, seen, faults);
        for (const std::string& text : words.texts)
            for (const TimeWord& w : kTimeWords)
                if (HoldsWord(text, w.word)) faults.push_back(std::string(place) + ".book speaks of " + w.word);
        for (const std::string& ground : words.grounds)
            for (const TimeWord& w : kGroundWords)
                if (HoldsWord(ground, w.word)) faults.push_back(std::string(place) + ".book shows " + ground);
    }
    for (const std::string& f : faults) ADD_FAILURE() << f;
    // Each period and the random draw have scenes of their own.
    for (char p : {'A', 'B', 'C', 'D'}) EXPECT_GT(periods[p], 0) << "no scene in period " << p;
    int random = 0;
    for (const QM_IndexEntry& e : state.index) random += std::string(e.Time) == "随机";
    EXPECT_GT(random, 0);
}

// Every kind of condition the index knows is used by some scene.
TEST(StoryTime, EveryConditionKindIsUsed) {
    LogicState state;
    ScanIndex(state, kBooks.c_str());
    std::set<std::string> times, places, actors, flags;
    int events = 0, titles = 0;
    for (const QM_IndexEntry& e : state.index) {
        times.insert(e.Time);
        places.insert(e.Option);
        actors.insert(e.Actor);
        flags.insert(e.Flag);
        events += std::string(e.PerEvent) != kNobody;
        titles += std::string(e.Impression) != kNobody;
    }
    for (const char* t : {"时段A(0~6)", "时段B(7~12)", "时段C(13~18)", "时段D(19~24)", "随机", "无限制"})
        EXPECT_TRUE(times.count(t)) << t;
    for (const char* p : {"小桃甜点", "工科园", "自宅", "公园", "超市", "占卜屋", "无限制"}) EXPECT_TRUE(places.count(p)) << p;
    for (const char* a : {"孟小桃", "Emily", "夏蓝", "王豆妈"}) EXPECT_TRUE(actors.count(a)) << a;
    for (const char* f : {"仅执行一次", "无次数限制"}) EXPECT_TRUE(flags.count(f)) << f;
    EXPECT_GT(events, 0);
    EXPECT_GT(titles, 0);
}

// ---- storyc: the plain-text scenes the story is written in ----

struct StorycRun {
    std::filesystem::path dir;
    int status = -1;
    std::vector<Statement> book;
    std::vector<std::string> faults;
    bool idx = false;
};

StorycRun RunStoryc(const std::string& name, const std::string& source) {
    StorycRun run;
    run.dir = std::filesystem::temp_directory_path() / ("qm_storyc_" + std::to_string(std::random_device{}()) + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(run.dir);
    std::ofstream(run.dir / (name + ".scene"), std::ios::binary) << source;
    std::string cmd = "cd '" + run.dir.string() + "' && QUILMAR_DRIVER=headless '" + std::string(QW_TEST_STORYC) +
                      "' " + name + ".scene out 2>/dev/null";
    run.status = std::system(cmd.c_str());
    std::filesystem::path book = run.dir / "out" / (name + ".book");
    run.idx = std::filesystem::exists(run.dir / "out" / (name + ".idx"));
    if (std::filesystem::exists(book)) run.book = ReadBook(book.string(), run.faults);
    std::error_code ec;
    std::filesystem::remove_all(run.dir, ec);
    return run;
}

std::vector<std::string> Args(const std::vector<Statement>& book, const std::string& command, size_t arg = 0) {
    std::vector<std::string> out;
    for (const Statement& st : book)
        if (st.command == command) out.push_back(arg < st.strings.size() ? st.strings[arg] : "");
    return out;
}

TEST(Storyc, SoundsPicturesAndChoicesLastOneStepPlacesAndMusicStay) {
    StorycRun run = RunStoryc("Two", "# a comment\nrepeat 仅执行一次\nreward #C某人\nreward #U某人\n"
                                     "ground G.qig\nmusic M.wav\nse S.wav\ncg C.qig\nmiddle Emily\nspeaker 中\n"
                                     "branch 去看看 Elsewhere\nsay 一\r\nsay 二\n");
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(run.idx);
    for (const std::string& f : run.faults) ADD_FAILURE() << f;
    EXPECT_EQ(Args(run.book, "FblSetGround"), (std::vector<std::string>{"G.qig", "G.qig"}));
    EXPECT_EQ(Args(run.book, "FblSetBGM"), (std::vector<std::string>{"M.wav", "M.wav"}));
    EXPECT_EQ(Args(run.book, "FblSetSE"), (std::vector<std::string>{"S.wav", "NONE"}));
    EXPECT_EQ(Args(run.book, "FblSetCG"), (std::vector<std::string>{"C.qig", ""}));
    // Three branch places per step; only the first step's first one is a choice.
    EXPECT_EQ(Args(run.book, "FblSetBranch", 1),
              (std::vector<std::string>{"Elsewhere", "", "", "", "", ""}));
    // A carriage return before the line feed is not part of the text.
    EXPECT_EQ(Args(run.book, "FblRoleSaid"), (std::vector<std::string>{"一", "二"}));
    EXPECT_EQ(Args(run.book, "FblAcceptReward"), (std::vector<std::string>{"#C某人", "#U某人", "#LTwo.book"}));
    int middle = 0;
    for (const Statement& st : run.book)
        if (st.command == "FblSetRole" && st.ints[0] == 2 && st.strings[0] == "Emily") ++middle;
    EXPECT_EQ(middle, 2);
}

// What the tool's steps cannot hold goes right before the speech of its step; a branch's book has
// no index and no once-only mark.
TEST(Storyc, AlbumAndPageSwitchStandBeforeTheirStepsSpeech) {
    StorycRun run = RunStoryc("Extra", "index none\nground G.qig\nsay 一\nalbum A.qig\nswitch PunchBoard\nsay 二\nsay 三\n");
    ASSERT_EQ(run.status, 0);
    EXPECT_FALSE(run.idx);
    for (const std::string& f : run.faults) ADD_FAILURE() << f;
    std::vector<std::string> order;
    for (const Statement& st : run.book)
        if (st.command == "FblAddCgToAlbum" || st.command == "FblSwitchStuff" || st.command == "FblRoleSaid")
            order.push_back(st.command + " " + st.strings[0]);
    EXPECT_EQ(order, (std::vector<std::string>{"FblRoleSaid 一", "FblAddCgToAlbum A.qig", "FblSwitchStuff PunchBoard",
                                               "FblRoleSaid 二", "FblRoleSaid 三"}));
    EXPECT_TRUE(Args(run.book, "FblAcceptReward").empty());
}

TEST(Storyc, RefusesScenesTheGameWouldPlayWrongly) {
    const struct {
        const char* why;
        const char* source;
    } cases[] = {
        {"unknown key", "ground G.qig\nsya hello\nsay 一\n"},
        {"double quote in a text", "say 他说\"好\"\n"},
        {"four branches on one step", "branch a A\nbranch b B\nbranch c C\nbranch d D\nsay 一\n"},
        {"branch without a target", "branch onlycaption\nsay 一\n"},
        {"branch after the last step", "say 一\nbranch a A\n"},
        {"nothing said", "ground G.qig\n"},
        {"target too long for the scene player", "branch a ABCDEFGHIJKLMNOPQRSTUVWXYZ0123\nsay 一\n"},
        {"album after the last step", "say 一\nalbum A.qig\n"},
        {"switch without a page", "switch\nsay 一\n"},
        {"index other than none", "index some\nsay 一\n"},
    };
    for (const auto& c : cases) {
        StorycRun run = RunStoryc("Bad", c.source);
        EXPECT_NE(run.status, 0) << c.why;
        EXPECT_TRUE(run.book.empty() && !run.idx) << c.why << ": something was written";
    }
}

}  // namespace
