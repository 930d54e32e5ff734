// Object handles: selection, deletion rules, stock objects, device caps and what every
// call does with a wrong or deleted handle.
#include "gdi_fixture.h"

namespace {

// Each SelectObject returns the handle it pushes out, so the stock brush, a and b come back in
// turn. The last call puts the stock brush back, which leaves a and b unselected before they are
// deleted.
TEST(Objects, SelectObjectReturnsThePreviousObject) {
    MemCanvas c(4, 4);
    HBRUSH a = CreateSolidBrush(RGB(1, 1, 1));
    HBRUSH b = CreateSolidBrush(RGB(2, 2, 2));
    HGDIOBJ stock = SelectObject(c.dc, a);
    EXPECT_EQ(stock, GetStockObject(WHITE_BRUSH));  // a new DC's brush
    EXPECT_EQ(SelectObject(c.dc, b), (HGDIOBJ)a);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BRUSH), (HGDIOBJ)b);
    EXPECT_EQ(SelectObject(c.dc, stock), (HGDIOBJ)b);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BITMAP), (HGDIOBJ)c.bmp);
    EXPECT_EQ(GetObjectType(c.dc), (DWORD)OBJ_MEMDC);
    EXPECT_EQ(GetObjectType(a), (DWORD)OBJ_BRUSH);
    LOGBRUSH lb{};
    // GetObject returns the number of bytes it wrote, so the full size shows that lb was filled
    // before its colour is read.
    ASSERT_EQ(GetObject(a, sizeof lb, &lb), (int)sizeof lb);
    EXPECT_EQ(lb.lbColor, RGB(1, 1, 1));
    DeleteObject(a);
    DeleteObject(b);
}

// Bitmaps and brushes follow different rules here: deleting a selected bitmap is refused, while
// deleting a selected brush succeeds and the DC goes on painting with it.
TEST(Objects, DeletingWhileSelected) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 2, 2);
    HGDIOBJ oldBmp = SelectObject(dc, bmp);
    // A selected bitmap cannot be deleted and keeps working.
    EXPECT_FALSE(DeleteObject(bmp));
    // SetPixel returns the colour it stored, so any valid colour proves that the bitmap is still
    // there to draw on.
    EXPECT_NE(SetPixel(dc, 0, 0, RGB(5, 6, 7)), CLR_INVALID);
    // A bitmap lives in one DC at a time.
    HDC other = CreateCompatibleDC(screen);
    // The refused selection leaves other with the bitmap it was created with, so nothing has to be
    // put back before DeleteDC(other).
    EXPECT_EQ(SelectObject(other, bmp), nullptr);

    // A selected brush is deleted once it is deselected; the DC can still use it.
    HBRUSH br = CreateSolidBrush(RGB(9, 8, 7));
    HGDIOBJ oldBr = SelectObject(dc, br);
    EXPECT_TRUE(DeleteObject(br));
    // PATCOPY paints with the selected brush alone, so the colour read back next can only come
    // from the deleted brush.
    EXPECT_TRUE(PatBlt(dc, 0, 0, 2, 2, PATCOPY));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(9, 8, 7));
    EXPECT_EQ(GetObjectType(br), 0u);  // already gone for the program
    // This ends the last use of br. It must not be deleted again, because DeleteObject has already
    // accepted it.
    SelectObject(dc, oldBr);

    SelectObject(dc, oldBmp);
    // The same call failed above; it succeeds now because the line before took the bitmap out of
    // dc.
    EXPECT_TRUE(DeleteObject(bmp));
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));  // harmless
    EXPECT_NE(GetObjectType(GetStockObject(BLACK_BRUSH)), 0u);
    DeleteDC(other);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

