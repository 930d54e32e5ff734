// The controls' pictures: clock rows, state bar columns, list box rows, animation frames,
// clipping at the frame's edges; and the event node list.
#include "qm_skin_draw.h"
#include "skin_fixture.h"

#include <cmath>
#include <map>

namespace {

// Runs of non-transparent colour along one window row of a layer: (first column, label).
using Runs = std::vector<std::pair<int, std::string>>;
// Walks one row from left to right and starts a run wherever the colour changes to something other
// than transparent green. Two touching pictures of the same colour would merge into one run, so
// repeated digits are told apart only by the gap between them. A colour without a label becomes
// "?", which fails the comparison instead of being skipped.
Runs runsOf(int layer, int y, const std::map<Bgr, std::string>& labels) {
    Runs out;
    Bgr previous = kGreen;
    for (int x = 0; x < TheCompositor().width(); ++x) {
        Bgr p = SkinTest::layerPixel(layer, x, y);
        if (p != kGreen && p != previous) {
            auto it = labels.find(p);
            out.push_back({x, it == labels.end() ? "?" : it->second});
        }
        previous = p;
    }
    return out;
}

// Blue carries the folder and green the digit, so each of the thirty digit pictures has a colour
// of its own. Digit 5 of the second folder is {20, 105, 100}. Green reaches at most 20 * 9 + 5 =
// 185, which keeps digits clear of the signs, whose green is 240 or more.
Bgr digitColour(int folder, int d) { return Bgr{(uint8_t)(10 * folder), (uint8_t)(20 * d + 5), 100}; }

// Fixture for the clock tests. It writes a full set of digit and sign pictures in flat colours and
// keeps the map from colour to label, so a test can read a drawn row back as text with runsOf and
// compare both the choice of picture and its column.
class ClockTest : public SkinTest {
public:
    std::map<Bgr, std::string> labels;
    void SetUp() override {
        SkinTest::SetUp();
        // Each folder's pictures have sizes of their own, so every position tells which was used.
        struct Folder {
            const char* dir;
            char tag;
            int baseWidth, height;
        } folders[] = {{"T\\", 'T', 4, 8}, {"D\\", 'D', 5, 9}, {"Y\\", 'Y', 3, 7}};
        for (int f = 0; f < 3; ++f)
            for (int d = 0; d < 10; ++d) {
                // The width grows with the digit, so T0 is 4 wide and T9 is 13. A wrong digit
                // therefore also shifts everything to its right, and the expected columns catch
                // it.
                writeImage(std::string(folders[f].dir) + std::to_string(d) + ".qig", folders[f].baseWidth + d,
                           folders[f].height, digitColour(f + 1, d), d % 2 == 1);
                labels[digitColour(f + 1, d)] = std::string(1, folders[f].tag) + std::to_string(d);
            }
        // The sign in Y\Day.qig is labelled "unused" because no expected row contains it. If the
        // clock ever drew it, the label would turn up in the runs and fail the test.
        const struct {
            const char* file;
            int w, h;
            Bgr colour;
            const char* label;
        } signs[] = {{"T\\Point.qig", 2, 8, {10, 250, 100}, ":"},   {"D\\Day.qig", 6, 12, {20, 240, 150}, "day"},
                     {"Y\\Year.qig", 4, 9, {30, 240, 50}, "year"}, {"Y\\Month.qig", 5, 11, {30, 245, 50}, "month"},
                     {"Y\\Day.qig", 3, 7, {30, 250, 50}, "unused"}};
        for (auto& s : signs) {
            writeImage(s.file, s.w, s.h, s.colour);
            labels[s.colour] = s.label;
        }
        // The ground fills the whole 480 x 272 frame, so wherever the clock leaves its layer
        // transparent the composed frame shows {90, 60, 30}.
        writeImage("ground.qig", 480, 272, Bgr{90, 60, 30}, true);
    }
    // One clock period passes on the session's own time, and pumping then lets the window handle
    // what has become due. Without the pump the advance alone would leave the layers as they were.
    void tickOnce() {
        qw_headless::advance(QM_CLOCK_PERIOD);
        pump();
    }
};

}  // namespace

