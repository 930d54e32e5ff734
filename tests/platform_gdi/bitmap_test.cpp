// Device-independent bitmaps in and out: CreateDIBitmap, GetDIBits, DIB sections,
// monochrome compatible bitmaps.
#include "gdi_fixture.h"

#include <cstring>
#include <functional>

namespace {

// A colour no two pixels of a small picture share.
COLORREF colourAt(int x, int y) { return RGB((x * 37 + 11) & 0xFF, (y * 53 + 7) & 0xFF, (x * 5 + y * 3) & 0xFF); }

// DIB rows are padded to a multiple of four bytes. Three 24-bit pixels are 72 bits, (72 + 31) / 32
// is 3, and so the row takes 12 bytes: nine of pixels and three of padding.
int strideOf(int w, int bpp) { return ((w * bpp + 31) / 32) * 4; }

// Builds DIB bytes of the picture colourAt in the given layout.
std::vector<BYTE> makeDib(int w, int h, int bpp, bool topDown) {
    int stride = strideOf(w, bpp);
    // The padding keeps the value 0xEE, so code that takes padding for pixels gives colours the
    // picture does not have there.
    std::vector<BYTE> bits(static_cast<size_t>(stride) * h, 0xEE);
    for (int y = 0; y < h; y++) {
        // Bottom-up rows are stored last row first. With h = 3, row 0 of the picture lies two
        // strides into the buffer, and row 2 at its start.
        BYTE* row = bits.data() + static_cast<size_t>(topDown ? y : h - 1 - y) * stride;
        for (int x = 0; x < w; x++) {
            COLORREF c = colourAt(x, y);
            // Works for whole-byte depths; the callers pass 24 and 32.
            BYTE* p = row + x * (bpp / 8);
            // A DIB stores blue first, while a COLORREF has red in its low byte, so the channels
            // are taken apart and written one by one.
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
            if (bpp == 32) p[3] = 0;
        }
    }
    return bits;
}

// The sign of the height carries the row order: negative means that the first row in memory is the
// top one. Fields not set here stay zero, including biSizeImage, which BI_RGB permits.
BITMAPINFO infoFor(int w, int h, int bpp, bool topDown) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = topDown ? -h : h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = static_cast<WORD>(bpp);
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}

// One picture size with its input depth and the row order on either side. The output has no depth
// field because the test reads back at 24 bits every time.
struct RoundTrip {
    int w, h, inBpp;
    bool inTopDown, outTopDown;
};

class DibRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// The picture goes from DIB bytes into a bitmap, by BitBlt into a second one, and back out into
// DIB bytes. Input and output row order vary separately, so a flip missed on one side cannot be
// hidden by the same flip on the other.
TEST_P(DibRoundTrip, PixelsSurviveCreateBlitAndReadBack) {
    const RoundTrip p = GetParam();
    std::vector<BYTE> bits = makeDib(p.w, p.h, p.inBpp, p.inTopDown);
    BITMAPINFO in = infoFor(p.w, p.h, p.inBpp, p.inTopDown);
    HDC screen = GetDC(nullptr);
    HBITMAP src = CreateDIBitmap(screen, &in.bmiHeader, CBM_INIT, bits.data(), &in, DIB_RGB_COLORS);
    ASSERT_NE(src, nullptr);
    BITMAP bm{};
    // GetObject returns the number of bytes it filled in, so this also confirms that the whole
    // structure was written.
    ASSERT_EQ(GetObject(src, sizeof bm, &bm), (int)sizeof bm);
    EXPECT_EQ(bm.bmWidth, p.w);
    EXPECT_EQ(bm.bmHeight, p.h);

    HDC srcDc = CreateCompatibleDC(screen);
    HGDIOBJ oldSrc = SelectObject(srcDc, src);
    // The canvas starts in a colour of its own, so a pixel that the blit misses does not pass as
    // copied.
    MemCanvas dst(p.w, p.h, RGB(1, 2, 3));
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, p.w, p.h, srcDc, 0, 0, SRCCOPY));

    // Read back as 24-bit with padded rows; the padding must stay as it was.
    BITMAPINFO out = infoFor(p.w, p.h, 24, p.outTopDown);
    int stride = strideOf(p.w, 24);
    // Every byte starts as 0xAB, which lets the padding check below see a write past the last
    // pixel of a row.
    std::vector<BYTE> back(static_cast<size_t>(stride) * p.h, 0xAB);
    ASSERT_EQ(GetDIBits(dst.dc, dst.bmp, 0, p.h, back.data(), &out, DIB_RGB_COLORS), p.h);
    for (int y = 0; y < p.h; y++) {
        // Undoes the row order of the output, so y counts from the top in both layouts.
        const BYTE* row = back.data() + static_cast<size_t>(p.outTopDown ? y : p.h - 1 - y) * stride;
        for (int x = 0; x < p.w; x++) {
            COLORREF c = colourAt(x, y);
            ASSERT_EQ(RGB(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]), c) << "pixel " << x << "," << y;
        }
        // For a width of 3 this looks at bytes 9 to 11 of each row. For widths 4, 8 and 480 the
        // pixels fill the stride and the loop does nothing.
        for (int pad = p.w * 3; pad < stride; pad++) ASSERT_EQ(row[pad], 0xAB) << "padding of row " << y;
    }
    // GetPixel agrees at the corners.
    EXPECT_EQ(GetPixel(srcDc, 0, 0), colourAt(0, 0));
    EXPECT_EQ(GetPixel(srcDc, p.w - 1, p.h - 1), colourAt(p.w - 1, p.h - 1));

    // The bitmap has to leave the DC before it is deleted, since GDI does not delete a bitmap that
    // is selected.
    SelectObject(srcDc, oldSrc);
    DeleteDC(srcDc);
    DeleteObject(src);
    ReleaseDC(nullptr, screen);
}

// The 24-bit widths leave every possible padding: none for 4, 8 and 480, one byte for 5, 9 and 13,
// two for 2, and three for 1, 3 and 7... each a different end of row. The 32-bit rows have no
// padding on the way in but gain some when read back.
INSTANTIATE_TEST_SUITE_P(Layouts, DibRoundTrip,
                         ::testing::Values(RoundTrip{1, 1, 24, false, false}, RoundTrip{3, 2, 24, false, false},
                                           RoundTrip{5, 7, 24, true, false}, RoundTrip{7, 3, 24, false, true},
                                           RoundTrip{6, 5, 32, false, false}, RoundTrip{5, 4, 32, true, true},
                                           RoundTrip{480, 4, 24, false, true}, RoundTrip{2, 3, 24, true, true},
                                           RoundTrip{4, 2, 24, false, false}, RoundTrip{8, 3, 24, true, false},
                                           RoundTrip{9, 2, 24, false, true}, RoundTrip{13, 3, 24, true, true}));

// 24-bit rows read from any column, as blits straight from a DIB do: every start and
// width across the four-pixel groups a row is read in, wide enough for several of them.
TEST(Dib, TwentyFourBitRowsFromAnyColumn) {
    // Five groups of four pixels and three left over, so a run can begin and end at any place
    // within a group.
    const int W = 23, H = 2;
    std::vector<BYTE> bits = makeDib(W, H, 24, true);
    BITMAPINFO bi = infoFor(W, H, 24, true);
    for (int from = 0; from < W; from++) {
        for (int width = 1; from + width <= W; width++) {
            // A new canvas for each pair of start and width. The columns from `width` on must
            // still show its background, which catches a row written too far.
            MemCanvas c(W, H, RGB(1, 2, 3));
            // The column `from` of the source lands in column 0 of the target. The result is the
            // number of rows handled, here both.
            ASSERT_EQ(SetDIBitsToDevice(c.dc, 0, 0, width, H, from, 0, 0, H, bits.data(), &bi, DIB_RGB_COLORS), H);
            auto px = c.pixels();
            for (int y = 0; y < H; y++)
                for (int x = 0; x < W; x++)
                    ASSERT_EQ(px[static_cast<size_t>(y) * W + x], x < width ? colourAt(from + x, y) : RGB(1, 2, 3))
                        << "from " << from << " width " << width << " at " << x << "," << y;
        }
    }
}

