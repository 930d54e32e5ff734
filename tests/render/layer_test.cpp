// Layers: fresh state, clipped copies and exactly which mask bytes they set, the indexed
// layer's palette, the scaled scatter, the two clears and the rows each operation paints.
#include "render_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int LW = 16, LH = 8;

struct Frame {
    // Must stay declared before the mask: members are initialised in this order, and the mask
    // takes the address of these bytes. A copied Frame would have a mask that still points at the
    // bytes of the first one.
    std::vector<uint8_t> maskBytes = std::vector<uint8_t>(LW * LH, 0);
    QM_ChangeMask mask{maskBytes.data(), LW, LH};
    // How many bytes are set; also checks that the mask's marked rectangle is exactly their
    // bounding box (empty when none is set).
    int marked() const {
        // The box starts inside out, so the first set byte fixes all four sides. The right and
        // upper ends are exclusive, hence the x + 1 and y + 1 below.
        int n = 0, x0 = LW, y0 = LH, x1 = 0, y1 = 0;
        for (int y = 0; y < LH; ++y)
            for (int x = 0; x < LW; ++x)
                if (maskBytes[(size_t)(y * LW + x)]) {
                    ++n;
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
                }
        if (n == 0) {
            // This method returns a value, so it uses EXPECT; the ASSERT macros return without one
            // and need a void function. That is also why checkParts is void.
            EXPECT_TRUE(mask.markedNothing());
        } else {
            EXPECT_EQ(mask.markedX0, x0);
            EXPECT_EQ(mask.markedY0, y0);
            EXPECT_EQ(mask.markedX1, x1);
            EXPECT_EQ(mask.markedY1, y1);
        }
        checkParts(mask, [&](int x, int y) { return maskBytes[(size_t)(y * LW + x)] != 0; }, LW, LH);
        return n;
    }
    // The parts hold every set byte, apart from each other, and their box is the rectangle.
    template <class IsSet>
    static void checkParts(const QM_ChangeMask& m, IsSet isSet, int w, int h) {
        // Stops before the loops could read beyond the array of parts.
        ASSERT_LE(m.partCount, QM_ChangeMask::kParts);
        int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
        for (int k = 0; k < m.partCount; ++k) {
            const QM_ChangeMask::Part& p = m.parts[k];
            x0 = std::min(x0, p.x0), y0 = std::min(y0, p.y0), x1 = std::max(x1, p.x1), y1 = std::max(y1, p.y1);
            for (int j = k + 1; j < m.partCount; ++j) {
                const QM_ChangeMask::Part& q = m.parts[j];
                // The ends are exclusive but compared with <=, so parts that merely share an edge
                // count as meeting. Columns 0 to 5 and 5 to 8 on common rows would fail here: such
                // parts should have been joined.
                EXPECT_FALSE(p.x0 <= q.x1 && q.x0 <= p.x1 && p.y0 <= q.y1 && q.y0 <= p.y1)
                    << "parts " << k << " and " << j << " meet";
            }
        }
        // Without a part the box above is still at its INT_MAX and INT_MIN start values, so it
        // can't be compared with the marked rectangle.
        if (m.markedNothing()) {
            EXPECT_EQ(m.partCount, 0);
            return;
        }
        EXPECT_EQ(x0, m.markedX0);
        EXPECT_EQ(y0, m.markedY0);
        EXPECT_EQ(x1, m.markedX1);
        EXPECT_EQ(y1, m.markedY1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!isSet(x, y)) continue;
                bool held = false;
                for (int k = 0; k < m.partCount; ++k) {
                    const QM_ChangeMask::Part& p = m.parts[k];
                    held |= x >= p.x0 && x < p.x1 && y >= p.y0 && y < p.y1;
                }
                // The parts may also hold bytes that are not set, since they are rectangles around
                // marks. What must not happen is a set byte outside them, as a merge going by the
                // parts would miss it.
                ASSERT_TRUE(held) << "byte " << x << "," << y << " in no part";
            }
    }
};

// Marks far apart stay apart (up to four places), marks that meet or nearly do are one, and
// whatever the order every mark stays inside one of the parts.
TEST(ChangeMask, MarksFarApartArePartsOfTheirOwn) {
    const int W = 480, H = 272;
    std::vector<uint8_t> bytes((size_t)W * H, 0);
    QM_ChangeMask m{bytes.data(), W, H};
    // Sets the bytes and reports the same half-open rectangle. It does no clipping, so callers
    // keep the rectangle inside the 480 x 272 buffer.
    auto mark = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) bytes[(size_t)y * W + x] = 1;
        m.widen(x0, y0, x1, y1);
    };
    auto isSet = [&](int x, int y) { return bytes[(size_t)y * W + x] != 0; };
    mark(425, 10, 435, 23);  // a marker
    mark(100, 200, 107, 220);  // a clock's colon
    EXPECT_EQ(m.partCount, 2);
    // Thirteen marks of one row each. Each touches the row before it, so they grow one part
    // instead of using up the places.
    for (int r = 0; r < 13; ++r) mark(300, 100 + r, 310, 101 + r);  // a block row by row
    EXPECT_EQ(m.partCount, 3);
    // The block ends before column 310, so column 310 stays free between the two. A gap of one
    // pixel is still near enough to join.
    mark(311, 105, 312, 106);  // a pixel beside it
    EXPECT_EQ(m.partCount, 3);
    mark(0, 0, 1, 1);
    mark(479, 271, 480, 272);  // a fifth place: the part it grows least takes it
    // The corner at (0, 0) took the fourth and last place, so the opposite corner has to be taken
    // in by a part that exists already.
    EXPECT_EQ(m.partCount, 4);
    Frame::checkParts(m, isSet, W, H);
    // This mark reaches beyond the marker on all sides. The part that holds the marker grows, and
    // checkParts verifies that it meets no other part afterwards.
    mark(420, 5, 440, 30);  // over the marker
    Frame::checkParts(m, isSet, W, H);
    // takeMarks empties the rectangle and the parts, but the test's bytes remain set and have to
    // be zeroed separately before the next check.
    m.takeMarks();
    EXPECT_TRUE(m.markedNothing());
    EXPECT_EQ(m.partCount, 0);
    // Random marks of every size, in any order.
    std::fill(bytes.begin(), bytes.end(), 0);
    unsigned seed = 5;
    auto next = [&](int n) {
        // A small generator with a fixed seed gives the same marks on each run. Unsigned
        // arithmetic wraps by definition, and the upper 16 bits are used because the low bits of
        // such a generator repeat after a short period.
        seed = seed * 1103515245u + 12345u;
        return (int)((seed >> 16) % (unsigned)n);
    };
    for (int round = 0; round < 200; ++round) {
        // The four values are drawn from left to right, as each initialiser is finished before the
        // next begins. One round in ten may be up to 200 pixels wide, the others up to 12.
        const int x = next(W), y = next(H), w = 1 + next(round % 10 == 0 ? 200 : 12), h = 1 + next(12);
        // Cut at the frame's edges, because mark writes its bytes unchecked.
        mark(x, y, std::min(W, x + w), std::min(H, y + h));
        // After twenty marks the parts are checked and everything starts anew, which makes ten
        // groups. The bytes are zeroed along with the marks; otherwise old bytes would be reported
        // as lying in no part.
        if (round % 20 == 19) {
            SCOPED_TRACE(round);
            Frame::checkParts(m, isSet, W, H);
            m.takeMarks();
            std::fill(bytes.begin(), bytes.end(), 0);
        }
    }
}

