// The pages' pictures in the assembled game folder, loaded by the game's own image loader
// under the names and at the places the pages use: every file is there, fits the client
// area, comes in all the states its control shows, and carries the texts the pages write
// on it readably.
#include "qm_image.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string kGame = QW_TEST_GAME_DIR;
constexpr int kClientX = 0, kClientY = 28, kClientW = 480, kClientH = 272;

// A picture loaded by its game name (relative to the game folder, backslashes) and
// released when the test is done with it.
struct Picture {
    int handle = -1;
    explicit Picture(const std::string& gameName) : handle(LoadImageFile(gameName.c_str())) {}
    ~Picture() { ReleaseImage(handle); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    QM_QuilmarImage* get() const { return ImageAt(handle); }
    int width() const { return get()->width; }
    int height() const { return get()->height; }
    // Blue, green, red of pixel (x, y) counted from the top row.
    void bgr(int x, int y, uint8_t out[3]) const {
        QM_QuilmarImage* im = get();
        int row = im->height - 1 - y;
        if (im->kind == QM_IMAGE_I8)
            std::memcpy(out, im->Palette() + im->Pixels()[row * im->width + x] * 3, 3);
        else
            std::memcpy(out, im->Pixels() + (row * im->width + x) * 3, 3);
    }
    bool key(int x, int y) const {
        uint8_t c[3];
        bgr(x, y, c);
        return c[0] == 0 && c[1] == 255 && c[2] == 0;
    }
};

class PagesPictures : public ::testing::Test {
protected:
    // The game resolves its names from its own folder.
    static void SetUpTestSuite() { ASSERT_TRUE(SetCurrentDirectoryA(kGame.c_str())) << kGame; }
    static void TearDownTestSuite() { ReleaseAllImages(); }
};

// ---- what the pages name ----

// A control's pictures: the stem, the state words appended to it, and its frame position.
struct Control {
    const char* page;
    std::string stem;  // game name without the state word and ".qig"
    std::vector<const char*> states;
    int x, y;
};

const std::vector<const char*> kButton = {"_Up", "_Over", "_Down"};
const std::vector<const char*> kKey = {"_Up", "_Down"};
const std::vector<const char*> kBuilding = {"_Default", "_Select", "_Disable"};
const std::vector<const char*> kCheck = {"_Up", "_Disable"};
const std::vector<const char*> kSingle = {""};

const char* const kSetStems[10] = {"Set_Stocks", "Set_Info", "Set_Painting", "Set_Disport", "Set_Sanitation",
                                   "Set_Dressing", "Set_Outing", "Set_Sport", "Set_Work", "Set_Sleep"};
const char* const kCheckKinds[10] = {"Stocks", "Info", "Painting", "Disport", "Sanitation",
                                     "Dressing", "Outing", "Sport", "Work", "Sleep"};
const int kSlotX[6] = {21, 74, 129, 183, 237, 291};

// Controls that stand at one place on their page and must not cover each other there
// (the hit map gives each pixel to one control).
std::vector<Control> FixedControls() {
    const std::string act = "Data\\Game\\Ui\\ActivityPage\\ActivityPage_";
    std::vector<Control> c;
    const int setX[5] = {19, 85, 151, 217, 283};
    for (int i = 0; i < 10; ++i) c.push_back({"Active", act + "BUTTON_" + kSetStems[i], kButton, setX[i / 2], i % 2 ? 117 : 57});
    c.push_back({"Active", act + "BUTTON_StartAct", kButton, 356, 230});
    c.push_back({"Active", act + "BUTTON_CancelActSetting", kButton, 355, 259});
    const int barY[6] = {43, 61, 80, 101, 121, 141};
    for (int y : barY) c.push_back({"Active", act + "StateBar_Empty", kSingle, 394, y});
    c.push_back({"Active", act + "Progress_Full", kSingle, 18, 190});
    c.push_back({"Active", "Data\\Game\\Ui\\Animation\\Player\\ActivityPage_PlayerAnimation_Intellectuality_0", kSingle, 404, 161});
    // One slot's check stands for all ten kinds that may sit there.
    for (int s = 0; s < 6; ++s) c.push_back({"Active", act + "BUTTON_Check_Stocks", kCheck, kSlotX[s], 216});

    struct B {
        const char* stem;
        int x, y;
    };
    const B buildings[12] = {{"Sowntown", 201, 143},  {"AmusementPark", 323, 46}, {"HeroineCHouse", 169, 107},
                             {"Toggery", 241, 165},   {"CoffeeShop", 202, 214},   {"SowntownB", 304, 112},
                             {"PlayerHouse", 102, 251}, {"Park", 239, 201},       {"Shop", 120, 222},
                             {"HeroineAHouse", 271, 106}, {"AugurHouse", 233, 72}, {"Hospital", 159, 179}};
    for (const B& b : buildings) c.push_back({"Map", std::string("Data\\Game\\Ui\\MapPage\\MapPage_") + b.stem, kBuilding, b.x, b.y});

    struct K {
        const char* key;
        int x, y;
    };
    const K keys[20] = {{"MailList", 319, 101}, {"UP", 354, 101}, {"WriteMail", 388, 101}, {"Dialup", 319, 132},
                        {"Hangup", 388, 132},   {"OK", 319, 163}, {"Down", 354, 156},      {"Cancel", 388, 163},
                        {"1", 319, 187},        {"2", 349, 187},  {"3", 388, 187},         {"4", 319, 213},
                        {"5", 349, 213},        {"6", 388, 213},  {"7", 319, 238},         {"8", 349, 238},
                        {"9", 388, 238},        {"#", 319, 263},  {"0", 349, 263},         {"Star", 388, 263}};
    for (const K& k : keys) c.push_back({"Phone", std::string("Data\\Game\\Ui\\PhonePage\\PhonePage_") + k.key, kKey, k.x, k.y});
    c.push_back({"Phone", "Data\\Game\\Ui\\PhonePage\\PhonePage_ListBoxGround", kSingle, 77, 97});

    c.push_back({"Album", "Data\\Game\\Ui\\Common\\Button_SwitchToLast", {"_Up"}, 10, 164});
    c.push_back({"Album", "Data\\Game\\Ui\\Common\\Button_SwitchToNext", {"_Up"}, 464, 164});
    c.push_back({"Album", "Data\\Game\\Ui\\Collection\\Equip", {"_Up", "_Disable"}, 420, 260});

    c.push_back({"PunchBoard", "Data\\Game\\PunchBoard\\PunchBoard_Rocker", kButton, 411, 177});
    c.push_back({"PunchBoard", "Data\\Game\\PunchBoard\\Item_Cake", kSingle, 50, 178});
    c.push_back({"PunchBoard", "Data\\Game\\PunchBoard\\Item_Cake", kSingle, 171, 177});
    c.push_back({"PunchBoard", "Data\\Game\\PunchBoard\\Item_Cake", kSingle, 291, 177});
    return c;
}

// Pictures that stand in for another at the same place: the same size, or the control
// would change its extent (state bars copy columns across them, reels and the figure
// overwrite one frame with the next, slot checks replace each other in a slot).
struct SameSize {
    std::string first;
    std::vector<std::string> others;
};

std::vector<SameSize> Families() {
    const std::string act = "Data\\Game\\Ui\\ActivityPage\\ActivityPage_";
    std::vector<SameSize> f;
    f.push_back({act + "StateBar_Empty", {act + "StateBar_Full", act + "StateBar_Sub", act + "StateBar_Add"}});
    f.push_back({act + "Progress_Full", {act + "Progress_Empty", act + "Progress_CurrentAct"}});
    SameSize checks{act + "BUTTON_Check_Stocks_Up", {}};
    for (const char* k : kCheckKinds)
        for (const char* s : kCheck) checks.others.push_back(act + "BUTTON_Check_" + k + s);
    f.push_back(checks);
    const std::string fig = "Data\\Game\\Ui\\Animation\\Player\\ActivityPage_PlayerAnimation_Intellectuality_";
    f.push_back({fig + "0", {fig + "1"}});
    const std::string pb = "Data\\Game\\PunchBoard\\Item_";
    f.push_back({pb + "Cake", {pb + "Cheese", pb + "Creamery", pb + "milkshake", pb + "Pudding", pb + "Sherbet"}});
    return f;
}

// Page grounds: drawn at the client origin over the whole client area. Layer 0 is an
// indexed layer, which takes only indexed pictures; the album's rows go to a 24-bit layer.
struct Ground {
    const char* name;
    bool indexedLayer;
};
const Ground kGrounds[] = {
    {"Data\\Game\\Ui\\ActivityPage\\ActivityPage_Ground", true},
    {"Data\\Calender\\CalenderGround", true},
    {"Data\\Game\\Ui\\MapPage\\MapPage_Background", true},
    {"Data\\Game\\Ui\\PhonePage\\PhonePage_Background", true},
    {"Data\\Game\\PunchBoard\\Background", true},
    {"Data\\Game\\Ui\\Collection\\ImpressionGround", false},
    {"Data\\Game\\Ui\\Collection\\ImpressionGround_New", false},
    {"Data\\Game\\Ui\\Collection\\ImpressionGround_Lock", false},
    {"Data\\Game\\Ui\\Collection\\ItemGround_Lock", false},
    {"Data\\Game\\Ui\\Collection\\ActorGround_Lock", false},
};

bool NearKeyGreen(const uint8_t c[3]) {
    return c[0] < 24 && c[2] < 24 && c[1] > 231 && !(c[0] == 0 && c[1] == 255 && c[2] == 0);
}

// ---- tests ----

TEST_F(PagesPictures, EveryControlPictureLoadsInAllItsStatesAndFitsTheClientArea) {
    std::vector<Control> controls = FixedControls();
    for (const Control& c : controls) {
        int w = -1, h = -1;
        for (const char* state : c.states) {
            std::string name = c.stem + state + ".qig";
            Picture p(name);
            ASSERT_NE(p.get(), nullptr) << c.page << ": " << name;
            if (w < 0) w = p.width(), h = p.height();
            EXPECT_EQ(p.width(), w) << name << " differs in size from " << c.stem << c.states[0];
            EXPECT_EQ(p.height(), h) << name;
        }
        EXPECT_TRUE(c.x >= kClientX && c.y >= kClientY && c.x + w <= kClientX + kClientW && c.y + h <= kClientY + kClientH)
            << c.page << ": " << c.stem << " (" << w << "x" << h << " at " << c.x << "," << c.y << ") leaves the client area";
    }
}

TEST_F(PagesPictures, ControlsOfAPageDoNotCoverEachOther) {
    struct R {
        std::string page, name;
        int x, y, w, h;
    };
    std::vector<R> rects;
    for (const Control& c : FixedControls()) {
        Picture p(c.stem + c.states[0] + ".qig");
        ASSERT_NE(p.get(), nullptr) << c.stem;
        rects.push_back({c.page, c.stem, c.x, c.y, p.width(), p.height()});
    }
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j) {
            const R &a = rects[i], &b = rects[j];
            if (a.page != b.page) continue;
            bool overlap = a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
            EXPECT_FALSE(overlap) << a.page << ": " << a.name << " at " << a.x << "," << a.y << " / " << b.name << " at "
                                  << b.x << "," << b.y;
        }
}

