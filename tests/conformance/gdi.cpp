// Device contexts, bitmaps, regions and text drawing.
#include "conformance.h"

#include <cstring>
#include <vector>

namespace {

// A memory DC with a white screen-compatible bitmap selected.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    // The bitmap the DC was born with. It goes back in before bmp is deleted, because GDI does not
    // delete a bitmap that is still selected.
    HGDIOBJ old = nullptr;
    int w, h;
    Canvas(int width, int height) : w(width), h(height) {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        // Made from the screen DC, not from dc: a new memory DC holds a 1x1 monochrome bitmap, and
        // a bitmap compatible with that would be monochrome too.
        bmp = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
        old = SelectObject(dc, bmp);
        // A new bitmap has undefined contents, and ink() counts whatever is not white, so the fill
        // sets its baseline.
        RECT r{0, 0, w, h};
        FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    // Bounding box of everything that is not white; empty when nothing was drawn.
    RECT ink() const {
        // Starts inside out, so the first inked pixel sets all four sides. A single pixel at (3,
        // 5) gives {3, 5, 4, 6}: right and bottom are exclusive, as in any RECT.
        RECT box{w, h, 0, 0};
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                if ((GetPixel(dc, x, y) & 0xFFFFFF) != 0xFFFFFF) {
                    if (x < box.left) box.left = x;
                    if (y < box.top) box.top = y;
                    if (x + 1 > box.right) box.right = x + 1;
                    if (y + 1 > box.bottom) box.bottom = y + 1;
                }
        // An inked pixel makes right at least 1, so 0 means none was found and the inside-out box
        // becomes an empty one.
        if (box.right == 0) box = RECT{0, 0, 0, 0};
        return box;
    }
};

BITMAPINFO info24(int w, int h) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    // The sign carries the row order: positive stores the bottom row first, negative the top row
    // first. biSizeImage stays 0, which BI_RGB allows.
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}

// Distinct colour of every pixel, as (r, g, b), in picture order (top row first).
void colourOf(int x, int y, BYTE rgb[3]) {
    // Red depends on x alone and green on y alone, so mirrored axes or swapped channels change the
    // result. Pixel (1, 2) is (47, 131, 78). The largest grid used here, 5 by 3, stays below 256
    // in each channel, so the casts lose nothing.
    rgb[0] = (BYTE)(40 * x + 7);
    rgb[1] = (BYTE)(60 * y + 11);
    rgb[2] = (BYTE)(x * 17 + y * 29 + 3);
}

// 24-bit DIB rows in the order the height's sign asks for, padded to four bytes.
std::vector<BYTE> dibBits(int w, int h, bool topDown, int stride) {
    std::vector<BYTE> bits((size_t)stride * h, 0);
    for (int y = 0; y < h; y++) {
        // Bottom-up storage mirrors the rows: with h = 3, picture row 0 lands in buffer row 2.
        int row = topDown ? y : h - 1 - y;
        for (int x = 0; x < w; x++) {
            BYTE rgb[3];
            colourOf(x, y, rgb);
            BYTE* p = &bits[(size_t)row * stride + x * 3];
            p[0] = rgb[2];  // blue, green, red
            p[1] = rgb[1];
            p[2] = rgb[0];
        }
    }
    return bits;
}

}  // namespace

