// The activity page on a headless window: filling, clearing, starting and cancelling the
// day's plan by clicks, begun slots, midnight, the bars and the figure, under virtual time.
#include "page_window_fixture.h"

#include "qm_active.h"
#include "qm_controls.h"

namespace {

constexpr char kUi[] = "Data\\Game\\Ui\\ActivityPage\\ActivityPage_";
constexpr int kButton = 10;  // fixture buttons are 10 x 10
// The bars are four pixels high, so a sample one row down lies inside them. Progress widths use
// integer division: hour 9 gives 9 * 60 / 24 = 22 columns, not 22.5, and the expected values below
// divide in the same way.
constexpr int kBarW = 40, kBarH = 4, kProgressW = 60;

// Each picture is one flat colour, different from the others, so a single pixel read back from a
// layer tells which picture was drawn there. A new picture needs a colour of its own or the checks
// become ambiguous.
constexpr Bgr kEmpty{1, 1, 1}, kFull{2, 2, 2}, kSub{3, 3, 3}, kAdd{4, 4, 4};
constexpr Bgr kProgressEmptyPicture{5, 5, 5}, kProgressFullPicture{6, 6, 6}, kCurrentAct{7, 7, 7};
constexpr Bgr kFrame0{8, 8, 200}, kFrame1{9, 9, 220};
constexpr Bgr kUp{10, 10, 10}, kOver{11, 11, 11}, kDown{12, 12, 12};

const char* const kSetNames[10] = {"SetStocks", "SetInfo", "SetPainting", "SetWrite", "SetHairdressing",
                                   "SetDressing", "SetOuting", "SetSport", "SetWork", "SetSleep"};
// The index is that of the set button, shared with kSetAt. Clicking button i puts kind i + 1 into
// the plan, because 0 stands for a free slot: button 8 plans kind 9.
const char* const kSetStems[10] = {"Set_Stocks", "Set_Info", "Set_Painting", "Set_Disport", "Set_Sanitation",
                                   "Set_Dressing", "Set_Outing", "Set_Sport", "Set_Work", "Set_Sleep"};
// Five columns 66 pixels apart with two buttons in each, ordered down the column first, so indices
// 0 and 1 share x = 19.
const POINT kSetAt[10] = {{19, 57}, {19, 117}, {85, 57}, {85, 117}, {151, 57},
                          {151, 117}, {217, 57}, {217, 117}, {283, 57}, {283, 117}};
// Indexed by kind - 1, unlike the plan itself, which holds the kinds 1 to 10.
const char* const kChecks[10] = {"Stocks", "Info", "Painting", "Disport", "Sanitation",
                                 "Dressing", "Outing", "Sport", "Work", "Sleep"};
// The steps are uneven (53, 55, then 54), so the positions are listed and not computed.
const int kSlotX[6] = {21, 74, 129, 183, 237, 291};
constexpr int kSlotY = 216;
// Tops of the six attribute bars, top to bottom. The tests below use row 4 for strength and row 5
// for work.
const int kBarY[6] = {43, 61, 80, 101, 121, 141};

// The first channel carries the kind, 21 to 30 here and 41 to 50 for the disabled picture. The
// ranges do not meet, so slotShows can read both the kind and the locked state from one pixel.
Bgr checkUp(int kind) { return {(uint8_t)(20 + kind), 100, 50}; }
Bgr checkDisabled(int kind) { return {(uint8_t)(40 + kind), 60, 60}; }

using Plan = std::array<uint32_t, 6>;

// Copies the player's slots into a std::array so that a whole plan can be compared and printed in
// one expectation. The array has six places, and the copy has no bound of its own, so the record
// must not hold more.
Plan plan() {
    Plan out;
    std::copy(std::begin(Player().plan), std::end(Player().plan), out.begin());
    return out;
}

bool exists(const std::string& name) { return TheSkinWindow().findControl(name.c_str()) != nullptr; }
// Slots are numbered from 0 in control names, as in the plan array.
std::string slotName(int s) { return "ActivityPage_BUTTON_Slot_" + std::to_string(s); }

}  // namespace

