// Minimized mode: the tray icon, parking scene requests, the blinking notice and the double
// click that restores the window or plays what was parked.
#include "page_fixture.h"

#include "qm_minimize.h"

namespace {

// The book a stand-in scene page received; wide enough to show any cut made before it.
class WideCinema : public StandInPage, public QM_SceneBookHolder {
public:
    explicit WideCinema(std::vector<std::string>* journal) : StandInPage("Cinema", journal) {}
    // The strings keep the full length they are given, so a cut seen in a test was made by the
    // caller. A null argument becomes a visible "<null>" instead of an empty text.
    void setSceneBook(const char* bookPath, const char* sectionLabel) override {
        book = bookPath ? bookPath : "<null>";
        section = sectionLabel ? sectionLabel : "<null>";
    }
    bool enter() override {
        // The book is noted at entry, so an entry made before setSceneBook would show up here with
        // the old or empty values.
        played.push_back(book + "|" + section);
        return StandInPage::enter();
    }
    std::string book, section;
    std::vector<std::string> played;
};

class MinimizeTest : public PageTest {
public:
    // Both pointers are borrowed: the registry owns the pages, and they are valid only as long as
    // the registry that holds them.
    QM_KernelMinimize* minimize = nullptr;
    WideCinema* cinema = nullptr;

    void SetUp() override {
        PageTest::SetUp();
        ASSERT_TRUE(open(""));
        std::vector<std::unique_ptr<QM_Kernel>> pages;
        // The first page in the list is the current one at start, so the order matters here. The
        // others are found by name.
        pages.push_back(std::make_unique<StandInPage>("Calender", &journal));
        pages.push_back(std::make_unique<StandInPage>("Map", &journal));
        auto c = std::make_unique<WideCinema>(&journal);
        // The raw pointer must be taken before the move, which leaves the unique_ptr empty.
        cinema = c.get();
        pages.push_back(std::move(c));
        auto m = std::make_unique<QM_KernelMinimize>();
        minimize = m.get();
        pages.push_back(std::move(m));
        pages.push_back(std::make_unique<StandInPage>("Active", &journal));
        makeRegistry(std::move(pages));
        // The notice tick and the day flag live outside the pages and survive a test. With the
        // tick at 0 and the clock far ahead of it, the first notice is due at once.
        QM_LastNoticeTick() = 0;
        Clock().dayChanged = false;
    }
    void TearDown() override {
        // Cleared here too, since a test that stops at a fatal check may leave the flag set for
        // the next one.
        Clock().dayChanged = false;
        PageTest::TearDown();
    }