QW_CASE(gdi, dib_round_trip_keeps_bytes_and_row_padding) {
    const int w = 5, h = 3, stride = 16;  // 15 bytes of pixels per row, padded to 16
    for (bool topDown : {false, true}) {
        // The height's sign and the row order of src must agree, or the picture would come out
        // upside down.
        BITMAPINFO bi = info24(w, topDown ? -h : h);
        std::vector<BYTE> src = dibBits(w, h, topDown, stride);
        HDC screen = GetDC(nullptr);
        // CBM_INIT fills the new bitmap from src, converted to the screen's format. The exact
        // colour checks below therefore need a display that keeps eight bits per channel.
        HBITMAP dib = CreateDIBitmap(screen, &bi.bmiHeader, CBM_INIT, src.data(), &bi, DIB_RGB_COLORS);
        ReleaseDC(nullptr, screen);
        CHECK(dib != nullptr);
        Canvas dst(w, h);
        HDC srcDc = CreateCompatibleDC(dst.dc);
        HGDIOBJ old = SelectObject(srcDc, dib);
        CHECK(BitBlt(dst.dc, 0, 0, w, h, srcDc, 0, 0, SRCCOPY));
        // Deselect first, then delete the DC and the bitmap; a selected bitmap would survive
        // DeleteObject.
        SelectObject(srcDc, old);
        DeleteDC(srcDc);
        DeleteObject(dib);
        // Coordinates here are in picture order, so the same expectation holds for both storage
        // orders.
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                BYTE rgb[3];
                colourOf(x, y, rgb);
                CHECK_EQ(GetPixel(dst.dc, x, y), RGB(rgb[0], rgb[1], rgb[2]));
            }

        // Read back the canvas; the bitmap must not stay selected while GetDIBits reads it.
        SelectObject(dst.dc, dst.old);
        BITMAPINFO out = info24(w, topDown ? -h : h);
        // Eight guard bytes follow the 48 of the image. All start as 0xCC, so a write past the
        // last row shows up in the loop at the end.
        std::vector<BYTE> back((size_t)stride * h + 8, 0xCC);
        CHECK_EQ(GetDIBits(dst.dc, dst.bmp, 0, h, back.data(), &out, DIB_RGB_COLORS), h);
        // Puts the canvas back as its destructor expects it, with bmp selected and old outside.
        SelectObject(dst.dc, dst.bmp);
        // Compares the 15 pixel bytes of a row and leaves out the padding byte.
        for (int row = 0; row < h; row++)
            CHECK(memcmp(&back[(size_t)row * stride], &src[(size_t)row * stride], w * 3) == 0);
        for (size_t i = (size_t)stride * h; i < back.size(); i++) CHECK_EQ(back[i], 0xCC);  // nothing past the image
    }
}

QW_CASE(gdi, getdibits_without_buffer_reports_padded_size) {
    Canvas c(7, 2);
    SelectObject(c.dc, c.old);
    BITMAPINFO bi = info24(7, 2);
    // A null buffer asks for the header to be filled in, not for pixels. info24 leaves biSizeImage
    // at 0, so the 48 checked next has to come from this call.
    CHECK(GetDIBits(c.dc, c.bmp, 0, 2, nullptr, &bi, DIB_RGB_COLORS) != 0);
    CHECK_EQ(bi.bmiHeader.biSizeImage, 24 * 2);  // 21 bytes per row rounded to 24
    SelectObject(c.dc, c.bmp);
}

QW_CASE(gdi, stretchblt_doubles_every_pixel_exactly) {
    const int w = 3, h = 2;
    Canvas src(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            BYTE rgb[3];
            colourOf(x, y, rgb);
            SetPixel(src.dc, x, y, RGB(rgb[0], rgb[1], rgb[2]));
        }
    Canvas dst(2 * w, 2 * h);
    // COLORONCOLOR repeats or drops pixels without blending; an averaging mode such as HALFTONE
    // could mix neighbours and break the exact comparison.
    SetStretchBltMode(dst.dc, COLORONCOLOR);
    CHECK(StretchBlt(dst.dc, 0, 0, 2 * w, 2 * h, src.dc, 0, 0, w, h, SRCCOPY));
    // Integer division maps each 2x2 block back to its source pixel: (5, 3) is compared with (2,
    // 1).
    for (int y = 0; y < 2 * h; y++)
        for (int x = 0; x < 2 * w; x++) CHECK_EQ(GetPixel(dst.dc, x, y), GetPixel(src.dc, x / 2, y / 2));
}

