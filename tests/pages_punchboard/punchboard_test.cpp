// The reel mini-game: the machine on entry, reel speeds from the seed pool, spinning and
// stopping with the rocker, and what leaving takes away.
#include "page_fixture.h"

#include "qm_punchboard.h"
#include "qm_skin_draw.h"

namespace {

const Bgr kBackground{40, 20, 80}, kRockerUp{0, 0, 250}, kRockerOver{0, 250, 250}, kRockerDown{250, 0, 250};
// Gives 30, 70, 110, 150, 190 and 230 for items 0 to 5, so a pixel identifies its item. Item 6
// would reach 270 and wrap to 14.
Bgr itemColour(int i) { return Bgr{(uint8_t)(30 + 40 * i), 60, 200}; }

struct ReelSpot {
    const char* name;
    int x, y;
};
// Top left corners in screen coordinates; the left reel sits one pixel lower than the other two.
const ReelSpot kReels[3] = {{"PunchBoard_Left", 50, 178}, {"PunchBoard_Middle", 171, 177}, {"PunchBoard_Right", 291, 177}};

class PunchBoardTest : public PageTest {
public:
    QM_PunchBoard* board = nullptr;

    void SetUp() override {
        PageTest::SetUp();
        const std::string folder = "Data\\Game\\PunchBoard\\";
        writeImage(folder + "Background.qig", 40, 40, kBackground, true);  // layer 0 is indexed
        writeImage(folder + "PunchBoard_Rocker_Up.qig", 20, 30, kRockerUp);
        writeImage(folder + "PunchBoard_Rocker_Over.qig", 20, 30, kRockerOver);
        writeImage(folder + "PunchBoard_Rocker_Down.qig", 20, 30, kRockerDown);
        // The order matters: the tests expect frame i of a reel to show itemColour(i). Odd items
        // are written as indexed pictures, so a reel mixes both kinds.
        const char* items[] = {"Cake", "Cheese", "Creamery", "milkshake", "Pudding", "Sherbet"};
        for (int i = 0; i < 6; ++i) writeImage(folder + "Item_" + items[i] + ".qig", 24, 24, itemColour(i), i % 2 == 1);
        ASSERT_TRUE(open(""));
        std::vector<std::unique_ptr<QM_Kernel>> pages;
        // A second page is needed so that the tests can leave the machine and enter it again.
        pages.push_back(std::make_unique<StandInPage>("Calender", &journal));
        auto b = std::make_unique<QM_PunchBoard>();
        // Taken before the move, after which b is empty. The page belongs to the list handed to
        // makeRegistry, so this pointer must not be deleted.
        board = b.get();
        pages.push_back(std::move(b));
        makeRegistry(std::move(pages));
    }

