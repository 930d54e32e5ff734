// The assembled game folder as the game reads it: Index.fbl through the Fbl reader, every
// picture it names through LoadImageFile, the sound files as the sound call would get them.
#include "qm_fbl.h"
#include "qm_image.h"
#include "raster.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// The next constant is built from this one, so their order matters: globals of one source file are
// initialised from top to bottom.
const std::string kGame = QW_TEST_GAME_DIR;
const std::string kSkin = kGame + "/Skin/Default/";
const std::string kBitmaps = QW_TEST_BITMAP_DIR;

// One AddButton command: its name, its place in the window and its three state images, the normal
// one first. Tests take the button's size from images[0].
struct Button {
    std::string name;
    int x = 0, y = 0;
    std::string images[3];
};
// What the tests need from Index.fbl. The client position starts at -1 and hasClock at false, so a
// missing command shows up as a failed check and not as a plausible value.
struct Skin {
    int width = 0, height = 0, clientX = -1, clientY = -1;
    std::string ground;
    std::vector<Button> buttons;
    std::vector<POINT> region;
    std::string clockDirs[3];
    int clockX = 0, clockY = 0;
    bool hasClock = false;
};

// Reads the commands the way the skin loader does, argument kinds in its order.
Skin ReadSkin() {
    // A failed read marks the test as failed but does not stop here, so the caller still gets a
    // Skin, perhaps only partly filled.
    Skin s;
    FblReader r;
    EXPECT_TRUE(r.openFile((kSkin + "Index.fbl").c_str()));
    char word[FBL_BUFFER_SIZE];
    // A null string is reported and replaced by an empty one, since building a std::string from
    // null is undefined.
    auto str = [&] {
        const char* t = r.readStringField();
        EXPECT_NE(t, nullptr);
        return std::string(t ? t : "");
    };
    auto num = [&] {
        int32_t v = -1;
        EXPECT_TRUE(r.readInt(&v));
        return (int)v;
    };
    // The count is a stop for a file whose commands would not come to an end; normally the null
    // command ends the loop.
    for (int n = 0; n < 5000; ++n) {
        const char* cmd = r.nextCommand(nullptr);
        if (!cmd) break;
        std::string c = cmd;
        if (c == "SizeWindow") {
            // The window size is read as words and converted by atoi, unlike the other numbers,
            // which go through readInt. The argument kinds must match those the loader uses.
            EXPECT_TRUE(r.readArg(word));
            s.width = std::atoi(word);
            EXPECT_TRUE(r.readArg(word));
            s.height = std::atoi(word);
        } else if (c == "GroundImage") {
            s.ground = str();
        } else if (c == "ClientPos") {
            s.clientX = num();
            s.clientY = num();
        } else if (c == "AddButton") {
            Button b;
            b.name = str();
            b.x = num();
            b.y = num();
            // Reads the three images in file order, which fixes that images[0] is the normal
            // state.
            for (std::string& i : b.images) i = str();
            s.buttons.push_back(b);
        } else if (c == "InsertRgnPoint") {
            POINT p;
            p.x = num();
            p.y = num();
            s.region.push_back(p);
        } else if (c == "DigitalClock") {
            for (std::string& d : s.clockDirs) d = str();
            s.clockX = num();
            s.clockY = num();
            s.hasClock = true;
        }
    }
    // The loop stops at a null command whatever the cause, so the error code is checked to rule
    // out a reading failure.
    EXPECT_EQ(r.error, FBL_OK);
    return s;
}