TEST_F(PagesPictures, PicturesThatReplaceEachOtherShareOneSize) {
    for (const SameSize& f : Families()) {
        Picture first(f.first + ".qig");
        ASSERT_NE(first.get(), nullptr) << f.first;
        for (const std::string& o : f.others) {
            Picture p(o + ".qig");
            ASSERT_NE(p.get(), nullptr) << o;
            EXPECT_EQ(p.width(), first.width()) << o << " / " << f.first;
            EXPECT_EQ(p.height(), first.height()) << o << " / " << f.first;
        }
    }
}

TEST_F(PagesPictures, GroundsCoverTheClientAreaInTheirLayersKind) {
    for (const Ground& g : kGrounds) {
        Picture p(std::string(g.name) + ".qig");
        ASSERT_NE(p.get(), nullptr) << g.name;
        EXPECT_EQ(p.width(), kClientW) << g.name;
        EXPECT_EQ(p.height(), kClientH) << g.name;
        if (g.indexedLayer) {
            EXPECT_EQ(p.get()->kind, QM_IMAGE_I8) << g.name << " is drawn into an indexed layer";
            const uint8_t* pal = p.get()->Palette();
            EXPECT_TRUE(pal[0] == 0 && pal[1] == 255 && pal[2] == 0) << g.name << ": key green is not entry 0";
        }
        // A ground with holes would show the previous page through them.
        int holes = 0;
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x) holes += p.key(x, y);
        EXPECT_EQ(holes, 0) << g.name;
    }
}