// Checks the clock's layout against columns worked out by hand, with a one-digit and a two-digit
// day, and then the blinking of the colon. The rows start at y, y + 17 and y + 38, and pictures on
// a row are 1 pixel apart, or 2 on the date row.
TEST_F(ClockTest, ThreeRowsForTheDateAndABlinkingColon) {
    struct Case {
        const char* clock;
        int x, y;
        int row1, row2, row3;  // window rows
        Runs day, date, time;  // time as shown by the first tick, colon cleared
        // The colon has its own column because the first tick shows the time without it. The gap
        // is kept even then: T9 at 25 is 13 wide, the colon goes to 25 + 13 + 1 = 39, and the
        // minutes start at 39 + 2 + 1 = 42.
        int colonX;
    };
    // In the first case a one-digit day starts at x + 11, so D5 is at 31, and being 10 wide it
    // puts the day sign at 31 + 10 + 1 = 42. In the second a two-digit day starts at x + 8. The
    // date starts at x + 5: Y2 at 25 is 5 wide, so Y0 follows at 25 + 5 + 2 = 32.
    const Case cases[] = {
        {"2010-03-05T09:07:00", 20, 30, 30, 47, 68,
         {{31, "D5"}, {42, "day"}},
         {{25, "Y2"}, {32, "Y0"}, {37, "Y1"}, {43, "Y0"}, {48, "year"}, {54, "Y0"}, {59, "Y3"}, {67, "month"}},
         {{20, "T0"}, {25, "T9"}, {42, "T0"}, {47, "T7"}},
         39},
        {"2011-11-15T23:59:00", 0, 0, 0, 17, 38,
         {{8, "D1"}, {15, "D5"}, {26, "day"}},
         {{5, "Y2"}, {12, "Y0"}, {17, "Y1"}, {23, "Y1"}, {29, "year"}, {35, "Y1"}, {41, "Y1"}, {47, "month"}},
         {{0, "T2"}, {7, "T3"}, {18, "T5"}, {28, "T9"}},
         15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        restart();
        ASSERT_TRUE(open("#GroundImage \"ground.qig\";\n#DigitalClock \"T\\\",\"D\\\",\"Y\\\"," + std::to_string(c.x) +
                         "," + std::to_string(c.y) + ";\n"));
        // The time is set after the skin is opened and before the first tick, so that tick is the
        // first to show the case's date.
        ASSERT_TRUE(qw_headless::runLine(std::string("clock ") + c.clock));
        EXPECT_EQ(runsOf(QM_LAYER_TOP, c.row1, labels), Runs{}) << "nothing before the first tick";
        tickOnce();
        EXPECT_EQ(runsOf(QM_LAYER_TOP, c.row1, labels), c.day);
        EXPECT_EQ(runsOf(QM_LAYER_TOP, c.row2, labels), c.date);
        EXPECT_EQ(runsOf(QM_LAYER_TOP, c.row3, labels), c.time);
        // The colon alternates tick by tick, and what the layers hold is composed.
        for (bool shown : {true, false, true}) {
            tickOnce();
            Runs time = c.time;
            if (shown) {
                time.push_back({c.colonX, ":"});
                // runsOf reports from left to right, so the colon appended at the end has to be
                // sorted in between hours and minutes before the two lists can be equal.
                std::sort(time.begin(), time.end());
            }
            EXPECT_EQ(runsOf(QM_LAYER_TOP, c.row3, labels), time) << "shown " << shown;
            // Reads the composed frame as well as the layer. While the colon is hidden the ground
            // must show through at its column, so clearing the layer without composing it would
            // fail here.
            EXPECT_EQ(framePixel(c.colonX, c.row3), shown ? Bgr({10, 250, 100}) : Bgr({90, 60, 30}));
        }
    }
}

// Going from the 31st to the 1st makes the row shorter and moves its start from x + 8 to x + 11.
// Leftovers of the old row would show as extra runs, for instance the old D3 from column 28 or the
// old day sign from column 44.
TEST_F(ClockTest, ADayOfOneDigitLeavesNothingOfTheTwoDigitDay) {
    ASSERT_TRUE(open("#GroundImage \"ground.qig\";\n#DigitalClock \"T\\\",\"D\\\",\"Y\\\",20,30;\n"));
    ASSERT_TRUE(qw_headless::runLine("clock 2010-03-31T23:59:59"));
    tickOnce();
    EXPECT_EQ(runsOf(QM_LAYER_TOP, 30, labels), (Runs{{28, "D3"}, {37, "D1"}, {44, "day"}}));
    ASSERT_TRUE(qw_headless::runLine("clock 2010-04-01T00:00:00"));
    tickOnce();
    EXPECT_EQ(runsOf(QM_LAYER_TOP, 30, labels), (Runs{{31, "D1"}, {38, "day"}}));
}

// A tick whose date and time are unchanged leaves the digits alone, but only while nothing
// else has drawn: whatever touched the layers since, the clock shows whole again.
TEST_F(ClockTest, ATickShowsTheDigitsAgainAfterOtherDrawing) {
    ASSERT_TRUE(open("#GroundImage \"ground.qig\";\n#DigitalClock \"T\\\",\"D\\\",\"Y\\\",20,30;\n"));
    ASSERT_TRUE(qw_headless::runLine("clock 2010-03-05T09:07:00"));
    tickOnce();
    const Runs day = runsOf(QM_LAYER_TOP, 30, labels), date = runsOf(QM_LAYER_TOP, 47, labels);
    ASSERT_FALSE(day.empty());
    tickOnce();  // same minute: kept
    EXPECT_EQ(runsOf(QM_LAYER_TOP, 30, labels), day);
    // This covers the day row at 30 and the date row at 47. The date has not changed since the
    // last tick, so only noticing the foreign change to the layers can bring the digits back.
    qm_skin::clearAt(&TheCompositor(), QM_LAYER_TOP, 0, 0, 480, 60);  // somebody else's drawing
    tickOnce();
    EXPECT_EQ(runsOf(QM_LAYER_TOP, 30, labels), day);
    EXPECT_EQ(runsOf(QM_LAYER_TOP, 47, labels), date);
    // The layer alone is not enough: the first pixel of D5, at 20 + 11 = 31, must also have
    // reached the frame.
    EXPECT_EQ(framePixel(31, 30), digitColour(2, 5));
}

// Drawing goes row by row and stops at the first picture it cannot use. What was drawn before
// stays on the layer, but the rest of the tick, including the time row and the composing, does not
// happen.
TEST_F(ClockTest, AMissingPictureEndsTheTickThere) {
    std::filesystem::remove(dir / "Y" / "Month.qig");
    // No clock line is run in this test, so the 5th expected below is the date the headless
    // session starts with.
    ASSERT_TRUE(open("#DigitalClock \"T\\\",\"D\\\",\"Y\\\",20,30;\n"));
    EXPECT_TRUE(TheSkinWindow().clock->needsDraw);  // its draw failed
    tickOnce();
    EXPECT_EQ(runsOf(QM_LAYER_TOP, 30, labels), (Runs{{31, "D5"}, {42, "day"}}));
    // The seven runs are Y2, Y0, Y1, Y0, the year sign, Y0 and Y3. The month sign would have been
    // the eighth.
    EXPECT_EQ(runsOf(QM_LAYER_TOP, 47, labels).size(), 7u);  // up to the missing month sign
    EXPECT_EQ(runsOf(QM_LAYER_TOP, 68, labels), Runs{});
    EXPECT_EQ(framePixel(31, 30), (Bgr{0, 0, 0})) << "nothing composed";
}

namespace {

const Bgr kEmpty{10, 10, 10}, kFull{200, 10, 10}, kIncrease{10, 10, 200}, kDecrease{10, 200, 200};

// "F20 I10 E10" -> 40 letters.
std::string expand(const std::string& runs) {
    // Each round takes a letter and the number up to the next space. For "F20 I10 E10" it reads F,
    // then 20, and goes on at I. The last run has no space after it: find gives npos, substr stops
    // at the end of the string, and i is set to the size to end the loop. A letter without a
    // number makes stoi throw.
    std::string out;
    for (size_t i = 0; i < runs.size();) {
        char letter = runs[i++];
        size_t end = runs.find(' ', i);
        out += std::string((size_t)std::stoi(runs.substr(i, end - i)), letter);
        i = end == std::string::npos ? runs.size() : end + 1;
    }
    return out;
}

// Turns a stretch of one layer row into letters that can be compared with expand. Transparent
// pixels and foreign colours both become '?', so a row of '?' also stands for "nothing drawn".
std::string barRow(int layer, int x, int y, int width) {
    std::string out;
    for (int i = 0; i < width; ++i) {
        Bgr p = SkinTest::layerPixel(layer, x + i, y);
        out += p == kFull ? 'F' : p == kIncrease ? 'I' : p == kDecrease ? 'D' : p == kEmpty ? 'E' : '?';
    }
    return out;
}

}  // namespace

// Checks how the value and the preview divide a bar of 40 columns. The columns up to the lower of
// the two stay full, those between them show the increase or decrease picture, and the rest is
// empty.
TEST_F(SkinTest, StateBarColumns) {
    for (auto [name, colour] : {std::pair{"e.qig", kEmpty}, {"f.qig", kFull}, {"i.qig", kIncrease}, {"d.qig", kDecrease}})
        writeImage(name, 40, 6, colour);
    ASSERT_TRUE(open(""));
    // The decrease picture is passed before the increase picture. Swapping the two would turn the
    // first case from "F20 I10 E10" into "F20 D10 E10".
    QM_StateBar* bar = addStateBar("Bar", 100, 50, path("e.qig").c_str(), path("f.qig").c_str(),
                                   path("d.qig").c_str(), path("i.qig").c_str());
    ASSERT_FALSE(bar->needsDraw);
    EXPECT_EQ(barRow(2, 100, 52, 40), expand("E40"));
    EXPECT_EQ(TheSkinWindow().controlAt(110, 52), nullptr);  // takes no clicks

    struct Case {
        float value, preview;
        const char* want;
    };
    // With 40 columns, 0.5 and 0.75 give 20 and 30, so ten columns show the increase. A preview of
    // 0, or one as close to it as 0.0005, means no preview, since otherwise half the bar would
    // show as decrease. A preview of -1 does count and is clamped to 0, giving "D30 E10". A value
    // that is not a number leaves the bar empty, and an infinite preview is clamped to 1.
    const Case cases[] = {
        {0.5f, 0.75f, "F20 I10 E10"}, {0.5f, 0.25f, "F10 D10 E20"},   {0.5f, 0.0f, "F20 E20"},
        {0.5f, 0.0005f, "F20 E20"},   {0.5f, -0.0005f, "F20 E20"},    {1.5f, 0.0f, "F40"},
        {-1.0f, 0.0f, "E40"},         {0.25f, 2.0f, "F10 I30"},       {0.75f, -1.0f, "D30 E10"},
        {NAN, 0.5f, "E40"},           {0.5f, INFINITY, "F20 I20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " / " + std::to_string(c.preview));
        bar->setValues(&TheCompositor(), c.value, c.preview);
        // Rows 50 and 55 are the first and last of the 6-pixel-high bar, so a fill that misses an
        // edge row is noticed.
        for (int row : {50, 55}) EXPECT_EQ(barRow(3, 100, row, 40), expand(c.want));
        EXPECT_EQ(barRow(3, 140, 52, 1), "?");  // nothing beyond the bar
        EXPECT_EQ(framePixel(100, 52), layerPixel(3, 100, 52)) << "composed";
    }

    // A bar whose pictures are missing draws nothing, now or later.
    QM_StateBar* broken = addStateBar("Broken", 10, 10, path("e.qig").c_str(), path("none.qig").c_str(), nullptr,
                                      nullptr);
    // One missing picture, here the full one, is enough to keep the bar undrawn, and setting
    // values later must not draw the parts that did load.
    EXPECT_TRUE(broken->needsDraw);
    broken->setValues(&TheCompositor(), 0.5f, 0.75f);
    EXPECT_EQ(barRow(3, 10, 12, 40), std::string(40, '?'));
}

TEST_F(SkinTest, ListBoxRowsFollowTheMouseAndPressesSendTheText) {
    const Bgr kListGround{50, 40, 30}, kBar{20, 120, 220};
    writeImage("Data\\Game\\Ui\\PhonePage\\PhonePage_ListBoxGround.qig", 100, 60, kListGround);
    writeImage("Data\\Game\\Ui\\PhonePage\\PhonePage_ListBoxSelectBar.qig", 80, 20, kBar);
    char oldDir[MAX_PATH];
    GetCurrentDirectoryA(sizeof oldDir, oldDir);
    // addPhoneListBox takes no paths, so its pictures are found relative to the current folder.
    // The test moves into the skin folder for that, and Restore goes back even when an ASSERT
    // leaves the test early. It only keeps a pointer, so oldDir has to be declared before it.
    ASSERT_TRUE(SetCurrentDirectoryA(winDir.c_str()));
    struct Restore {
        const char* dir;
        ~Restore() { SetCurrentDirectoryA(dir); }
    } restoreDir{oldDir};

    ASSERT_TRUE(open(""));
    std::vector<Event> events;
    auto* node = new RecordingNode(&events);
    addNode(node);
    Compositor& c = TheCompositor();
    QM_UiControl_ListBox* box = addPhoneListBox(&c);
    ASSERT_FALSE(box->needsDraw);
    EXPECT_EQ(TheSkinWindow().findControl("PhoneNumberListBox"), box);
    // The sizes of the pictures give the layout: the 80-wide bar in a 100-wide ground at 77 starts
    // at 77 + (100 - 80) / 2 = 87, and 60 / 20 makes three rows.
    EXPECT_EQ(box->barX, 87);
    EXPECT_EQ(box->visibleRows, 3);
    EXPECT_EQ(layerPixel(3, 77, 97), kListGround);
    EXPECT_EQ(layerPixel(QM_LAYER_TOP, 90, 100), kGreen) << "no bar without items";
    TheSkinWindow().bindControl("PhoneNumberListBox", node->nodeId, 100);

    box->addItem("孟小桃");
    box->addItem("Emily");
    box->renderRows(&c);
    c.compose();
    // Checks the font settings of each text the compositor holds and returns the strings with
    // their rectangles. It is called again after every mouse step, because rows that were added
    // instead of replaced would make the list longer.
    auto rowTexts = [&] {
        std::vector<std::string> out;
        for (auto& t : c.texts()) {
            EXPECT_EQ(t->format, 4u);
            EXPECT_EQ(t->colour, 0u);
            EXPECT_EQ(t->fontWidth, 4);
            EXPECT_EQ(t->fontHeight, 20);
            EXPECT_STREQ(t->faceName, "微软雅黑");
            out.push_back(std::string(t->text) + "@" + std::to_string(t->left) + "," + std::to_string(t->top) + "," +
                          std::to_string(t->right) + "," + std::to_string(t->bottom));
        }
        return out;
    };
    const std::vector<std::string> rows{"孟小桃@87,97,167,117", "Emily@87,117,167,137"};
    EXPECT_EQ(rowTexts(), rows);
    // Looks for the bar in each of the three rows. It gives -1 when there is none and -2 when more
    // than one row shows it, so a bar that was not cleared from its old row cannot pass for a row
    // number.
    auto barRowNow = [&] {
        int found = -1;
        for (int r = 0; r < 3; ++r)
            if (layerPixel(QM_LAYER_TOP, 90, 100 + 20 * r) == kBar) found = found == -1 ? r : -2;
        return found;
    };
    EXPECT_EQ(barRowNow(), 0);

    struct Step {
        const char* verb;
        int y;
        int selected, barAt;
        std::vector<std::string> sent;
    };
    // Rows start at 97 and are 20 high, so y = 125 is row (125 - 97) / 20 = 1 and y = 145 is row
    // 2. Moving selects a row without sending anything. Only a press sends the row's text, and a
    // release sends nothing.
    const Step steps[] = {
        {"move", 125, 1, 1, {}},
        {"move", 130, 1, 1, {}},
        {"move", 100, 0, 0, {}},
        {"down", 120, 1, 1, {"Emily"}},
        {"up", 120, 1, 1, {}},
        {"down", 145, 2, 1, {"<null>"}},  // below the last item: no item, the bar stays
        {"down", 105, 0, 0, {"孟小桃"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.verb) + " " + std::to_string(s.y));
        events.clear();
        mouse(s.verb, 120, s.y);
        EXPECT_EQ(box->selectedRow, s.selected);
        EXPECT_EQ(barRowNow(), s.barAt);
        std::vector<std::string> sent;
        for (auto& e : events) sent.push_back(e.text);
        EXPECT_EQ(sent, s.sent);
        EXPECT_EQ(rowTexts(), rows) << "rows are replaced, not added";
    }

    // Long texts are cut on a character boundary.
    std::string longText;
    // The literal takes two bytes in GBK, so the text is 300 bytes long. It is cut to 254 bytes,
    // which are 127 whole characters; 255 bytes would end in the first half of the 128th.
    for (int i = 0; i < 150; ++i) longText += "中";
    box->addItem(longText.c_str());
    EXPECT_EQ(std::strlen(box->items.back().text), 254u);

    // Removing the control has to clear all it left behind: its texts, its ground, the bar, and
    // its cells in the hit map.
    TheSkinWindow().removeControl("PhoneNumberListBox");
    EXPECT_TRUE(c.texts().empty());
    EXPECT_EQ(layerPixel(3, 77, 97), kGreen);
    EXPECT_EQ(layerPixel(QM_LAYER_TOP, 90, 100), kGreen);
    EXPECT_EQ(TheSkinWindow().controlAt(100, 100), nullptr);
}

TEST_F(SkinTest, AnimationFramesAtTheirPace) {
    const Bgr colours[] = {{1, 1, 200}, {2, 2, 200}, {3, 3, 200}};
    for (int i = 0; i < 3; ++i) writeImage("f" + std::to_string(i) + ".qig", 4, 4, colours[i]);
    ASSERT_TRUE(open(""));
    Compositor& c = TheCompositor();
    QM_UiControl_AnimationBox* box = addAnimationBox("Anim", 5, 5);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(setFrame(box, i, path("f" + std::to_string(i) + ".qig").c_str()));
    ASSERT_EQ(box->frames.size(), 3u);
    box->frameInterval = 500;
    // Finds out which frame is on screen by the colour of a pixel inside the 4 x 4 picture at (5,
    // 5). It gives -1 for any other colour.
    auto shown = [&] {
        Bgr p = layerPixel(3, 6, 6);
        for (int i = 0; i < 3; ++i)
            if (p == colours[i]) return i;
        return -1;
    };
    struct Step {
        DWORD advance;
        int calls, want;
    };
    // The first call moves on to frame 1 at once. After that a frame stays for the full 500: at
    // +499 nothing changes, and 1 more brings frame 2. Three calls at that moment still move only
    // one frame, and after the last frame comes frame 0 again.
    const Step steps[] = {{0, 1, 1}, {0, 5, 1}, {499, 3, 1}, {1, 3, 2}, {500, 1, 0}, {500, 1, 1}};
    for (const Step& s : steps) {
        qw_headless::advance(s.advance);
        for (int i = 0; i < s.calls; ++i) animate(&c, box);
        EXPECT_EQ(shown(), s.want) << "after +" << s.advance;
    }
    // A frame that cannot be loaded shows nothing: the previous picture stays.
    EXPECT_TRUE(setFrame(box, 2, path("missing.qig").c_str()));
    EXPECT_TRUE(setFrame(box, -1, path("f0.qig").c_str()));  // not a frame: appended
    ASSERT_EQ(box->frames.size(), 4u);
    qw_headless::advance(500);
    animate(&c, box);
    // The frame counter moves on to the missing frame although the picture on the layer stays that
    // of frame 1. The next step can then go on to the appended frame, which shows f0.qig.
    EXPECT_EQ(box->currentFrame, 2u);
    EXPECT_EQ(shown(), 1);
    qw_headless::advance(500);
    animate(&c, box);
    EXPECT_EQ(shown(), 0);
}

TEST_F(SkinTest, PicturesAreClippedAtTheFrameEdges) {
    writeImage("big.qig", 600, 400, Bgr{70, 80, 90}, true);
    writeImage("n.qig", 30, 10, Bgr{0, 0, 200});
    writeImage("wide.qig", 40, 20, Bgr{0, 100, 200});
    ASSERT_TRUE(open("#GroundImage \"big.qig\";\n#AddButton \"Corner\",-10,-5,\"n.qig\",\"n.qig\",\"n.qig\";\n"
                     "#AddButton \"Edge\",460,262,\"n.qig\",\"n.qig\",\"n.qig\";\n"));
    EXPECT_FALSE(TheSkinWindow().controls[0]->needsDraw);
    EXPECT_EQ(layerPixel(1, 0, 0), (Bgr{70, 80, 90}));
    EXPECT_EQ(layerPixel(1, 479, 271), (Bgr{70, 80, 90}));
    struct Probe {
        int x, y;
        const char* control;
    };
    // Each button is 30 x 10. Corner starts at (-10, -5), so columns 0 to 19 and rows 0 to 4
    // remain. Edge starts at 460 and loses the columns from 480 on. Picture and hit map must be
    // clipped alike, so each probe checks both.
    const Probe probes[] = {{0, 0, "Corner"}, {19, 4, "Corner"}, {20, 0, nullptr}, {0, 5, nullptr},
                            {460, 262, "Edge"}, {479, 271, "Edge"}, {459, 271, nullptr}};
    for (const Probe& p : probes) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        QM_UiControl* got = TheSkinWindow().controlAt(p.x, p.y);
        EXPECT_EQ(got ? std::string(got->name) : "", p.control ? p.control : "");
        EXPECT_EQ(layerPixel(QM_LAYER_TOP, p.x, p.y) == (Bgr{0, 0, 200}), p.control != nullptr);
    }

    // Erasing a 40 x 20 button clears exactly its 40 x 20 pixels of the top layer.
    Compositor& c = TheCompositor();
    QM_UiControl_Button* b = addButton("W", 200, 100, path("wide.qig").c_str(), nullptr, nullptr);
    c.compose();
    // Counts the pixels marked for the next compose. Composing first brings the count to 0, so
    // what is counted after the erase comes from the erase alone.
    auto marked = [&] {
        return (int)std::count(c.mask()->bytes, c.mask()->bytes + c.width() * c.height(), 1);
    };
    ASSERT_EQ(marked(), 0);
    b->erase(&c, &TheHitMap());
    EXPECT_EQ(marked(), 40 * 20);
    EXPECT_EQ(layerPixel(QM_LAYER_TOP, 200, 100), kGreen);
    EXPECT_EQ(TheSkinWindow().controlAt(210, 110), nullptr);

    // A button whose normal picture is missing is not drawn and takes no cells.
    QM_UiControl_Button* none = addButton("None", 300, 100, path("gone.qig").c_str(), path("n.qig").c_str(), nullptr);
    EXPECT_TRUE(none->needsDraw);
    EXPECT_EQ(TheSkinWindow().controlAt(305, 105), nullptr);
    EXPECT_EQ(layerPixel(QM_LAYER_TOP, 305, 105), kGreen);
}

TEST_F(SkinTest, EventNodesAndBinding) {
    std::vector<Event> events;
    auto* first = new RecordingNode(&events);
    auto* second = new RecordingNode(&events);
    EXPECT_EQ(second->nodeId, first->nodeId + 1);
    // Other nodes may already be in the list, so the test compares with the size at the start and
    // not with fixed numbers.
    size_t before = TheEventNodeList().size();
    addNode(first);
    addNode(first);  // once is enough: the list owns it
    addNode(nullptr);
    addNode(second);
    EXPECT_EQ(TheEventNodeList().size(), before + 2);
    EXPECT_FALSE(dispatchEvent(0, 1, "x", 2));
    // Adding 1000 gives an id that no listed node has. Like id 0, it must be answered with false
    // and reach nobody.
    EXPECT_FALSE(dispatchEvent(second->nodeId + 1000, 1, "x", 2));
    EXPECT_TRUE(dispatchEvent(second->nodeId, 7, "x", 2));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].eventId, 7);

    // A node that registers another while handling an event.
    events.clear();
    // The list grows while one of its nodes is still being called, so dispatching must not depend
    // on the list keeping its size or its place in memory during the call.
    first->onEvent = [&](const Event&) { addNode(new RecordingNode(&events)); };
    EXPECT_TRUE(dispatchEvent(first->nodeId, 1, "y", 1));
    EXPECT_EQ(TheEventNodeList().size(), before + 3);

    // Binding goes by name, to every control of that name; unbound controls reach nobody.
    writeImage("n.qig", 10, 10, Bgr{0, 0, 200});
    ASSERT_TRUE(open(""));
    QM_UiControl_Button* a1 = addButton("Twin", 0, 0, path("n.qig").c_str(), nullptr, nullptr);
    QM_UiControl_Button* a2 = addButton("Twin", 20, 0, path("n.qig").c_str(), nullptr, nullptr);
    QM_UiControl_Button* lone = addButton("Lone", 40, 0, path("n.qig").c_str(), nullptr, nullptr);
    TheSkinWindow().bindControl("Twin", second->nodeId, 5);
    EXPECT_EQ(a1->eventNodeId, second->nodeId);
    EXPECT_EQ(a2->eventId, 5);
    EXPECT_EQ(lone->eventNodeId, 0u);
    events.clear();
    // An unbound control has node id 0, which no node answers to, so its dispatch reports false
    // and nothing is recorded.
    EXPECT_FALSE(lone->dispatch(2));
    EXPECT_TRUE(a2->dispatch(2));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].control, "Twin");
    EXPECT_EQ(TheSkinWindow().findControl("Twin"), a1);
    // Binding reaches every control of the name, but finding and removing take only the first.
    // After a1 is gone, the same name leads to a2.
    TheSkinWindow().removeControl("Twin");
    EXPECT_EQ(TheSkinWindow().findControl("Twin"), a2);
}