    // Looked up afresh on each call, because leaving the page removes the controls. The result is
    // then null, so frames() and intervals() may be called just while the machine is up.
    static QM_UiControl_AnimationBox* reel(int i) {
        return dynamic_cast<QM_UiControl_AnimationBox*>(TheSkinWindow().findControl(kReels[i].name));
    }
    static Bgr reelPixel(int i) { return layerPixel(3, kReels[i].x + 3, kReels[i].y + 3); }
    std::array<uint32_t, 3> frames() const {
        return {reel(0)->currentFrame, reel(1)->currentFrame, reel(2)->currentFrame};
    }
    std::array<uint32_t, 3> intervals() const {
        return {reel(0)->frameInterval, reel(1)->frameInterval, reel(2)->frameInterval};
    }
    // Transparent: key green, or index 0 in an indexed layer.
    static bool cleared(int layer, int x, int y) {
        Compositor& c = TheCompositor();
        QM_QuilmarImage* img = c.layer(layer)->image();
        if (img->kind != QM_IMAGE_I8) return layerPixel(layer, x, y) == kGreen;
        // Rows are stored from the bottom up: y = 5 is row height - 6 of the pixel array.
        return img->pixels[(size_t)(c.height() - 1 - y) * c.width() + x] == 0;
    }
    void pressRocker() {
        mouse("down", 415, 185);
        mouse("up", 415, 185);
    }
    // Steps of the page, 10 ms apart; true when every step asked for a frame.
    bool run(int count) {
        bool all = true;
        for (int i = 0; i < count; ++i) {
            // step() stands first so that it runs even after an earlier step returned false; the
            // other way round, && would skip it.
            all = board->step() && all;
            qw_headless::advance(10);
        }
        return all;
    }
};

TEST_F(PunchBoardTest, EnteringBuildsTheMachineWithStillReels) {
    ASSERT_TRUE(registry->switchTo("PunchBoard"));
    EXPECT_EQ(layerPixel(0, 5, 5), kBackground);
    EXPECT_EQ(layerPixel(QM_LAYER_TOP, 415, 185), kRockerUp);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kReels[i].name);
        ASSERT_NE(reel(i), nullptr);
        ASSERT_EQ(reel(i)->frames.size(), 6u);
        EXPECT_LT(reel(i)->frameInterval, 60u);
        // Animated once: a picture is shown, the one the reel is at.
        EXPECT_EQ(reelPixel(i), itemColour((int)reel(i)->currentFrame));
    }
    EXPECT_EQ(board->spinning, 0);
    std::array<uint32_t, 3> before = frames();
    // Fifty steps are 500 ms, over eight times the longest interval allowed, so a reel that could
    // move would have done so. The page asks for frames even while the reels are still.
    EXPECT_TRUE(run(50));
    EXPECT_EQ(frames(), before);
}

TEST_F(PunchBoardTest, ReelSpeedsComeFromTheNextSeedWords) {
    // Entry uses three seed words in turn; the second entry's three are the first's reversed.
    const uint32_t words[] = {7, 1234567, 99, 99, 1234567, 7};
    for (int i = 0; i < 6; ++i) board->seeds[i] = words[i];
    board->seedIndex = 0;
    ASSERT_TRUE(registry->switchTo("PunchBoard"));
    std::array<uint32_t, 3> first = intervals();
    EXPECT_EQ(board->seedIndex, 3u);
    ASSERT_TRUE(registry->switchTo("Calender"));
    ASSERT_TRUE(registry->switchTo("PunchBoard"));
    // The second entry reads 99, 1234567, 7. Swapped intervals show that a speed depends on its
    // seed word and not on which reel gets it.
    EXPECT_EQ(intervals(), (std::array<uint32_t, 3>{first[2], first[1], first[0]}));
    EXPECT_EQ(board->seedIndex, 6u);

    // The index wraps from the last word to the first.
    board->seeds[19] = 7;
    board->seeds[0] = 1234567;
    board->seeds[1] = 99;
    // Entry now reads words 19, 0 and 1, which hold 7, 1234567 and 99 as on the first entry, so
    // the intervals repeat and the index ends at 2.
    board->seedIndex = 19;
    ASSERT_TRUE(registry->switchTo("Calender"));
    ASSERT_TRUE(registry->switchTo("PunchBoard"));
    EXPECT_EQ(intervals(), first);
    EXPECT_EQ(board->seedIndex, 2u);
}