// Both sources need converting on the way in: palette indexes have to be looked up, and 5-bit
// channels widened to 8 bits. Pixels are then read with GetPixel, which gives full colours
// whatever the source was.
TEST(Dib, ReadsPalettedAndSixteenBitSources) {
    // 8-bit: 2x2 with a four-colour palette; 16-bit 5-5-5: white and pure blue.
    struct {
        // BITMAPINFO has room for one palette entry. Placing four directly behind the header gives
        // the layout that the API reads when the structure is cast to BITMAPINFO.
        BITMAPINFOHEADER h;
        RGBQUAD colours[4];
    } pal{};
    pal.h = infoFor(2, 2, 8, false).bmiHeader;
    // Zero would mean the full 256 entries for an 8-bit bitmap, and the array holds four.
    pal.h.biClrUsed = 4;
    // RGBQUAD lists blue, green, red and a reserved byte, so {0, 0, 255, 0} is red.
    pal.colours[0] = {0, 0, 255, 0};    // red
    pal.colours[1] = {0, 255, 0, 0};    // green
    pal.colours[2] = {255, 0, 0, 0};    // blue
    pal.colours[3] = {9, 99, 199, 0};   // odd one
    // Two index bytes are followed by two bytes of padding. The height is positive, so the first
    // four bytes are the bottom row.
    BYTE idx[8] = {2, 3, 0, 0, 0, 1, 0, 0};  // bottom row: blue, odd; top row: red, green
    HDC screen = GetDC(nullptr);
    HBITMAP b8 = CreateDIBitmap(screen, &pal.h, CBM_INIT, idx, reinterpret_cast<BITMAPINFO*>(&pal), DIB_RGB_COLORS);
    ASSERT_NE(b8, nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, b8);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0, 0, 255));
    // Entry 3 has three different channel values, so swapping red and blue would show here.
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(199, 99, 9));

    BITMAPINFO i16 = infoFor(2, 1, 16, true);
    // Each channel has five bits with blue lowest. 0x7FFF sets all fifteen, and 0x001F sets the
    // blue ones, whose full value 31 must become 255.
    WORD px16[2] = {0x7FFF, 0x001F};
    HBITMAP b16 = CreateDIBitmap(screen, &i16.bmiHeader, CBM_INIT, px16, &i16, DIB_RGB_COLORS);
    ASSERT_NE(b16, nullptr);
    SelectObject(dc, b16);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 255));
    // Putting the first bitmap back frees the 16-bit one from the DC. The 8-bit one was already
    // released when the other replaced it.
    SelectObject(dc, old);
    DeleteObject(b8);
    DeleteObject(b16);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

