// BitBlt / StretchBlt / PatBlt and the raster operations; fills, lines, clipping.
#include "gdi_fixture.h"

namespace {

// The source grows from 3 by 2 to 6 by 4, and target pixel (x, y) must come from (x / 2, y / 2).
// Pixel (5, 3), for example, takes its colour from (2, 1).
TEST(StretchBlt, DoublingCopiesEachPixelIntoATwoByTwoBlock) {
    const int w = 3, h = 2;
    MemCanvas src(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) SetPixel(src.dc, x, y, RGB(40 * x + 1, 100 * y + 2, 17 * (x + y) + 3));
    MemCanvas dst(2 * w, 2 * h, RGB(9, 9, 9));
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 2 * w, 2 * h, src.dc, 0, 0, w, h, SRCCOPY));
    auto px = dst.pixels();
    for (int y = 0; y < 2 * h; y++)
        for (int x = 0; x < 2 * w; x++)
            EXPECT_EQ(px[static_cast<size_t>(y) * 2 * w + x], GetPixel(src.dc, x / 2, y / 2)) << x << "," << y;
}

TEST(StretchBlt, ShrinkingFollowsTheStretchMode) {
    // Two source pixels fall onto one: COLORONCOLOR keeps one of them, BLACKONWHITE
    // ANDs them, WHITEONBLACK ORs them.
    const COLORREF a = RGB(0xF0, 0x0F, 0x33), b = RGB(0x3C, 0xFF, 0x30);
    // The combined colours follow channel by channel. AND gives F0 & 3C = 30, 0F & FF = 0F and 33
    // & 30 = 30; OR gives FC, FF and 33. These two modes have one right answer, so both fields
    // hold the same value.
    struct Case {
        int mode;
        COLORREF expect1, expect2;  // either is fine (which pixel survives)
    } cases[] = {
        {COLORONCOLOR, a, b},
        {BLACKONWHITE, RGB(0x30, 0x0F, 0x30), RGB(0x30, 0x0F, 0x30)},
        {WHITEONBLACK, RGB(0xFC, 0xFF, 0x33), RGB(0xFC, 0xFF, 0x33)},
    };
    MemCanvas src(2, 1);
    SetPixel(src.dc, 0, 0, a);
    SetPixel(src.dc, 1, 0, b);
    for (const auto& c : cases) {
        MemCanvas dst(1, 1, RGB(1, 1, 1));
        // The mode belongs to the target DC, and each new canvas needs it set again.
        SetStretchBltMode(dst.dc, c.mode);
        ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 2, 1, SRCCOPY));
        COLORREF got = GetPixel(dst.dc, 0, 0);
        EXPECT_TRUE(got == c.expect1 || got == c.expect2) << "mode " << c.mode << " gave " << std::hex << got;
    }
}

// The target is 2^29 pixels on a side and starts at -2^28, so the 8 by 8 canvas lies well inside
// it. Work and memory must follow the visible part, and the scaling must not overflow at such
// coordinates.
TEST(StretchBlt, HugeTargetIsClippedNotMapped) {
    MemCanvas src(1, 1, RGB(3, 4, 5));
    MemCanvas dst(8, 8);
    ASSERT_TRUE(StretchBlt(dst.dc, -(1 << 28), -(1 << 28), 1 << 29, 1 << 29, src.dc, 0, 0, 1, 1, SRCCOPY));
    // inkCount counts the pixels that differ from the given colour, so 0 means that all 64 match.
    EXPECT_EQ(inkCount(dst, RGB(3, 4, 5)), 0) << "every pixel takes the source colour";
    EXPECT_EQ(GetPixel(dst.dc, 7, 7), RGB(3, 4, 5));
}