// What a caller learns from the count it kept: whether anything marked since fell inside its
// rectangle, across composes, and "cannot tell" once more places were marked than are kept.
TEST(ChangeMask, MarksSinceACountAreFoundWhereTheyFell) {
    const int W = 480, H = 272;
    std::vector<uint8_t> bytes((size_t)W * H, 0);
    struct Mark {
        int x0, y0, x1, y1;
    };
    // Covers columns 420 to 439 and rows 10 to 23. A mark that begins at column 440 touches it but
    // lies outside, whereas one from column 439 and row 0 to 11 shares a pixel with it.
    const Mark mine{420, 10, 440, 24};  // the caller's rectangle
    struct Case {
        const char* what;
        std::vector<Mark> before;  // marked before the count is kept
        std::vector<Mark> after;
        // The expected answer of unmarkedSince. False stands for "marked" as well as for "cannot
        // tell": in the last row none of the nine pixels lies in the rectangle, yet the answer
        // must be false because the history can't hold that many places. Callers may skip work on
        // true alone.
        bool untouched;
    } cases[] = {
        {"nothing since", {{0, 0, 5, 5}}, {}, true},
        {"elsewhere", {}, {{100, 200, 107, 220}, {0, 0, 3, 3}}, true},
        {"inside", {}, {{430, 15, 431, 16}}, false},
        {"overlapping an edge", {}, {{439, 0, 450, 11}}, false},
        {"touching but outside", {}, {{440, 10, 450, 24}}, true},
        {"row by row, one place", {}, {{0, 100, 10, 101}, {0, 101, 10, 102}, {0, 102, 10, 103}}, true},
        {"a place grown into it", {{410, 0, 420, 10}}, {{411, 0, 425, 12}}, false},
        {"elsewhere after a whole page", {{0, 0, 480, 272}}, {{100, 200, 107, 220}}, true},
        {"inside after a whole page", {{0, 0, 480, 272}}, {{425, 12, 426, 13}}, false},
        {"more places apart than are kept", {},
         {{0, 40, 1, 41}, {40, 65, 41, 66}, {80, 90, 81, 91}, {120, 115, 121, 116}, {160, 140, 161, 141},
          {200, 165, 201, 166}, {240, 190, 241, 191}, {280, 215, 281, 216}, {320, 240, 321, 241}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The masks of all rows can share one buffer, since this test asks about the recorded
        // places and does not look at the bytes.
        QM_ChangeMask m{bytes.data(), W, H};
        for (const Mark& k : c.before) m.widen(k.x0, k.y0, k.x1, k.y1);
        // The count has to be read after the earlier marks and before the later ones. In
        // "elsewhere after a whole page" the page covers the rectangle, but it came before the
        // count and must not be held against it.
        const uint32_t kept = m.marks;
        m.takeMarks();  // a compose in between forgets the places to merge, not the history
        for (const Mark& k : c.after) m.widen(k.x0, k.y0, k.x1, k.y1);
        m.takeMarks();
        EXPECT_EQ(m.unmarkedSince(kept, mine.x0, mine.y0, mine.x1, mine.y1), c.untouched);
    }
    // A new mask (new layers) tells nothing of a count kept before it.
    QM_ChangeMask old{bytes.data(), W, H};
    old.widen(0, 0, 1, 1);
    QM_ChangeMask fresh{bytes.data(), W, H};
    // The count is one ahead of the kept one, as if a single mark had come since, but this mask
    // has no record of where it fell. It must therefore answer false.
    fresh.marks = old.marks + 1;
    EXPECT_FALSE(fresh.unmarkedSince(old.marks, mine.x0, mine.y0, mine.x1, mine.y1));
}

TEST(LayerCreate, FreshLayersAreFullyTransparent) {
    QM_LayerBGR24 colour;
    QM_LayerI8 indexed;
    EXPECT_EQ(colour.width(), 0);  // empty until created
    ASSERT_TRUE(colour.create(LW, LH));
    ASSERT_TRUE(indexed.create(LW, LH));
    EXPECT_EQ(colour.kind(), QM_IMAGE_BGR24);
    EXPECT_EQ(indexed.kind(), QM_IMAGE_I8);
    for (int y = 0; y < LH; ++y)
        for (int x = 0; x < LW; ++x) {
            // Green is the transparent colour of a 24-bit layer. An indexed layer gets the same
            // effect from index 0 with a green palette entry 0.
            EXPECT_EQ(layerColour(&colour, x, y), kGreen);
            EXPECT_EQ(indexed.image()->pixels[y * LW + x], 0);
        }
    const uint8_t* pal = indexed.image()->Palette();
    ASSERT_NE(pal, nullptr);
    EXPECT_EQ((Bgr{pal[0], pal[1], pal[2]}), kGreen);
    // The palette has 256 entries of 3 bytes. After entry 0 the other 255 are black.
    for (int i = 3; i < 768; ++i) ASSERT_EQ(pal[i], 0) << "palette byte " << i;
}

// A placed copy: what ends up where, checked pixel by pixel against the rule "a layer pixel
// takes the image pixel that lands on it, if that image pixel exists".
struct CopyCase {
    const char* name;
    // The position (x, y) is in the layer, and (sx, sy) is where the copied window starts in the
    // image. Any of them may be negative.
    int x, y, w, h, sx, sy;  // w, h < 0: drawImage (the whole image)
    int iw, ih;
    // The number of pixels that land, counted by hand, so that a mistake in the test's own landing
    // rule would show up too.
    int expectMarked;
};

// Rows count upwards, so y = 6 with 4 image rows keeps 2 of them below the top, and 2 * 3 = 6
// pixels land. At x = -3 a 5-pixel row keeps its last 2 columns, which gives 4 pixels in 2 rows.
// In the far away cases x + width would overflow an int if it were computed before clipping.
const CopyCase kCopies[] = {
    {"inside", 2, 1, -1, -1, 0, 0, 5, 3, 15},
    {"right edge cuts columns", 13, 0, -1, -1, 0, 0, 5, 2, 6},
    {"top edge cuts rows", 0, 6, -1, -1, 0, 0, 3, 4, 6},
    {"at the right edge draws nothing", LW, 0, -1, -1, 0, 0, 3, 3, 0},
    {"above the top draws nothing", 0, LH, -1, -1, 0, 0, 3, 3, 0},
    {"negative x keeps the visible part", -3, 2, -1, -1, 0, 0, 5, 2, 4},
    {"negative y keeps the visible part", 4, -2, -1, -1, 0, 0, 2, 5, 6},
    {"entirely left of the layer", -10, 0, -1, -1, 0, 0, 5, 2, 0},
    {"far away positions do not overflow", INT_MAX - 2, INT_MAX - 2, -1, -1, 0, 0, 5, 5, 0},
    {"far negative positions do not overflow", INT_MIN + 1, INT_MIN + 1, -1, -1, 0, 0, 5, 5, 0},
};
// A window can be cut by the image as well as by the layer. Starting at (4, 2) in a 6 x 4 image, a
// 4 x 3 window finds 2 columns and 2 rows. With a source start of -2 the first two columns of the
// window have no image pixels, so the image begins at layer column 5 + 2 = 7.
const CopyCase kPartCopies[] = {
    {"part: a window of the image", 1, 1, 3, 2, 2, 1, 6, 4, 6},
    {"part: window running off the image", 0, 0, 4, 3, 4, 2, 6, 4, 4},
    {"part: negative source start", 5, 3, 4, 2, -2, 0, 6, 4, 4},
    {"part: window larger than the layer", -1, -1, 40, 40, 0, 0, 30, 30, LW * LH},
};

class LayerCopy : public ::testing::TestWithParam<CopyCase> {};
// A separate suite, so that it can be given the whole-image cases alone: an indexed layer refuses
// drawImagePart.
class IndexedLayerCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(LayerCopy, ColourLayerTakesExactlyTheLandingPixels) {
    const CopyCase& c = GetParam();
    for (bool indexedSource : {false, true}) {
        SCOPED_TRACE(indexedSource ? "indexed image" : "24-bit image");
        QM_LayerBGR24 layer;
        ASSERT_TRUE(layer.create(LW, LH));
        Frame f;
        std::unique_ptr<QM_QuilmarImage> img;
        if (indexedSource)
            img = makeI8(c.iw, c.ih);
        else
            img = makeBgr(c.iw, c.ih);
        // A negative width in the table selects drawImage, and the window is then the whole image.
        bool whole = c.w < 0;
        int w = whole ? c.iw : c.w, h = whole ? c.ih : c.h;
        if (whole)
            layer.drawImage(c.x, c.y, img.get(), &f.mask);
        else
            layer.drawImagePart(c.x, c.y, c.w, c.h, img.get(), c.sx, c.sy, &f.mask);
        for (int y = 0; y < LH; ++y)
            for (int x = 0; x < LW; ++x) {
                // Computed in 64 bits, because with x near INT_MIN or INT_MAX the difference would
                // overflow an int in the test itself.
                int64_t ix = (int64_t)x - c.x + c.sx, iy = (int64_t)y - c.y + c.sy;
                // A pixel lands if it lies both in the target window and in the image. Testing the
                // image alone would be too generous: a window smaller than the image would seem to
                // draw beyond its size.
                bool lands = x - (int64_t)c.x >= 0 && x - (int64_t)c.x < w && y - (int64_t)c.y >= 0 &&
                             y - (int64_t)c.y < h && ix >= 0 && ix < c.iw && iy >= 0 && iy < c.ih;
                Bgr want = kGreen;
                if (lands)
                    want = indexedSource ? paletteEntry(patternIndex((int)ix, (int)iy)) : patternPixel((int)ix, (int)iy);
                ASSERT_EQ(layerColour(&layer, x, y), want) << c.name << " at " << x << "," << y;
                // Mask bytes are compared with exactly 1 or 0, so a byte set beside the image
                // fails just like a missing one.
                ASSERT_EQ(f.maskBytes[y * LW + x], lands ? 1 : 0) << c.name << " mask at " << x << "," << y;
            }
        EXPECT_EQ(f.marked(), c.expectMarked) << c.name;
    }
}

TEST_P(IndexedLayerCopy, CopiesIndicesWithTheSameClipping) {
    const CopyCase& c = GetParam();
    QM_LayerI8 layer;
    ASSERT_TRUE(layer.create(LW, LH));
    Frame f;
    auto img = makeI8(c.iw, c.ih);
    // The result is true even in the cases where nothing is visible. It says that the image was
    // accepted, not that pixels changed.
    EXPECT_TRUE(layer.drawImage(c.x, c.y, img.get(), &f.mask));
    for (int y = 0; y < LH; ++y)
        for (int x = 0; x < LW; ++x) {
            int64_t ix = (int64_t)x - c.x, iy = (int64_t)y - c.y;
            bool lands = ix >= 0 && ix < c.iw && iy >= 0 && iy < c.ih;
            ASSERT_EQ(layer.image()->pixels[y * LW + x], lands ? patternIndex((int)ix, (int)iy) : 0)
                << c.name << " at " << x << "," << y;
        }
    EXPECT_EQ(f.marked(), c.expectMarked) << c.name;
}

// GoogleTest allows letters, digits and underscores in the names of parameterised tests, so other
// characters become underscores. Names must remain different within one instantiation after this.
// The cast to unsigned char is needed because isalnum is undefined for negative values.
std::string caseName(const ::testing::TestParamInfo<CopyCase>& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!isalnum((unsigned char)ch)) ch = '_';
    return n;
}
INSTANTIATE_TEST_SUITE_P(Whole, LayerCopy, ::testing::ValuesIn(kCopies), caseName);
INSTANTIATE_TEST_SUITE_P(Part, LayerCopy, ::testing::ValuesIn(kPartCopies), caseName);
INSTANTIATE_TEST_SUITE_P(Whole, IndexedLayerCopy, ::testing::ValuesIn(kCopies), caseName);

// The parameterised tests run under names such as Whole/LayerCopy, so this plain test can use the
// same suite name. Columns 400 to 479 fit, which is 80 of the image's 100.
TEST(LayerCopy, WideImageAtTheRightOfAFullFrameMarksOnlyWhatFits) {
    QM_LayerBGR24 layer;
    ASSERT_TRUE(layer.create(480, 272));
    std::vector<uint8_t> maskBytes(480 * 272, 0);
    QM_ChangeMask mask{maskBytes.data(), 480, 272};
    auto img = makeBgr(100, 50);
    layer.drawImage(400, 10, img.get(), &mask);
    int marked = 0;
    // Adding up the bytes counts the marks, given that a mark is stored as 1.
    for (uint8_t b : maskBytes) marked += b;
    EXPECT_EQ(marked, 80 * 50);
    // The last visible corner: column 479 - 400 = 79 and row 59 - 10 = 49 of the image.
    EXPECT_EQ(layerColour(&layer, 479, 59), patternPixel(79, 49));
    EXPECT_EQ(layerColour(&layer, 399, 10), kGreen);
}

TEST(LayerMask, SmallerOrNarrowerMaskIsNeverWrittenOutside) {
    // The mask buffer carries a guard zone; the mask claims only part of the layer.
    struct MaskCase {
        // Size of the area the mask claims. Its rows are packed at its own width, so the 3 x 8
        // mask uses 24 consecutive bytes; stepping by the layer's width of 16 would leave that
        // area.
        int mw, mh;
    } cases[] = {{8, 4}, {16, 2}, {3, 8}, {0, 0}};
    for (auto mc : cases) {
        SCOPED_TRACE(testing::Message() << mc.mw << "x" << mc.mh);
        // Room for a full-size mask and 64 bytes more, filled with 0xEE. The bytes the mask claims
        // are then zeroed, so the rest shows any write outside them, even one made as if the mask
        // had the layer's size.
        std::vector<uint8_t> bytes(LW * LH + 64, 0xEE);
        std::fill(bytes.begin(), bytes.begin() + mc.mw * mc.mh, 0);
        QM_ChangeMask mask{bytes.data(), mc.mw, mc.mh};
        QM_LayerBGR24 colour;
        QM_LayerI8 indexed;
        ASSERT_TRUE(colour.create(LW, LH));
        ASSERT_TRUE(indexed.create(LW, LH));
        auto big = makeBgr(LW, LH);
        auto bigI8 = makeI8(LW, LH);
        colour.drawImage(0, 0, big.get(), &mask);
        colour.drawImageScaled(0, 0, LW, LH, big.get(), &mask);
        colour.clearRect(0, 0, LH, LW, &mask);
        indexed.drawImage(0, 0, bigI8.get(), &mask);
        indexed.clearRect(0, 0, LH, LW, &mask);
        // The images cover the whole layer, so the claimed area must be marked completely. For the
        // 0 x 0 mask this loop does not run, and all 192 bytes must keep their fill value.
        for (int i = 0; i < mc.mw * mc.mh; ++i) ASSERT_EQ(bytes[i], 1) << i;
        for (size_t i = mc.mw * mc.mh; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], 0xEE) << i;
    }
}