// Every bad header goes through two entry points, one that creates a bitmap and one that draws
// from memory. Both must refuse it, with a null handle and with 0 rows.
TEST(Dib, RejectsBadHeaders) {
    HDC screen = GetDC(nullptr);
    BYTE bits[64] = {};
    struct Case {
        const char* what;
        BITMAPINFO bi;
    } cases[] = {
        {"zero width", infoFor(0, 2, 24, false)},
        {"zero height", infoFor(2, 0, 24, false)},
        {"odd depth", infoFor(2, 2, 7, false)},
        {"run-length", infoFor(2, 2, 8, false)},
        {"short header", infoFor(2, 2, 24, false)},
    };
    // These two rows get their fault here, because infoFor always writes BI_RGB and a full header
    // size. The indexes follow the order of the table, so adding a row before them means changing
    // both.
    cases[3].bi.bmiHeader.biCompression = BI_RLE8;
    // Less than the 40 bytes of a BITMAPINFOHEADER, so the fields after it cannot be relied on.
    cases[4].bi.bmiHeader.biSize = 12;
    for (auto& c : cases) {
        HBITMAP b = CreateDIBSection(screen, &c.bi, DIB_RGB_COLORS, nullptr, nullptr, 0);
        EXPECT_EQ(b, nullptr) << c.what;
        MemCanvas canvas(2, 2);
        EXPECT_EQ(StretchDIBits(canvas.dc, 0, 0, 2, 2, 0, 0, 2, 2, bits, &c.bi, DIB_RGB_COLORS, SRCCOPY), 0)
            << c.what;
    }
    ReleaseDC(nullptr, screen);
}

// With no buffer and a zero bit count, GetDIBits copies no pixels and fills in the header instead.
// The size is 13 * 4 * 9 = 468 bytes, and 32-bit rows need no padding.
TEST(Dib, FormatQueryDescribesTheBitmap) {
    MemCanvas c(13, 9);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    EXPECT_NE(GetDIBits(c.dc, c.bmp, 0, 0, nullptr, &bi, DIB_RGB_COLORS), 0);
    EXPECT_EQ(bi.bmiHeader.biWidth, 13);
    EXPECT_EQ(bi.bmiHeader.biHeight, 9);
    EXPECT_EQ(bi.bmiHeader.biBitCount, 32);
    EXPECT_EQ(bi.bmiHeader.biSizeImage, 13u * 4 * 9);
}

struct SectionCase {
    int bpp;
    bool topDown;
};

class DibSection : public ::testing::TestWithParam<SectionCase> {};

// A DIB section has one block of memory that both the program and GDI use. The test writes on one
// side and reads on the other, in both directions, then checks that the object reports the same
// pointer and layout.
TEST_P(DibSection, BitsAndDrawingStayInStep) {
    const SectionCase p = GetParam();
    const int w = 5, h = 3;
    BITMAPINFO bi = infoFor(w, h, p.bpp, p.topDown);
    void* raw = nullptr;
    // The section owns the memory it returns in `raw`. DeleteObject at the end frees it, so no
    // pointer into it may be used after that.
    HBITMAP sec = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &raw, nullptr, 0);
    ASSERT_NE(sec, nullptr);
    ASSERT_NE(raw, nullptr);
    auto* bits = static_cast<BYTE*>(raw);
    int stride = strideOf(w, p.bpp);
    // Finds a pixel by its place on screen for either row order. At 24 bits the stride is 16, so
    // pixel (1, 0) is at byte 3 top-down and at byte 2 * 16 + 3 = 35 bottom-up.
    auto at = [&](int x, int y) { return bits + static_cast<size_t>(p.topDown ? y : h - 1 - y) * stride + x * (p.bpp / 8); };

    // The program writes pixel (1, 0) directly; GDI sees it.
    BYTE* px = at(1, 0);
    // Memory order is blue, green, red, so these bytes are the colour RGB(0x30, 0x20, 0x10).
    px[0] = 0x10, px[1] = 0x20, px[2] = 0x30;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, sec);
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0x30, 0x20, 0x10));

    // GDI fills the bottom row; the program sees it in the bits.
    RECT r{0, h - 1, w, h};
    HBRUSH br = CreateSolidBrush(RGB(0xAA, 0xBB, 0xCC));
    FillRect(dc, &r, br);
    DeleteObject(br);
    for (int x = 0; x < w; x++) {
        BYTE* q = at(x, h - 1);
        EXPECT_EQ(q[0], 0xCC);
        EXPECT_EQ(q[1], 0xBB);
        EXPECT_EQ(q[2], 0xAA);
    }
    // Pixel (1, 0) is in the top row, while the fill covered row 2. A fill that confused the row
    // order would have overwritten it.
    EXPECT_EQ(at(1, 0)[2], 0x30);  // untouched rows keep their bytes

    DIBSECTION ds{};
    ASSERT_EQ(GetObject(sec, sizeof ds, &ds), (int)sizeof ds);
    EXPECT_EQ(ds.dsBm.bmBits, raw);
    EXPECT_EQ(ds.dsBm.bmBitsPixel, p.bpp);
    // The height keeps its sign, so a program can learn the row order from the object itself.
    EXPECT_EQ(ds.dsBmih.biHeight, p.topDown ? -h : h);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(sec);
}