// Makes deleted handles, a made-up one and one of the wrong type, then passes them on and expects
// each call's own failure value: FALSE, 0, nullptr, CLR_INVALID or ERROR. The live objects fill
// the other arguments, so the bad handle is the only reason to fail.
TEST(Objects, WrongAndDeletedHandlesFailCleanly) {
    HBRUSH deadBrush = CreateSolidBrush(0);
    DeleteObject(deadBrush);
    HDC deadDc = CreateCompatibleDC(nullptr);
    DeleteDC(deadDc);
    HRGN deadRgn = CreateRectRgn(0, 0, 1, 1);
    DeleteObject(deadRgn);
    HBITMAP deadBmp = CreateBitmap(2, 2, 1, 32, nullptr);
    DeleteObject(deadBmp);
    MemCanvas live(4, 4);
    HRGN rgn = CreateRectRgn(0, 0, 2, 2);
    HBRUSH brush = CreateSolidBrush(0);
    HDC garbage = reinterpret_cast<HDC>(static_cast<uintptr_t>(0x12345678));
    // This handle is live but names a brush. DeleteDC must refuse it without destroying the brush,
    // which the later loop passes and the calls after the loops still use.
    HDC brushAsDc = reinterpret_cast<HDC>(brush);
    RECT r{0, 0, 2, 2};
    SIZE sz{};
    TEXTMETRICA tm{};
    BITMAP bm{};
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    for (HDC bad : {deadDc, garbage, brushAsDc, (HDC) nullptr}) {
        EXPECT_EQ(SelectObject(bad, brush), nullptr);
        EXPECT_FALSE(BitBlt(bad, 0, 0, 1, 1, live.dc, 0, 0, SRCCOPY));
        // The bad DC is now the source instead of the destination, so both sides of a blit are
        // checked.
        EXPECT_FALSE(BitBlt(live.dc, 0, 0, 1, 1, bad, 0, 0, SRCCOPY));
        EXPECT_FALSE(StretchBlt(live.dc, 0, 0, 2, 2, bad, 0, 0, 1, 1, SRCCOPY));
        EXPECT_FALSE(PatBlt(bad, 0, 0, 1, 1, PATCOPY));
        EXPECT_EQ(FillRect(bad, &r, brush), 0);
        EXPECT_EQ(GetPixel(bad, 0, 0), CLR_INVALID);
        EXPECT_EQ(SetPixel(bad, 0, 0, 0), CLR_INVALID);
        EXPECT_EQ(DrawTextA(bad, "x", 1, &r, 0), 0);
        EXPECT_FALSE(TextOutA(bad, 0, 0, "x", 1));
        EXPECT_FALSE(GetTextExtentPoint32A(bad, "x", 1, &sz));
        EXPECT_FALSE(GetTextMetricsA(bad, &tm));
        // SetBkMode normally returns the previous mode, TRANSPARENT (1) or OPAQUE (2), so 0 can
        // only mean failure.
        EXPECT_EQ(SetBkMode(bad, TRANSPARENT), 0);
        EXPECT_EQ(SetTextColor(bad, 0), CLR_INVALID);
        EXPECT_EQ(SelectClipRgn(bad, rgn), ERROR);
        EXPECT_EQ(GetDeviceCaps(bad, BITSPIXEL), 0);
        EXPECT_FALSE(DeleteDC(bad));
        EXPECT_EQ(ReleaseDC(nullptr, bad), 0);
        EXPECT_EQ(CreateCompatibleBitmap(bad, 2, 2), nullptr);
    }
    // These calls take any kind of object, so the dead brush, region and bitmap can share one
    // list.
    for (HGDIOBJ bad : {(HGDIOBJ)deadBrush, (HGDIOBJ)deadRgn, (HGDIOBJ)deadBmp, (HGDIOBJ)garbage}) {
        EXPECT_FALSE(DeleteObject(bad));
        EXPECT_EQ(GetObject(bad, sizeof bm, &bm), 0);
        EXPECT_EQ(GetObjectType(bad), 0u);
        EXPECT_EQ(SelectObject(live.dc, bad), nullptr);
    }
    EXPECT_EQ(FillRect(live.dc, &r, deadBrush), 0);
    EXPECT_EQ(GetDIBits(live.dc, deadBmp, 0, 1, nullptr, &bi, DIB_RGB_COLORS), 0);
    // rgn is destination and source at once here, and it is used again below after the failed
    // call.
    EXPECT_EQ(CombineRgn(rgn, deadRgn, rgn, RGN_OR), ERROR);
    EXPECT_EQ(CombineRgn(deadRgn, rgn, rgn, RGN_OR), ERROR);
    EXPECT_FALSE(PtInRegion(deadRgn, 0, 0));
    EXPECT_EQ(GetRgnBox(deadRgn, &r), ERROR);
    EXPECT_FALSE(FillRgn(live.dc, deadRgn, brush));
    EXPECT_FALSE(FillRgn(live.dc, rgn, reinterpret_cast<HBRUSH>(rgn)));  // a region is no brush
    // Nothing of that touched the live canvas.
    EXPECT_EQ(inkCount(live), 0);
    DeleteObject(rgn);
    DeleteObject(brush);
}

// The memory DC has to report the same values as the screen DC it was made from: 96 dpi, and 32
// bits in one plane.
TEST(Objects, DeviceCapsOfTheScreen) {
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    for (HDC dc : {screen, mem}) {
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
        EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
        EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
        EXPECT_GT(GetDeviceCaps(dc, HORZRES), 0);
        EXPECT_GT(GetDeviceCaps(dc, VERTRES), 0);
    }
    EXPECT_EQ(GetObjectType(screen), (DWORD)OBJ_DC);
    DeleteDC(mem);
    // A DC from GetDC goes back through ReleaseDC, which returns 1 on success; the one from
    // CreateCompatibleDC needs DeleteDC.
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

TEST(Objects, BkModeAndColoursKeepWhatWasSet) {
    MemCanvas c(1, 1);
    EXPECT_EQ(GetBkMode(c.dc), OPAQUE);  // Windows' default
    EXPECT_EQ(SetBkMode(c.dc, TRANSPARENT), OPAQUE);
    // A rejected mode must also leave the old one in place, which the next line checks.
    EXPECT_EQ(SetBkMode(c.dc, 7), 0);  // no such mode
    EXPECT_EQ(GetBkMode(c.dc), TRANSPARENT);
    EXPECT_EQ(GetBkColor(c.dc), RGB(255, 255, 255));
    // The setter returns the colour it replaces, here the black text colour of a new DC.
    EXPECT_EQ(SetTextColor(c.dc, RGB(1, 2, 3)), RGB(0, 0, 0));
    EXPECT_EQ(GetTextColor(c.dc), RGB(1, 2, 3));
    EXPECT_EQ(GetStretchBltMode(c.dc), BLACKONWHITE);
}

}  // namespace
