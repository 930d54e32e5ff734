/*
 * Checks how a visit to a place, or a call to a contact, picks the scene book to play. ScanIndex
 * turns .idx files into entries, EntryQualifies tests one entry against the clock, place,
 * characters, events and title, and FirstQualifying takes the first match. ChooseBook stores the
 * resulting path, and RequestScene hands it to the page seam. Testing an entry can change state,
 * because a random condition uses up the current draw, so the order of entries matters.
 */
#include <cstring>

#include "logic_fixture.h"

namespace {

// Taking the array by reference keeps its size known, so a plain pointer will not compile. Text is
// cut at 255 characters and the rest of the field is zeroed.
void setField(char (&dst)[256], const char* src) {
    std::memset(dst, 0, sizeof dst);
    std::strncpy(dst, src, sizeof dst - 1);
}

// The default book name matters to the once-only cases, which look for that same name among past
// events.
QM_IndexEntry entry(const char* time, const char* option, const char* actor, const char* perEvent,
                    const char* impression, const char* flag, const char* book = "Scene01.book") {
    QM_IndexEntry e{};
    setField(e.Time, time);
    setField(e.Option, option);
    setField(e.Actor, actor);
    setField(e.PerEvent, perEvent);
    setField(e.Impression, impression);
    setField(e.Flag, flag);
    setField(e.bookName, book);
    return e;
}

// Adds to the same list that an "#L" reward fills, without going through ApplyReward.
void addEvent(LogicState& s, const char* mark) {
    QM_TextEntry t{};
    setField(t.text, mark);
    s.perEvents.push_back(t);
}

// The defaults describe nine o'clock, no current place, no event and no title worn, so a case
// names only what it changes.
struct World {
    int hour = 9;
    const char* place = "";
    int characterPlace = 0;  // charactersAt[characterPlace] = character
    // 0 means nobody. The cases use 1 for 孟小桃, 2 for Emily, 3 for 夏蓝 and 4 for 王豆妈.
    uint32_t character = 0;
    const char* event = nullptr;
    const char* worn = "无";
    uint32_t draw = 0;
};

struct ConditionCase {
    const char* what;
    QM_IndexEntry e;
    World w;
    bool holds;
};

}  // namespace

class Trigger : public LogicTest {
protected:
    // Replaces the whole state, so events and characters from one case cannot leak into the next.
    // ReadClock must follow SetClock, since it brings the hour just set into Clock().
    void apply(const World& w) {
        LogicState& s = Logic();
        s = LogicState{};
        SetClock(2010, 2, 14, w.hour, 10);
        ReadClock(Clock());
        setField(s.currentPlace, w.place);
        s.charactersAt[w.characterPlace] = w.character;
        if (w.event) addEvent(s, w.event);
        setField(s.impression, w.worn);
        s.randomDraw = w.draw;
    }
};

