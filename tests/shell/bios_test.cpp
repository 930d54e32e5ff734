// The root page's first step: agreement before the window, the window's buttons bound to
// the system node, "Event" and "Info" disabled, and the first page it hands over to.
#include <cstring>
#include <fstream>

#include "qm_bios.h"
#include "qm_compositor.h"
#include "qm_image.h"
#include "qm_settings.h"
#include "qm_skin.h"
#include "shell_fixture.h"

namespace {

// Shared by all recording pages. They live in the process-wide registry and outlast a single test,
// so tests clear the journal before the part they want to observe.
std::vector<std::string> g_journal;

// The scene page as the root page sees it: it is handed a book, then entered.
class RecordingCinema : public RecordingPage, public QM_SceneBookHolder {
public:
    using RecordingPage::RecordingPage;
    // Null becomes an empty string, since a std::string must not be assigned a null pointer. The
    // members are copies, so they can still be compared after the step has returned.
    void setSceneBook(const char* bookPath, const char* sectionLabel) override {
        book = bookPath ? bookPath : "";
        section = sectionLabel ? sectionLabel : "";
    }
    std::string book, section;
};

// The page index is a template argument, so each page gets a factory function of its own that
// needs no parameters.
template <int I>
std::unique_ptr<QM_Kernel> makeRecording() {
    if (std::strcmp(kPageNames[I], "Cinema") == 0) return std::make_unique<RecordingCinema>(kPageNames[I], &g_journal);
    return std::make_unique<RecordingPage>(kPageNames[I], &g_journal);
}

// The game's registry, built once for this process from recording pages.
PageRegistry& recordingGameRegistry() {
    // The initialiser of a static local runs once per process. SetUp comes here before every test,
    // and registering again would add further pages to the nine that it checks for.
    static const bool registered = [] {
        RegisterPageFactory(makeRecording<0>);
        RegisterPageFactory(makeRecording<1>);
        RegisterPageFactory(makeRecording<2>);
        RegisterPageFactory(makeRecording<3>);
        RegisterPageFactory(makeRecording<4>);
        RegisterPageFactory(makeRecording<5>);
        RegisterPageFactory(makeRecording<6>);
        RegisterPageFactory(makeRecording<7>);
        RegisterPageFactory(makeRecording<8>);
        return true;
    }();
    (void)registered;
    return Registry();
}

// These names are the keys by which the tests look up controls, so they must match the spelling in
// kSystemButtons, "Maxisize" included. The last two have no entry in the system button checks and
// are tested for being disabled.
const char* const kSkinButtons[] = {"Close", "Minimize", "Maxisize", "Album", "Calendar", "Active",
                                    "Map",   "Phone",    "System",   "Event", "Info"};

// Gives each test a small skin on disk, the recording pages with "BIOS" current, and an empty
// journal and log.
class BiosStart : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        PageRegistry& r = recordingGameRegistry();
        ASSERT_EQ(r.size(), 9u);
        // The switch comes before the clearing, so that entering "BIOS" does not show up as a
        // journal entry of the step under test.
        r.switchTo("BIOS");
        g_journal.clear();
        std::strcpy(AppContext().skinDir, "Skin\\Default\\");
        std::filesystem::create_directories(dir_ / "Skin" / "Default");
        std::string fbl;
        int x = 10;
        for (const char* name : kSkinButtons) {
            // Writes one statement per button, such as #AddButton "Close",10,10 followed by three
            // image names. Steps of 40 put the eleven buttons at x = 10 to 410, so with an image
            // 30 wide they neither overlap nor leave the 480 wide window.
            fbl += "#AddButton \"" + std::string(name) + "\"," + std::to_string(x) + ",10,\"n.qig\",\"n.qig\",\"n.qig\";\n";
            x += 40;
        }
        std::ofstream(dir_ / "Skin" / "Default" / "Index.fbl") << fbl;
        QM_Image_BGR24 img;
        // One plain grey image serves all buttons: 30 by 10 pixels at 3 bytes each. It is written
        // to disk because the skin refers to it by name.
        std::vector<uint8_t> px(30 * 10 * 3, 200);
        ASSERT_TRUE(img.Create(30, 10, px.data()));
        ASSERT_TRUE(WriteImageFile("Skin\\Default\\n.qig", &img, false));
        // Anything logged while preparing must not be found by lineOf() later.
        qw_headless::clearLog();
    }
    void TearDown() override {
        closeWindow();
        ShellTest::TearDown();
    }
    // Destroying the window posts a quit message: taken off the queue here, so that it
    // cannot end the next dialog.
    static void closeWindow() {
        // The window goes first, because the loop below has to take out the quit message that this
        // posts. The skin, hit map and transition flag are global too; with the flag left on, the
        // next check of TransitionsArmed() would pass without the step having done anything.
        if (AppContext().mainWindow) DestroyWindow(AppContext().mainWindow);
        AppContext().mainWindow = nullptr;
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
        TheSkinWindow().clear();
        TheHitMap().release();
        SetTransitionsArmed(false);
    }
    // Gives the index of the first log line containing the text, or -1. Comparing two indexes
    // tells which event came first, but only once both are known to be present.
    static int lineOf(const std::string& needle) {
        auto log = qw_headless::log();
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i].find(needle) != std::string::npos) return (int)i;
        return -1;
    }
};