    // Makes `page` the previous page and then enters Minimize. The log is cleared between the two
    // switches, so it keeps the tray add, while the journal is emptied last and starts with
    // whatever the restore does.
    void minimizeFrom(const char* page) {
        ASSERT_TRUE(registry->switchTo(page));
        qw_headless::clearLog();
        ASSERT_TRUE(registry->switchTo("Minimize"));
        pump();
        journal.clear();
    }
    HWND window() const { return AppContext().mainWindow; }
    HICON trayIcon() const { return qw_tray_icon(window(), QM_TRAY_ICON_ID); }
    // Compares the counts since the last clearing of the log: one add and no delete means present,
    // one of each means gone. It holds only if the log was cleared before the icon was added, as
    // minimizeFrom does.
    bool trayPresent() const { return logLines("tray add").size() > logLines("tray delete").size(); }
};

TEST_F(MinimizeTest, EnteringPutsTheIconInTheTrayAndHidesTheWindow) {
    minimizeFrom("Map");
    std::vector<std::string> adds = logLines("tray add");
    ASSERT_EQ(adds.size(), 1u);
    EXPECT_NE(adds[0].find("id=101"), std::string::npos) << adds[0];
    // The doubled backslash matches a literal backslash and n in the log line, not a line break.
    EXPECT_NE(adds[0].find(utf8(u8"tip=\"雾铃\\n双击还原窗口\"")), std::string::npos) << adds[0];
    EXPECT_FALSE(IsWindowVisible(window()));
    EXPECT_EQ(minimize->pendingKind, QM_PENDING_NONE);
    // Nothing is drawn while minimized.
    EXPECT_FALSE(minimize->step());
}

TEST_F(MinimizeTest, DoubleClickWithoutEventsBringsBackThePreviousPage) {
    minimizeFrom("Map");
    script("tray dblclick");
    pump();
    EXPECT_STREQ(registry->currentName(), "Map");
    // The exact list shows that Map was entered once and that no other recording page was entered
    // on the way.
    EXPECT_EQ(journal, (std::vector<std::string>{"enter Map"}));
    EXPECT_EQ(logLines("tray delete").size(), 1u);
    EXPECT_EQ(trayIcon(), nullptr);
    EXPECT_TRUE(IsWindowVisible(window()));
    EXPECT_TRUE(GetWindowLongA(window(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    std::string error;
    // Calls runLine directly because script() would fail the test on a refused line, and here the
    // refusal is the expected result.
    EXPECT_FALSE(qw_headless::runLine("tray dblclick", &error)) << "the icon should be gone";
}

TEST_F(MinimizeTest, SingleClickDoesNothing) {
    minimizeFrom("Map");
    script("tray click");
    pump();
    // Runs the page for 50 ms of virtual time, so a delayed reaction to the click would also be
    // seen.
    steps(5);
    EXPECT_STREQ(registry->currentName(), "Minimize");
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(IsWindowVisible(window()));
    EXPECT_TRUE(logLines("tray delete").empty());
}

TEST_F(MinimizeTest, RequestWhileMinimizedIsParkedAndTheIconBlinks) {
    minimizeFrom("Calender");
    // Goes through the page seam as game code would, where the later tests call parkSceneRequest
    // on the page itself. The request is accepted although nothing plays yet.
    ASSERT_TRUE(RequestScene("Data\\Game\\Books\\Park.book", "START"));
    EXPECT_STREQ(registry->currentName(), "Minimize");
    EXPECT_TRUE(cinema->played.empty());
    EXPECT_EQ(minimize->pendingKind, QM_PENDING_SCENE);

    std::vector<uint8_t> toggles;
    // The steps run at 0, 10, ... 1990 ms. The first notice is due at once, the rest at 400, 800,
    // 1200 and 1600 ms, which makes five.
    for (int i = 0; i < 200; ++i) {
        uint8_t before = minimize->iconToggle;
        minimize->step();
        if (minimize->iconToggle != before) toggles.push_back(minimize->iconToggle);
        qw_headless::advance(10);
    }
    // 2 s at one change per 400 ms, alternating.
    std::vector<std::string> modifies = logLines("tray modify");
    ASSERT_EQ(modifies.size(), 5u);
    for (const std::string& l : modifies)
        EXPECT_NE(l.find(utf8(u8"tip=\"号外号外！有关于你的新事件！\\n双击查看。\"")), std::string::npos) << l;
    EXPECT_EQ(toggles, (std::vector<uint8_t>{1, 0, 1, 0, 1}));
}

TEST_F(MinimizeTest, DoubleClickPlaysTheParkedScene) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> requests;
        std::string played;
    };
    // The path is 16 characters of folder, 40 of name and 5 of extension, 61 in all. Cut to 49 it
    // keeps the folder and 33 of the b's, and loses the extension.
    const std::string longBook = "Data\\Game\\Books\\" + std::string(40, 'b') + ".book";
    const Case cases[] = {
        {"one request", {{"Data\\Game\\Books\\Park.book", "START"}}, "Data\\Game\\Books\\Park.book|START"},
        {"the later of two", {{"Data\\Game\\Books\\Park.book", "START"}, {"Data\\Game\\Books\\Shop.book", "NIGHT"}},
         "Data\\Game\\Books\\Shop.book|NIGHT"},
        // Parked fields hold more than the scene page does: what is handed over is cut.
        {"cut to 49", {{longBook, std::string(60, 's')}}, longBook.substr(0, 49) + "|" + std::string(49, 's')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one scene page and its list only grows, so it is emptied for each case.
        cinema->played.clear();
        minimizeFrom("Calender");
        for (const auto& [book, section] : c.requests) minimize->parkSceneRequest(book.c_str(), section.c_str());
        steps(3);
        script("tray dblclick");
        pump();
        EXPECT_STREQ(registry->currentName(), "Cinema");
        EXPECT_EQ(cinema->played, (std::vector<std::string>{c.played}));
        EXPECT_FALSE(trayPresent());
        EXPECT_TRUE(IsWindowVisible(window()));
    }
}

TEST_F(MinimizeTest, ARequestFromAnEarlierStayIsDropped) {
    minimizeFrom("Calender");
    minimize->parkSceneRequest("Data\\Game\\Books\\Park.book", "START");
    // Left through another way than the tray (the skin's page buttons).
    ASSERT_TRUE(registry->switchTo("Map"));
    // Entering Minimize again drops the parked request, and the previous page is now Map instead
    // of Calender, which is where the double click leads.
    ASSERT_TRUE(registry->switchTo("Minimize"));
    pump();
    // This is 500 ms of virtual time, more than one 400 ms blink period, so a request that was
    // still parked would have changed the icon.
    steps(50);
    EXPECT_TRUE(logLines("tray modify").empty());
    script("tray dblclick");
    pump();
    EXPECT_STREQ(registry->currentName(), "Map");
    EXPECT_TRUE(cinema->played.empty());
}

TEST_F(MinimizeTest, NewDayRaisesAMessageThatOpensTheDayPlan) {
    minimizeFrom("Map");
    Clock().dayChanged = true;
    steps(1);
    // The flag is up for a single step, which shows that the page picks it up in step() and keeps
    // the message pending after it has gone down.
    Clock().dayChanged = false;
    EXPECT_EQ(minimize->pendingKind, QM_PENDING_MESSAGE);
    steps(100);
    std::vector<std::string> modifies = logLines("tray modify");
    // Must be fatal, as back() on an empty list is undefined.
    ASSERT_FALSE(modifies.empty());
    EXPECT_NE(modifies.back().find(utf8(u8"tip=\"你有新的消息,请注意查收！\\n双击查收。\"")), std::string::npos)
        << modifies.back();
    script("tray dblclick");
    pump();
    EXPECT_STREQ(registry->currentName(), "Active");
    EXPECT_FALSE(trayPresent());
}

TEST_F(MinimizeTest, AParkedSceneOutranksAMessage) {
    struct Case {
        const char* name;
        bool sceneFirst;
    };
    // The first order checks that a message does not replace a parked scene, the second that a
    // scene replaces a waiting message.
    for (const Case c : {Case{"scene then new day", true}, Case{"new day then scene", false}}) {
        SCOPED_TRACE(c.name);
        cinema->played.clear();
        minimizeFrom("Map");
        if (c.sceneFirst) minimize->parkSceneRequest("Data\\Game\\Books\\Park.book", "START");
        Clock().dayChanged = true;
        steps(1);
        Clock().dayChanged = false;
        if (!c.sceneFirst) minimize->parkSceneRequest("Data\\Game\\Books\\Park.book", "START");
        EXPECT_EQ(minimize->pendingKind, QM_PENDING_SCENE);
        script("tray dblclick");
        pump();
        EXPECT_STREQ(registry->currentName(), "Cinema");
        EXPECT_EQ(cinema->played.size(), 1u);
    }
}

TEST_F(MinimizeTest, WithNoPageBeforeItRestoresTheCalendar) {
    // Minimized straight from start: the registry has no previous page.
    std::vector<std::unique_ptr<QM_Kernel>> pages;
    // This registry replaces the one from SetUp and destroys its pages, so `minimize` is pointed
    // at the new page and `cinema` must not be used in this test.
    auto m = std::make_unique<QM_KernelMinimize>();
    minimize = m.get();
    pages.push_back(std::move(m));
    pages.push_back(std::make_unique<StandInPage>("Calender", &journal));
    makeRegistry(std::move(pages));
    ASSERT_STREQ(registry->previousName(), "");
    // Called directly because the page is already current without having been entered. A switch
    // from another page would give the registry a previous name, which this case has to avoid.
    minimize->enter();
    pump();
    script("tray dblclick");
    pump();
    EXPECT_STREQ(registry->currentName(), "Calender");
    EXPECT_TRUE(IsWindowVisible(window()));
}

}  // namespace
