// Composition of the eight layers, the blend's arithmetic, text items and the zoom-2 picture.
#include "render_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The mask and the layers are indexed row by row, so pixel (x, y) is entry y * FW + x. As the
// width is twice the height, code that mixed up the two would touch the wrong entry.
constexpr int FW = 8, FH = 4;

// Sets one pixel of a layer through a 1 x 1 image, as pages draw. Indexed layers show
// palette entry 1 for the colour; entry 0 stays green.
void put(Compositor& c, int layer, int x, int y, Bgr colour) {
    // Drawing through drawImage sets the mask bytes as well, so a put needs no separate mark. The
    // layer pointer is not checked, hence the layer number must lie from 0 to 7 and the compositor
    // must have been initialised.
    QM_Layer* l = c.layer(layer);
    if (l->kind() == QM_IMAGE_BGR24) {
        QM_Image_BGR24 img;
        img.Create(1, 1, colour.data());
        l->drawImage(x, y, &img, c.mask());
    } else {
        QM_Image_I8 img;  // the layer has one palette: keep it, change entry 1
        uint8_t one = 1;
        img.Create(1, 1, &one);
        // Drawing an indexed image replaces the palette of the whole layer, so the layer's own
        // palette is carried over first. Without this step entry 0 would lose its green and the
        // undrawn pixels would stop being transparent. Since every put uses index 1, a second put
        // in another colour on the same indexed layer also recolours the first one.
        img.SetPalette(l->image()->Palette());
        std::memcpy(img.Palette() + 3, colour.data(), 3);
        l->drawImage(x, y, &img, c.mask());
    }
}

// GoogleTest builds a new fixture object for each test, so nothing drawn or marked in one test
// reaches the next.
class Compose : public ::testing::Test {
protected:
    Compositor c;
    // A fatal failure here makes GoogleTest skip the test body, so the tests can use the layers
    // and the mask without checking them again.
    void SetUp() override { ASSERT_TRUE(c.init(FW, FH, nullptr)); }
    // The leading :: is needed: inside the class the plain name finds this four-argument member
    // first and hides the free function.
    void put(int layer, int x, int y, Bgr colour) { ::put(c, layer, x, y, colour); }
    void mark(int x, int y) {
        // A mark has two halves: the byte of the pixel, and the half-open rectangle from (x, y) to
        // (x + 1, y + 1) reported through widen. A byte set without the widen would lie outside
        // the places the mask has recorded.
        c.mask()->bytes[y * FW + x] = 1;
        c.mask()->widen(x, y, x + 1, y + 1);
    }
};

// Channels are stored blue, green, red, so red has its 255 in the last place.
const Bgr kRed{0, 0, 255}, kBlue{255, 0, 0}, kGrey{128, 128, 128}, kWhite{255, 255, 255}, kBlack{0, 0, 0};

TEST_F(Compose, InitLeavesABlackUnmarkedFrame) {
    EXPECT_EQ(c.width(), FW);
    EXPECT_EQ(c.height(), FH);
    EXPECT_TRUE(c.frameChanged);
    for (int i = 0; i < FW * FH; ++i) {
        ASSERT_EQ(c.mask()->bytes[i], 0);
        ASSERT_EQ(compositeAt(c, i % FW, i / FW), kBlack);
    }
    // Kind 1 is the indexed kind, held by layers 0, 1, 5 and 6; kind 0 is the 24-bit one. The free
    // put relies on this split when it picks the image type.
    const int kinds[QM_LAYER_COUNT] = {1, 1, 0, 0, 0, 1, 1, 0};
    for (int i = 0; i < QM_LAYER_COUNT; ++i) {
        ASSERT_NE(c.layer(i), nullptr);
        EXPECT_EQ(c.layer(i)->kind(), kinds[i]) << "layer " << i;
        EXPECT_EQ(c.layer(i)->width(), FW);
    }
    // Layer numbers end at 7, and one past the end gives null instead of a neighbour's memory.
    EXPECT_EQ(c.layer(8), nullptr);
    Compositor bad;
    EXPECT_FALSE(bad.init(0, 4, nullptr));
    EXPECT_FALSE(bad.init(4, -1, nullptr));
    EXPECT_EQ(bad.composite(), nullptr);
    bad.compose();  // nothing to do, nothing to crash on
}

// Which layer decides a pixel: each row sets some layers at pixel (0, 0) of a fresh
// compositor whose composite already holds `before`.
struct StackCase {
    const char* name;
    // Pairs of layer number and colour, drawn in the listed order. A layer that is not listed
    // stays green, which counts as transparent.
    std::vector<std::pair<int, Bgr>> layers;
    Bgr want;
};