// A source that starts at 3 with width -3 covers columns 2, 1 and 0 in that order. The red values
// 0, 100, 200 therefore arrive as 200, 100, 0.
TEST(StretchBlt, NegativeSourceWidthMirrors) {
    MemCanvas src(3, 1);
    for (int x = 0; x < 3; x++) SetPixel(src.dc, x, 0, RGB(x * 100, 0, 0));
    MemCanvas dst(3, 1);
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 3, 1, src.dc, 3, 0, -3, 1, SRCCOPY));
    for (int x = 0; x < 3; x++) EXPECT_EQ(GetPixel(dst.dc, x, 0), RGB((2 - x) * 100, 0, 0));
}

// Each result can be worked out by bits from the three colours. In the red channel, SRCERASE is S
// & ~D = 0F & CC = 0C, and MERGEPAINT is ~S | D = F0 | 33 = F3. The three channels use different
// bit patterns, so a wrong operation is unlikely to give the same colour.
TEST(BitBlt, RasterOperationsCombineSourcePatternAndDestination) {
    const COLORREF S = RGB(0x0F, 0xF0, 0x55), D = RGB(0x33, 0x33, 0xAA), P = RGB(0xFF, 0x00, 0x0F);
    struct Case {
        const char* name;
        DWORD rop;
        COLORREF expect;
    } cases[] = {
        {"SRCCOPY", SRCCOPY, S},
        {"SRCAND", SRCAND, RGB(0x03, 0x30, 0x00)},
        {"SRCPAINT", SRCPAINT, RGB(0x3F, 0xF3, 0xFF)},
        {"SRCINVERT", SRCINVERT, RGB(0x3C, 0xC3, 0xFF)},
        {"SRCERASE", SRCERASE, RGB(0x0C, 0xC0, 0x55)},
        {"NOTSRCCOPY", NOTSRCCOPY, RGB(0xF0, 0x0F, 0xAA)},
        {"NOTSRCERASE", NOTSRCERASE, RGB(0xC0, 0x0C, 0x00)},
        {"MERGECOPY", MERGECOPY, RGB(0x0F, 0x00, 0x05)},
        {"MERGEPAINT", MERGEPAINT, RGB(0xF3, 0x3F, 0xAA)},
        {"PATCOPY", PATCOPY, P},
        {"PATINVERT", PATINVERT, RGB(0xCC, 0x33, 0xA5)},
        {"PATPAINT", PATPAINT, RGB(0xFF, 0x3F, 0xAF)},
        {"DSTINVERT", DSTINVERT, RGB(0xCC, 0xCC, 0x55)},
        {"BLACKNESS", BLACKNESS, RGB(0, 0, 0)},
        {"WHITENESS", WHITENESS, RGB(255, 255, 255)},
    };
    MemCanvas src(2, 2, S);
    HBRUSH pat = CreateSolidBrush(P);
    for (const auto& c : cases) {
        // The operations read the target, so each one needs a canvas that still holds D
        // everywhere.
        MemCanvas dst(4, 4, D);
        // The pattern comes from the brush selected in the target DC, not from the source.
        HGDIOBJ old = SelectObject(dst.dc, pat);
        ASSERT_TRUE(BitBlt(dst.dc, 1, 1, 2, 2, src.dc, 0, 0, c.rop)) << c.name;
        // The blit covers pixels 1 and 2 in both directions. Two opposite corners are checked
        // inside it and two just outside.
        EXPECT_EQ(GetPixel(dst.dc, 1, 1), c.expect) << c.name;
        EXPECT_EQ(GetPixel(dst.dc, 2, 2), c.expect) << c.name;
        EXPECT_EQ(GetPixel(dst.dc, 0, 0), D) << c.name << " outside the rectangle";
        EXPECT_EQ(GetPixel(dst.dc, 3, 3), D) << c.name << " outside the rectangle";
        // Takes the shared brush out of this DC again, so it can be selected in the next canvas
        // and deleted after the loop.
        SelectObject(dst.dc, old);
    }
    DeleteObject(pat);
}