QW_CASE(gdi, setpixel_returns_colour_and_getpixel_outside_is_invalid) {
    Canvas c(4, 4);
    CHECK_EQ(SetPixel(c.dc, 1, 2, RGB(10, 200, 30)), RGB(10, 200, 30));
    CHECK_EQ(GetPixel(c.dc, 1, 2), RGB(10, 200, 30));
    // The mirror image of the pixel just set; it would be coloured if x and y were swapped.
    CHECK_EQ(GetPixel(c.dc, 2, 1), RGB(255, 255, 255));
    // Valid coordinates run from 0 to 3, so -1 and 4 are the nearest misses on each side.
    struct {
        int x, y;
    } outside[] = {{-1, 0}, {0, -1}, {4, 0}, {0, 4}, {100, 100}};
    for (auto& p : outside) CHECK_EQ(GetPixel(c.dc, p.x, p.y), CLR_INVALID);
}

QW_CASE(gdi, polygon_region_fill_mode_and_excluded_far_edges) {
    // Each edge skips a corner: top, lower right, left, right, lower left and back to the top. The
    // edges cross and enclose a pentagon in the middle.
    POINT star[] = {{50, 0}, {79, 90}, {2, 35}, {97, 35}, {21, 90}};
    // WINDING fills wherever the winding number is not zero, ALTERNATE where a ray crosses an odd
    // number of edges. The pentagon, wound twice, is therefore filled in the first region and a
    // hole in the second.
    HRGN winding = CreatePolygonRgn(star, 5, WINDING);
    HRGN alternate = CreatePolygonRgn(star, 5, ALTERNATE);
    struct {
        int x, y;
        bool inWinding, inAlternate;
    } cases[] = {
        {50, 50, true, false},   // the pentagon in the middle is wound twice
        {50, 10, true, true},    // top point
        {10, 37, true, true},    // left point
        {5, 5, false, false},    // outside
        {50, 88, false, false},  // between the two lower points
    };
    for (auto& c : cases) {
        CHECK_EQ(PtInRegion(winding, c.x, c.y) != 0, c.inWinding);
        CHECK_EQ(PtInRegion(alternate, c.x, c.y) != 0, c.inAlternate);
    }
    DeleteObject(winding);
    DeleteObject(alternate);

    POINT square[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    HRGN sq = CreatePolygonRgn(square, 4, ALTERNATE);
    // The same square as a rectangle region. Both must cover pixels 10 to 19 each way, with 20
    // already outside.
    HRGN rc = CreateRectRgn(10, 10, 20, 20);
    struct {
        int x, y;
        bool in;
    } edges[] = {{10, 10, true}, {19, 19, true}, {20, 15, false}, {15, 20, false}, {9, 15, false}, {15, 9, false}};
    for (auto& e : edges) {
        CHECK_EQ(PtInRegion(sq, e.x, e.y) != 0, e.in);
        CHECK_EQ(PtInRegion(rc, e.x, e.y) != 0, e.in);
    }
    RECT box;
    // SIMPLEREGION means the polygon was reduced to a single rectangle.
    CHECK_EQ(GetRgnBox(sq, &box), SIMPLEREGION);
    CHECK(box.left == 10 && box.top == 10 && box.right == 20 && box.bottom == 20);
    CHECK(EqualRgn(sq, rc));
    DeleteObject(sq);
    DeleteObject(rc);
}

QW_CASE(gdi, combinergn_modes_results_and_boxes) {
    // Each row combines b with the fixed square {0, 0, 20, 20}. Taking {10, 10, 30, 30} away
    // leaves an L, which is complex but keeps the full box; taking {0, 0, 10, 20} away leaves one
    // rectangle, so that result is simple. For RGN_OR the point (25, 5) lies inside the box but
    // outside the region.
    struct {
        int mode;
        RECT b;
        int result;
        RECT box;
        POINT in, out;
    } cases[] = {
        {RGN_AND, {10, 10, 30, 30}, SIMPLEREGION, {10, 10, 20, 20}, {15, 15}, {5, 5}},
        {RGN_OR, {10, 10, 30, 30}, COMPLEXREGION, {0, 0, 30, 30}, {25, 25}, {25, 5}},
        {RGN_XOR, {10, 10, 30, 30}, COMPLEXREGION, {0, 0, 30, 30}, {5, 5}, {15, 15}},
        {RGN_DIFF, {10, 10, 30, 30}, COMPLEXREGION, {0, 0, 20, 20}, {5, 15}, {15, 15}},
        {RGN_DIFF, {0, 0, 10, 20}, SIMPLEREGION, {10, 0, 20, 20}, {15, 5}, {5, 5}},
        {RGN_AND, {40, 40, 50, 50}, NULLREGION, {0, 0, 0, 0}, {-100, -100}, {5, 5}},
    };
    for (auto& c : cases) {
        HRGN a = CreateRectRgn(0, 0, 20, 20);
        HRGN b = CreateRectRgn(c.b.left, c.b.top, c.b.right, c.b.bottom);
        // CombineRgn writes into an existing region, so dst needs a valid handle; its empty
        // contents are replaced.
        HRGN dst = CreateRectRgn(0, 0, 0, 0);
        CHECK_EQ(CombineRgn(dst, a, b, c.mode), c.result);
        RECT box;
        CHECK_EQ(GetRgnBox(dst, &box), c.result);
        // An empty result contains no point, so box and in are fillers in that row and are
        // skipped.
        if (c.result != NULLREGION) {
            CHECK(box.left == c.box.left && box.top == c.box.top && box.right == c.box.right &&
                  box.bottom == c.box.bottom);
            CHECK(PtInRegion(dst, c.in.x, c.in.y));
        }
        CHECK(!PtInRegion(dst, c.out.x, c.out.y));
        // The destination may be one of the sources.
        CHECK_EQ(CombineRgn(a, a, b, c.mode), c.result);
        // a now holds the combined region, which must equal the one built in a separate
        // destination.
        CHECK(EqualRgn(a, dst));
        DeleteObject(a);
        DeleteObject(b);
        DeleteObject(dst);
    }
    HRGN a = CreateRectRgn(0, 0, 20, 20);
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    // RGN_COPY uses the first source alone, so the second may be null.
    CHECK_EQ(CombineRgn(copy, a, nullptr, RGN_COPY), SIMPLEREGION);
    CHECK(EqualRgn(copy, a));
    DeleteObject(a);
    DeleteObject(copy);
}

namespace {
struct TextCanvas : Canvas {
    HGDIOBJ oldFont;
    TextCanvas(int w, int h) : Canvas(w, h) {
        // A stock font is not ours to delete; it just has to leave the DC again.
        oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
    }
    // Runs before ~Canvas, while the DC still exists.
    ~TextCanvas() { SelectObject(dc, oldFont); }
    // ink() sees everything drawn since the last white fill, so this must come between two
    // measured draws.
    void clear() {
        RECT r{0, 0, w, h};
        FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
    }
};
}  // namespace

QW_CASE(gdi, drawtext_single_line_centres_in_both_directions) {
    TextCanvas c(200, 80);
    TEXTMETRICA tm;
    CHECK(GetTextMetricsA(c.dc, &tm));
    // Brackets reach from the ascent down into the descent, so the ink is as tall as the line.
    const char* text = "[Hg]";
    // Centred on (100, 40), the middle of the canvas.
    RECT r{20, 10, 180, 70};
    int ret = DrawTextA(c.dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    RECT ink = c.ink();
    CHECK(ink.right > ink.left);
    // Sums of opposite edges avoid halves: a centre of 100 becomes 200, and the tolerance of 4 is
    // two pixels.
    int inkX2 = ink.left + ink.right, inkY2 = ink.top + ink.bottom;  // doubled centres
    CHECK(inkX2 >= 200 - 4 && inkX2 <= 200 + 4);
    CHECK(inkY2 >= 80 - 4 && inkY2 <= 80 + 4);
    // With DT_VCENTER the result is the distance from the top to the bottom of the text.
    int top = (r.bottom - r.top - tm.tmHeight) / 2;
    // With a tmHeight of 16, top is (60 - 16) / 2 = 22 and the result should be 38, give or take a
    // pixel of rounding.
    CHECK(ret >= top + tm.tmHeight - 1 && ret <= top + tm.tmHeight + 1);

    c.clear();
    RECT multi{20, 10, 180, 70};
    CHECK_EQ(DrawTextA(c.dc, text, -1, &multi, DT_CENTER | DT_VCENTER), tm.tmHeight);
    ink = c.ink();
    // At a height of 16 the ink must start above 18, while vertically centred text would start
    // near 32.
    CHECK(ink.top >= 10 && ink.top < 10 + tm.tmHeight / 2);  // DT_VCENTER needs DT_SINGLELINE

    c.clear();
    RECT plain{20, 10, 180, 70};
    CHECK_EQ(DrawTextA(c.dc, text, -1, &plain, DT_LEFT | DT_TOP | DT_SINGLELINE), tm.tmHeight);
    ink = c.ink();
    // Three pixels of slack for the blank space a glyph may have on its left.
    CHECK(ink.left >= 20 && ink.left <= 23);
}

QW_CASE(gdi, drawtext_wordbreak_and_calcrect) {
    TextCanvas c(120, 200);
    TEXTMETRICA tm;
    CHECK(GetTextMetricsA(c.dc, &tm));
    const char* text = "one two three four five six seven";
    SIZE whole;
    CHECK(GetTextExtentPoint32A(c.dc, text, (int)strlen(text), &whole));

    // Starts empty; DT_CALCRECT moves the right and bottom edges out to fit the text and keeps the
    // left and top.
    RECT calc{10, 10, 10, 10};
    int h = DrawTextA(c.dc, text, -1, &calc, DT_SINGLELINE | DT_CALCRECT);
    CHECK_EQ(h, tm.tmHeight);
    CHECK_EQ(calc.right - calc.left, whole.cx);
    CHECK_EQ(calc.bottom - calc.top, tm.tmHeight);
    CHECK(calc.left == 10 && calc.top == 10);
    RECT none = c.ink();
    CHECK(none.right == none.left);  // measuring draws nothing

    // 80 pixels wide. The width limits the wrapping, while the bottom edge is computed.
    RECT wrap{10, 10, 90, 10};
    int wrapped = DrawTextA(c.dc, text, -1, &wrap, DT_WORDBREAK | DT_CALCRECT);
    CHECK(wrapped >= 3 * tm.tmHeight);
    CHECK_EQ(wrapped % tm.tmHeight, 0);
    CHECK_EQ(wrap.bottom - wrap.top, wrapped);
    CHECK(wrap.right <= 90 && wrap.right > 10);  // never wider than asked
    CHECK_EQ(wrap.left, 10);

    RECT draw{10, 10, 90, 190};
    // Same text and width as the measurement, so drawing must break the lines in the same places
    // and return the same height.
    CHECK_EQ(DrawTextA(c.dc, text, -1, &draw, DT_WORDBREAK), wrapped);
    RECT ink = c.ink();
    CHECK(ink.top >= 10 && ink.bottom <= 10 + wrapped);
    // Ink taller than two lines shows that a third line was really drawn.
    CHECK(ink.bottom - ink.top > 2 * tm.tmHeight);
    CHECK(ink.right <= 90);

    // An explicit line break makes two lines even without DT_WORDBREAK.
    RECT two{0, 0, 100, 0};
    // The pair \r\n counts as one break; taken as two it would give three lines.
    CHECK_EQ(DrawTextA(c.dc, "a\r\nb", -1, &two, DT_CALCRECT), 2 * tm.tmHeight);
}