// Drawing or clearing what a layer already holds changes no byte and marks nothing, so a
// control redrawn unchanged (a blinking marker's every shown step) costs no composition; a
// change marks exactly the pixels that differ.
TEST(LayerMask, RewritingWhatIsThereMarksOnlyWhatChanged) {
    struct Case {
        const char* what;
        bool indexedLayer;
        // Plain function pointers, which the lambdas convert to because they capture nothing. The
        // first may be null, and the second operation then meets a freshly created layer.
        void (*first)(QM_Layer&, QM_ChangeMask*);
        void (*again)(QM_Layer&, QM_ChangeMask*);
        int expectMarked;
    };
    // The image is a temporary that is destroyed at the end of the statement, so each call draws
    // from a new object. Leaving pixels unmarked must therefore come from comparing pixels, not
    // from recognising the same image.
    static auto draw = [](QM_Layer& l, QM_ChangeMask* m) { l.drawImage(2, 1, makeBgr(5, 3).get(), m); };
    static auto drawI8 = [](QM_Layer& l, QM_ChangeMask* m) { l.drawImage(2, 1, makeI8(5, 3).get(), m); };
    const Case cases[] = {
        {"colour image twice", false, draw, draw, 0},
        {"indexed image into a colour layer twice", false, drawI8, drawI8, 0},
        {"a window of an image twice", false,
         [](QM_Layer& l, QM_ChangeMask* m) { l.drawImagePart(1, 1, 3, 2, makeBgr(6, 4).get(), 2, 1, m); },
         [](QM_Layer& l, QM_ChangeMask* m) { l.drawImagePart(1, 1, 3, 2, makeBgr(6, 4).get(), 2, 1, m); }, 0},
        {"scaled twice", false,
         [](QM_Layer& l, QM_ChangeMask* m) { l.drawImageScaled(0, 0, 8, 6, makeBgr(4, 3).get(), m); },
         [](QM_Layer& l, QM_ChangeMask* m) { l.drawImageScaled(0, 0, 8, 6, makeBgr(4, 3).get(), m); }, 0},
        {"clearing a fresh colour layer", false, nullptr,
         [](QM_Layer& l, QM_ChangeMask* m) { l.clearRect(1, 1, 3, 4, m); }, 0},
        {"clearing a fresh indexed layer", true, nullptr,
         [](QM_Layer& l, QM_ChangeMask* m) { l.clearRect(1, 1, 3, 4, m); }, 0},
        {"indexed image into an indexed layer twice", true, drawI8, drawI8, 0},
        {"one pixel of the image differs", false, draw,
         [](QM_Layer& l, QM_ChangeMask* m) {
             auto img = makeBgr(5, 3);
             // The red byte of image pixel (3, 1), which lands on layer pixel (5, 2). One
             // differing channel is enough to mark the pixel.
             img->pixels[(1 * 5 + 3) * 3 + 2] ^= 0x40;
             l.drawImage(2, 1, img.get(), m);
         },
         1},
        {"one index differs", true, drawI8,
         [](QM_Layer& l, QM_ChangeMask* m) {
             auto img = makeI8(5, 3);
             // Changes the index of image pixel (4, 2) and leaves the palette alone, so a single
             // pixel differs.
             img->pixels[2 * 5 + 4] ^= 1;
             l.drawImage(2, 1, img.get(), m);
         },
         1},
        {"same indices in a new palette: every drawn pixel changes colour", true, drawI8,
         [](QM_Layer& l, QM_ChangeMask* m) {
             auto img = makeI8(5, 3);
             // Changes the blue byte of palette entry 7 while the indices stay as they were. The 5
             // x 3 drawn pixels are marked as a whole, without asking which of them use that
             // entry.
             img->Palette()[3 * 7] ^= 1;
             l.drawImage(2, 1, img.get(), m);
         },
         15},
        {"clearing half of a drawn block", false, draw,
         [](QM_Layer& l, QM_ChangeMask* m) { l.clearRect(0, 0, 8, 4, m); }, 2 * 3},
        {"clearing half of a drawn indexed block", true, drawI8,
         [](QM_Layer& l, QM_ChangeMask* m) { l.clearRect(0, 0, 8, 4, m); }, 2 * 3},
        {"shown, then taken away", false, draw, [](QM_Layer& l, QM_ChangeMask* m) { l.clearRect(2, 1, 3, 5, m); },
         15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QM_Layer> layer;
        if (c.indexedLayer)
            layer = std::make_unique<QM_LayerI8>();
        else
            layer = std::make_unique<QM_LayerBGR24>();
        ASSERT_TRUE(layer->create(LW, LH));
        // Two masks, so that the marks of the first operation are not counted with those of the
        // second.
        Frame before, after;
        if (c.first) c.first(*layer, &before.mask);
        // A copy and not a pointer, since the second operation writes into the same pixels.
        const std::vector<uint8_t> drawn(layer->imageForReading()->pixels,
                                         layer->imageForReading()->pixels + layer->imageForReading()->PixelSize());
        c.again(*layer, &after.mask);
        EXPECT_EQ(after.marked(), c.expectMarked);
        // Every byte that changed is marked.
        const uint8_t* now = layer->imageForReading()->pixels;
        const int size = c.indexedLayer ? 1 : 3;
        for (int i = 0; i < LW * LH; ++i) {
            // Checked in one direction only. The reverse would fail for the new palette, where 15
            // pixels are marked although their indices are equal.
            if (std::memcmp(&drawn[(size_t)i * size], now + i * size, (size_t)size) != 0) {
                EXPECT_EQ(after.maskBytes[(size_t)i], 1) << "pixel " << i;
            }
        }
    }
}

TEST(LayerMask, NullMaskStillDraws) {
    QM_LayerBGR24 layer;
    ASSERT_TRUE(layer.create(LW, LH));
    auto img = makeBgr(2, 2);
    EXPECT_TRUE(layer.drawImage(1, 1, img.get(), nullptr));
    // Layer pixel (2, 2) shows image pixel (1, 1), as the image starts at (1, 1).
    EXPECT_EQ(layerColour(&layer, 2, 2), patternPixel(1, 1));
}

TEST(LayerImages, UnusableImagesAndWrongKindsDrawNothing) {
    QM_LayerBGR24 colour;
    QM_LayerI8 indexed;
    ASSERT_TRUE(colour.create(LW, LH));
    ASSERT_TRUE(indexed.create(LW, LH));
    Frame f;
    QM_Image_BGR24 empty;  // never created: no pixels
    auto bgr = makeBgr(4, 4);
    auto i8 = makeI8(4, 4);
    EXPECT_FALSE(colour.drawImage(0, 0, nullptr, &f.mask));
    EXPECT_FALSE(colour.drawImage(0, 0, &empty, &f.mask));
    EXPECT_FALSE(colour.drawImageScaled(0, 0, 4, 4, &empty, &f.mask));
    EXPECT_FALSE(indexed.drawImage(0, 0, bgr.get(), &f.mask));  // indexed layers take indexed images only
    // Refused although the image is indexed: drawing a part is not available on an indexed layer.
    EXPECT_FALSE(indexed.drawImagePart(0, 0, 4, 4, i8.get(), 0, 0, &f.mask));
    // Scaled drawing on an indexed layer answers true but changes no index and marks nothing, as
    // the checks below confirm. A caller can't take this result as proof that something was drawn.
    EXPECT_TRUE(indexed.drawImageScaled(0, 0, 4, 4, i8.get(), &f.mask));
    EXPECT_EQ(f.marked(), 0);
    for (int i = 0; i < LW * LH; ++i) ASSERT_EQ(indexed.image()->pixels[i], 0);
    // Byte 1 is the green channel of entry 0. A refused image must not replace the palette, or the
    // layer's empty pixels would no longer be transparent.
    EXPECT_EQ(indexed.image()->Palette()[1], 255);  // palette untouched
    QM_LayerBGR24 uncreated;
    EXPECT_FALSE(uncreated.drawImage(0, 0, bgr.get(), &f.mask));
    // A layer without pixels accepts the clears and does nothing, so callers need not ask first
    // whether it was created.
    uncreated.clearRect(0, 0, 4, 4, &f.mask);
    uncreated.clearAll();
    EXPECT_EQ(f.marked(), 0);
}

TEST(LayerIndexed, DrawingReplacesThePaletteOfEverythingInTheLayer) {
    QM_LayerI8 layer;
    ASSERT_TRUE(layer.create(LW, LH));
    auto first = makeI8(2, 2);
    layer.drawImage(0, 0, first.get(), nullptr);
    // The index is remembered so that the same pixel can be looked up in the next palette; the
    // second image is drawn elsewhere and does not touch it.
    uint8_t idx = layer.image()->pixels[0];
    EXPECT_EQ(layerColour(&layer, 0, 0), paletteEntry(idx));

    auto second = makeI8(1, 1);
    uint8_t pal[768];
    // Each byte differs from its neighbours, so a lookup at the wrong offset shows. Entry 0
    // becomes (255, 254, 253), which means that index 0 is no longer green after this image is
    // drawn.
    for (int i = 0; i < 768; ++i) pal[i] = (uint8_t)(255 - i % 256);
    second->SetPalette(pal);
    layer.drawImage(10, 5, second.get(), nullptr);
    const uint8_t* p = pal + idx * 3;
    EXPECT_EQ(layerColour(&layer, 0, 0), (Bgr{p[0], p[1], p[2]}));  // old pixels, new colours
    EXPECT_EQ(layer.image()->pixels[0], idx);

    // Even an image drawn entirely outside replaces the palette; one without a palette blacks it out.
    auto bare = makeI8(2, 2, false);
    // The third argument of makeI8 leaves out the palette, and the position lies to the right of
    // the layer. The palette is thus replaced even though no pixel lands.
    layer.drawImage(LW + 5, 0, bare.get(), nullptr);
    for (int i = 0; i < 768; ++i) ASSERT_EQ(layer.image()->Palette()[i], 0) << i;
}

TEST(LayerClear, ClearRectTakesHeightBeforeWidthAndIsClipped) {
    struct ClearCase {
        // The height comes before the width, as in clearRect itself. From (14, 6) a 5 x 5 clear
        // keeps 2 columns and 2 rows, which is 4 pixels; from (-2, -1) with height 3 and width 4
        // it also keeps 2 by 2. A negative width clears nothing.
        int x, y, h, w, expect;
    } cases[] = {
        {2, 1, 3, 5, 15}, {14, 6, 5, 5, 4}, {-2, -1, 3, 4, 4}, {LW, 0, 2, 2, 0}, {0, 0, 0, 5, 0}, {3, 3, 2, -4, 0},
    };
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " h" << c.h << " w" << c.w);
        QM_LayerBGR24 colour;
        QM_LayerI8 indexed;
        ASSERT_TRUE(colour.create(LW, LH));
        ASSERT_TRUE(indexed.create(LW, LH));
        auto full = makeBgr(LW, LH);
        auto fullI8 = makeI8(LW, LH);
        // Drawn without a mask, so the frames below hold the marks of the clears alone.
        colour.drawImage(0, 0, full.get(), nullptr);
        indexed.drawImage(0, 0, fullI8.get(), nullptr);
        Frame fc, fi;
        colour.clearRect(c.x, c.y, c.h, c.w, &fc.mask);
        indexed.clearRect(c.x, c.y, c.h, c.w, &fi.mask);
        for (int y = 0; y < LH; ++y)
            for (int x = 0; x < LW; ++x) {
                // The loop runs over layer pixels, so parts of the rectangle outside the layer are
                // left out without extra clipping.
                bool in = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
                ASSERT_EQ(layerColour(&colour, x, y), in ? kGreen : patternPixel(x, y)) << x << "," << y;
                ASSERT_EQ(indexed.image()->pixels[y * LW + x], in ? 0 : patternIndex(x, y)) << x << "," << y;
                ASSERT_EQ(fc.maskBytes[y * LW + x], in ? 1 : 0);
            }
        EXPECT_EQ(fc.marked(), c.expect);
        EXPECT_EQ(fi.marked(), c.expect);
    }
}