TEST(BitBlt, OverlappingCopyWithinOneBitmap) {
    MemCanvas c(6, 1);
    for (int x = 0; x < 6; x++) SetPixel(c.dc, x, 0, RGB(x * 10, 0, 0));
    // Source columns 0 to 3 overlap target columns 1 to 4. Copying from left to right in place
    // would read pixels already overwritten and spread the first 0 across the target, so the copy
    // must behave as if the source were saved first.
    ASSERT_TRUE(BitBlt(c.dc, 1, 0, 4, 1, c.dc, 0, 0, SRCCOPY));  // shift right by one
    // Columns 0 and 5 lie outside the target and keep 0 and 50.
    const int expect[6] = {0, 0, 10, 20, 30, 50};
    for (int x = 0; x < 6; x++) EXPECT_EQ(GetPixel(c.dc, x, 0), RGB(expect[x], 0, 0)) << x;
}

// With the source corner at (-1, -1), target pixel (1, 1) reads source pixel (0, 0) and (2, 2)
// reads (1, 1). Target pixels whose source lies outside the 2 by 2 bitmap stay as they were, and
// the call still succeeds.
TEST(BitBlt, SourceOutsideItsBitmapLeavesTargetAlone) {
    MemCanvas src(2, 2, RGB(10, 20, 30));
    MemCanvas dst(4, 4, RGB(1, 1, 1));
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 4, 4, src.dc, -1, -1, SRCCOPY));
    EXPECT_EQ(GetPixel(dst.dc, 0, 0), RGB(1, 1, 1));
    EXPECT_EQ(GetPixel(dst.dc, 1, 1), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(dst.dc, 2, 2), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(dst.dc, 3, 3), RGB(1, 1, 1));
}

TEST(Fill, RectanglesExcludeRightAndBottomEdges) {
    MemCanvas c(6, 6);
    // Covers columns 1 to 3 and rows 1 to 2, six pixels, since right and bottom are exclusive.
    RECT r{1, 1, 4, 3};
    HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(c.dc, &r, b);
    EXPECT_EQ(inkBox(c).left, 1);
    EXPECT_EQ(inkBox(c).right, 4);
    EXPECT_EQ(inkBox(c).bottom, 3);
    EXPECT_EQ(inkCount(c), 3 * 2);
    // FrameRect: a one-pixel border of the same rectangle.
    MemCanvas f(6, 6);
    FrameRect(f.dc, &r, b);
    EXPECT_EQ(inkCount(f), 3 * 2);  // a 3x2 frame has no interior
    RECT big{0, 0, 5, 5};
    MemCanvas g(6, 6);
    FrameRect(g.dc, &big, b);
    // A 5 by 5 frame has 25 pixels less the 3 by 3 interior, which leaves 16.
    EXPECT_EQ(inkCount(g), 16);
    EXPECT_EQ(GetPixel(g.dc, 2, 2), RGB(255, 255, 255));
    DeleteObject(b);
}

TEST(Fill, PatBltUsesTheSelectedBrushAndHollowPaintsNothing) {
    MemCanvas c(4, 4);
    HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ old = SelectObject(c.dc, b);
    ASSERT_TRUE(PatBlt(c.dc, 0, 0, 2, 2, PATCOPY));
    EXPECT_EQ(GetPixel(c.dc, 1, 1), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(c.dc, 2, 2), RGB(255, 255, 255));
    // A hollow brush is not an error: the call returns true and changes nothing. Selecting it also
    // releases the blue brush from the DC.
    SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    ASSERT_TRUE(PatBlt(c.dc, 2, 2, 2, 2, PATCOPY));
    EXPECT_EQ(GetPixel(c.dc, 3, 3), RGB(255, 255, 255));
    // PatBlt has no source DC, so an operation that reads a source has to fail.
    EXPECT_FALSE(PatBlt(c.dc, 0, 0, 1, 1, SRCCOPY));  // needs a source
    SelectObject(c.dc, old);
    DeleteObject(b);
}