TEST_F(PunchBoardTest, TheRockerSpinsAndStopsTheReels) {
    ASSERT_TRUE(registry->switchTo("PunchBoard"));
    mouse("move", 415, 185);
    EXPECT_EQ(layerPixel(QM_LAYER_TOP, 415, 185), kRockerOver);
    mouse("down", 415, 185);
    EXPECT_EQ(layerPixel(QM_LAYER_TOP, 415, 185), kRockerDown);
    // The press itself starts the reels; the release does not change the state again.
    EXPECT_EQ(board->spinning, 1);
    mouse("up", 415, 185);

    std::array<int, 3> moves{};
    for (int n = 0; n < 80; ++n) {
        std::array<uint32_t, 3> before = frames();
        ASSERT_TRUE(run(1));
        for (int i = 0; i < 3; ++i) {
            moves[i] += frames()[i] != before[i];
            // What the reel shows is always the frame it is at, composed onto the screen.
            ASSERT_EQ(reelPixel(i), itemColour((int)reel(i)->currentFrame)) << kReels[i].name;
            ASSERT_EQ(framePixel(kReels[i].x + 3, kReels[i].y + 3), reelPixel(i));
        }
    }
    for (int i = 0; i < 3; ++i) {
        // 800 ms at an interval below 60 ms: at least 13 moves, one per step at most.
        EXPECT_GE(moves[i], 13) << kReels[i].name;
        EXPECT_LE(moves[i], 80) << kReels[i].name;
    }

    pressRocker();
    EXPECT_EQ(board->spinning, 0);
    std::array<uint32_t, 3> stopped = frames();
    std::array<Bgr, 3> shown{reelPixel(0), reelPixel(1), reelPixel(2)};
    // After the stop the page still asks for frames, but neither the frame numbers nor the pixels
    // may change.
    EXPECT_TRUE(run(50));
    EXPECT_EQ(frames(), stopped);
    EXPECT_EQ((std::array<Bgr, 3>{reelPixel(0), reelPixel(1), reelPixel(2)}), shown);
}

TEST_F(PunchBoardTest, LeavingTakesTheMachineAwayAndEntryStartsStill) {
    ASSERT_TRUE(registry->switchTo("PunchBoard"));
    pressRocker();
    ASSERT_EQ(board->spinning, 1);
    run(10);
    // Something drawn by a scene into layer 2 before goes as well.
    int picture = LoadImageFile("Data\\Game\\PunchBoard\\Background.qig");
    ASSERT_GE(picture, 0);
    qm_skin::drawAt(&TheCompositor(), 2, ImageAt(picture), 0, 0);
    // The picture is released before the layer is read, so the layer must hold pixels of its own.
    ReleaseImage(picture);
    ASSERT_EQ(layerPixel(2, 5, 5), kBackground);
    ASSERT_TRUE(registry->switchTo("Calender"));
    EXPECT_EQ(TheSkinWindow().findControl("PunchBoard_Rocker"), nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(reel(i), nullptr);
    // Three points are read in each layer: a corner, the rocker and the middle reel.
    for (int layer : {0, 2, 3, QM_LAYER_TOP}) {
        SCOPED_TRACE(layer);
        EXPECT_TRUE(cleared(layer, 5, 5));
        EXPECT_TRUE(cleared(layer, 415, 185));
        EXPECT_TRUE(cleared(layer, kReels[1].x + 3, kReels[1].y + 3));
    }
    // Counted after leaving. Entry must bring the list back to the same size, or nodes would pile
    // up with each visit.
    size_t nodes = TheEventNodeList().size();
    ASSERT_TRUE(registry->switchTo("PunchBoard"));
    // The page was left while spinning, so entry has to reset the state itself.
    EXPECT_EQ(board->spinning, 0);
    EXPECT_EQ(TheEventNodeList().size(), nodes);
    pressRocker();
    EXPECT_EQ(board->spinning, 1) << "the rocker is bound again";
}

TEST_F(PunchBoardTest, MissingPicturesLeaveEmptyFramesAndAWorkingMachine) {
    // Removed after SetUp wrote them but before the page is entered.
    std::filesystem::remove(dir / "Data/Game/PunchBoard/Background.qig");
    std::filesystem::remove(dir / "Data/Game/PunchBoard/Item_Cake.qig");
    std::filesystem::remove(dir / "Data/Game/PunchBoard/Item_Pudding.qig");
    ASSERT_TRUE(registry->switchTo("PunchBoard"));
    EXPECT_TRUE(cleared(0, 5, 5));
    pressRocker();
    ASSERT_EQ(board->spinning, 1);
    EXPECT_TRUE(run(100));
    // A missing item keeps its place as an empty frame, so the numbers of the items after it do
    // not shift.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(reel(i)->frames.size(), 6u);
    pressRocker();
    EXPECT_EQ(board->spinning, 0);
}

}  // namespace