// A clear over a long row that is green but for one pixel finds that pixel wherever it lies
// (the row is held against green a stretch at a time), clears and marks it alone.
TEST(LayerClear, ClearFindsTheOnePixelLeftInALongGreenRow) {
    const int W = 200, H = 3;
    // The columns lie at both ends of the row and on either side of 64 and 128, where a comparison
    // by stretches could miss a pixel or count one twice.
    for (int at : {0, 63, 64, 65, 127, 128, 150, 199}) {
        SCOPED_TRACE(at);
        QM_LayerBGR24 layer;
        ASSERT_TRUE(layer.create(W, H));
        auto dot = makeBgr(1, 1);
        layer.drawImage(at, 1, dot.get(), nullptr);
        std::vector<uint8_t> bytes((size_t)W * H, 0);
        QM_ChangeMask mask{bytes.data(), W, H};
        // The rectangle covers all three rows, so the two that are fully green must pass without a
        // mark.
        layer.clearRect(0, 0, H, W, &mask);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                ASSERT_EQ(layerColour(&layer, x, y), kGreen) << x << "," << y;
                ASSERT_EQ(bytes[(size_t)y * W + x], x == at && y == 1 ? 1 : 0) << x << "," << y;
            }
        // The marked rectangle is one column wide. A clear that reported its whole rectangle would
        // widen it to 0 and 200.
        EXPECT_EQ(mask.markedX0, at);
        EXPECT_EQ(mask.markedX1, at + 1);
    }
}