TEST(Lines, LineToStopsBeforeItsEndPoint) {
    MemCanvas c(8, 8);
    MoveToEx(c.dc, 1, 2, nullptr);
    // Draws pixels 1 to 5 of row 2, five in all.
    LineTo(c.dc, 6, 2);
    RECT box = inkBox(c);
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.right, 6);  // pixel 6 is not drawn
    EXPECT_EQ(inkCount(c), 5);
    POINT prev{};
    // The current position is the end point (6, 2), although that pixel was not drawn. A following
    // LineTo would start there and draw it, so joined lines do not paint their corners twice.
    MoveToEx(c.dc, 0, 0, &prev);
    EXPECT_EQ(prev.x, 6);
    EXPECT_EQ(prev.y, 2);
}

TEST(Lines, RectangleOutlineAndNullPenInterior) {
    MemCanvas c(8, 8);
    HBRUSH b = CreateSolidBrush(RGB(0, 255, 0));
    SelectObject(c.dc, b);
    // The limits 6 and 5 are exclusive, so the outline's lower right corner is at (5, 4). The
    // selected brush fills what is inside.
    ASSERT_TRUE(Rectangle(c.dc, 1, 1, 6, 5));
    EXPECT_EQ(GetPixel(c.dc, 1, 1), RGB(0, 0, 0));  // black pen outline
    EXPECT_EQ(GetPixel(c.dc, 5, 4), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(c.dc, 3, 3), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(c.dc, 6, 5), RGB(255, 255, 255));
    MemCanvas n(8, 8);
    SelectObject(n.dc, b);
    // Without a pen the fill does not grow to take the place of the outline. It covers columns 1
    // to 4 and rows 1 to 3.
    SelectObject(n.dc, GetStockObject(NULL_PEN));
    ASSERT_TRUE(Rectangle(n.dc, 1, 1, 6, 5));
    EXPECT_EQ(inkBox(n).right, 5);  // one pixel smaller without a pen
    EXPECT_EQ(inkBox(n).bottom, 4);
    // The green brush is selected in both DCs, so both need another one before it can be deleted.
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    SelectObject(n.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(b);
}

TEST(Clip, RegionsAndRectanglesLimitDrawing) {
    MemCanvas c(10, 10);
    // A 3 by 3 region, which is why a fill of the whole canvas leaves nine pixels.
    HRGN r = CreateRectRgn(2, 2, 5, 5);
    EXPECT_EQ(SelectClipRgn(c.dc, r), SIMPLEREGION);
    DeleteObject(r);  // the DC keeps its own copy
    RECT all{0, 0, 10, 10};
    HBRUSH b = CreateSolidBrush(RGB(0, 0, 0));
    FillRect(c.dc, &all, b);
    EXPECT_EQ(inkCount(c), 9);
    RECT box{};
    EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.right, 5);
    EXPECT_EQ(GetPixel(c.dc, 0, 0), CLR_INVALID);  // outside the clip
    // The new rectangle is combined with the clip already set, not put in its place. Columns and
    // rows 4 to 8 meet 2 to 4 in the single pixel (4, 4).
    EXPECT_EQ(IntersectClipRect(c.dc, 4, 4, 9, 9), SIMPLEREGION);
    EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 4);
    EXPECT_EQ(box.bottom, 5);
    // Removes that last pixel. The clip is then empty, which is not the same as having no clip:
    // nothing could be drawn now.
    EXPECT_EQ(ExcludeClipRect(c.dc, 4, 4, 5, 5), NULLREGION);
    // A null region takes the clip away, and the clip box is the whole bitmap again.
    SelectClipRgn(c.dc, nullptr);
    EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 10);
    DeleteObject(b);
}