// Periods include their first hour and exclude their last, whatever the numbers in their labels
// suggest: hour 6 belongs to B although B is labelled 7~12, and hour 0 belongs to A, not D. An
// unknown time fails the entry, but an unknown flag lets it pass, because only the once-only flag
// restricts anything.
TEST_F(Trigger, EveryConditionValue) {
    // The wildcard for time and place; with it the place condition holds even when there is no
    // current place.
    const char* any = "无限制";
    // The wildcard for actor, earlier event and title. As the worn title it means none is worn,
    // and an entry asking for no title also accepts a player who wears one.
    const char* none = "无";
    const char* repeat = "无次数限制";
    // An entry names a place in Chinese while the state holds the English id, so 公园 matches Park
    // but the text Park does not. For a call, the current place holds the contact's name and is
    // compared directly. An actor is looked up by place number, 8 for Park and 9 for Shop; an
    // empty or unknown place counts as number 0. 小魔女 has no code, and must not match the 0 of an
    // empty place.
    const ConditionCase cases[] = {
        {"all open", entry(any, any, none, none, none, repeat), {}, true},
        {"random draw 1", entry("随机", any, none, none, none, repeat), {.draw = 1}, true},
        {"random draw 2", entry("随机", any, none, none, none, repeat), {.draw = 2}, false},
        {"period A at 5", entry("时段A(0~6)", any, none, none, none, repeat), {.hour = 5}, true},
        {"period A at 6", entry("时段A(0~6)", any, none, none, none, repeat), {.hour = 6}, false},
        {"period B at 6", entry("时段B(7~12)", any, none, none, none, repeat), {.hour = 6}, true},
        {"period B at 12", entry("时段B(7~12)", any, none, none, none, repeat), {.hour = 12}, false},
        {"period C at 12", entry("时段C(13~18)", any, none, none, none, repeat), {.hour = 12}, true},
        {"period C at 18", entry("时段C(13~18)", any, none, none, none, repeat), {.hour = 18}, false},
        {"period D at 18", entry("时段D(19~24)", any, none, none, none, repeat), {.hour = 18}, true},
        {"period D at 23", entry("时段D(19~24)", any, none, none, none, repeat), {.hour = 23}, true},
        {"period D at 0", entry("时段D(19~24)", any, none, none, none, repeat), {.hour = 0}, false},
        {"unknown time", entry("早上", any, none, none, none, repeat), {}, false},
        {"place matches", entry(any, "公园", none, none, none, repeat), {.place = "Park"}, true},
        {"place differs", entry(any, "公园", none, none, none, repeat), {.place = "Shop"}, false},
        {"place by English id", entry(any, "Park", none, none, none, repeat), {.place = "Park"}, false},
        {"the contact being called", entry(any, "孟小桃", none, none, none, repeat), {.place = "孟小桃"}, true},
        {"another contact being called", entry(any, "孟小桃", none, none, none, repeat), {.place = "夏蓝"}, false},
        {"a contact's entry on a visit", entry(any, "孟小桃", none, none, none, repeat), {.place = "CoffeeShop"}, false},
        {"an empty place names nobody", entry(any, "", none, none, none, repeat), {.place = ""}, false},
        {"actor at the place", entry(any, "公园", "夏蓝", none, none, repeat),
         {.place = "Park", .characterPlace = 8, .character = 3}, true},
        {"actor elsewhere", entry(any, "公园", "夏蓝", none, none, repeat),
         {.place = "Park", .characterPlace = 9, .character = 3}, false},
        {"other actor at the place", entry(any, "公园", "夏蓝", none, none, repeat),
         {.place = "Park", .characterPlace = 8, .character = 2}, false},
        {"any place, actor at the current one", entry(any, any, "Emily", none, none, repeat),
         {.place = "Shop", .characterPlace = 9, .character = 2}, true},
        {"no current place tests place 0", entry(any, any, "王豆妈", none, none, repeat),
         {.place = "", .characterPlace = 0, .character = 4}, true},
        {"unknown current place tests place 0", entry(any, any, "孟小桃", none, none, repeat),
         {.place = "Moon", .characterPlace = 0, .character = 1}, true},
        {"孟小桃 absent", entry(any, any, "孟小桃", none, none, repeat), {.place = "CoffeeShop"}, false},
        {"actor without a code", entry(any, any, "小魔女", none, none, repeat),
         {.place = "AugurHouse", .characterPlace = 11, .character = 0}, false},
        {"earlier event happened", entry(any, any, none, "E1", none, repeat), {.event = "E1"}, true},
        {"earlier event missing", entry(any, any, none, "E1", none, repeat), {.event = "E2"}, false},
        {"no title asked, none worn", entry(any, any, none, none, none, repeat), {.worn = "无"}, true},
        {"no title asked, one worn", entry(any, any, none, none, none, repeat), {.worn = "优秀职员"}, true},
        {"title asked, none worn", entry(any, any, none, none, "优秀职员", repeat), {.worn = "无"}, false},
        {"title worn", entry(any, any, none, none, "优秀职员", repeat), {.worn = "优秀职员"}, true},
        {"other title worn", entry(any, any, none, none, "优秀职员", repeat), {.worn = "大佬"}, false},
        {"once, not yet played", entry(any, any, none, none, none, "仅执行一次"), {.event = "Other.book"}, true},
        {"once, played", entry(any, any, none, none, none, "仅执行一次"), {.event = "Scene01.book"}, false},
        {"unknown flag", entry(any, any, none, none, none, "每天"), {}, true},
    };
    for (const ConditionCase& c : cases) {
        apply(c.w);
        EXPECT_EQ(EntryQualifies(Logic(), c.e), c.holds) << c.what;
    }
}