TEST_F(Compose, TheTopmostOpaqueLayerWins) {
    // Neither green nor the black that init leaves, so a kept pixel can be told from one that was
    // reset or overwritten with the transparent colour.
    const Bgr before{9, 9, 9};
    // Layers 0 to 4 form the base, where the highest one that is not green decides. Layer 5 holds
    // the blend amount per channel and layer 6 the colour blended in; layer 7 covers the result.
    // In the row "blend per channel" the white base meets black with amounts 255, 0 and 128, which
    // gives 0, 255 and 126.
    const StackCase cases[] = {
        {"all green keeps the old pixel", {}, before},
        {"only blend layers set: still nothing below", {{5, kGrey}, {6, kWhite}}, before},
        {"layer 0 alone", {{0, kRed}}, kRed},
        {"layer 1 over layer 0", {{0, kRed}, {1, kBlue}}, kBlue},
        {"layer 2 over indexed ones", {{0, kRed}, {1, kBlue}, {2, kWhite}}, kWhite},
        {"layer 4 is the highest base", {{2, kRed}, {3, kBlue}, {4, kGrey}}, kGrey},
        {"layer 3 through a green layer 4", {{0, kRed}, {3, kBlue}}, kBlue},
        {"layer 7 hides the base", {{0, kRed}, {7, kWhite}}, kWhite},
        {"layer 7 hides the blend too", {{0, kBlack}, {5, kGrey}, {6, kWhite}, {7, kBlue}}, kBlue},
        {"layer 7 alone over nothing", {{7, kRed}}, kRed},
        {"green blend amount means no blend", {{4, kRed}, {6, kWhite}}, kRed},
        {"blend amount 128 over black with white", {{0, kBlack}, {5, kGrey}, {6, kWhite}}, Bgr{128, 128, 128}},
        {"blend per channel", {{2, kWhite}, {5, Bgr{255, 0, 128}}, {6, kBlack}}, Bgr{0, 255, 126}},
        {"amount zero in a non-green colour keeps the base", {{1, kRed}, {5, kBlack}, {6, kWhite}}, kRed},
    };
    for (const StackCase& s : cases) {
        SCOPED_TRACE(s.name);
        // A new compositor for each row, because layers keep their pixels and one row's colours
        // would show through in the next.
        Compositor fresh;
        ASSERT_TRUE(fresh.init(FW, FH, nullptr));
        std::memcpy(fresh.composite(), before.data(), 3);
        for (auto& [layer, colour] : s.layers) ::put(fresh, layer, 0, 0, colour);
        // Marked by hand as well, since the first row draws nothing and its pixel would otherwise
        // not be merged at all; the test would then pass without trying the rule.
        fresh.mask()->bytes[0] = 1;
        fresh.mask()->widen(0, 0, 1, 1);
        fresh.compose();
        EXPECT_EQ(compositeAt(fresh, 0, 0), s.want);
        // The mark goes away even where the merge kept the old pixel.
        EXPECT_EQ(fresh.mask()->bytes[0], 0);
    }
}

TEST_F(Compose, OnlyMarkedPixelsAreMergedAndTheirMarksCleared) {
    // Draw without marking, then mark a few pixels by hand: only those change.
    QM_Image_BGR24 img;
    std::vector<uint8_t> red(FW * FH * 3);
    // Offset 2 of each three-byte pixel is the red channel; the other two stay 0.
    for (size_t i = 0; i < red.size(); i += 3) red[i + 2] = 255;
    img.Create(FW, FH, red.data());
    c.layer(3)->drawImage(0, 0, &img, nullptr);
    // The picks cover both ends of row 0, a run of three neighbours in row 2 and the last pixel of
    // the frame, while row 1 has no mark.
    const int marked[][2] = {{0, 0}, {7, 0}, {3, 2}, {4, 2}, {5, 2}, {7, 3}};
    for (auto& m : marked) mark(m[0], m[1]);
    c.compose();
    int changed = 0;
    for (int y = 0; y < FH; ++y)
        for (int x = 0; x < FW; ++x) {
            bool isMarked = false;
            for (auto& m : marked) isMarked |= m[0] == x && m[1] == y;
            EXPECT_EQ(compositeAt(c, x, y), isMarked ? kRed : kBlack) << x << "," << y;
            changed += compositeAt(c, x, y) == kRed;
            EXPECT_EQ(c.mask()->bytes[y * FW + x], 0);
        }
    EXPECT_EQ(changed, 6);
    // A second compose with nothing marked changes nothing even though the layer did.
    c.layer(3)->clearAll();
    // The clear before this turned the colour layer black, which is opaque. Had compose merged a
    // pixel without a mark, the red ones would now be black.
    c.compose();
    EXPECT_EQ(compositeAt(c, 0, 0), kRed);
}

