// The main loop's order of work, its end, the executable folder and the shutdown save.
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "qm_game.h"
#include "qm_settings.h"
#include "shell_fixture.h"

namespace {

// The tick callback is a plain function without a context argument, so it reaches the running
// test's journal through this pointer, which SetUp sets anew for each test.
std::vector<std::string>* g_journal = nullptr;
void journalTick() { g_journal->push_back("tick"); }

class MainLoop : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        g_journal = &journal;
        // Pages and tick callback write into the same journal, which is what makes their relative
        // order visible.
        pages = recordingRegistry(&journal);
    }
    std::vector<std::string> journal;
    std::unique_ptr<PageRegistry> pages;
};

TEST_F(MainLoop, PresentGoesToThePageTheIterationBeganWith) {
    struct Case {
        bool stepAnswer;
        bool switchInStep;
        std::vector<std::string> calls;
    } cases[] = {
        {false, false, {"step BIOS", "tick"}},
        {true, false, {"step BIOS", "present BIOS", "tick"}},
        {true, true, {"step BIOS", "leave BIOS", "enter Map", "present BIOS", "tick"}},
    };
    for (const Case& c : cases) {
        // The last row leaves "Map" current, and a page keeps its onStep hook, so each row starts
        // from a new registry with "BIOS" current.
        pages = recordingRegistry(&journal);
        RecordingPage* bios = page(*pages, "BIOS");
        bios->stepAnswer = c.stepAnswer;
        // The switch happens while BIOS is still being stepped. The loop has to hold on to the
        // page it started with, or "present Map" would appear in the journal.
        if (c.switchInStep) bios->onStep = [this] { pages->switchTo("Map"); };
        journal.clear();
        RunIteration(*pages, journalTick);
        EXPECT_EQ(journal, c.calls);
    }
}

TEST_F(MainLoop, TickCountGoesIntoARandomSeedWordAndTheLoopSleeps10ms) {
    RecordingPage* bios = page(*pages, "BIOS");
    bios->onStep = [this] { pages->switchTo("Phone"); };  // the word still goes to BIOS
    for (unsigned seed : {5u, 77u, 4242u}) {
        std::srand(seed);
        // The first draw after seeding is noted and the generator is seeded again, so the loop's
        // own draw gives the same r. Nothing between here and RunIteration may call rand, or the
        // wrong seed word would be checked.
        int r = std::rand();
        std::srand(seed);
        qw_headless::advance(1000 + seed);  // a tick count unlike any seed drawn before
        DWORD tick = GetTickCount();
        DWORD before = qw_headless::now();
        // The step of the round before moved on to "Phone". In the first round BIOS is current
        // already and this does nothing.
        pages->switchTo("BIOS");
        RunIteration(*pages, nullptr);
        EXPECT_EQ(bios->seeds[r % QM_SEED_COUNT], tick) << seed;
        // The headless clock moves by exactly the loop's sleep, so the difference is 10. The null
        // tick callback also shows that the callback may be left out.
        EXPECT_EQ(qw_headless::now() - before, 10u);
    }
}

TEST_F(MainLoop, QuitInsideAStepFinishesThatIterationThenLeavesForBios) {
    ASSERT_TRUE(pages->switchTo("Calender"));
    RecordingPage* calender = page(*pages, "Calender");
    calender->stepAnswer = true;
    int steps = 0;
    calender->onStep = [&] {
        // The flag is raised in the middle of the third step. That iteration still presents and
        // ticks, and the loop looks at the flag only afterwards.
        if (++steps == 3) AppContext().quitRequested = 1;
    };
    // Drops the entries made by the switch to "Calender", so the journal holds the loop's work
    // alone.
    journal.clear();
    RunMainLoop(*pages, journalTick);
    std::vector<std::string> expected;
    for (int i = 0; i < 3; ++i) expected.insert(expected.end(), {"step Calender", "present Calender", "tick"});
    expected.insert(expected.end(), {"leave Calender", "enter BIOS"});
    EXPECT_EQ(journal, expected);
    EXPECT_STREQ(pages->currentName(), "BIOS");
}

TEST_F(MainLoop, QuitBeforeTheFirstIterationRunsNoStep) {
    AppContext().quitRequested = 1;
    // The flag is tested before the first step. The closing switch to "BIOS" names the page
    // already current, so no leave or enter is recorded either.
    RunMainLoop(*pages, journalTick);
    EXPECT_TRUE(journal.empty());  // "BIOS" is current already
}

