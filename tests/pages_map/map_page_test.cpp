// The map page on a headless window: names while pointing, the closed places, visits.
#include "pages_fixture.h"

namespace {

// Each picture state has its own colour, so one pixel read back tells which picture is being
// shown.
constexpr Bgr kBackground{10, 20, 30};
constexpr Bgr kDefault{0, 0, 200};
constexpr Bgr kSelect{200, 0, 0};
constexpr Bgr kDisable{90, 90, 90};
constexpr int kSize = 10;  // fixture buildings are 10 x 10

// Returns the place's position in kMapBuildings, or -1 for an unknown id. Callers in this file use
// the result as an array index without a check, so pass only ids from that table.
int buildingIndex(const char* placeId) {
    for (int i = 0; i < QM_MAP_BUILDINGS; ++i)
        if (std::strcmp(kMapBuildings[i].placeId, placeId) == 0) return i;
    return -1;
}

}  // namespace

class MapPage : public PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        // At 40 x 20 the background covers just a corner of the client area, which is enough for
        // the single pixel the tests sample near its origin.
        writeImage("Data\\Game\\Ui\\MapPage\\MapPage_Background.qig", 40, 20, kBackground, true);
        for (const QM_MapBuilding& b : kMapBuildings) {
            std::string stem = std::string("Data\\Game\\Ui\\MapPage\\MapPage_") + b.stem;
            writeImage(stem + "_Default.qig", kSize, kSize, kDefault);
            writeImage(stem + "_Select.qig", kSize, kSize, kSelect);
            writeImage(stem + "_Disable.qig", kSize, kSize, kDisable);
        }
        openWindow();
        ASSERT_TRUE(registry_->switchTo("Map"));
        pump();
        // Dropping what opening the window and entering the page logged lets a test count sounds
        // from its own actions alone.
        qw_headless::clearLog();
    }

    // A move to the same point again makes no mouse message: `nudge` moves within the building.
    void point(const char* placeId, int nudge = 0) {
        const QM_MapBuilding& b = kMapBuildings[buildingIndex(placeId)];
        // With nudge 0 the pointer is 3 pixels inside the 10 x 10 picture, with nudge 2 it is 5
        // pixels inside, so both stay on the same building.
        mouse("move", b.x + 3 + nudge, b.y + 3 + nudge);
    }
    void clickAt(const char* placeId) {
        const QM_MapBuilding& b = kMapBuildings[buildingIndex(placeId)];
        mouse("click", b.x + 3, b.y + 3);
    }
};

TEST_F(MapPage, PointingShowsTheNameAndSoundsOncePerNewBuilding) {
    struct Case {
        const char* what;
        std::vector<const char*> path;  // place ids pointed at in turn; "" is open ground
        int sounds;
        const char8_t* shown;  // null: no name
    };
    // The third case gives one sound because open ground does not make the node forget Park. In
    // the fourth, Hospital is closed: it adds no sound and leaves the CoffeeShop name on view.
    const Case cases[] = {
        {"park, shop, park", {"Park", "Shop", "Park"}, 3, u8"公园"},
        {"park twice", {"Park", "Park"}, 1, u8"公园"},
        {"back to the same place over open ground", {"Park", "", "Park"}, 1, u8"公园"},
        {"a closed place after an open one", {"CoffeeShop", "Hospital"}, 1, u8"小桃甜点"},
        {"closed places only", {"Hospital", "Toggery"}, 0, nullptr},
        {"the augur", {"AugurHouse"}, 1, u8"占卜屋"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Leaving and entering again gives each case a freshly entered page, with no name left
        // from the case before.
        registry_->switchTo("BIOS");
        ASSERT_TRUE(registry_->switchTo("Map"));
        // The node's memory of the last place outlives the page's visits: start from open ground.
        auto* map = static_cast<QM_KernelMap*>(registry_->findPage("Map"));
        map->node->lastHovered = -1;
        // The pointer is parked on open ground before the log is cleared, so this move is not
        // counted and the first place in the path is a real change of position.
        mouse("move", 5, 290);
        qw_headless::clearLog();
        const char* previous = "";
        for (const char* p : c.path) {
            // Only a direct repeat needs the nudge. In Park, open ground, Park the previous entry
            // is "" at the second Park, so it is pointed at with nudge 0.
            if (*p) point(p, std::strcmp(p, previous) == 0 ? 2 : 0);
            else mouse("move", 5, 290);
            previous = p;
        }
        EXPECT_EQ(sounds("OverButton.wav"), c.sounds);
        auto texts = shownTexts();
        if (!c.shown) {
            EXPECT_TRUE(texts.empty());
            continue;
        }
        // A fatal check, because the lines below read texts[0].
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, utf8(c.shown));
        // Drawn into the frame's memory context: frame coordinates.
        EXPECT_EQ(texts[0].rect.left, 404);
        EXPECT_EQ(texts[0].rect.top, 267);
        EXPECT_EQ(texts[0].rect.right, 472);
        EXPECT_EQ(texts[0].rect.bottom, 285);
        EXPECT_EQ(texts[0].colour, RGB(0, 0, 0));
        EXPECT_TRUE(texts[0].format & DT_CENTER);
    }
}