// A loaded picture, released when the test is done with it.
struct Picture {
    // Owns one image handle for its lifetime. Keep it a local variable: a copy would call
    // ReleaseImage on the same handle a second time.
    int handle = -1;
    explicit Picture(const std::string& path) : handle(LoadImageFile(path.c_str())) {}
    ~Picture() { ReleaseImage(handle); }
    // Null means the picture did not load. The tests assert on this before they touch pixels,
    // because bgr does not check it.
    QM_QuilmarImage* get() const { return ImageAt(handle); }
    // Blue, green, red of pixel (x, y) counted from the top row.
    void bgr(int x, int y, uint8_t out[3]) const {
        QM_QuilmarImage* im = get();
        // Rows are stored bottom first: with a height of 300, y = 0 reads row 299 and y = 299
        // reads row 0.
        int row = im->height - 1 - y;
        // An indexed picture has one byte per pixel that selects a three-byte palette entry;
        // otherwise the pixel itself is three bytes. Both lookups take the rows as packed, with no
        // padding between them.
        if (im->kind == QM_IMAGE_I8) {
            uint8_t idx = im->Pixels()[row * im->width + x];
            std::memcpy(out, im->Palette() + idx * 3, 3);
        } else {
            std::memcpy(out, im->Pixels() + (row * im->width + x) * 3, 3);
        }
    }
    // Demands exact key green. Blue and red are both 0 in it, so the byte order makes no
    // difference.
    bool key(int x, int y) const {
        uint8_t c[3];
        bgr(x, y, c);
        return c[0] == 0 && c[1] == 255 && c[2] == 0;
    }
};