TEST(LayerClear, ClearAllMakesColourBlackAndIndexedTransparentWithoutMarking) {
    QM_LayerBGR24 colour;
    QM_LayerI8 indexed;
    ASSERT_TRUE(colour.create(LW, LH));
    ASSERT_TRUE(indexed.create(LW, LH));
    auto full = makeBgr(LW, LH);
    auto fullI8 = makeI8(LW, LH);
    Frame f;
    colour.drawImage(0, 0, full.get(), nullptr);
    indexed.drawImage(0, 0, fullI8.get(), nullptr);
    colour.clearAll();
    indexed.clearAll();
    for (int y = 0; y < LH; ++y)
        for (int x = 0; x < LW; ++x) {
            // Black is an opaque colour, unlike the green of a fresh layer, so clearAll on a
            // colour layer hides what lies below it. To make it transparent again, use clearRect
            // or create.
            ASSERT_EQ(layerColour(&colour, x, y), (Bgr{0, 0, 0}));
            ASSERT_EQ(indexed.image()->pixels[y * LW + x], 0);
        }
    EXPECT_EQ(f.marked(), 0);
}

// ---- scaled scatter

struct ScaledCase {
    const char* name;
    int x, y, w, h, iw, ih;
};

// The forward mapping the scatter is defined by: image pixel (j, i) lands on
// (trunc(x + j * w / iw), trunc(y + i * h / ih)), later pixels win.
std::vector<int> expectedSource(const ScaledCase& c, bool& stopped) {
    // For each layer pixel, the number of the image pixel that ends there, counted row by row, or
    // -1 if none does.
    std::vector<int> src(LW * LH, -1);
    stopped = false;
    for (int i = 0; i < c.ih; ++i)
        for (int j = 0; j < c.iw; ++j) {
            // The cast truncates towards zero, so a position between -1 and 0 becomes 0 and is
            // drawn. With a width of 7 for 3 image columns from x = 2, the columns are 2, 4.33 and
            // 6.67, thus 2, 4 and 6.
            int px = (int)((double)(float)c.x + j * ((double)c.w / c.iw));
            int py = (int)((double)(float)c.y + i * ((double)c.h / c.ih));
            // Pixels beside or below the layer are skipped one at a time, because later ones may
            // still land inside. This has to come before the index is formed: px = -1 would
            // otherwise name the last pixel of another row.
            if (px >= LW || px < 0 || py < 0) continue;
            // Rows rise with i, so once one lies above the layer the following ones do too and the
            // scatter can end.
            if (py >= LH) {
                stopped = true;
                return src;
            }
            // Overwriting makes the later pixel win. When 4 columns shrink to 2, columns 0 and 1
            // both land on 0, and column 1 remains.
            src[py * LW + px] = i * c.iw + j;
        }
    return src;
}