TEST_F(Compose, MarksWrittenByLayerOperationsDriveTheMerge) {
    auto img = makeBgr(3, 2);
    // A 3 x 2 image at (2, 1) marks columns 2 to 4 of rows 1 and 2, and no mark is added by hand.
    c.layer(2)->drawImage(2, 1, img.get(), c.mask());
    c.compose();
    for (int y = 0; y < FH; ++y)
        for (int x = 0; x < FW; ++x) {
            bool in = x >= 2 && x < 5 && y >= 1 && y < 3;
            EXPECT_EQ(compositeAt(c, x, y), in ? patternPixel(x - 2, y - 1) : kBlack) << x << "," << y;
        }
    // Clearing the picture again shows what lies below it, here nothing: the old pixels stay.
    c.layer(2)->clearRect(2, 1, 2, 3, c.mask());
    // Layer 2 is green again at (3, 1), so the blue of layer 0 comes through there. The other
    // cleared pixels are marked too but have nothing opaque below, so they keep the pattern.
    put(0, 3, 1, kBlue);
    c.compose();
    EXPECT_EQ(compositeAt(c, 3, 1), kBlue);
    EXPECT_EQ(compositeAt(c, 2, 1), patternPixel(0, 0));
}

TEST_F(Compose, ALayerThatNoLongerFitsTheFrameReadsAsTransparent) {
    put(0, 1, 1, kRed);
    // Calling create on the layer itself changes its size behind the compositor's back; the frame
    // stays 8 x 4.
    c.layer(4)->create(2, 2);  // wrong size: must not be read past its end
    c.layer(6)->create(1, 1);
    put(5, 1, 1, kGrey);
    for (int i = 0; i < FW * FH; ++i) c.mask()->bytes[i] = 1;
    c.mask()->widen(0, 0, FW, FH);
    c.compose();
    // The base is the red of layer 0 and the amount is 128 in each channel. Green becomes
    // trunc(0.50196081 * 255) = 128 and red trunc(0.49803919 * 255) = 126.
    EXPECT_EQ(compositeAt(c, 1, 1), (Bgr{0, 128, 126}));  // blended with the stand-in colour, green
    EXPECT_EQ(compositeAt(c, 0, 0), kBlack);
}

// Blend of one channel, against values worked out by hand from a = c5 / 255 and
// b = 1 - a as 32-bit floats and result = trunc(a * c6 + b * base).
TEST(Blend, HandComputedChannels) {
    // Rounding decides several rows. For amount 128 the float a is slightly above 128 / 255, so b
    // falls slightly below 127 / 255; b * 255 is then 126.99999 and truncates to 126, where exact
    // arithmetic would give 127. An implementation with integers or with rounding to nearest would
    // fail here.
    struct {
        uint8_t amount, colour, base, want;
    } cases[] = {
        {128, 255, 0, 128},    // 0.50196081 * 255 = 128.0000076
        {128, 0, 255, 126},    // 0.49803919 * 255 = 126.9999924
        {128, 255, 255, 255},  // a + b is exactly 1
        {1, 0, 255, 254},      // 0.99607843 * 255 = 254.0000001
        {254, 0, 255, 0},      // 0.0039215684 * 255 = 0.99999994
        {200, 0, 255, 54},     // 0.21568626 * 255 = 54.9999967
        {64, 100, 0, 25},      // 0.25098041 * 100 = 25.098
        {0, 200, 77, 77},
        {255, 200, 77, 200},
    };
    // The casts to int make the message print numbers; a uint8_t would be printed as a character.
    for (auto c : cases)
        EXPECT_EQ(QM_BlendChannel(c.amount, c.colour, c.base), c.want)
            << (int)c.amount << " " << (int)c.colour << " " << (int)c.base;
}