INSTANTIATE_TEST_SUITE_P(Layouts, DibSection,
                         ::testing::Values(SectionCase{24, false}, SectionCase{24, true}, SectionCase{32, false},
                                           SectionCase{32, true}));

TEST(Bitmap, FreshMemoryDcMakesMonochromeBitmaps) {
    // The classic trap: a new memory DC holds a 1x1 monochrome bitmap, so bitmaps
    // compatible with it are monochrome too.
    HDC mem = CreateCompatibleDC(nullptr);
    // Compatible with the memory DC, not with the screen, which is what makes the result one bit
    // deep.
    HBITMAP mono = CreateCompatibleBitmap(mem, 4, 4);
    BITMAP bm{};
    ASSERT_EQ(GetObject(mono, sizeof bm, &bm), (int)sizeof bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    // The bitmap that comes out is the DC's initial one. It is examined here and must go back in
    // before `mono` can be deleted.
    HGDIOBJ first = SelectObject(mem, mono);
    BITMAP def{};
    ASSERT_EQ(GetObject(first, sizeof def, &def), (int)sizeof def);
    EXPECT_EQ(def.bmWidth, 1);
    EXPECT_EQ(def.bmBitsPixel, 1);

    // The left half gets a light colour and the right half a dark one. A one-bit bitmap can hold
    // neither, so they end up as white and black.
    RECT r{0, 0, 2, 4};
    HBRUSH light = CreateSolidBrush(RGB(250, 240, 200));
    HBRUSH dark = CreateSolidBrush(RGB(120, 0, 0));
    FillRect(mem, &r, light);
    r = {2, 0, 4, 4};
    FillRect(mem, &r, dark);
    EXPECT_EQ(GetPixel(mem, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(mem, 3, 0), RGB(0, 0, 0));

    // Monochrome to colour: white becomes the background colour, black the text colour.
    MemCanvas colour(4, 1);
    // The colours that replace white and black are taken from the target DC, so they are set on
    // `colour` and not on `mem`.
    SetBkColor(colour.dc, RGB(0, 0, 200));
    SetTextColor(colour.dc, RGB(200, 0, 0));
    BitBlt(colour.dc, 0, 0, 4, 1, mem, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(colour.dc, 0, 0), RGB(0, 0, 200));
    EXPECT_EQ(GetPixel(colour.dc, 3, 0), RGB(200, 0, 0));

    // Colour to monochrome: the source's background colour becomes white, the rest black.
    SetPixel(colour.dc, 1, 0, RGB(7, 7, 7));
    // In this direction the background colour of the source DC decides, and it must match exactly.
    // Pixel 1 was just set to it and turns white; pixel 0 is still RGB(0, 0, 200) and turns black.
    SetBkColor(colour.dc, RGB(7, 7, 7));
    BitBlt(mem, 0, 0, 4, 1, colour.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(mem, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(mem, 1, 0), RGB(255, 255, 255));

    SelectObject(mem, first);
    DeleteObject(mono);
    DeleteObject(light);
    DeleteObject(dark);
    DeleteDC(mem);
}

// Bitmaps reuse the memory of deleted bitmaps of their size: whatever the old one held,
// a new bitmap is black where nothing was put, and holds exactly what was put elsewhere.
TEST(Bitmap, NewBitmapsNeverShowAnOldBitmapsPixels) {
    const int W = 24, H = 6;
    HDC screen = GetDC(nullptr);
    // Leaves white behind in freed bitmap memory. The bitmap is taken out of the DC before
    // deletion, since otherwise its memory would not be released.
    auto leaveWhite = [&](int w, int h) {
        // A bitmap of that size, painted white and deleted: its memory is there to reuse.
        HBITMAP b = CreateCompatibleBitmap(screen, w, h);
        HDC dc = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(dc, b);
        RECT r{0, 0, w, h};
        FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(b);
    };
    // Reads a bitmap back, rows from the top.
    auto read = [&](HBITMAP b) {
        BITMAPINFO bi = infoFor(W, H, 32, true);
        // Filled with a colour first, so a pixel that GetDIBits does not write cannot pass for
        // black.
        std::vector<DWORD> px(static_cast<size_t>(W) * H, 0xFF00FF);
        EXPECT_EQ(GetDIBits(screen, b, 0, H, px.data(), &bi, DIB_RGB_COLORS), H);
        return px;
    };
    // The small picture is 19 by 4, which leaves five columns and two rows of the 24 by 6 bitmap
    // without a source.
    const int dibW = W - 5, dibH = H - 2;  // a source smaller than the bitmap
    std::vector<BYTE> small = makeDib(dibW, dibH, 24, false);
    BITMAPINFO smallInfo = infoFor(dibW, dibH, 24, false);
    std::vector<BYTE> full = makeDib(W, H, 24, true);
    BITMAPINFO fullInfo = infoFor(W, H, 24, true);
    BITMAPINFOHEADER size = infoFor(W, H, 24, false).bmiHeader;
    struct Case {
        const char* what;
        // A function rather than a finished bitmap, because the bitmap has to be created after the
        // white ones were deleted.
        std::function<HBITMAP()> make;
        std::function<DWORD(int x, int y)> expect;  // 0x00RRGGBB
    } cases[] = {
        {"compatible bitmap", [&] { return CreateCompatibleBitmap(screen, W, H); },
         [](int, int) { return DWORD(0); }},
        {"DIB bitmap without bits", [&] { return CreateDIBitmap(screen, &size, 0, nullptr, nullptr, 0); },
         [](int, int) { return DWORD(0); }},
        {"DIB bitmap from all its rows",
         [&] { return CreateDIBitmap(screen, &size, CBM_INIT, full.data(), &fullInfo, DIB_RGB_COLORS); },
         [](int x, int y) {
             // A 32-bit DIB pixel read as a DWORD has red in the higher byte, the reverse of a
             // COLORREF, so the channels are put together again here.
             COLORREF c = colourAt(x, y);
             return DWORD((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
         }},
        {"DIB bitmap from a smaller picture",
         [&] { return CreateDIBitmap(screen, &size, CBM_INIT, small.data(), &smallInfo, DIB_RGB_COLORS); },
         [&](int x, int y) {
             // Bottom-up source rows: its last row lands on the bitmap's top row.
             if (x >= dibW || y >= dibH) return DWORD(0);
             COLORREF c = colourAt(x, y);
             return DWORD((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
         }},
    };
    for (const auto& c : cases) {
        // White is left behind directly before each creation. If the new bitmap reuses that memory
        // without clearing it, a pixel expected to be 0 reads as FFFFFF.
        leaveWhite(W, H);
        leaveWhite(W, H);
        HBITMAP b = c.make();
        ASSERT_NE(b, nullptr) << c.what;
        auto px = read(b);
        // The mask in the comparison drops the top byte, which is not part of the colour.
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                ASSERT_EQ(px[static_cast<size_t>(y) * W + x] & 0xFFFFFF, c.expect(x, y))
                    << c.what << " at " << x << "," << y;
        DeleteObject(b);
    }
    ReleaseDC(nullptr, screen);
}

}  // namespace