TEST_F(BiosStart, FirstStepInitialisesAndHandsOver) {
    const std::string accept = utf8(u8"button 我已经阅读并同意该协议所列出的各项条款\nbutton 确认\n");
    // The expected values follow the inputs. "Calender" is the name of a page, spelled differently
    // from the skin button "Calendar"; the two are separate keys.
    struct Case {
        const char* name;
        bool agreed;        // a card record says the agreement was accepted before
        std::string script; // answers to the agreement dialog
        bool startBook;
        int32_t quit, pending;
        const char* first;  // the page handed over to
    };
    const Case cases[] = {
        {"first start, accepted", false, accept, false, 0, 0, "Calender"},
        {"first start, declined: the window still comes, the agreement stays pending", false,
         utf8(u8"button 取消\n"), false, 1, 1, "Calender"},
        {"accepted before, with a start book", true, "", true, 0, 0, "Cinema"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left the registry on the page it handed over to, so "BIOS" has to be
        // made current again.
        Registry().switchTo("BIOS");
        g_journal.clear();
        AppContext().quitRequested = 0;
        // Closed before the folder is emptied, so that the next MemoryCard() starts from the new
        // folder. Otherwise the acceptance from the first case could carry over and spare the
        // second one its dialog.
        CloseMemoryCards();
        std::filesystem::remove_all(dir_ / "Misc");
        std::filesystem::create_directories(dir_ / "Misc");
        if (c.agreed) {
            SystemSettings s;
            s.agreementPending = 0;
            ASSERT_TRUE(saveSettings(MemoryCard(), s));
        }
        const auto book = dir_ / "Data" / "Game" / "Books" / "Start.book";
        // Removing a file that does not exist is not an error here, so the cases do not depend on
        // their order.
        std::filesystem::remove(book);
        if (c.startBook) {
            std::filesystem::create_directories(book.parent_path());
            std::ofstream(book) << "#START;\n";
        }
        qw_headless::clearLog();
        qw_headless::setScript(c.script);

        QM_KernelBios bios;
        // The step returns false on a failed start as well, so the result says nothing about
        // success; the flags and the current page below do.
        EXPECT_FALSE(bios.step());
        // Proves that every scripted answer was used, which means the agreement dialog really
        // asked for them.
        EXPECT_TRUE(qw_headless::scriptDone());
        EXPECT_TRUE(bios.initialised);
        EXPECT_TRUE(bios.recordsLoaded);
        EXPECT_EQ(bios.startBookPlayed, c.startBook);
        EXPECT_EQ(AppContext().quitRequested, c.quit);
        EXPECT_EQ(AppContext().settings.agreementPending, c.pending);
        EXPECT_TRUE(TransitionsArmed());

        // The agreement comes before the window, and only while it is pending.
        const int dialog = lineOf("dialog shown 104"), window = lineOf("window show \"QUILMAR SOFT\"");
        EXPECT_GE(window, 0);
        EXPECT_EQ(dialog >= 0, !c.agreed);
        if (dialog >= 0) {
            EXPECT_LT(dialog, window);
        }

        // The nine window buttons report to one system node, with the ids of their actions;
        // "Event" and "Info" start disabled.
        SkinWindow& skin = TheSkinWindow();
        QM_UiControl* close = skin.findControl("Close");
        ASSERT_NE(close, nullptr);
        // The id is looked up in the global node list and the cast checks the type of what is
        // found. The buttons below are then only compared with the id of "Close", which proves
        // that they share this one node.
        EXPECT_NE(dynamic_cast<QM_SystemEventNode*>(TheEventNodeList().find(close->eventNodeId)), nullptr);
        for (const QM_SystemButton& b : kSystemButtons) {
            // The cast gives null both for a missing control and for one that is not a button.
            auto* button = dynamic_cast<QM_UiControl_Button*>(skin.findControl(b.control));
            ASSERT_NE(button, nullptr) << b.control;
            EXPECT_EQ(button->eventNodeId, close->eventNodeId) << b.control;
            EXPECT_EQ(button->eventId, b.eventId) << b.control;
            EXPECT_EQ(button->state, QM_BUTTON_NORMAL) << b.control;
        }
        for (const char* name : {"Event", "Info"}) {
            auto* button = dynamic_cast<QM_UiControl_Button*>(skin.findControl(name));
            ASSERT_NE(button, nullptr) << name;
            EXPECT_EQ(button->state, QM_BUTTON_DISABLED) << name;
            EXPECT_EQ(button->eventNodeId, 0u) << name;
        }

        EXPECT_STREQ(Registry().currentName(), c.first);
        ASSERT_FALSE(g_journal.empty());
        EXPECT_EQ(g_journal.back(), std::string("enter ") + c.first);
        // The downcast is valid because makeRecording() builds a RecordingCinema for exactly this
        // name. It is used only in the case with a start book.
        auto* cinema = static_cast<RecordingCinema*>(Registry().findPage("Cinema"));
        if (c.startBook) {
            EXPECT_EQ(cinema->book, "Data\\Game\\Books\\Start.book");
            EXPECT_EQ(cinema->section, "START");
        }
        // Later steps only handle messages.
        g_journal.clear();
        bios.step();
        EXPECT_TRUE(g_journal.empty());

        // TearDown closes only what the last case left, so each case has to remove its own window
        // before the next one creates another.
        closeWindow();
    }
}

// Failure path: the agreement is stored as accepted, which leaves the one scripted answer for the
// message about the skin. The step then requests the end of the game and stops before loading
// records or leaving "BIOS".
TEST_F(BiosStart, WithoutASkinTheGameEndsAndNoPageIsEntered) {
    std::filesystem::remove(dir_ / "Skin" / "Default" / "Index.fbl");
    SystemSettings s;
    s.agreementPending = 0;
    ASSERT_TRUE(saveSettings(MemoryCard(), s));
    qw_headless::setScript("button 1\n");
    QM_KernelBios bios;
    EXPECT_FALSE(bios.step());
    EXPECT_GE(lineOf(utf8(u8"加载皮肤失败！")), 0);
    EXPECT_EQ(AppContext().quitRequested, 1);
    EXPECT_FALSE(bios.initialised);
    EXPECT_FALSE(bios.recordsLoaded);
    EXPECT_STREQ(Registry().currentName(), "BIOS");
    EXPECT_TRUE(g_journal.empty());
}

}  // namespace