TEST(ExecutableFolder, CutAtTheLastBackslash) {
    struct Case {
        const char* path;
        const char* folder;
    } cases[] = {
        {"Z:\\home\\a\\game\\Quintalis.exe", "Z:\\home\\a\\game"},
        {"Quintalis.exe", "Quintalis.exe"},
        {"\\Quintalis.exe", "\\Quintalis.exe"},  // the first character is never a cut
        {"C:\\Quintalis.exe", "C:"},
        {"a\\b\\", "a\\b"},
        {"", ""},
    };
    for (const Case& c : cases) {
        char buf[MAX_PATH];
        std::strcpy(buf, c.path);
        // The path is cut in place. Without a backslash, or with one only at index 0, the text
        // stays whole; "a\b\" loses just its last character.
        CutAtLastBackslash(buf);
        EXPECT_STREQ(buf, c.folder) << c.path;
    }
}

class Shutdown : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        std::filesystem::create_directories(dir_ / "Data" / "Game" / "Books");
        // The start book must exist beforehand, so that its presence afterwards tells whether the
        // shutdown deleted it.
        std::ofstream(book()) << "#START;\n";
    }
    std::filesystem::path book() const { return dir_ / "Data" / "Game" / "Books" / "Start.book"; }
};

TEST_F(Shutdown, WritesEveryRecordAndDeletesThePlayedStartBook) {
    // The unplayed round comes first because it leaves the book in place, and the played round
    // needs a book to delete.
    for (bool played : {false, true}) {
        AppContext().settings.windowX = 321;
        AppContext().settings.agreementPending = 0;
        ShutdownSave(played, true);
        // Closing and opening the card again makes the checks read what reached the file, not what
        // an open card holds in memory.
        CloseMemoryCards();
        QM_MemoryCard* card = MemoryCard();
        ASSERT_NE(card, nullptr);
        const QM_CardEntry* e = FindRecord(card, "SYSTEM.dat");
        ASSERT_NE(e, nullptr);
        // Thirteen 32-bit fields of 4 bytes each.
        EXPECT_EQ(e->length, 52u);
        SystemSettings read;
        ASSERT_TRUE(loadSettings(card, read, RECT{0, 0, 1920, 1080}));
        EXPECT_EQ(read.windowX, 321);
        EXPECT_EQ(read.agreementPending, 0);
        for (const char* record : {"Player.dat", "Logic_PerEvent.dat", "Logic_Contact.dat", "Logic_Collection.dat",
                                   "Logic_System.dat"})
            EXPECT_NE(FindRecord(card, record), nullptr) << record;
        EXPECT_EQ(std::filesystem::exists(book()), !played);
    }
}

TEST_F(Shutdown, WithoutACardNothingIsWrittenAndTheGameStillEnds) {
    // The card is closed first because Windows does not readily delete a file that is still open.
    // A plain file named "Misc" then stands where the folder would be, so no card can be created.
    CloseMemoryCards();
    std::filesystem::remove_all(dir_ / "Misc");
    std::ofstream(dir_ / "Misc") << "a file where the folder should be";
    ShutdownSave(true, true);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir_ / "Misc"));
    // Deleting the played book does not depend on the records having been saved.
    EXPECT_FALSE(std::filesystem::exists(book()));
}

TEST_F(Shutdown, RecordsNeverLoadedAreNotWritten) {
    // A card holding a real game: a start that failed before loading must leave it as it was.
    QM_MemoryCard* card = MemoryCard();
    ASSERT_NE(card, nullptr);
    const char kName[] = "Player.dat";
    std::string stored(332, '\x11');
    ASSERT_EQ(WriteRecord(card, kName, stored.data(), (uint32_t)stored.size()), 1);
    CloseMemoryCards();
    const std::filesystem::path cardFile = dir_ / "Misc" / "0.qmc";
    // Opens the file anew at each call, so the two snapshots are independent. It is called only
    // while the card is closed.
    auto bytes = [&] {
        std::ifstream in(cardFile, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = bytes();
    ASSERT_FALSE(before.empty());
    AppContext().settings.windowX = 321;
    // The second argument is false here and true in the tests above, and it alone keeps the
    // records from being written. The changed windowX would otherwise show up in the card file.
    ShutdownSave(false, false);
    CloseMemoryCards();
    EXPECT_EQ(bytes(), before);
    // The first argument was false, meaning the start book was not played, so it stays.
    EXPECT_TRUE(std::filesystem::exists(book()));
}

}  // namespace