TEST(Blend, EveryCombinationMatchesTheFloatFormula) {
    for (int a5 = 0; a5 < 256; ++a5) {
        float a = (float)a5 / 255.0f;
        float b = 1.0f - a;
        for (int c6 = 0; c6 < 256; ++c6)
            for (int base = 0; base < 256; ++base) {
                // A float has 24 significant bits, so its products with 8-bit values and their sum
                // are exact in this wider type. The cast to int is thus the one place where
                // anything is cut off. ASSERT stops at the first mismatch instead of reporting up
                // to 16 million.
                long double v = (long double)a * c6 + (long double)b * base;
                ASSERT_EQ(QM_BlendChannel((uint8_t)a5, (uint8_t)c6, (uint8_t)base), (int)v)
                    << a5 << " " << c6 << " " << base;
            }
    }
}

// ---- texts

TEST(Texts, ItemsCopyTheCurrentFontAndColourOrder) {
    Compositor c;
    c.setFont(8, 16, "宋体");
    // The starting key is read, not assumed; the test depends just on setFont raising it by one.
    int firstKey = c.font.key;
    c.frameChanged = false;
    uint32_t id = c.addText("你好", 1, 2, 30, 40, 0x11, 0x22, 0x33);
    EXPECT_TRUE(c.frameChanged);
    c.setFont(10, 17, "微软雅黑");
    EXPECT_EQ(c.font.key, firstKey + 1);
    uint32_t id2 = c.addTextFormatted(5, 6, 7, 8, DT_VCENTER, 1, 2, 3, "x");
    ASSERT_EQ(c.texts().size(), 2u);
    const TextItem& t = *c.texts()[0];
    EXPECT_EQ(t.id, id);
    EXPECT_EQ(t.fontWidth, 8);
    EXPECT_EQ(t.fontHeight, 16);
    EXPECT_EQ(t.fontKey, firstKey);
    EXPECT_STREQ(t.faceName, "宋体");
    // The three colour arguments are packed from high to low: 0x11 << 16 | 0x22 << 8 | 0x33.
    EXPECT_EQ(t.colour, 0x112233u);  // byte 1 is blue, byte 3 red
    // The length counts bytes, so two double-byte characters give 4. This needs string literals
    // compiled in a double-byte code page; in UTF-8 the same text would take 6 bytes.
    EXPECT_EQ(t.length, 4);
    EXPECT_STREQ(t.text, "你好");
    EXPECT_EQ(t.format, 0u);
    EXPECT_EQ((std::vector<int>{t.left, t.top, t.right, t.bottom}), (std::vector<int>{1, 2, 30, 40}));
    const TextItem& u = *c.texts()[1];
    EXPECT_EQ(u.id, id2);
    EXPECT_EQ(u.format, (uint32_t)DT_VCENTER);
    EXPECT_STREQ(u.faceName, "微软雅黑");
    EXPECT_EQ(u.fontKey, firstKey + 1);
}

TEST(Texts, IdsCountUpAndWrapToOneBeforeAllBitsSet) {
    Compositor c;
    EXPECT_EQ(c.addText("a", 0, 0, 1, 1, 0, 0, 0), 1u);
    EXPECT_EQ(c.addText("b", 0, 0, 1, 1, 0, 0, 0), 2u);
    // The counter holds the id given out last. From 0xFFFFFFFD the next id is 0xFFFFFFFE, and the
    // one after that is 1, so both 0xFFFFFFFF and 0 are skipped.
    c.nextTextId = 0xFFFFFFFDu;
    EXPECT_EQ(c.addText("c", 0, 0, 1, 1, 0, 0, 0), 0xFFFFFFFEu);
    EXPECT_EQ(c.addText("d", 0, 0, 1, 1, 0, 0, 0), 1u);
    EXPECT_EQ(c.addText("e", 0, 0, 1, 1, 0, 0, 0), 2u);
}

TEST(Texts, NullTextIsRefusedAndUnknownIdsChangeNothing) {
    Compositor c;
    c.frameChanged = false;
    EXPECT_EQ(c.addText(nullptr, 0, 0, 1, 1, 0, 0, 0), QM_TEXT_NONE);
    EXPECT_EQ(c.addTextFormatted(0, 0, 1, 1, 4, 0, 0, 0, nullptr), QM_TEXT_NONE);
    EXPECT_TRUE(c.texts().empty());
    EXPECT_FALSE(c.frameChanged);
    uint32_t a = c.addText("a", 0, 0, 1, 1, 0, 0, 0);
    uint32_t b = c.addText("b", 0, 0, 1, 1, 0, 0, 0);
    c.frameChanged = false;
    // The ids in use are 1 and 2, so this one matches no item. The list stays as it is, yet
    // frameChanged is raised all the same.
    c.removeText(b + 100);
    EXPECT_EQ(c.texts().size(), 2u);
    EXPECT_TRUE(c.frameChanged);
    c.removeText(a);
    ASSERT_EQ(c.texts().size(), 1u);
    EXPECT_EQ(c.texts()[0]->id, b);
}