// Drives the real page through mouse clicks at pixel positions and checks the outcome in three
// places: the plan in Player(), the named controls of the window, and the pixels of the layers. A
// test calls open first; the helpers that reach the page or the window depend on it. Tests that
// run several cases open and tear down once per case, so the global records are reset in open and
// not once per test.
class ActivePage : public PageWindowTest {
protected:
    // A second page with nothing of its own, present so that a test can leave the activity page
    // and come back.
    struct MapStandIn : QM_Kernel {
        MapStandIn() : QM_Kernel("Map") {}
    };

    // Builds a fresh window with the page already entered. The pictures and the records are
    // prepared before switchTo, because entering the page is what first shows them. The default
    // strength of 200 is for tests that do not look at strength.
    void open(const char* clock, int32_t strength = 200) {
        std::vector<std::unique_ptr<QM_Kernel>> pages;
        pages.push_back(std::make_unique<QM_KernelActive>());
        pages.push_back(std::make_unique<MapStandIn>());
        startAt(clock, std::move(pages));
        writePictures();
        // These records are global and would otherwise carry the plan of the previous case into
        // this one.
        Logic() = LogicState{};
        Player() = PlayerRecord{};
        // The defaults go in first; run later, they could overwrite the strength and money that
        // the tests rely on.
        SetPlayerDefaults(Player());
        Player().strength = strength;
        Player().money = 1234;
        Clock() = GameClock{};
        // Ticks after the reset, so that the page is not entered on a zeroed clock.
        ClockTick();
        openWindow();
        ASSERT_TRUE(registry_->switchTo("Active"));
        pump();
        // Drops what was logged while opening, so that sound counts start with the test's own
        // mouse events.
        qw_headless::clearLog();
    }

    void writePictures() {
        writeImage(std::string(kUi) + "Ground.qig", 480, 272, {30, 30, 30}, true);
        writeImage(std::string(kUi) + "StateBar_Empty.qig", kBarW, kBarH, kEmpty);
        writeImage(std::string(kUi) + "StateBar_Full.qig", kBarW, kBarH, kFull);
        writeImage(std::string(kUi) + "StateBar_Sub.qig", kBarW, kBarH, kSub);
        writeImage(std::string(kUi) + "StateBar_Add.qig", kBarW, kBarH, kAdd);
        writeImage(std::string(kUi) + "Progress_Empty.qig", kProgressW, kBarH, kProgressEmptyPicture);
        writeImage(std::string(kUi) + "Progress_Full.qig", kProgressW, kBarH, kProgressFullPicture);
        writeImage(std::string(kUi) + "Progress_CurrentAct.qig", kProgressW, kBarH, kCurrentAct);
        // Set, start and cancel buttons share the same three colours; tests tell them apart by
        // position or name, not by pixel.
        auto button = [&](const std::string& stem) {
            std::string base = std::string(kUi) + "BUTTON_" + stem;
            writeImage(base + "_Up.qig", kButton, kButton, kUp);
            writeImage(base + "_Over.qig", kButton, kButton, kOver);
            writeImage(base + "_Down.qig", kButton, kButton, kDown);
        };
        for (const char* stem : kSetStems) button(stem);
        button("StartAct");
        button("CancelActSetting");
        // k is the kind, so the name comes from k - 1 while the colours take k itself. A check has
        // an up picture and a disabled one, the two states that slotShows tells apart.
        for (int k = 1; k <= 10; ++k) {
            std::string base = std::string(kUi) + "BUTTON_Check_" + kChecks[k - 1];
            writeImage(base + "_Up.qig", kButton, kButton, checkUp(k));
            writeImage(base + "_Disable.qig", kButton, kButton, checkDisabled(k));
        }
        std::string figure = "Data\\Game\\Ui\\Animation\\Player\\ActivityPage_PlayerAnimation_Intellectuality_";
        writeImage(figure + "0.qig", 8, 8, kFrame0);
        writeImage(figure + "1.qig", 8, 8, kFrame1);
    }