TEST_F(MapPage, ClosedBuildingsAreGreyFromTheFirstFrameAndInert) {
    EXPECT_EQ(layerPixel(0, AppContext().clientX + 1, AppContext().clientY + 1), kBackground);
    for (int i = 0; i < QM_MAP_BUILDINGS; ++i) {
        const QM_MapBuilding& b = kMapBuildings[i];
        SCOPED_TRACE(b.control);
        EXPECT_EQ(layerPixel(QM_LAYER_TOP, b.x + 2, b.y + 2), b.open ? kDefault : kDisable);
        // The cast gives null both for a missing control and for one that is not a button, and the
        // check below stops the test before the pointer is used.
        auto* button = dynamic_cast<QM_UiControl_Button*>(TheSkinWindow().findControl(b.control));
        ASSERT_NE(button, nullptr);
        // The event id equals the table index, the same index that visitCount uses below, so the
        // order of kMapBuildings ties buttons to visit counters.
        EXPECT_EQ(button->eventId, i);
        // Open buildings are done here: a click on one would leave the map and take the remaining
        // buttons with it.
        if (b.open) continue;
        qw_headless::clearLog();
        point(b.placeId);
        clickAt(b.placeId);
        EXPECT_EQ(layerPixel(QM_LAYER_TOP, b.x + 2, b.y + 2), kDisable);
        EXPECT_EQ(sounds(".wav"), 0);
        EXPECT_TRUE(shownTexts().empty());
        EXPECT_STREQ(registry_->currentName(), "Map");
        EXPECT_EQ(Player().visitCount[i], 0);
    }
    // Pointing at an open one shows its hover picture.
    point("Park");
    const QM_MapBuilding& park = kMapBuildings[buildingIndex("Park")];
    EXPECT_EQ(layerPixel(QM_LAYER_TOP, park.x + 2, park.y + 2), kSelect);
}

TEST_F(MapPage, AVisitPlaysThePlacesBookAndCountsIt) {
    for (const QM_MapBuilding& b : kMapBuildings) {
        if (!b.open) continue;
        SCOPED_TRACE(b.placeId);
        int at = buildingIndex(b.placeId);
        // The click of the previous round ended on the scene page, so the map has to be entered
        // again before the next place.
        ASSERT_TRUE(registry_->switchTo("Map"));
        point(b.placeId);
        qw_headless::clearLog();
        int before[kPlayerPlaces];
        // Visits add up over the loop, so each round compares with a copy taken just before its
        // click rather than with zero.
        std::memcpy(before, Player().visitCount, sizeof before);
        int entries = scene()->entries;
        clickAt(b.placeId);
        EXPECT_STREQ(registry_->currentName(), "Cinema");
        EXPECT_EQ(scene()->entries, entries + 1);
        EXPECT_EQ(scene()->book, std::string("Data\\Game\\Books\\") + b.placeId + ".book");
        EXPECT_EQ(scene()->section, "START");
        EXPECT_STREQ(Logic().currentPlace, b.placeId);
        EXPECT_EQ(sounds("footstep.wav"), 1);
        // The comparison adds 1 for the visited place and 0 for the others, so a count on a wrong
        // place fails as well.
        for (int i = 0; i < kPlayerPlaces; ++i) EXPECT_EQ(Player().visitCount[i], before[i] + (i == at)) << i;
        // The page was left inside the click: no building, no name stays behind.
        for (const QM_MapBuilding& other : kMapBuildings) EXPECT_EQ(TheSkinWindow().findControl(other.control), nullptr);
        EXPECT_TRUE(shownTexts().empty());
    }
}

TEST_F(MapPage, AQualifyingIndexEntryChoosesTheBook) {
    QM_IndexEntry e{};
    // Taking the field as a reference to an array of 256 keeps its size, so sizeof f is the whole
    // buffer and not that of a pointer. A field of another length would not compile.
    auto set = [](char (&f)[256], const std::string& v) { CopyBounded(f, sizeof f, v.c_str()); };
    set(e.Time, gbk(u8"无限制"));
    set(e.Option, gbk(u8"公园"));
    set(e.Actor, gbk(u8"无"));
    set(e.PerEvent, gbk(u8"无"));
    set(e.Impression, gbk(u8"无"));
    set(e.Flag, gbk(u8"无"));
    set(e.bookName, "ParkDate.book");
    // SetUp replaces the whole LogicState, so the entry does not reach later tests that use this
    // fixture.
    Logic().index.push_back(e);
    // Shop goes first to show that an entry for Park leaves other places with the book named after
    // them.
    clickAt("Shop");
    EXPECT_EQ(scene()->book, "Data\\Game\\Books\\Shop.book");
    ASSERT_TRUE(registry_->switchTo("Map"));
    clickAt("Park");
    EXPECT_EQ(scene()->book, "Data\\Game\\Books\\ParkDate.book");
    // The visit is counted under the place clicked, whichever book the index chose.
    EXPECT_EQ(Player().visitCount[buildingIndex("Park")], 1);
    EXPECT_EQ(Player().visitCount[buildingIndex("Shop")], 1);
}