TEST_F(PagesPictures, TwentyFourBitPicturesHaveNoNearGreenPixels) {
    std::vector<std::string> names;
    for (const Control& c : FixedControls())
        for (const char* s : c.states) names.push_back(c.stem + s);
    for (const SameSize& f : Families()) names.insert(names.end(), f.others.begin(), f.others.end());
    names.push_back("Data\\Game\\Ui\\PhonePage\\PhonePage_ListBoxSelectBar");
    names.push_back("Data\\Calender\\Mark_DayOfWeek");
    int checked = 0;
    for (const std::string& n : names) {
        Picture p(n + ".qig");
        ASSERT_NE(p.get(), nullptr) << n;
        if (p.get()->kind != QM_IMAGE_BGR24) continue;
        ++checked;
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x) {
                uint8_t c[3];
                p.bgr(x, y, c);
                ASSERT_FALSE(NearKeyGreen(c)) << n << " pixel " << x << "," << y;
            }
    }
    EXPECT_GT(checked, 100);
}

// The list box centres its bar on its ground and shows ground height / bar height rows in
// a font of bar width / 20 pixels per character.
TEST_F(PagesPictures, ContactListRowsFitItsGround) {
    Picture ground("Data\\Game\\Ui\\PhonePage\\PhonePage_ListBoxGround.qig");
    Picture bar("Data\\Game\\Ui\\PhonePage\\PhonePage_ListBoxSelectBar.qig");
    ASSERT_NE(ground.get(), nullptr);
    ASSERT_NE(bar.get(), nullptr);
    EXPECT_LE(bar.width(), ground.width());
    EXPECT_GE(bar.width() / 20, 6) << "names would be narrower than 6 pixels a character";
    ASSERT_GT(bar.height(), 0);
    EXPECT_EQ(ground.height() % bar.height(), 0) << "a part row at the bottom of the list";
    EXPECT_GE(ground.height() / bar.height(), 3) << "the three first contacts must show";
}