TEST(Clip, SaveAndRestoreBringBackStateAndObjects) {
    MemCanvas c(4, 4);
    // Saved before any change, so the restore below has to bring back the text colour, the brush
    // and the clip together.
    int level = SaveDC(c.dc);
    ASSERT_GT(level, 0);
    SetTextColor(c.dc, RGB(1, 2, 3));
    HBRUSH b = CreateSolidBrush(RGB(9, 9, 9));
    HGDIOBJ before = SelectObject(c.dc, b);
    IntersectClipRect(c.dc, 0, 0, 1, 1);
    // -1 means the most recently saved state. Restoring also removes it from the stack, so level 5
    // further down does not exist.
    ASSERT_TRUE(RestoreDC(c.dc, -1));
    EXPECT_EQ(GetTextColor(c.dc), RGB(0, 0, 0));
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BRUSH), before);
    RECT box{};
    GetClipBox(c.dc, &box);
    EXPECT_EQ(box.right, 4);
    EXPECT_FALSE(RestoreDC(c.dc, 5));
    // Deletion succeeds because the restore put the earlier brush back and `b` is no longer
    // selected.
    EXPECT_TRUE(DeleteObject(b));
}

// The pixel values 1 to 6 sit in the lowest byte, which is blue. The first two form the bottom row
// and land at y = 3, as the picture begins at y = 1 and has three rows; 5 and 6 form the top row.
TEST(SetDIBitsToDevice, PlacesBottomUpRowsAtTheirScreenRows) {
    // 2x3 bottom-up 32-bit DIB: rows in memory bottom first.
    DWORD bits[6] = {0x000001, 0x000002, 0x000003, 0x000004, 0x000005, 0x000006};
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = 2;
    bi.bmiHeader.biHeight = 3;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    MemCanvas c(4, 4, RGB(0, 0, 0));
    EXPECT_EQ(SetDIBitsToDevice(c.dc, 1, 1, 2, 3, 0, 0, 0, 3, bits, &bi, DIB_RGB_COLORS), 3);
    EXPECT_EQ(GetPixel(c.dc, 1, 3), RGB(0, 0, 1));  // first memory row is the bottom
    EXPECT_EQ(GetPixel(c.dc, 2, 1), RGB(0, 0, 6));
    EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(0, 0, 0));
    // StretchDIBits doubles the same picture.
    MemCanvas d(4, 6, RGB(0, 0, 0));
    // The result counts the six rows of the target, not the three of the source.
    EXPECT_EQ(StretchDIBits(d.dc, 0, 0, 4, 6, 0, 0, 2, 3, bits, &bi, DIB_RGB_COLORS, SRCCOPY), 6);
    EXPECT_EQ(GetPixel(d.dc, 0, 5), RGB(0, 0, 1));
    EXPECT_EQ(GetPixel(d.dc, 3, 0), RGB(0, 0, 6));
}