// The time condition comes first, and a random one passes only when the draw is 1. Passing
// replaces the draw at once, before the place is tested, so an entry that then fails has still
// used it up. A draw of 3 fails the time, stays 3 and leaves the queued number unread.
TEST_F(Trigger, RandomDrawIsConsumedByAPassingTime) {
    struct Case {
        const char* what;
        uint32_t draw;
        const char* place;  // the entry wants the park
        bool holds;
        uint32_t drawAfter;
        size_t randomLeft;
    } cases[] = {
        {"passes and draws anew", 1, "Park", true, 4, 0},
        {"passes the time, fails the place, still consumed", 1, "Shop", false, 4, 0},
        {"fails: the draw stays", 3, "Park", false, 3, 1},
    };
    for (const Case& c : cases) {
        World w;
        w.place = c.place;
        w.draw = c.draw;
        apply(w);
        // The loop's last step empties the queue, so the count checked below belongs to this case
        // alone.
        QueueRandom({10});  // 10 % 6 = 4
        EXPECT_EQ(EntryQualifies(Logic(), entry("随机", "公园", "无", "无", "无", "无次数限制")), c.holds) << c.what;
        EXPECT_EQ(Logic().randomDraw, c.drawAfter) << c.what;
        EXPECT_EQ(RandomLeft(), c.randomLeft) << c.what;
        while (RandomLeft()) LogicRandom();
    }
}

// A.book passes its time with draw 1, redraws 0 % 6 = 0 and then fails on the place. B.book would
// fit the park but now sees 0. C.book is the first to pass, and D.book, which would pass too, is
// not reached.
TEST_F(Trigger, FirstQualifyingTakesListOrderAfterEarlierDraws) {
    LogicState& s = Logic();
    setField(s.impression, "无");
    setField(s.currentPlace, "Park");
    s.randomDraw = 1;
    s.index.push_back(entry("随机", "超市", "无", "无", "无", "无次数限制", "A.book"));  // consumes, fails
    s.index.push_back(entry("随机", "公园", "无", "无", "无", "无次数限制", "B.book"));  // draw is gone now
    s.index.push_back(entry("无限制", "公园", "无", "无", "无", "无次数限制", "C.book"));
    s.index.push_back(entry("无限制", "无限制", "无", "无", "无", "无次数限制", "D.book"));
    QueueRandom({0});
    const QM_IndexEntry* e = FirstQualifying(s);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->bookName, "C.book");
    EXPECT_EQ(s.randomDraw, 0u);

    s.index.clear();
    EXPECT_EQ(FirstQualifying(s), nullptr);
}