namespace {

// The base zoom switch, as the "Maxisize" button reaches it: doubled, then back.
TEST_F(BiosStart, ZoomDoublesTheWindowAndComesBack) {
    SystemSettings s;
    s.agreementPending = 0;
    ASSERT_TRUE(saveSettings(MemoryCard(), s));
    QM_KernelBios bios;
    bios.step();
    ASSERT_NE(AppContext().mainWindow, nullptr);
    struct Step {
        int32_t zoom, width, height, cell;
    } steps[] = {{2, 960, 544, 2}, {1, 480, 272, 1}, {2, 960, 544, 2}, {1, 480, 272, 1}};
    for (const Step& st : steps) {
        EXPECT_TRUE(bios.toggleZoom());
        RECT r;
        GetWindowRect(AppContext().mainWindow, &r);
        EXPECT_EQ(AppContext().settings.zoom, st.zoom);
        EXPECT_EQ(r.right - r.left, st.width);
        EXPECT_EQ(r.bottom - r.top, st.height);
        EXPECT_EQ(TheHitMap().cellWidth, st.cell);
        EXPECT_EQ(TheHitMap().cellHeight, st.cell);
        // The base window size stays what the skin gave.
        EXPECT_EQ(AppContext().settings.windowWidth, 480);
    }
}

}  // namespace