// Even-odd test: a ray runs to the right from the point, and each edge it crosses flips the
// answer, so an odd number means inside. In a square from 0 to 10, the point (5, 5) crosses the
// right edge alone. An edge counts if its ends lie on different sides of y, which also leaves out
// horizontal edges and so a division by zero. No points give false.
bool InsidePolygon(const std::vector<POINT>& poly, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const POINT &a = poly[i], &b = poly[j];
        if ((a.y > y) != (b.y > y) && x < (double)(b.x - a.x) * (y - a.y) / (double)(b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// Reads the skin once for the whole suite. The tests share it and must not change it, or the
// result would depend on their order.
class GameFolder : public ::testing::Test {
protected:
    static void SetUpTestSuite() { skin = new Skin(ReadSkin()); }
    static void TearDownTestSuite() {
        delete skin;
        // Runs after the last test, when the Picture objects local to the tests are already gone.
        ReleaseAllImages();
    }
    static Skin* skin;
};
Skin* GameFolder::skin = nullptr;

TEST_F(GameFolder, SkinSetsTheFrameGeometry) {
    EXPECT_EQ(skin->width, 560);
    EXPECT_EQ(skin->height, 300);
    EXPECT_EQ(skin->clientX, 0);
    EXPECT_EQ(skin->clientY, 28);
    ASSERT_EQ(skin->region.size(), 8u);  // a rectangle with four cut corners
    // Outline points are edges and not pixels, so x may equal the width and y the height.
    for (const POINT& p : skin->region) {
        EXPECT_TRUE(p.x >= 0 && p.x <= skin->width && p.y >= 0 && p.y <= skin->height) << p.x << "," << p.y;
    }
    EXPECT_TRUE(skin->hasClock);
}

TEST_F(GameFolder, GroundIsKeyGreenExactlyOverTheClientArea) {
    Picture g(kSkin + skin->ground);
    ASSERT_NE(g.get(), nullptr) << skin->ground;
    EXPECT_EQ(g.get()->kind, QM_IMAGE_I8);
    EXPECT_EQ(g.get()->width, skin->width);
    EXPECT_EQ(g.get()->height, skin->height);
    const uint8_t* pal = g.get()->Palette();
    // Entry 0 of the palette has to be key green itself, not just some entry.
    EXPECT_TRUE(pal[0] == 0 && pal[1] == 255 && pal[2] == 0) << "key green is not palette entry 0";
    int frameKey = 0, clientDrawn = 0;
    for (int y = 0; y < skin->height; ++y)
        for (int x = 0; x < skin->width; ++x) {
            // The pages take 480x272 from the client position (0, 28), so rows 28 to 299. What
            // remains of the 560x300 window is a 28-row bar on top and an 80-column panel on the
            // right.
            bool client = x >= skin->clientX && x < skin->clientX + 480 && y >= skin->clientY && y < skin->clientY + 272;
            // Adding 0.5 tests the pixel's centre, which cannot lie on the straight edges at whole
            // coordinates.
            bool inside = InsidePolygon(skin->region, x + 0.5, y + 0.5);
            // Counts wrong pixels of two kinds: client pixels that are not key green, and frame
            // pixels that are. Pixels outside the outline may have any colour.
            if (client) clientDrawn += !g.key(x, y);
            else if (inside) frameKey += g.key(x, y);
        }
    EXPECT_EQ(clientDrawn, 0) << "the ground covers part of the pages";
    EXPECT_EQ(frameKey, 0) << "holes in the frame";
}

TEST_F(GameFolder, ButtonsExistInEveryStateAndStayOnTheFrame) {
    // The names must match those in Index.fbl letter for letter, Maxisize included.
    const char* names[] = {"Close", "Minimize", "Maxisize", "Album", "Calendar",
                           "Active", "Map", "Phone", "System", "Event", "Info"};
    for (const char* n : names) {
        const Button* b = nullptr;
        // There is no break, so if a name occurs twice the last entry is the one tested.
        for (const Button& x : skin->buttons)
            if (x.name == n) b = &x;
        ASSERT_NE(b, nullptr) << "no button " << n;
        int w = -1, h = -1;
        for (const std::string& file : b->images) {
            Picture p(kSkin + file);
            ASSERT_NE(p.get(), nullptr) << file;
            // The first image sets the size that the other two are compared with.
            if (w < 0) w = p.get()->width, h = p.get()->height;
            EXPECT_EQ(p.get()->width, w) << file << " differs in size from the normal image";
            EXPECT_EQ(p.get()->height, h) << file;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    uint8_t c[3];
                    p.bgr(x, y, c);
                    bool nearGreen = c[0] < 24 && c[2] < 24 && c[1] > 231 && !(c[0] == 0 && c[1] == 255 && c[2] == 0);
                    // Exact key green is allowed, as are colours well away from it; what lies
                    // between would stay as a green speck. Green 250 with blue 8 and red 0 fails,
                    // green 255 with both at 0 passes.
                    ASSERT_FALSE(nearGreen) << file << " pixel " << x << "," << y;
                }
        }
        // Clear of the pages' client area, inside the window and its outline.
        bool overlapsClient = b->x < 480 && b->x + w > 0 && b->y < 300 && b->y + h > 28;
        // The client covers x 0 to 479 and y 28 to 299. A button at x = 480 touches it but does
        // not overlap.
        EXPECT_FALSE(overlapsClient) << n;
        EXPECT_TRUE(b->x >= 0 && b->y >= 0 && b->x + w <= skin->width && b->y + h <= skin->height) << n;
        // Testing the centres of the four corner pixels is enough while the outline is convex, as
        // a rectangle with cut corners is.
        for (double cx : {b->x + 0.5, b->x + w - 0.5})
            for (double cy : {b->y + 0.5, b->y + h - 0.5})
                EXPECT_TRUE(InsidePolygon(skin->region, cx, cy)) << n << " is cut by the outline";
    }
}

TEST_F(GameFolder, ButtonsDoNotOverlapEachOther) {
    struct R { std::string n; int x, y, w, h; };
    std::vector<R> rects;
    for (const Button& b : skin->buttons) {
        // The normal image stands for all three, whose sizes another test compares.
        Picture p(kSkin + b.images[0]);
        ASSERT_NE(p.get(), nullptr);
        rects.push_back({b.name, b.x, b.y, p.get()->width, p.get()->height});
    }
    // Starting j after i visits each pair once and keeps a button from being compared with itself.
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j) {
            const R &a = rects[i], &b = rects[j];
            // The comparisons are strict, so neighbours may share an edge: a button 10 wide at x =
            // 0 and one at x = 10 pass.
            EXPECT_FALSE(a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h) << a.n << " / " << b.n;
        }
}

// The clock lays its rows out from the images' sizes; on the widest dates every row must
// stay on the panel, and every digit must sit on the ground's colour under it.
TEST_F(GameFolder, ClockImagesAreCompleteAndFitThePanel) {
    // One list for each clock directory, in the order of clockDirs. Thirteen names and the closing
    // null fill the longest, so a further name there needs a larger bound.
    const char* files[3][14] = {
        {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "Point", nullptr},
        {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "Day", nullptr},
        {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "Year", "Month", "Day", nullptr},
    };
    std::map<std::string, std::pair<int, int>> size[3];
    Picture ground(kSkin + skin->ground);
    ASSERT_NE(ground.get(), nullptr);
    for (int f = 0; f < 3; ++f)
        for (int i = 0; files[f][i]; ++i) {
            // Directory and file name are joined without a separator, so the directory text in
            // Index.fbl has to end with one.
            std::string path = kSkin + skin->clockDirs[f] + files[f][i] + ".qig";
            Picture p(path);
            ASSERT_NE(p.get(), nullptr) << path;
            size[f][files[f][i]] = {p.get()->width, p.get()->height};
            uint8_t corner[3], under[3];
            p.bgr(0, 0, corner);
            // The digits are drawn as full rectangles, so their corner colour must equal the
            // ground's; it is sampled two pixels inside the clock's top left corner.
            ground.bgr(skin->clockX + 2, skin->clockY + 2, under);
            EXPECT_EQ(0, std::memcmp(corner, under, 3)) << path << " shows a box on the display";
        }
    // Once all digits are as large as 0, the width of 0 can stand for any digit in the row sums
    // below.
    for (int f = 0; f < 3; ++f)
        for (int d = 1; d < 10; ++d)
            EXPECT_EQ(size[f][std::to_string(d)], size[f]["0"]) << "digits of " << skin->clockDirs[f] << " differ in size";

    // The lookup through [] would add a missing name with size 0 and hide the gap, so these
    // helpers may be asked only for names loaded above.
    auto w = [&](int f, const char* n) { return size[f][n].first; };
    auto h = [&](int f, const char* n) { return size[f][n].second; };
    const int cx = skin->clockX, cy = skin->clockY;
    // The top row shows a two-digit day and the Day image, using directory 1. The date row uses
    // directory 2 and the bottom row directory 0.
    int row1Right = cx + 8 + w(1, "0") + 1 + w(1, "0") + 1 + w(1, "Day");
    int row2y = cy + h(1, "Day") + 5;
    // The widest date has four year digits and two month digits. With digits 5 wide and both
    // characters 10 wide, the row ends at cx + 5 + 35 + 12 + 7 + 10 = cx + 69.
    int row2Right = cx + 5 + 5 * (w(2, "0") + 2) + w(2, "Year") + 2 + w(2, "0") + 2 + w(2, "Month");
    int row3y = row2y + h(2, "Month") + 10;
    int row3Right = cx + 4 * w(0, "0") + w(0, "Point") + 4;
    int bottom = row3y + h(0, "0");
    // The row ends may reach 558 of the 560 columns, which leaves two for the border.
    for (int right : {row1Right, row2Right, row3Right}) EXPECT_LE(right, skin->width - 2);
    EXPECT_GE(cx, 480);
    EXPECT_LE(bottom, 300);
    // Buttons in the right-hand panel share it with the clock, so each must end above the clock's
    // top or start below its last row.
    for (const Button& b : skin->buttons)
        if (b.x >= 480) {
            Picture p(kSkin + b.images[0]);
            ASSERT_NE(p.get(), nullptr);
            bool below = b.y >= bottom, above = b.y + p.get()->height <= cy;
            EXPECT_TRUE(below || above) << b.name << " lies under the clock";
        }
}

// What the generator drew is what the game loads: same size, same colours, same row order.
TEST_F(GameFolder, ConvertedPicturesMatchTheirBitmaps) {
    namespace fs = std::filesystem;
    int checked = 0;
    // Goes from the drawn bitmaps to the game's files, so a bitmap that was not converted fails,
    // while an extra .qig file goes unnoticed.
    for (const auto& e : fs::recursive_directory_iterator(kBitmaps)) {
        if (e.path().extension() != ".bmp") continue;
        fs::path rel = fs::relative(e.path(), kBitmaps);
        // The path below the bitmap folder is kept and the extension replaced: Skin/A.bmp is
        // looked for as Skin/A.qig in the game folder.
        std::string qig = kGame + "/" + rel.replace_extension(".qig").string();
        std::vector<uint8_t> bytes;
        assetgen::Rgb drawn;
        ASSERT_TRUE(assetgen::ReadFileBytes(e.path().string(), bytes) && assetgen::DecodeBmp(bytes, drawn)) << e.path();
        Picture p(qig);
        ASSERT_NE(p.get(), nullptr) << qig;
        ASSERT_EQ(p.get()->width, drawn.width) << qig;
        ASSERT_EQ(p.get()->height, drawn.height) << qig;
        // Byte 28 of the bitmap is its bit depth: 8 must have become an indexed picture, anything
        // else a 24-bit one.
        EXPECT_EQ(p.get()->kind, bytes[28] == 8 ? QM_IMAGE_I8 : QM_IMAGE_BGR24) << qig;
        int differ = 0;
        for (int y = 0; y < drawn.height; ++y)
            for (int x = 0; x < drawn.width; ++x) {
                uint8_t c[3];
                p.bgr(x, y, c);
                const uint8_t* d = drawn.at(x, y);
                // The loaded pixel is blue, green, red and the decoded bitmap red, green, blue,
                // hence the crossed indexes. Differences are counted, so a bad picture gives one
                // message and not one per pixel.
                differ += c[0] != d[2] || c[1] != d[1] || c[2] != d[0];
            }
        EXPECT_EQ(differ, 0) << qig;
        ++checked;
    }
    // Without a lower limit an empty bitmap folder would pass with nothing compared.
    EXPECT_GT(checked, 60);
}

TEST_F(GameFolder, SoundEffectsAreShortPcmWaves) {
    for (const char* name : {"OverButton.wav", "Click.wav", "footstep.wav", "Tone.wav", "Ringout.wav"}) {
        std::ifstream f(kGame + "/Data/Sound/" + name, std::ios::binary);
        ASSERT_TRUE(f) << name;
        std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        // The header is read at fixed offsets, so there must be at least 44 bytes before any of
        // them is touched.
        ASSERT_GE(b.size(), 44u) << name;
        // Puts a little-endian number together byte by byte, so neither alignment nor the
        // machine's byte order matters.
        auto u32 = [&](size_t at) { return (uint32_t)b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24; };
        auto u16 = [&](size_t at) { return (uint32_t)(b[at] | b[at + 1] << 8); };
        EXPECT_EQ(0, std::memcmp(&b[0], "RIFF", 4)) << name;
        // The RIFF size leaves out the tag and the size field themselves, 8 bytes.
        EXPECT_EQ(u32(4), b.size() - 8) << name;
        EXPECT_EQ(0, std::memcmp(&b[8], "WAVEfmt ", 8)) << name;
        EXPECT_EQ(u16(20), 1u) << name << " is not PCM";
        EXPECT_EQ(u16(22), 1u) << name << " is not mono";
        EXPECT_TRUE(u32(24) == 22050 || u32(24) == 44100) << name;
        EXPECT_EQ(u16(34), 16u) << name;
        // The data chunk must follow the format chunk directly; a file with another chunk in
        // between fails here.
        EXPECT_EQ(0, std::memcmp(&b[36], "data", 4)) << name;
        uint32_t bytes = u32(40);
        EXPECT_EQ(bytes, b.size() - 44) << name;
        // Two bytes per mono sample: 22050 bytes at 22050 Hz last half a second.
        double seconds = bytes / 2.0 / u32(24);
        EXPECT_GT(seconds, 0.03) << name;
        EXPECT_LT(seconds, 1.5) << name << " is too long for an effect";
        // Not silent, and not clipped.
        int peak = 0;
        // Samples are widened to int before abs, so -32768 becomes 32768 and fails the limit
        // below. An odd last byte is left out.
        for (size_t i = 44; i + 1 < b.size(); i += 2) peak = std::max(peak, std::abs((int)(int16_t)u16(i)));
        EXPECT_GT(peak, 3000) << name;
        EXPECT_LT(peak, 32767) << name;
    }
}

TEST_F(GameFolder, ProgramsFindTheirFoldersAndConverterConfig) {
    for (const char* dir : {"Misc", "Config", "Data/Game/Books", "Data/Game/Ground", "Data/Game/CG", "Data/Game/Role",
                            "Data/Sound", "Data/Calender", "Data/Game/Ui"}) {
        DWORD a = GetFileAttributesA((kGame + "/" + dir).c_str());
        // The error value has all bits set, the directory bit among them, so it has to be ruled
        // out before that bit is tested.
        EXPECT_TRUE(a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) << dir;
    }
    FblReader r;
    ASSERT_TRUE(r.openFile((kGame + "/Config.fbl").c_str()));
    // FixOffset must be the first command of the file, followed by its one number.
    const char* cmd = r.nextCommand(nullptr);
    ASSERT_NE(cmd, nullptr);
    EXPECT_STREQ(cmd, "FixOffset");
    int32_t v = 0;
    ASSERT_TRUE(r.readInt(&v));
    EXPECT_EQ(v, 4);
}

}  // namespace