    // The cast holds because open registers a QM_KernelActive under this name. Valid after open
    // and until TearDown.
    QM_KernelActive* page() { return static_cast<QM_KernelActive*>(registry_->findPage("Active")); }

    // One main-loop turn: the clock, then the page.
    void turn() {
        // The clock must tick before the page steps, or the page would still work with the hour of
        // the previous turn. The pump comes last, so the window has handled the result before a
        // test reads it.
        ClockTick();
        page()->step();
        pump();
    }

    // Three pixels in from the corner is well inside a 10 x 10 button. The slot helper clicks the
    // place whether or not a button is there, which lets a test click an empty slot.
    void clickSet(int index) { mouse("click", kSetAt[index].x + 3, kSetAt[index].y + 3); }
    void clickSlot(int slot) { mouse("click", kSlotX[slot] + 3, kSlotY + 3); }
    void clickStart() { mouse("click", 356 + 3, 230 + 3); }
    void clickCancel() { mouse("click", 355 + 3, 259 + 3); }

    // What the slot shows in the top layer: 0 nothing of a check, k the check of kind k,
    // -k the disabled check of kind k.
    static int slotShows(int slot) {
        // Samples the middle of the 10 x 10 check. An empty slot matches none of the twenty
        // colours and falls through to 0.
        Bgr px = layerPixel(QM_LAYER_TOP, kSlotX[slot] + 5, kSlotY + 5);
        for (int k = 1; k <= 10; ++k) {
            if (px == checkUp(k)) return k;
            if (px == checkDisabled(k)) return -k;
        }
        return 0;
    }

    // How many of a bar's columns show `colour` in layer 3.
    static int columns(int x, int y, int width, Bgr colour) {
        // Counts matching pixels along the second row of the bar. It gives a width, not a
        // position: a filled part of 30 columns returns 30 wherever it starts.
        int n = 0;
        for (int i = 0; i < width; ++i) n += layerPixel(3, x + i, y + 1) == colour;
        return n;
    }
};