// A 1:1 copy of a small rectangle from a bitmap (BitBlt) or from 24-bit rows (SetDIBitsToDevice,
// columns and scans from the middle of the rows) writes exactly the pixels of the rectangle
// that the clip holds, each from its own source pixel: with no clip, a simple one, and one
// of many pieces.
TEST(BitBlt, OneToOneCopiesOfARectangleFollowTheClipPixelForPixel) {
    const int W = 13, H = 9;
    // Red and green grow with x and y without wrapping, up to 214 and 204, so each source pixel
    // has its own colour. Red is at least 10, so no source pixel can be mistaken for the
    // background.
    auto source = [](int x, int y) { return RGB(10 + 17 * x, 20 + 23 * y, (x * 7 + y * 3) & 0xFF); };
    MemCanvas src(W, H);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) SetPixel(src.dc, x, y, source(x, y));
    // The same picture as bottom-up 24-bit rows of an odd width (padded).
    const int stride = (W * 3 + 3) & ~3;
    // Thirteen pixels take 39 bytes and the stride is 40, so each row ends in one byte of padding.
    std::vector<BYTE> rows(static_cast<size_t>(stride) * H, 0);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            BYTE* p = &rows[static_cast<size_t>(H - 1 - y) * stride + x * 3];
            COLORREF c = source(x, y);
            p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
        }
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = W;
    bi.bmiHeader.biHeight = H;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    // Six one-column pieces, more than a clip usually has.
    auto stripes = [] {
        // An empty region to begin with, because CombineRgn needs an existing region to write its
        // result to.
        HRGN all = CreateRectRgn(0, 0, 0, 0);
        // The stripes stand at columns 1, 3, 5, 7, 9 and 11, with tops at 2, 1, 3, 2, 1 and 3. No
        // two touch, and neighbours begin at different rows, so they cannot be merged into fewer
        // rectangles.
        for (int x = 1; x < 13; x += 2) {
            HRGN piece = CreateRectRgn(x, 1 + x % 3, x + 1, 8);
            CombineRgn(all, all, piece, RGN_OR);
            DeleteObject(piece);
        }
        // The caller owns the region and has to delete it.
        return all;
    };
    struct Clip {
        const char* what;
        // Each call returns a new region or null. The loop calls it twice, once for the DC and
        // once for its own check.
        HRGN (*make)();
    };
    const Clip clips[] = {{"no clip", [] { return HRGN(nullptr); }},
                          {"a rectangle", [] { return CreateRectRgn(4, 2, 9, 6); }},
                          {"six stripes", +stripes}};
    struct Copy {
        int x, y, w, h, sx, sy;  // target rectangle, source corner (top-down)
    };
    // In order: a copy fully inside both pictures, the last two columns at full height, a target
    // that runs past the right and bottom edges so that 2 by 2 pixels remain, and the single pixel
    // in the source's last corner.
    const Copy copies[] = {{3, 2, 5, 4, 6, 1}, {0, 0, 2, 9, 11, 0}, {11, 7, 5, 5, 0, 0}, {5, 3, 1, 1, 12, 8}};
    const COLORREF kBack = RGB(1, 2, 3);
    for (const Clip& clip : clips)
        for (const Copy& k : copies)
            for (bool dib : {false, true}) {
                SCOPED_TRACE(testing::Message() << clip.what << ", " << (dib ? "rows" : "bitmap") << " to " << k.x
                                                << "," << k.y << " " << k.w << "x" << k.h);
                MemCanvas dst(W, H, kBack);
                HRGN r = clip.make();
                // The DC keeps a copy, so the region can be deleted at once. Null means drawing
                // without a clip.
                SelectClipRgn(dst.dc, r);
                if (r) DeleteObject(r);
                // Source rows are counted from the top in the table but from the bottom in the
                // call. For the first copy, with top row 1 and height 4 of 9, the lower edge is 9
                // - (1 + 4) = 4.
                if (dib)
                    // Bottom-up: the source's lower-left corner counts from the last row.
                    SetDIBitsToDevice(dst.dc, k.x, k.y, k.w, k.h, k.sx, H - (k.sy + k.h), 0, H, rows.data(), &bi,
                                      DIB_RGB_COLORS);
                else
                    ASSERT_TRUE(BitBlt(dst.dc, k.x, k.y, k.w, k.h, src.dc, k.sx, k.sy, SRCCOPY));
                // A second region of the same shape, so the expected pixels are found with
                // PtInRegion and not by asking the DC under test.
                HRGN probe = clip.make();
                auto px = dst.pixels();
                for (int y = 0; y < H; y++)
                    for (int x = 0; x < W; x++) {
                        // Goes back from a target pixel to its source. In the first copy (3, 2)
                        // gives (6, 1), the source corner.
                        const int sx = k.sx + x - k.x, sy = k.sy + y - k.y;
                        // A pixel counts as copied when it is in the target rectangle, has a
                        // source pixel and lies in the clip. Any other pixel must still show the
                        // background, so writing too much fails just as writing too little does.
                        const bool copied = x >= k.x && x < k.x + k.w && y >= k.y && y < k.y + k.h && sx >= 0 &&
                                            sx < W && sy >= 0 && sy < H && (!probe || PtInRegion(probe, x, y));
                        ASSERT_EQ(px[static_cast<size_t>(y) * W + x], copied ? source(sx, sy) : kBack)
                            << x << "," << y;
                    }
                if (probe) DeleteObject(probe);
            }
}

}  // namespace