// An index file holds a leading string, then six NUL-terminated conditions. The leading 6, 06 and
// 6x are accepted and 5 is not. The book name is the file name with .book in place of .idx, and
// the extension matches in either case.
TEST_F(Trigger, ScanReadsValidIndexFilesInListingOrder) {
    std::vector<std::string> open = OpenConditions();
    WriteIdx("B.idx", {"无限制", "公园", "夏蓝", "E1", "无", "仅执行一次"});
    WriteIdx("a.idx", open);
    WriteIdx("C06.idx", open, "06");
    WriteIdx("D6x.idx", open, "6x");
    WriteIdx("E5.idx", open, "5");
    WriteIdx("Upper.IDX", open);
    // The folder takes 16 characters and a scene book path may have 49, which leaves 33 for the
    // name: 4 + 24 + 5 = 33 fits, and one more x does not.
    WriteIdx("Long" + std::string(24, 'x') + ".idx", open);   // 33 characters as a book name
    WriteIdx("Long" + std::string(25, 'x') + ".idx", open);   // 34: the scene page could not take it
    // 255 characters is the longest condition that fits its field. The scan does not check whether
    // the value means anything.
    WriteIdx("Max.idx", {std::string(255, 'T'), "无限制", "无", "无", "无", "无次数限制"});

    // Damaged files.
    std::string good = std::string("6") + '\0';
    for (const std::string& c : open) good += c + '\0';
    PutFile("Data\\Game\\Books\\Cut1.idx", good.substr(0, good.size() - 1));  // last NUL missing
    PutFile("Data\\Game\\Books\\Cut2.idx", good.substr(0, 2 + 8));            // ends in the second string
    PutFile("Data\\Game\\Books\\Empty.idx", "");
    PutFile("Data\\Game\\Books\\NoNul.idx", std::string("6") + '\0' + std::string(300, 'x'));
    // The 256-character string is one too long. All six good strings follow it, so its length is
    // the only reason to reject the file, not a shortage of strings.
    PutFile("Data\\Game\\Books\\Over.idx", std::string("6") + '\0' + std::string(256, 'x') + '\0' + good.substr(2));
    // Valid content under another extension, and below it a folder with the right one: neither may
    // become an entry.
    PutFile("Data\\Game\\Books\\Note.txt", good);
    MakeFolder("Data\\Game\\Books\\Folder.idx");

    // The scan must leave the process's current directory as it found it, since the game's other
    // paths are relative.
    char before[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, before);
    LogicState& s = Logic();
    // An entry from an earlier scan, which must be gone afterwards because a scan replaces the
    // list.
    s.index.push_back(entry("x", "x", "x", "x", "x", "x", "Old.book"));
    ScanIndex(s, "Data\\Game\\Books\\");
    char after[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, after);
    EXPECT_STREQ(after, before);

    std::vector<std::string> books;
    for (const QM_IndexEntry& e : s.index) books.push_back(e.bookName);
    // The listing ignores case, so a comes before B. This order also decides which book wins when
    // several qualify.
    const std::vector<std::string> expected = {
        "a.book", "B.book", "C06.book", "D6x.book", "Long" + std::string(24, 'x') + ".book", "Max.book", "Upper.book",
    };
    EXPECT_EQ(books, expected);

    ASSERT_GE(s.index.size(), 2u);
    // B.idx was written with a distinct value for nearly every condition, so a swap in the order
    // of the fields would show.
    const QM_IndexEntry& b = s.index[1];
    EXPECT_STREQ(b.Time, "无限制");
    EXPECT_STREQ(b.Option, "公园");
    EXPECT_STREQ(b.Actor, "夏蓝");
    EXPECT_STREQ(b.PerEvent, "E1");
    EXPECT_STREQ(b.Impression, "无");
    EXPECT_STREQ(b.Flag, "仅执行一次");
    // Index 5 is Max.book, whose first condition must arrive uncut.
    EXPECT_EQ(std::strlen(s.index[5].Time), 255u);
}

// The old entries must go even when there is nothing to scan, or a book from an earlier scan could
// still be chosen.
TEST_F(Trigger, MissingFolderGivesAnEmptyIndexAndStaysPut) {
    PutFile("Stray.idx", std::string("6") + '\0');  // must not be picked up from the game folder
    LogicState& s = Logic();
    s.index.push_back(entry("x", "x", "x", "x", "x", "x", "Old.book"));
    char before[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, before);
    ScanIndex(s, "Data\\Game\\Books\\");
    char after[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, after);
    EXPECT_TRUE(s.index.empty());
    EXPECT_STREQ(after, before);
}

// ChooseBook makes the given place current and then searches the index. When no entry qualifies,
// the path is built from the place id, so Park gives Park.book. Hospital matches neither entry
// below and gets its own book as well.
TEST_F(Trigger, ChooseBookFallsBackToThePlacesOwnBook) {
    LogicState& s = Logic();
    setField(s.impression, "无");
    EXPECT_TRUE(ChooseBook(s, "Park"));
    EXPECT_STREQ(s.bookPath, "Data\\Game\\Books\\Park.book");
    EXPECT_STREQ(s.currentPlace, "Park");

    s.index.push_back(entry("无限制", "超市", "无", "无", "无", "无次数限制", "AtShop.book"));
    s.index.push_back(entry("无限制", "公园", "无", "无", "无", "无次数限制", "AtPark.book"));
    EXPECT_TRUE(ChooseBook(s, "Park"));
    EXPECT_STREQ(s.bookPath, "Data\\Game\\Books\\AtPark.book");
    EXPECT_TRUE(ChooseBook(s, "Hospital"));
    EXPECT_STREQ(s.bookPath, "Data\\Game\\Books\\Hospital.book");
    EXPECT_STREQ(s.currentPlace, "Hospital");
}