TEST(Texts, LongTextsAreCutWithoutSplittingACharacter) {
    // addText keeps up to 256 bytes and addTextFormatted up to 255. With 255 letters and a
    // double-byte character the cut at 256 would leave half a character, so the text ends at 255.
    // With 254 letters the character ends exactly at 256 and is kept.
    struct {
        std::string text;
        bool formatted;
        int wantLength;
    } cases[] = {
        {std::string(300, 'a'), false, 256},
        {std::string(300, 'a'), true, 255},
        {std::string(256, 'a'), false, 256},
        {std::string(255, 'a') + "好", false, 255},  // the double-byte character would need 257
        {std::string(254, 'a') + "好好", true, 254},
        {std::string(254, 'a') + "好", false, 256},
    };
    for (auto& tc : cases) {
        Compositor c;
        if (tc.formatted)
            c.addTextFormatted(0, 0, 1, 1, 0, 0, 0, 0, tc.text.c_str());
        else
            c.addText(tc.text.c_str(), 0, 0, 1, 1, 0, 0, 0);
        const TextItem& t = *c.texts()[0];
        EXPECT_EQ(t.length, tc.wantLength) << tc.text.size();
        // The terminator stands right after the kept bytes, so an item needs room for one byte
        // more than the longest text.
        EXPECT_EQ(std::strlen(t.text), (size_t)tc.wantLength);
        EXPECT_EQ(std::string(t.text), tc.text.substr(0, tc.wantLength));
    }
}

TEST(Texts, FaceNamesAreBoundedToTheField) {
    Compositor c;
    // The name has 22 characters, of which 11 are kept in front of the terminator.
    c.setFont(1, 1, "MS Shell Dlg Long Face");
    EXPECT_EQ(std::strlen(c.font.faceName), 11u);
    std::memset(c.font.faceName, 'x', sizeof c.font.faceName);  // unterminated by a careless caller
    // addText has to end the copied name itself, as the source field now holds no terminator. The
    // source is not measured for the same reason: strlen would run past it.
    c.addText("t", 0, 0, 1, 1, 0, 0, 0);
    EXPECT_EQ(std::strlen(c.texts()[0]->faceName), 11u);
}

// ---- zoom 2

TEST(Zoom2, BlocksAreThePixelAndItsTruncatedAverages) {
    // 3 x 2 pixels; p = (x, y) row-major, channel values chosen so every division truncates.
    const int w = 3, h = 2;
    const uint8_t src[h][w][3] = {
        {{1, 10, 200}, {4, 21, 255}, {7, 0, 0}},
        {{2, 11, 100}, {9, 30, 0}, {255, 255, 255}},
    };
    // The target has twice the width and twice the height, so 6 x 4 pixels of 3 bytes. The fill
    // value 0xCD equals no expected result, which lets the last loop spot bytes that were not
    // written.
    std::vector<uint8_t> dst(4 * w * h * 3, 0xCD);
    QM_BuildZoom2(&src[0][0][0], w, h, dst.data());
    auto at = [&](int x, int y) {
        const uint8_t* p = &dst[((size_t)y * 2 * w + x) * 3];
        return Bgr{p[0], p[1], p[2]};
    };
    // Block of (0, 0): p = (1,10,200), r = (4,21,255), u = (2,11,100), d = (9,30,0).
    EXPECT_EQ(at(0, 0), (Bgr{1, 10, 200}));
    // Right of the pixel stands the average of p and r: (1 + 4) / 2 = 2, (10 + 21) / 2 = 15 and
    // (200 + 255) / 2 = 227.
    EXPECT_EQ(at(1, 0), (Bgr{2, 15, 227}));
    EXPECT_EQ(at(0, 1), (Bgr{1, 10, 150}));
    // The diagonal pixel averages the four together in one division: 16 / 4 = 4, 72 / 4 = 18 and
    // 555 / 4 = 138. Averaging two averages could truncate twice.
    EXPECT_EQ(at(1, 1), (Bgr{4, 18, 138}));
    // Block of (1, 0): p = (4,21,255), r = (7,0,0), u = (9,30,0), d = (255,255,255).
    EXPECT_EQ(at(2, 0), (Bgr{4, 21, 255}));
    EXPECT_EQ(at(3, 0), (Bgr{5, 10, 127}));
    EXPECT_EQ(at(2, 1), (Bgr{6, 25, 127}));
    EXPECT_EQ(at(3, 1), (Bgr{68, 76, 127}));
    // The last column repeats itself sideways: (2, 0) has u = (255,255,255).
    EXPECT_EQ(at(4, 0), (Bgr{7, 0, 0}));
    EXPECT_EQ(at(5, 0), (Bgr{7, 0, 0}));
    // With r equal to p and d equal to u, the pair and the group of four give the same value: (7 +
    // 255) / 2 = 131 and 524 / 4 = 131.
    EXPECT_EQ(at(4, 1), (Bgr{131, 127, 127}));
    EXPECT_EQ(at(5, 1), (Bgr{131, 127, 127}));
    // The top row is its own upper neighbour: its blocks only average sideways.
    EXPECT_EQ(at(0, 2), (Bgr{2, 11, 100}));
    EXPECT_EQ(at(1, 2), (Bgr{5, 20, 50}));
    EXPECT_EQ(at(0, 3), (Bgr{2, 11, 100}));
    EXPECT_EQ(at(1, 3), (Bgr{5, 20, 50}));
    EXPECT_EQ(at(4, 3), (Bgr{255, 255, 255}));
    EXPECT_EQ(at(5, 3), (Bgr{255, 255, 255}));
    for (uint8_t b : dst) ASSERT_NE(b, 0xCD) << "uncovered byte";
}