// The mark goes to left - width / 4 of today's column and 5 pixels above the letters; on
// Monday (column 0, x 10) it must not start left of the client area, nor end right of it
// on Sunday.
TEST_F(PagesPictures, WeekdayMarkStaysInsideTheClientOnEveryColumn) {
    Picture mark("Data\\Calender\\Mark_DayOfWeek.qig");
    ASSERT_NE(mark.get(), nullptr);
    for (int col : {0, 6}) {
        int left = kClientX + 10 + 40 * col - mark.width() / 4;
        int top = kClientY + 12 - 5;
        EXPECT_GE(left, kClientX) << "column " << col;
        EXPECT_LE(left + mark.width(), kClientX + kClientW) << "column " << col;
        EXPECT_LE(top + mark.height(), kClientY + 12 + 40) << "the mark runs into the first week";
    }
}

// Texts the pages write straight onto their pictures, in black or white, need a ground of
// the opposite brightness under them.
TEST_F(PagesPictures, TextsThePagesWriteStayReadableOnTheirGround) {
    struct Case {
        const char* picture;
        int px, py;  // frame position of the picture
        int left, top, right, bottom;  // frame rectangle of the text (the part its letters use)
        bool whiteText;
    };
    const char* album[] = {"ImpressionGround", "ImpressionGround_New", "ImpressionGround_Lock", "ItemGround_Lock",
                           "ActorGround_Lock"};
    std::vector<Case> cases = {
        {"Data\\Game\\Ui\\ActivityPage\\ActivityPage_Ground", 0, 28, 387, 286, 460, 300, false},  // money
        {"Data\\Game\\Ui\\MapPage\\MapPage_Background", 0, 28, 410, 268, 466, 284, false},        // place name
        {"Data\\Game\\Ui\\PhonePage\\PhonePage_Background", 0, 28, 90, 170, 283, 188, false},      // display line
        {"Data\\Game\\Ui\\PhonePage\\PhonePage_ListBoxGround", 77, 97, 81, 97, 281, 197, false},   // contact names
        {"Data\\Game\\Ui\\PhonePage\\PhonePage_ListBoxSelectBar", 81, 97, 85, 98, 281, 116, false},
        {"Data\\Game\\Ui\\Collection\\ImpressionGround", 0, 28, 120, 74, 380, 110, true},          // title name
        {"Data\\Game\\Ui\\Collection\\ImpressionGround", 0, 28, 60, 135, 441, 250, true},          // description
        {"Data\\Game\\Ui\\Collection\\ImpressionGround_New", 0, 28, 120, 74, 380, 110, true},
        {"Data\\Game\\Ui\\Collection\\ImpressionGround_Lock", 0, 28, 200, 150, 280, 190, false},   // "???"
        {"Data\\Game\\Ui\\Collection\\ItemGround_Lock", 0, 28, 200, 150, 280, 190, false},
        {"Data\\Game\\Ui\\Collection\\ActorGround_Lock", 0, 28, 200, 150, 280, 190, false},
        {"Data\\Calender\\CalenderGround", 0, 28, 10, 40, 290, 57, false},                         // weekday letters
        {"Data\\Calender\\CalenderGround", 0, 28, 10, 80, 290, 280, false},                        // days
    };
    for (const char* a : album) cases.push_back({a, 0, 28, 210, 270, 290, 292, true});  // page counter
    for (const Case& c : cases) {
        std::string name = c.picture;
        if (name.find('\\') == std::string::npos) name = "Data\\Game\\Ui\\Collection\\" + name;
        Picture p(name + ".qig");
        ASSERT_NE(p.get(), nullptr) << name;
        double sum = 0;
        int n = 0;
        for (int y = c.top; y < c.bottom; ++y)
            for (int x = c.left; x < c.right; ++x) {
                int ix = x - c.px, iy = y - c.py;
                ASSERT_TRUE(ix >= 0 && iy >= 0 && ix < p.width() && iy < p.height()) << name << " at " << x << "," << y;
                uint8_t b[3];
                p.bgr(ix, iy, b);
                sum += (0.114 * b[0] + 0.587 * b[1] + 0.299 * b[2]) / 255.0;
                ++n;
            }
        double mean = sum / n;
        if (c.whiteText)
            EXPECT_LT(mean, 0.5) << name << ": white text at " << c.left << "," << c.top << " on a light ground";
        else
            EXPECT_GT(mean, 0.6) << name << ": black text at " << c.left << "," << c.top << " on a dark ground";
    }
}

}  // namespace