// In "runs off the right" the columns are 12, 14, 16 and 18, of which two fit. In "runs off the
// top" the rows are 5, 7, 9 and 11, so the scatter ends at the third image row. The case "same
// size" covers the layer completely.
const ScaledCase kScaled[] = {
    {"double size leaves gaps", 1, 1, 6, 4, 3, 2},
    {"half size keeps the later pixels", 0, 0, 2, 2, 4, 4},
    {"uneven ratio", 2, 0, 7, 5, 3, 3},
    {"runs off the right", 12, 2, 8, 2, 4, 2},
    {"runs off the top", 0, 5, 4, 8, 2, 4},
    {"negative x never wraps into the row below", -2, 1, 4, 1, 4, 1},
    {"negative y", 3, -3, 4, 6, 2, 3},
    {"same size", 0, 0, LW, LH, LW, LH},
};

TEST(LayerScaled, ScattersForwardOntoTheTarget) {
    for (const ScaledCase& c : kScaled) {
        SCOPED_TRACE(c.name);
        for (bool indexedSource : {false, true}) {
            QM_LayerBGR24 layer;
            ASSERT_TRUE(layer.create(LW, LH));
            Frame f;
            std::unique_ptr<QM_QuilmarImage> img;
            if (indexedSource)
                img = makeI8(c.iw, c.ih);
            else
                img = makeBgr(c.iw, c.ih);
            EXPECT_TRUE(layer.drawImageScaled(c.x, c.y, c.w, c.h, img.get(), &f.mask));
            bool stopped;
            std::vector<int> src = expectedSource(c, stopped);
            for (int p = 0; p < LW * LH; ++p) {
                Bgr want = kGreen;
                if (src[p] >= 0) {
                    // Takes the stored number apart again: the remainder is the image column and
                    // the quotient the image row.
                    int j = src[p] % c.iw, i = src[p] / c.iw;
                    want = indexedSource ? paletteEntry(patternIndex(j, i)) : patternPixel(j, i);
                }
                ASSERT_EQ(layerColour(&layer, p % LW, p / LW), want) << "pixel " << p % LW << "," << p / LW;
                // Gaps between scattered pixels must stay unmarked as well as green, so marking
                // the target rectangle as a whole would fail.
                ASSERT_EQ(f.maskBytes[p], src[p] >= 0 ? 1 : 0) << "mask " << p % LW << "," << p / LW;
            }
        }
    }
}