TEST(Zoom2, SinglePixelAndSingleRowFrames) {
    const uint8_t one[3] = {1, 2, 3};
    std::vector<uint8_t> dst(12, 0);
    QM_BuildZoom2(one, 1, 1, dst.data());
    // A single pixel is its own neighbour on both sides, so the four target pixels are copies of
    // it.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(dst[i], one[i % 3]);
    const uint8_t row[2][3] = {{0, 100, 255}, {10, 0, 255}};
    std::vector<uint8_t> d2(4 * 2 * 3, 0);
    QM_BuildZoom2(&row[0][0], 2, 1, d2.data());
    // One expected row serves both target rows, because a frame of one row has no other row to
    // average with. Column 1 is (0 + 10) / 2 = 5 and (100 + 0) / 2 = 50.
    const uint8_t want[4][3] = {{0, 100, 255}, {5, 50, 255}, {10, 0, 255}, {10, 0, 255}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(d2[(y * 4 + x) * 3 + ch], want[x][ch]) << x << "," << y;
}

// Changes in several places far apart are merged part by part, rows of one part together:
// the composite must be what merging every pixel gives.
TEST(ComposeParts, ChangesFarApartComposeLikeAWholeFrame) {
    const int W = 200, H = 100;
    Compositor c, whole;
    ASSERT_TRUE(c.init(W, H, nullptr));
    ASSERT_TRUE(whole.init(W, H, nullptr));
    auto ground = makeI8(W, H);
    struct Block {
        // Seven blocks are more places than the mask keeps apart, so some of them have to share a
        // part.
        int layer, x, y, w, h;
    };
    // Apart, side by side on the same rows, one over two others' rows, at the edges.
    const Block blocks[] = {{7, 0, 0, 3, 2},   {3, 190, 0, 10, 5}, {7, 90, 40, 6, 30}, {2, 10, 45, 5, 5},
                            {4, 150, 60, 8, 4}, {7, 197, 97, 3, 3}, {3, 60, 98, 2, 2}};
    for (Compositor* k : {&c, &whole}) {
        k->layer(0)->drawImage(0, 0, ground.get(), k->mask());
        // Composing the ground first uses up its marks, which cover the frame. Without this the
        // blocks would fall into one part as large as the frame.
        k->compose();
        for (const Block& b : blocks) {
            auto img = makeBgr(b.w, b.h);
            k->layer(b.layer)->drawImage(b.x, b.y, img.get(), k->mask());
        }
    }
    c.compose();
    // The second compositor has the same layers but every pixel marked, so its result does not
    // depend on how the marks were split into parts.
    std::memset(whole.mask()->bytes, 1, (size_t)W * H);
    whole.mask()->widen(0, 0, W, H);
    whole.compose();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) ASSERT_EQ(compositeAt(c, x, y), compositeAt(whole, x, y)) << x << "," << y;
    for (int i = 0; i < W * H; ++i) ASSERT_EQ(c.mask()->bytes[i], 0) << "mark left at " << i;
    EXPECT_TRUE(c.mask()->markedNothing());
}

}  // namespace