// A click fills the lowest free slot with its kind. When six are taken, further clicks change
// nothing, as the seventh work click and the last two of the eight different ones show.
TEST_F(ActivePage, SetClicksFillTheFirstFreeSlots) {
    struct Case {
        const char* what;
        std::vector<int> clicks;  // Set button indices
        Plan plan;
    };
    const Case cases[] = {
        {"work seven times", {8, 8, 8, 8, 8, 8, 8}, {9, 9, 9, 9, 9, 9}},
        {"one of each until full", {0, 1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6}},
        {"the last three", {7, 8, 9}, {8, 9, 10, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open("2010-02-14T09:30:00");
        for (int i : c.clicks) clickSet(i);
        EXPECT_EQ(plan(), c.plan);
        for (int s = 0; s < 6; ++s) {
            // A slot has a button exactly when its plan entry is not 0. The plan has not been
            // started, so the check shown is the enabled one, even for slots whose hours are past
            // at 09:30.
            EXPECT_EQ(exists(slotName(s)), c.plan[s] != 0) << s;
            EXPECT_EQ(slotShows(s), (int)c.plan[s]) << s;
        }
        EXPECT_FALSE(Player().planRunning);
        // Clicks that find the plan full still sound: seven clicks give seven sounds though six
        // slots were filled.
        EXPECT_EQ(sounds("Click.wav"), (int)c.clicks.size());
        // Closes this case's window before the next open. The framework calls TearDown once more
        // at the end of the test, so it has to stand a repeated call.
        TearDown();
    }
}

TEST_F(ActivePage, HoverSoundsOncePerNewSetButton) {
    open("2010-02-14T09:30:00");
    // The path enters button 0, then 8, then 0 again, which makes three sounds; the repeated
    // entries are moves within the same button. The time-based offset adds 0 to 2 pixels and stays
    // inside the button.
    for (int i : {0, 0, 8, 8, 0}) mouse("move", kSetAt[i].x + 2 + (int)qw_headless::now() % 3, kSetAt[i].y + 4);
    EXPECT_EQ(sounds("OverButton.wav"), 3);
    EXPECT_EQ(sounds("Click.wav"), 0);
}

TEST_F(ActivePage, ClickingAFilledSlotEmptiesIt) {
    open("2010-02-14T09:30:00");
    for (int i : {0, 1, 2}) clickSet(i);
    // Clearing leaves a gap and does not shift the later slots down: slot 2 keeps kind 3.
    clickSlot(1);
    EXPECT_EQ(plan(), (Plan{1, 0, 3, 0, 0, 0}));
    EXPECT_FALSE(exists(slotName(1)));
    clickSlot(4);  // empty: no button there
    EXPECT_EQ(plan(), (Plan{1, 0, 3, 0, 0, 0}));
    // The gap at slot 1 is filled before the free slots at the end, since the search starts from
    // slot 0.
    clickSet(9);
    EXPECT_EQ(plan(), (Plan{1, 10, 3, 0, 0, 0}));
    EXPECT_EQ(slotShows(1), 10);
}

TEST_F(ActivePage, StartedPlanLocksBegunSlots) {
    open("2010-02-14T13:00:00");  // slot 3
    // Four clicks fill slots 0 to 3. A slot covers four hours, so 13 / 4 = 3 is the current one
    // and the whole filled part counts as begun once the plan starts.
    for (int i : {8, 8, 8, 8}) clickSet(i);
    clickStart();
    ASSERT_TRUE(Player().planRunning);
    EXPECT_FALSE(exists("ActivityPage_BUTTON_StartAct"));
    EXPECT_FALSE(exists("ActivityPage_BUTTON_CancelActSetting"));
    // Begun slots keep their button but show the disabled check, hence the negative kind. The
    // current slot 3 is locked as well as the past ones.
    for (int s = 0; s < 4; ++s) EXPECT_EQ(slotShows(s), -9) << s;
    for (int s = 0; s < 4; ++s) clickSlot(s);
    EXPECT_EQ(plan(), (Plan{9, 9, 9, 9, 0, 0}));
    clickSet(9);
    EXPECT_EQ(plan(), (Plan{9, 9, 9, 9, 10, 0}));
    EXPECT_EQ(slotShows(4), 10);
    clickSlot(4);  // not begun yet: may still be cleared
    EXPECT_EQ(plan(), (Plan{9, 9, 9, 9, 0, 0}));

    // The next slot locks when its hour comes.
    clickSet(9);
    // Hour 16 is the first of slot 4 (16 / 4 = 4), so one turn is enough to lock it.
    setClock("2010-02-14T16:00:05");
    turn();
    EXPECT_EQ(slotShows(4), -10);
    clickSlot(4);
    // The click on the locked slot leaves kind 10 in place.
    EXPECT_EQ(plan()[4], 10u);
}

TEST_F(ActivePage, BeganSlotsOfARunningPlanAreSkippedWhenFilling) {
    open("2010-02-14T13:00:00");
    clickStart();  // an empty plan started at slot 3
    // Slots 0 to 3 are empty but begun, so filling starts at slot 4. The third click finds no slot
    // left and is dropped.
    for (int i : {2, 2, 2}) clickSet(i);
    EXPECT_EQ(plan(), (Plan{0, 0, 0, 0, 3, 3}));
}

TEST_F(ActivePage, CancelEmptiesEverySlotAndThePreview) {
    // The started case calls the page directly, because starting removes the cancel button.
    for (bool started : {false, true}) {
        SCOPED_TRACE(started ? "running plan" : "unstarted plan");
        open("2010-02-14T09:30:00");
        for (int i : {8, 8, 8, 9}) clickSet(i);
        // Work earns pay: the work bar previews a gain.
        EXPECT_GT(columns(394, kBarY[5], kBarW, kAdd), 0);
        if (started) {
            page()->start();
            page()->cancel();
        } else {
            clickCancel();
        }
        EXPECT_EQ(plan(), (Plan{0, 0, 0, 0, 0, 0}));
        // Cancelling empties the slots but does not stop a running plan: the flag keeps the value
        // it had before. At 09:30 slots 0 to 2 have begun, and cancel empties those too.
        EXPECT_EQ(Player().planRunning, started);
        for (int s = 0; s < 6; ++s) EXPECT_FALSE(exists(slotName(s))) << s;
        // Looks at both the loss and the gain colour on all six bars, so a preview left over from
        // the emptied plan shows up wherever it is.
        for (int b = 0; b < 6; ++b) {
            EXPECT_EQ(columns(394, kBarY[b], kBarW, kSub), 0) << b;
            EXPECT_EQ(columns(394, kBarY[b], kBarW, kAdd), 0) << b;
        }
        TearDown();
    }
}

TEST_F(ActivePage, BarsShowAttributesMoneyAndTheDaysProgress) {
    open("2010-02-14T09:30:00", 300);
    // strength 300 of 400 over 40 columns.
    EXPECT_EQ(columns(394, kBarY[4], kBarW, kFull), 30);
    // Hour 9 of 24, slot 2 of 6: the "empty" picture of the progress bar is the filled one.
    EXPECT_EQ(columns(18, 190, kProgressW, kProgressEmptyPicture), 9 * kProgressW / 24);
    // The current-activity part runs from the present hour to the end of its slot. Here the slot
    // ends at column 3 * 60 / 6 = 30 and the hour at 22, leaving 8 columns.
    EXPECT_EQ(columns(18, 190, kProgressW, kCurrentAct), 3 * kProgressW / 6 - 9 * kProgressW / 24);
    auto texts = shownTexts();
    // 1234 is the money set in open; the text is found by its content and then checked for place
    // and colour.
    auto money = std::find_if(texts.begin(), texts.end(), [](const auto& t) { return t.text == "1234"; });
    ASSERT_NE(money, texts.end());
    EXPECT_EQ(money->rect.left, 387);
    EXPECT_EQ(money->rect.top, 286);
    EXPECT_EQ(money->colour, RGB(0, 0, 0));
}

TEST_F(ActivePage, MidnightEndsTheRunningPlan) {
    open("2010-02-14T21:00:00");
    // At 21:00 six slots can still be filled because the plan is not running yet; begun slots are
    // refused only after the start.
    for (int i = 0; i < 6; ++i) clickSet(8);
    clickStart();
    ASSERT_TRUE(Player().planRunning);
    EXPECT_EQ(columns(18, 190, kProgressW, kProgressEmptyPicture), 21 * kProgressW / 24);
    // Steps once just before midnight and once just after, so the page meets the change of day
    // between two consecutive turns.
    setClock("2010-02-14T23:59:58");
    turn();
    setClock("2010-02-15T00:00:03");
    turn();
    EXPECT_EQ(plan(), (Plan{0, 0, 0, 0, 0, 0}));
    for (int s = 0; s < 6; ++s) EXPECT_FALSE(exists(slotName(s))) << s;
    // The start and cancel buttons return, a sign that the plan has ended and not merely been
    // emptied.
    EXPECT_TRUE(exists("ActivityPage_BUTTON_StartAct"));
    EXPECT_TRUE(exists("ActivityPage_BUTTON_CancelActSetting"));
    EXPECT_EQ(columns(18, 190, kProgressW, kProgressEmptyPicture), 0);
    // Hour 0 fills no column, and slot 0 ends at 60 / 6 = 10, so the current part is 10 columns
    // wide.
    EXPECT_EQ(columns(18, 190, kProgressW, kCurrentAct), kProgressW / 6);
    // The new day can be planned from its first slot.
    clickSet(9);
    EXPECT_EQ(plan(), (Plan{10, 0, 0, 0, 0, 0}));
}

TEST_F(ActivePage, LeavingDropsAnUnstartedPlanOnly) {
    struct Case {
        bool start;
        Plan after;
    };
    // The clock stands at 01:00, in slot 0, so the two planned slots are one begun and one still
    // to come.
    for (const Case& c : {Case{false, {0, 0, 0, 0, 0, 0}}, Case{true, {9, 9, 0, 0, 0, 0}}}) {
        SCOPED_TRACE(c.start);
        open("2010-02-14T01:00:00");
        clickSet(8);
        clickSet(8);
        if (c.start) clickStart();
        ASSERT_TRUE(registry_->switchTo("Map"));
        EXPECT_TRUE(shownTexts().empty());
        // Leaving takes the page's texts and controls with it; coming back must rebuild them from
        // the plan alone.
        EXPECT_TRUE(TheSkinWindow().controls.empty());
        ASSERT_TRUE(registry_->switchTo("Active"));
        EXPECT_EQ(plan(), c.after);
        // After a restart of the page the running plan is locked as before: slot 0 shows -9 and
        // slot 1 shows 9. The dropped plan shows 0 in both.
        for (int s = 0; s < 2; ++s) EXPECT_EQ(slotShows(s), c.start ? (s == 0 ? -9 : 9) : 0) << s;
        EXPECT_EQ(exists("ActivityPage_BUTTON_StartAct"), !c.start);
        TearDown();
    }
}

TEST_F(ActivePage, EnteringTwiceKeepsOneSetOfControls) {
    open("2010-02-14T09:30:00");
    clickSet(3);
    const size_t controls = TheSkinWindow().controls.size();
    const size_t texts = TheCompositor().texts().size();
    // Enters again without leaving first. The counts taken before must not grow, or clicks and
    // drawing would meet duplicates.
    page()->enter();
    EXPECT_EQ(TheSkinWindow().controls.size(), controls);
    EXPECT_EQ(TheCompositor().texts().size(), texts);
    int bars = 0;
    for (const auto& control : TheSkinWindow().controls)
        bars += std::strcmp(control->name, "ActivityPage_ProgressBar") == 0;
    EXPECT_EQ(bars, 1);
}

TEST_F(ActivePage, FigureMovesFasterWhenThePlayerIsFresh) {
    struct Case {
        int32_t strength;
        uint32_t interval;
    };
    // The values sit on both sides of each limit: above 330 the figure changes every 500 ms, from
    // 199 to 330 every 1000, from 67 to 198 every 1500, and at 66 or less every 2000.
    const Case cases[] = {{331, 500}, {330, 1000}, {199, 1000}, {198, 1500}, {67, 1500}, {66, 2000}, {0, 2000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strength);
        open("2010-02-14T09:30:00", c.strength);
        // Twice round the page, so that the second visit's new box gets its frames too.
        ASSERT_TRUE(registry_->switchTo("Map"));
        ASSERT_TRUE(registry_->switchTo("Active"));
        page()->step();
        // Reads a point two pixels inside the 8 x 8 figure, whose corner is at (404, 161) in layer
        // 3.
        auto shown = [] { return layerPixel(3, 404 + 2, 161 + 2); };
        // A full interval and a step put the page right at a frame change, which gives the next
        // measurement a known start.
        qw_headless::advance(c.interval);
        page()->step();
        const Bgr first = shown();
        // Which frame comes first does not matter; the test only needs to know it, to tell a
        // change from a repeat.
        ASSERT_TRUE(first == kFrame0 || first == kFrame1);
        // One millisecond short of the interval must keep the frame, and the missing one must
        // change it. For 500 ms that is 499, then 1.
        qw_headless::advance(c.interval - 1);
        page()->step();
        EXPECT_EQ(shown(), first);
        qw_headless::advance(1);
        page()->step();
        EXPECT_EQ(shown(), first == kFrame0 ? kFrame1 : kFrame0);
        TearDown();
    }
}
