// The scene player's files in the assembled game folder, read as the game reads them: the
// dialog box blended through its mask, the marker and branch buttons at their places, the
// grounds, the roles through their Role.fbl with overlays that line up, and the music.
#include "qm_fbl.h"
#include "qm_image.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::string kGame = QW_TEST_GAME_DIR;
const std::string kAct = kGame + "/Data/Game/Ui/Act/";

// Where the scene player puts things, in frame coordinates (client area 0..479 x 28..299).
constexpr int kBoxX = 40, kBoxY = 195, kFrameW = 480, kFrameH = 300, kClientY = 28, kClientH = 272;

struct Picture {
    int handle = -1;
    explicit Picture(const std::string& path) : handle(LoadImageFile(path.c_str())) {}
    ~Picture() { ReleaseImage(handle); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    QM_QuilmarImage* get() const { return ImageAt(handle); }
    int w() const { return get()->width; }
    int h() const { return get()->height; }
    // Blue, green, red of pixel (x, y) counted from the top row.
    const uint8_t* bgr(int x, int y) const {
        QM_QuilmarImage* im = get();
        int row = im->height - 1 - y;
        if (im->kind == QM_IMAGE_I8) return im->Palette() + im->Pixels()[row * im->width + x] * 3;
        return im->Pixels() + (row * im->width + x) * 3;
    }
    bool key(int x, int y) const {
        const uint8_t* c = bgr(x, y);
        return c[0] == 0 && c[1] == 255 && c[2] == 0;
    }
};

double Luma(const double bgr[3]) { return 0.114 * bgr[0] + 0.587 * bgr[1] + 0.299 * bgr[2]; }

// The compositor's blend: weight from the mask, colour from the box, over a base colour.
void Blend(const uint8_t* mask, const uint8_t* colour, double base, double out[3]) {
    for (int c = 0; c < 3; ++c) {
        float a = mask[c] / 255.0f;
        out[c] = std::trunc(a * colour[c] + (1.0f - a) * base);
    }
}

TEST(SceneUi, DialogBoxAndMaskCoverTheSamePixelsAndFitTheFrame) {
    Picture box(kAct + "Dialog.qig"), mask(kAct + "DialogMask.qig");
    ASSERT_NE(box.get(), nullptr);
    ASSERT_NE(mask.get(), nullptr);
    // Both go into indexed layers.
    EXPECT_EQ(box.get()->kind, QM_IMAGE_I8);
    EXPECT_EQ(mask.get()->kind, QM_IMAGE_I8);
    ASSERT_EQ(box.w(), mask.w());
    ASSERT_EQ(box.h(), mask.h());
    EXPECT_LE(kBoxX + box.w(), kFrameW);
    EXPECT_LE(kBoxY + box.h(), kFrameH);
    // Where the mask weighs in but the box is key green, green would be blended into the scene.
    int differ = 0;
    for (int y = 0; y < box.h(); ++y)
        for (int x = 0; x < box.w(); ++x) differ += box.key(x, y) != mask.key(x, y);
    EXPECT_EQ(differ, 0);
}

// The speaker's name and both text lines are white: they must stand on the box, on a colour
// dark enough over the brightest scene, while the scene still shows through.
TEST(SceneUi, TextAreasLieOnADarkTranslucentBox) {
    Picture box(kAct + "Dialog.qig"), mask(kAct + "DialogMask.qig");
    ASSERT_TRUE(box.get() && mask.get());
    struct Area {
        const char* what;
        int left, top, right, bottom;  // frame coordinates
    } areas[] = {
        {"speaker", 50, 208, 115, 229},
        {"line 1", 50, 245, 50 + 23 * 16, 245 + 16},  // 46 bytes at 8 x 16
        {"line 2", 50, 267, 50 + 23 * 16, 267 + 16},
    };
    for (const Area& a : areas) {
        double brightest = 0, weight = 0;
        int n = 0;
        for (int y = a.top; y < a.bottom; ++y)
            for (int x = a.left; x < a.right; ++x) {
                int bx = x - kBoxX, by = y - kBoxY;
                ASSERT_TRUE(bx >= 0 && by >= 0 && bx < box.w() && by < box.h()) << a.what << " leaves the box";
                ASSERT_FALSE(mask.key(bx, by)) << a.what << " at " << x << "," << y << " is not on the box";
                double out[3];
                Blend(mask.bgr(bx, by), box.bgr(bx, by), 255, out);
                brightest = std::max(brightest, Luma(out));
                weight += mask.bgr(bx, by)[1] / 255.0;
                ++n;
            }
        EXPECT_LT(brightest, 140) << a.what << ": white text would not read over a white scene";
        double mean = weight / n;
        if (std::strcmp(a.what, "speaker") != 0) {
            EXPECT_GT(mean, 0.6) << a.what;
            EXPECT_LT(mean, 0.95) << a.what << ": the box should let the scene show through";
        }
    }
}

TEST(SceneUi, PageMarkerSitsOnTheBox) {
    Picture note(kAct + "PageNote.qig"), box(kAct + "Dialog.qig");
    ASSERT_TRUE(note.get() && box.get());
    const int x = 423, y = 276;
    EXPECT_LE(x + note.w(), kFrameW);
    EXPECT_LE(y + note.h(), kFrameH);
    int drawn = 0;
    for (int j = 0; j < note.h(); ++j)
        for (int i = 0; i < note.w(); ++i) {
            ASSERT_FALSE(box.key(x - kBoxX + i, y - kBoxY + j)) << "the marker hangs over the box's edge";
            drawn += !note.key(i, j);
        }
    EXPECT_GT(drawn, note.w() * note.h() / 4);
}

TEST(SceneUi, BranchButtonsFitEveryLayoutAboveTheBox) {
    Picture up(kAct + "BranchButton_Up.qig"), over(kAct + "BranchButton_Over.qig");
    ASSERT_TRUE(up.get() && over.get());
    ASSERT_EQ(up.w(), over.w());
    ASSERT_EQ(up.h(), over.h());
    const int w = up.w(), h = up.h();
    EXPECT_LE(146 + w, kFrameW);
    EXPECT_GE(h, 12 + 8) << "no room for a 12-pixel caption";
    const std::vector<std::vector<int>> layouts = {{106}, {85, 138}, {63, 112, 157}};
    for (const auto& ys : layouts)
        for (size_t i = 0; i < ys.size(); ++i) {
            EXPECT_GE(ys[i], kClientY);
            EXPECT_LE(ys[i] + h, kBoxY) << "button " << i << " of " << ys.size() << " covers the dialog box";
            if (i + 1 < ys.size()) {
                EXPECT_LE(ys[i] + h, ys[i + 1]) << "buttons overlap";
            }
        }
    // The caption is black, centred from y + h/2 - 6: the plate must be light there.
    int differ = 0;
    for (const Picture* p : {&up, &over}) {
        for (int y = h / 2 - 6; y < h / 2 + 6; ++y)
            for (int x = w / 4; x < w * 3 / 4; ++x) {
                const uint8_t* c = p->bgr(x, y);
                double d[3] = {(double)c[0], (double)c[1], (double)c[2]};
                ASSERT_GT(Luma(d), 180) << "dark under the caption at " << x << "," << y;
            }
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) differ += std::memcmp(up.bgr(x, y), over.bgr(x, y), 3) != 0;
    EXPECT_GT(differ, w) << "hovering shows no change";
}

TEST(SceneGrounds, EveryBackgroundCoversTheClientArea) {
    // The first three are the built-in books'; the rest the map's open places.
    const char* names[] = {"Park_01_Day",       "Dizziness_01",       "Phone",           "Park_01_Evening",
                           "Park_01_Night",     "CoffeeShop_01_Day",  "CoffeeShop_01_Evening", "SowntownB_01_Day",
                           "SowntownB_01_Evening", "PlayerHouse_01_Day", "PlayerHouse_01_Night", "Shop_01_Day",
                           "AugurHouse_01"};
    for (const char* n : names) {
        Picture g(kGame + "/Data/Game/Ground/" + n + ".qig");
        ASSERT_NE(g.get(), nullptr) << n;
        EXPECT_EQ(g.get()->kind, QM_IMAGE_I8) << n << " goes into the indexed ground layer";
        EXPECT_EQ(g.w(), 480) << n;
        EXPECT_EQ(g.h(), kClientH) << n;
        // A key pixel would let whatever the frame showed before stay visible.
        int holes = 0;
        for (int y = 0; y < g.h(); ++y)
            for (int x = 0; x < g.w(); ++x) holes += g.key(x, y);
        EXPECT_EQ(holes, 0) << n;
    }
}

struct Role {
    std::string std, eye, mouth;
    int eyeX = -1, eyeY = -1, mouthX = -1, mouthY = -1;
    std::vector<std::string> names;
};

// Reads Role.fbl with the argument kinds the role loader uses.
bool ReadRole(const std::string& folder, Role& r) {
    FblReader f;
    if (!f.openFile((folder + "Role.fbl").c_str())) return false;
    auto str = [&] {
        const char* t = f.readStringField();
        EXPECT_NE(t, nullptr);
        return std::string(t ? t : "");
    };
    auto num = [&] {
        int32_t v = -1;
        EXPECT_TRUE(f.readInt(&v));
        return (int)v;
    };
    for (int n = 0; n < 5000; ++n) {
        const char* cmd = f.nextCommand(nullptr);
        if (!cmd) break;
        std::string c = cmd;
        if (c == "StdImage") r.std = str();
        else if (c == "EyeImage") r.eye = str();
        else if (c == "MouthImage") r.mouth = str();
        else if (c == "EyePos") r.eyeX = num(), r.eyeY = num();
        else if (c == "MouthPos") r.mouthX = num(), r.mouthY = num();
        else if (c == "Name") r.names.push_back(str());
    }
    return f.error == FBL_OK;
}

// An overlay is cut from the same figure: on its border, where nothing changes, it must show
// exactly the standard picture's pixels, and inside it must change something.
void ExpectLinesUp(const Picture& standard, const Picture& overlay, int ox, int oy, const char* what) {
    ASSERT_TRUE(ox >= 0 && oy >= 0 && ox + overlay.w() <= standard.w() && oy + overlay.h() <= standard.h())
        << what << " runs outside the standard picture";
    int borderMismatch = 0, changed = 0;
    for (int y = 0; y < overlay.h(); ++y)
        for (int x = 0; x < overlay.w(); ++x) {
            bool same = std::memcmp(overlay.bgr(x, y), standard.bgr(ox + x, oy + y), 3) == 0;
            bool border = x == 0 || y == 0 || x == overlay.w() - 1 || y == overlay.h() - 1;
            if (border) borderMismatch += !same;
            else changed += !same;
        }
    EXPECT_EQ(borderMismatch, 0) << what << " does not line up with the standard picture";
    EXPECT_GT(changed, 10) << what << " changes nothing";
}

TEST(SceneRoles, EveryRoleLoadsAndItsOverlaysLineUp) {
    struct Case {
        const char* folder;
        const char* name;  // GBK, as the game holds it
    } cases[] = {
        {"Mengxiaotao", "孟小桃"}, {"Xialan", "夏蓝"}, {"Emily", "Emily"}, {"Wangdouma", "王豆妈"}, {"Witch", "小魔女"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        std::string folder = kGame + "/Data/Game/Role/" + c.folder + "/";
        Role r;
        ASSERT_TRUE(ReadRole(folder, r));
        ASSERT_EQ(r.names.size(), 1u);
        EXPECT_EQ(r.names[0], c.name);
        EXPECT_LE(r.names[0].size(), 9u);

        Picture standard(folder + r.std), eye(folder + r.eye), mouth(folder + r.mouth);
        ASSERT_NE(standard.get(), nullptr) << r.std;
        ASSERT_NE(eye.get(), nullptr) << r.eye;
        ASSERT_NE(mouth.get(), nullptr) << r.mouth;
        // Half the client width; the figure stands at the bottom with key green above and around.
        EXPECT_EQ(standard.w(), 240);
        EXPECT_LE(standard.h(), kClientH);
        EXPECT_TRUE(standard.key(0, 0) && standard.key(standard.w() - 1, 0));
        EXPECT_TRUE(standard.key(0, standard.h() / 3) && standard.key(standard.w() - 1, standard.h() / 3));
        int bottom = 0;
        for (int x = 0; x < standard.w(); ++x) bottom += !standard.key(x, standard.h() - 1);
        EXPECT_GT(bottom, standard.w() / 3) << "the figure does not reach the bottom edge";

        ExpectLinesUp(standard, eye, r.eyeX, r.eyeY, "eye picture");
        ExpectLinesUp(standard, mouth, r.mouthX, r.mouthY, "mouth picture");
        // Closing the mouth clears its rectangle in the overlay layer; it must not take the
        // closed eyes with it.
        bool overlap = r.eyeX < r.mouthX + mouth.w() && r.mouthX < r.eyeX + eye.w() &&
                       r.eyeY < r.mouthY + mouth.h() && r.mouthY < r.eyeY + eye.h();
        EXPECT_FALSE(overlap);
        // The face stays above the dialog box in every slot.
        EXPECT_LE(kClientY + r.mouthY + mouth.h(), kBoxY);
    }
}

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

struct Wave {
    uint32_t rate = 0;
    std::vector<int16_t> samples;
};

// The header the generator writes: 44 bytes, PCM, one channel, 16 bits.
bool ReadWave(const std::string& path, Wave& w) {
    std::vector<uint8_t> b = ReadAll(path);
    if (b.size() < 44) return false;
    auto u32 = [&](size_t at) { return (uint32_t)b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24; };
    auto u16 = [&](size_t at) { return (uint32_t)(b[at] | b[at + 1] << 8); };
    if (std::memcmp(&b[0], "RIFF", 4) || std::memcmp(&b[8], "WAVEfmt ", 8) || std::memcmp(&b[36], "data", 4)) return false;
    if (u16(20) != 1 || u16(22) != 1 || u16(34) != 16 || u32(40) != b.size() - 44) return false;
    w.rate = u32(24);
    w.samples.resize((b.size() - 44) / 2);
    std::memcpy(w.samples.data(), &b[44], w.samples.size() * 2);
    return true;
}

TEST(SceneMusic, LoopsAreGentleSeamlessAndOfTheirLength) {
    for (const char* name : {"Morning", "Day", "Evening", "Night", "Tension", "Tenderness"}) {
        SCOPED_TRACE(name);
        Wave w;
        ASSERT_TRUE(ReadWave(kGame + "/Data/Game/BGM/" + name + ".wav", w));
        double seconds = (double)w.samples.size() / w.rate;
        EXPECT_GE(seconds, 16);
        EXPECT_LE(seconds, 40);
        int peak = 0;
        std::vector<int> steps;
        for (size_t i = 0; i < w.samples.size(); ++i) {
            peak = std::max(peak, std::abs((int)w.samples[i]));
            if (i) steps.push_back(std::abs(w.samples[i] - w.samples[i - 1]));
        }
        EXPECT_GT(peak, 6000) << "too quiet";
        EXPECT_LT(peak, 30000) << "clipped or too loud for background music";
        // Played in a loop, the jump from the last sample to the first is an ordinary step.
        std::sort(steps.begin(), steps.end());
        int typical = steps[steps.size() * 99 / 100];
        EXPECT_LE(std::abs(w.samples.back() - w.samples.front()), typical) << "a click where the loop restarts";
    }
}

TEST(SceneMusic, SoundEffectsAreShortAndAudible) {
    for (const char* name : {"DoorBell", "BellTower", "PhoneVibrate", "Sparkle"}) {
        SCOPED_TRACE(name);
        Wave w;
        ASSERT_TRUE(ReadWave(kGame + "/Data/Game/SE/" + name + ".wav", w));
        double seconds = (double)w.samples.size() / w.rate;
        EXPECT_GT(seconds, 0.3);
        EXPECT_LE(seconds, 8);
        int peak = 0;
        for (int16_t s : w.samples) peak = std::max(peak, std::abs((int)s));
        EXPECT_GT(peak, 3000);
        EXPECT_LT(peak, 32767);
        // One-shot effects start and end in silence.
        EXPECT_LT(std::abs((int)w.samples.front()), 200);
        EXPECT_LT(std::abs((int)w.samples.back()), 200);
    }
}

}  // namespace