TEST(LayerScaled, DoubleSizeTouchesEveryOtherRowAndColumnOnly) {
    QM_LayerBGR24 layer;
    ASSERT_TRUE(layer.create(LW, LH));
    Frame f;
    auto img = makeBgr(4, 3);
    layer.drawImageScaled(0, 0, 8, 6, img.get(), &f.mask);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            bool even = x % 2 == 0 && y % 2 == 0;
            EXPECT_EQ(layerColour(&layer, x, y), even ? patternPixel(x / 2, y / 2) : kGreen) << x << "," << y;
        }
    // The 4 x 3 image has 12 pixels, so 12 of the 48 in the target area are marked.
    EXPECT_EQ(f.marked(), 12);
}

// The rows a layer reports painted: exactly those drawn, kept by clears back to the fresh
// state, all of them after a clear to black or once the image was handed out for writing.
TEST(LayerPainted, RowsFollowWhatWasDrawn) {
    auto picture = makeBgr(4, 2);
    struct Step {
        const char* what;
        void (*run)(QM_Layer&, QM_QuilmarImage*);
        // Half-open range of rows expected after the step; 0 and 0 mean that none is painted. The
        // steps share one layer and build on each other, so their order matters. After the draw at
        // y = -1 the range is 0 to 5 although rows 1 and 2 were not drawn, because a single range
        // is kept. Scaling 2 image rows to height 4 from row 6 aims at rows 6 and 8; row 8 is off
        // the layer, so the range ends at 7.
        int from, to;
    } steps[] = {
        {"fresh", [](QM_Layer&, QM_QuilmarImage*) {}, 0, 0},
        {"draw at row 3", [](QM_Layer& l, QM_QuilmarImage* img) { l.drawImage(5, 3, img, nullptr); }, 3, 5},
        {"clear rows 0-7", [](QM_Layer& l, QM_QuilmarImage*) { l.clearRect(0, 0, LH, LW, nullptr); }, 3, 5},
        {"draw below the layer", [](QM_Layer& l, QM_QuilmarImage* img) { l.drawImage(0, -1, img, nullptr); }, 0, 5},
        {"scaled onto rows 6 and 8", [](QM_Layer& l, QM_QuilmarImage* img) { l.drawImageScaled(0, 6, 4, 4, img, nullptr); }, 0, 7},
        {"created again", [](QM_Layer& l, QM_QuilmarImage*) { l.create(LW, LH); }, 0, 0},
        {"scaled onto row 2", [](QM_Layer& l, QM_QuilmarImage* img) { l.drawImageScaled(0, 2, 4, 1, img, nullptr); }, 2, 3},
        {"clear to black", [](QM_Layer& l, QM_QuilmarImage*) { l.clearAll(); }, 0, LH},
        {"created again", [](QM_Layer& l, QM_QuilmarImage*) { l.create(LW, LH); }, 0, 0},
        {"image handed out", [](QM_Layer& l, QM_QuilmarImage*) { l.image(); }, 0, LH},
    };
    QM_LayerBGR24 layer;
    ASSERT_TRUE(layer.create(LW, LH));
    for (const Step& step : steps) {
        step.run(layer, picture.get());
        EXPECT_EQ(layer.paintedFrom(), step.from) << step.what;
        EXPECT_EQ(layer.paintedTo(), step.to) << step.what;
    }
    QM_LayerI8 indexed;
    ASSERT_TRUE(indexed.create(LW, LH));
    auto indices = makeI8(3, 3);
    // Three rows from row 4 paint rows 4 to 6, so the exclusive end is 7.
    ASSERT_TRUE(indexed.drawImage(0, 4, indices.get(), nullptr));
    EXPECT_EQ(indexed.paintedFrom(), 4);
    EXPECT_EQ(indexed.paintedTo(), 7);
    indexed.clearAll();  // index 0 everywhere, as fresh
    // The range is kept rather than widened to all rows as on a colour layer. Rows outside it
    // still hold the index 0 they had when fresh, so the range remains true.
    EXPECT_EQ(indexed.paintedTo(), 7);
}

}  // namespace