// The reward adds Scene01.book to the past events. The once-only flag looks there for the entry's
// own book name, so the second choice skips the entry and falls back to the place's book.
TEST_F(Trigger, OnceOnlyBookStopsAfterItsReward) {
    WriteIdx("Scene01.idx", {"无限制", "无限制", "无", "无", "无", "仅执行一次"});
    LogicState& s = Logic();
    setField(s.impression, "无");
    ScanIndex(s, "Data\\Game\\Books\\");
    ChooseBook(s, "Park");
    EXPECT_STREQ(s.bookPath, "Data\\Game\\Books\\Scene01.book");
    EXPECT_TRUE(ApplyReward(s, "#LScene01.book"));
    ChooseBook(s, "Park");
    EXPECT_STREQ(s.bookPath, "Data\\Game\\Books\\Park.book");
}

TEST_F(Trigger, VisitHandsTheBookToTheScenePage) {
    int asked = 0;
    // A lambda without captures cannot see the local count but can use a static pointer, which is
    // set again on each run to point at the live variable.
    static int* counter = nullptr;
    counter = &asked;
    SetSoundSwitch([] {
        ++*counter;
        return false;
    });
    setField(Logic().impression, "无");
    EXPECT_TRUE(VisitPlace("Park"));
    EXPECT_EQ(asked, 1);  // the footstep went through the sound switch
    // The scene must be set before the switch to Cinema, so that the page finds its book when it
    // opens.
    ASSERT_EQ(seam.calls.size(), 2u);
    EXPECT_EQ(seam.calls[0].op, "scene");
    EXPECT_EQ(seam.calls[0].book, "Data\\Game\\Books\\Park.book");
    EXPECT_EQ(seam.calls[0].section, "START");
    EXPECT_EQ(seam.calls[1].op, "switch");
    EXPECT_EQ(seam.calls[1].book, "Cinema");
    EXPECT_EQ(seam.current, "Cinema");

    seam.calls.clear();
    // 16 + 40 + 5 = 61 characters exceed the 49 allowed, and the visit fails before it touches the
    // seam.
    EXPECT_FALSE(VisitPlace(std::string(40, 'P').c_str()));  // its own book would not fit
    EXPECT_TRUE(seam.calls.empty());
}

// The current page decides the route: from Minimize the request is parked, while from the other
// pages tried the scene is set and Cinema opened. Book and section may each have up to 49
// characters. A longer one is refused with no call at all, so a scene is not left half set. A null
// section is allowed and passed on.
TEST_F(Trigger, RequestSceneSwitchesOrParks) {
    struct Case {
        const char* what;
        const char* page;
        const char* book;
        const char* section;
        bool result;
        std::vector<std::string> ops;  // op:book:section
    } cases[] = {
        {"map page", "Map", "Data\\Game\\Books\\X.book", "START", true,
         {"scene:Data\\Game\\Books\\X.book:START", "switch:Cinema:"}},
        {"no section given", "Active", "InternalBook_Blackout", nullptr, true,
         {"scene:InternalBook_Blackout:(null)", "switch:Cinema:"}},
        {"minimized", "Minimize", "InternalBook_NewImpression", "大佬", true,
         {"park:InternalBook_NewImpression:大佬"}},
        {"49 characters fit", "Map", "Data\\Game\\Books\\123456789012345678901234567890123", "START", true,
         {"scene:Data\\Game\\Books\\123456789012345678901234567890123:START", "switch:Cinema:"}},
        {"50 characters do not", "Map", "Data\\Game\\Books\\1234567890123456789012345678901234", "START", false,
         {}},
        {"nor a long section", "Minimize", "X.book", "12345678901234567890123456789012345678901234567890", false,
         {}},
    };
    for (const Case& c : cases) {
        seam.calls.clear();
        // Set again for each case, because a successful switch leaves Cinema as the current page.
        seam.current = c.page;
        EXPECT_EQ(RequestScene(c.book, c.section), c.result) << c.what;
        std::vector<std::string> ops;
        // A switch call carries the page name in its book field and no section, hence the trailing
        // colon in the expected text.
        for (const SeamCall& call : seam.calls) ops.push_back(call.op + ":" + call.book + ":" + call.section);
        EXPECT_EQ(ops, c.ops) << c.what;
    }

    // With no seam installed the request must report failure rather than call through a null
    // pointer.
    SetPageSeam(nullptr);
    EXPECT_FALSE(RequestScene("X.book", "START"));
}
