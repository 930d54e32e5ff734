// Page switching by name, the seams the logic reaches the scene and minimized pages
// through, and the page base's name and seed pool.
#include <cstdlib>
#include <cstring>

#include "qm_cinema.h"
#include "qm_pages.h"
#include "shell_fixture.h"

namespace {

// One switch and everything it may affect: the answer, both names and the calls the pages receive.
struct SwitchCase {
    const char* from;  // current page before the switch
    const char* to;
    bool answer;
    const char* current;   // afterwards
    const char* previous;  // afterwards
    std::vector<std::string> calls;
};

// A switch to an unknown name answers false but is not free of effects: the current page gets its
// leave call and becomes its own previous page, while the current name stays.
TEST(PageRegistry, SwitchToRules) {
    const SwitchCase cases[] = {
        // The current name: nothing at all happens.
        {"Calender", "Calender", true, "Calender", "BIOS", {}},
        // The misspelling the skin's button uses is no page: left all the same, nothing entered.
        {"Calender", "Calendar", false, "Calender", "Calender", {"leave Calender"}},
        {"Calender", "Minimize", true, "Minimize", "Calender", {"leave Calender", "enter Minimize"}},
        {"Cinema", "BIOS", true, "BIOS", "Cinema", {"leave Cinema", "enter BIOS"}},
        // Names compare byte for byte.
        {"Map", "map", false, "Map", "Map", {"leave Map"}},
        {"Map", "", false, "Map", "Map", {"leave Map"}},
    };
    for (const SwitchCase& c : cases) {
        std::vector<std::string> journal;
        auto r = recordingRegistry(&journal);
        ASSERT_STREQ(r->currentName(), "BIOS");
        ASSERT_STREQ(r->previousName(), "");
        // The starting page is reached by a real switch from "BIOS", which is why the first row
        // still expects "BIOS" as previous name. The journal is then cleared of that switch.
        ASSERT_TRUE(r->switchTo(c.from));
        journal.clear();
        EXPECT_EQ(r->switchTo(c.to), c.answer) << c.from << " -> " << c.to;
        EXPECT_STREQ(r->currentName(), c.current) << c.from << " -> " << c.to;
        EXPECT_STREQ(r->previousName(), c.previous) << c.from << " -> " << c.to;
        EXPECT_EQ(journal, c.calls) << c.from << " -> " << c.to;
    }
}

// Going back where one came from passes the registry's own previous name.
TEST(PageRegistry, SwitchingToThePreviousPage) {
    std::vector<std::string> journal;
    auto r = recordingRegistry(&journal);
    ASSERT_TRUE(r->switchTo("Calender"));
    ASSERT_TRUE(r->switchTo("Minimize"));
    journal.clear();
    // The argument points into the registry's own storage. The page has to be looked up, or the
    // name copied, before the previous name is overwritten; otherwise the text would turn into
    // "Minimize" and the switch would go nowhere.
    EXPECT_TRUE(r->switchTo(r->previousName()));
    EXPECT_STREQ(r->currentName(), "Calender");
    EXPECT_STREQ(r->previousName(), "Minimize");
    EXPECT_EQ(journal, (std::vector<std::string>{"leave Minimize", "enter Calender"}));
}

TEST(PageRegistry, FirstPageIsCurrentAndPagesAreFoundInCreationOrder) {
    std::vector<std::string> journal;
    std::vector<std::unique_ptr<QM_Kernel>> pages;
    pages.push_back(std::make_unique<RecordingPage>("BIOS", &journal));
    pages.push_back(std::make_unique<RecordingPage>("Map", &journal));
    pages.push_back(std::make_unique<RecordingPage>("Map", &journal));
    // The raw pointer is taken before the vector is moved away. It stays valid, because moving a
    // unique_ptr does not move the page it owns.
    QM_Kernel* firstMap = pages[1].get();
    PageRegistry r(std::move(pages));
    EXPECT_STREQ(r.currentName(), "BIOS");
    EXPECT_TRUE(journal.empty());  // constructing enters nothing
    // Two pages share the name "Map". The one created first is found, both here and by switchTo.
    EXPECT_EQ(r.findPage("Map"), firstMap);
    EXPECT_EQ(r.findPage("Phone"), nullptr);
    // A null name is allowed and matches no page.
    EXPECT_EQ(r.findPage(nullptr), nullptr);
    ASSERT_TRUE(r.switchTo("Map"));
    EXPECT_EQ(r.current(), firstMap);
}

TEST(PageRegistry, SeamsReachSceneAndMinimizedPages) {
    std::vector<std::unique_ptr<QM_Kernel>> pages;
    // Real page classes are needed here, as the registry writes into their fields. "Calender"
    // comes first and is therefore current.
    pages.push_back(std::make_unique<QM_KernelCalender>());
    pages.push_back(std::make_unique<QM_KernelCinema>());
    pages.push_back(std::make_unique<QM_KernelMinimize>());
    PageRegistry r(std::move(pages));
    // The cast is valid because the pages created above under these names are of exactly these
    // types.
    auto* cinema = static_cast<QM_KernelCinema*>(r.findPage("Cinema"));
    auto* minimize = static_cast<QM_KernelMinimize*>(r.findPage("Minimize"));
    ASSERT_NE(cinema, nullptr);
    ASSERT_NE(minimize, nullptr);

    r.setSceneBook("Data\\Game\\Books\\Park.book", "START");
    EXPECT_STREQ(cinema->bookPath, "Data\\Game\\Books\\Park.book");
    EXPECT_STREQ(cinema->sectionLabel, "START");
    r.setSceneBook(nullptr, "NIGHT");  // null: the book stays
    EXPECT_STREQ(cinema->bookPath, "Data\\Game\\Books\\Park.book");
    EXPECT_STREQ(cinema->sectionLabel, "NIGHT");
    // 60 bytes: the field keeps 49 and its terminator.
    const std::string longBook(60, 'b');
    // The null section leaves "NIGHT" in place, just as a null book left the path: each argument
    // is handled on its own.
    r.setSceneBook(longBook.c_str(), nullptr);
    EXPECT_EQ(std::string(cinema->bookPath), longBook.substr(0, 49));
    EXPECT_STREQ(cinema->sectionLabel, "NIGHT");

    EXPECT_EQ(minimize->pendingKind, QM_PENDING_NONE);
    // The first request carries no section, so the later one must replace the whole request and
    // not only the book.
    r.parkSceneRequest("InternalBook_Blackout", nullptr);
    r.parkSceneRequest("Data\\Game\\Books\\Shop.book", "START");  // the later request wins
    EXPECT_EQ(minimize->pendingKind, QM_PENDING_SCENE);
    EXPECT_STREQ(minimize->parkedBook, "Data\\Game\\Books\\Shop.book");
    EXPECT_STREQ(minimize->parkedSection, "START");
    EXPECT_STREQ(r.currentName(), "Calender");  // handing data over switches nothing
}

TEST(PageRegistry, SeamsWithoutThosePagesDoNothing) {
    std::vector<std::string> journal;
    // These recording pages carry the right names but are not the scene and minimized classes.
    // Finding a page by name is therefore not enough to write into it; its type has to be checked
    // too.
    auto r = recordingRegistry(&journal);  // "Cinema" and "Minimize" here hold no book
    r->setSceneBook("x.book", "START");
    r->parkSceneRequest("x.book", "START");
    EXPECT_TRUE(journal.empty());
}

TEST(CopyBounded, CutsAtWholeCharacters) {
    struct Case {
        const char* src;
        size_t size;
        const char* expect;
    } cases[] = {
        {"Cinema", 20, "Cinema"},
        {"PunchBoardPunchBoard", 20, "PunchBoardPunchBoar"},  // 19 bytes and the terminator
        {"ab\xC4\xD0", 4, "ab"},                               // a double-byte character is not split
        {"ab\xC4\xD0", 5, "ab\xC4\xD0"},
        {"", 5, ""},
    };
    for (const Case& c : cases) {
        char dst[32];
        // The buffer is filled with 'x' so that a missing terminator would show as trailing
        // letters in the comparison.
        std::memset(dst, 'x', sizeof dst);
        // Size 4 leaves room for 3 bytes of text. The third would be the lead byte C4 without its
        // D0, so the copy stops at "ab"; size 5 fits both bytes.
        CopyBounded(dst, c.size, c.src);
        EXPECT_STREQ(dst, c.expect) << c.src << " / " << c.size;
    }
    char keep[8] = "kept";
    // A null source leaves the destination untouched instead of emptying it.
    CopyBounded(keep, sizeof keep, nullptr);
    EXPECT_STREQ(keep, "kept");
}

TEST(PageKernel, NameAndSeedPool) {
    std::vector<std::string> journal;
    std::srand(1234);
    std::vector<uint32_t> expected;
    // The same draws the constructor is to make, taken in advance. After the second srand, nothing
    // may call rand before the page is built.
    for (int i = 0; i < QM_SEED_COUNT; ++i) expected.push_back((uint32_t)std::rand());
    std::srand(1234);
    RecordingPage p("AVeryLongPageNameIndeed", &journal);
    // Cut to 19 characters, as the name field also keeps a byte for the terminator.
    EXPECT_STREQ(p.name, "AVeryLongPageNameIn");
    EXPECT_EQ(std::vector<uint32_t>(p.seeds, p.seeds + QM_SEED_COUNT), expected);
    EXPECT_EQ(p.seedIndex, 0u);
    EXPECT_EQ(p.flagByte(), 0);
    EXPECT_TRUE(p.hook4(7));
    EXPECT_TRUE(p.hook5(7));

    // The slot is r modulo the pool size of 20: 20 wraps to 0, 45 lands in 5, and the largest
    // 31-bit value, 2147483647, in 7.
    struct Store {
        uint32_t tick;
        int r;
        int index;
    } stores[] = {{111, 0, 0}, {222, 19, 19}, {333, 20, 0}, {444, 45, 5}, {555, 2147483647, 7}};
    for (const Store& s : stores) {
        p.storeSeed(s.tick, s.r);
        EXPECT_EQ(p.seeds[s.index], s.tick) << s.r;
    }
}

}  // namespace