namespace {
// A cleared rectangle that is green but for one pixel: wherever that pixel stands (in the
// first or last four, or between), only it turns green and only it is marked.
TEST(LayerClear, OneStrayPixelInAGreenRectangleIsFoundAtEveryColumn) {
    // Goes through columns 1 to 14, which are exactly those the clear covers. The first and last
    // columns of the layer are left out of both.
    for (int stray = 1; stray < LW - 1; ++stray) {
        SCOPED_TRACE(stray);
        QM_LayerBGR24 layer;
        ASSERT_TRUE(layer.create(LW, LH));
        auto dot = makeBgr(1, 1);
        layer.drawImage(stray, 2, dot.get(), nullptr);
        Frame f;
        // One row high and LW - 2 = 14 pixels wide, starting at column 1, so neither end of the
        // rectangle coincides with an end of the row.
        layer.clearRect(1, 2, 1, LW - 2, &f.mask);
        EXPECT_EQ(f.marked(), 1);
        EXPECT_EQ(f.maskBytes[(size_t)(2 * LW + stray)], 1);
        // Looks at the whole row, including the two columns outside the rectangle, which were not
        // drawn and must still be green.
        for (int x = 0; x < LW; ++x) ASSERT_EQ(layerColour(&layer, x, 2), kGreen) << x;
    }
}
}  // namespace
