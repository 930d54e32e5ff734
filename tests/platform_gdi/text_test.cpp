// Fonts and text: Windows' height and width rules, DrawText placement and formats,
// extents, GBK input. Checks look at where ink lands, not at exact glyph shapes.
#include "gdi_fixture.h"
#include "qw_seams.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// Does the work of inkCount for pixels that were already read back. The default background equals
// the canvas fill in the draw lambda of the TextCache test, so the two must change together.
int inkCountOf(const std::vector<COLORREF>& pixels, COLORREF background = RGB(241, 244, 250)) {
    int n = 0;
    for (COLORREF p : pixels) n += p != background;
    return n;
}

// The caller owns the returned font. Passing it to a Texter hands it over; otherwise the caller
// has to delete it.
HFONT makeFont(int height, int width = 0, int weight = FW_NORMAL, const char* face = "宋体") {
    return CreateFontA(height, width, 0, 0, weight, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

// A canvas with a font selected, transparent background and black text, ready for drawing and
// measuring. It takes over the font it is given. The destructor body runs before c is destroyed,
// so the DC still exists when the old font is put back, and the font is no longer selected when it
// is deleted.
struct Texter {
    MemCanvas c;
    HFONT font;
    HGDIOBJ old;
    TEXTMETRICA tm{};
    Texter(int w, int h, HFONT f) : c(w, h), font(f) {
        old = SelectObject(c.dc, font);
        SetBkMode(c.dc, TRANSPARENT);
        SetTextColor(c.dc, RGB(0, 0, 0));
        // The metrics are those of the font selected at this moment, so this has to follow
        // SelectObject. A test that selects another font can't go on using tm.
        GetTextMetricsA(c.dc, &tm);
    }
    ~Texter() {
        SelectObject(c.dc, old);
        DeleteObject(font);
    }
    // Measures without drawing. The length passed on is in bytes, which is two for each Chinese
    // character.
    SIZE extent(const char* s) {
        SIZE sz{};
        GetTextExtentPoint32A(c.dc, s, (int)std::strlen(s), &sz);
        return sz;
    }
};

// For -16 the cell height less the internal leading must be 16; for 16 the whole cell must be 16
// pixels high. In both cases ascent and descent add up to the cell, and a measured character is as
// high as the cell.
TEST(Font, HeightsFollowTheSignRule) {
    // Negative: character height (em) in pixels; positive: cell height.
    for (int h : {-12, -16, -24, 12, 16, 20}) {
        // A tiny canvas is enough, since this test only measures.
        Texter t(10, 10, makeFont(h));
        if (h < 0)
            EXPECT_EQ(t.tm.tmHeight - t.tm.tmInternalLeading, -h) << h;
        else
            EXPECT_EQ(t.tm.tmHeight, h) << h;
        EXPECT_EQ(t.tm.tmAscent + t.tm.tmDescent, t.tm.tmHeight) << h;
        EXPECT_EQ(t.extent("中").cy, t.tm.tmHeight) << h;
    }
}

TEST(Font, InkOfAChineseCharacterMatchesTheEmHeight) {
    Texter t(64, 64, makeFont(-32));
    RECT r{0, 0, 64, 64};
    DrawTextA(t.c.dc, "国", -1, &r, DT_NOPREFIX);
    RECT ink = inkBox(t.c);
    // The right and bottom of the ink box are exclusive, so the differences are sizes in pixels.
    // The upper limit of 33 allows one pixel over the em of 32, the lower one asks for three
    // quarters of it.
    int h = ink.bottom - ink.top, w = ink.right - ink.left;
    EXPECT_GE(h, 24);  // a full-width character fills most of its em square
    EXPECT_LE(h, 33);
    EXPECT_GE(w, 24);
    EXPECT_LE(w, 33);
}

TEST(Font, WidthNarrowsAndWidensGlyphs) {
    // A CJK character is two average-width cells wide.
    const char* text = "中文中文";
    struct Case {
        int width;
        // Four characters of two cells each: a cell width of 4 gives 4 * 2 * 4 = 32, and 12 gives
        // 96.
        int expectCx;  // four full-width characters
    } cases[] = {{4, 32}, {8, 64}, {12, 96}};
    int inkWidths[3];
    for (int i = 0; i < 3; i++) {
        Texter t(200, 40, makeFont(-16, cases[i].width));
        EXPECT_NEAR(t.extent(text).cx, cases[i].expectCx, 2) << cases[i].width;
        EXPECT_EQ(t.tm.tmAveCharWidth, cases[i].width);
        TextOutA(t.c.dc, 0, 0, text, (int)std::strlen(text));
        RECT ink = inkBox(t.c);
        inkWidths[i] = ink.right - ink.left;
        // Ink is narrower than the extent by the blank margins of the outer characters, so the
        // tolerance grows with the size: 32 / 8 + 2 = 6 pixels for the narrowest font and 96 / 8 +
        // 2 = 14 for the widest.
        EXPECT_NEAR(inkWidths[i], cases[i].expectCx, cases[i].expectCx / 8 + 2) << cases[i].width;
    }
    EXPECT_LT(inkWidths[0], inkWidths[1]);
    EXPECT_LT(inkWidths[1], inkWidths[2]);
    // Width 0 keeps the natural proportions: as for width = em / 2.
    Texter natural(200, 40, makeFont(-16, 0));
    // An em of 16 gives four characters of 16 pixels each, 64 in all.
    EXPECT_NEAR(natural.extent(text).cx, 64, 2);
}

TEST(Font, BoldPutsDownMoreInk) {
    Texter normal(120, 40, makeFont(-20, 0, FW_NORMAL, "黑体"));
    Texter bold(120, 40, makeFont(-20, 0, FW_BOLD, "黑体"));
    // Six bytes are three characters, so the literals in these tests have to reach the compiler's
    // output as GBK with two bytes per character.
    TextOutA(normal.c.dc, 0, 0, "粗体字", 6);
    TextOutA(bold.c.dc, 0, 0, "粗体字", 6);
    // Bold must exceed the normal ink by more than a tenth: with 200 normal pixels it needs over
    // 220. A font that ignored the weight would fail here.
    EXPECT_GT(inkCount(bold.c), inkCount(normal.c) * 11 / 10);
}

TEST(Font, FacesAndLogFontRoundTrip) {
    for (const char* face : {"宋体", "黑体", "微软雅黑", "MS Shell Dlg", "System", "NoSuchFace"}) {
        Texter t(80, 30, makeFont(-14, 0, FW_NORMAL, face));
        TextOutA(t.c.dc, 0, 0, "汉字", 4);
        EXPECT_GT(inkCount(t.c), 20) << face;  // every face reaches an installed CJK font
        LOGFONTA lf{};
        ASSERT_EQ(GetObject(t.font, sizeof lf, &lf), (int)sizeof lf);
        // The font reports the face that was asked for, even where another one is used for
        // drawing, as with NoSuchFace.
        EXPECT_STREQ(lf.lfFaceName, face);
        EXPECT_EQ(lf.lfHeight, -14);
    }
    char longFace[64];
    // Fills 63 bytes and leaves the last for the terminator, which makes a name well over the
    // LF_FACESIZE limit of 32.
    std::memset(longFace, 'x', sizeof longFace - 1);
    longFace[63] = '\0';
    HFONT f = makeFont(-12, 0, FW_NORMAL, longFace);
    LOGFONTA lf{};
    GetObject(f, sizeof lf, &lf);
    EXPECT_EQ(std::strlen(lf.lfFaceName), (size_t)LF_FACESIZE - 1);  // cut and terminated
    DeleteObject(f);
}

TEST(Font, TextIsAntialiased) {
    Texter t(60, 40, makeFont(-24));
    TextOutA(t.c.dc, 0, 0, "永", 2);
    // Counts pixels that are neither the text colour nor the background. Only partly covered glyph
    // edges can produce them.
    int grey = 0;
    for (COLORREF p : t.c.pixels())
        if (p != RGB(0, 0, 0) && p != RGB(255, 255, 255)) grey++;
    EXPECT_GT(grey, 10);
}

// Where DrawTextA puts one line of text in a 200x60 box, by format.
struct Placement {
    const char* name;
    UINT format;
    // The expected place is kept apart from the format flags because a flag may have no effect:
    // DT_VCENTER without DT_SINGLELINE is expected at the top.
    enum { Left, Centre, Right } h;
    enum { Top, Middle, Bottom } v;
};

// Holds no state; it only lets the test below run once for each Placement in the list.
class DrawTextPlacement : public ::testing::TestWithParam<Placement> {};

// Draws one short line, about 64 pixels wide, in the 200x60 box and checks its ink on both axes,
// its width and the height that DrawTextA returns.
TEST_P(DrawTextPlacement, InkLandsWhereTheFormatSays) {
    const Placement p = GetParam();
    Texter t(200, 60, makeFont(-16, 8));
    RECT r{0, 0, 200, 60};
    const char* text = "居中文字";
    SIZE sz = t.extent(text);
    int ret = DrawTextA(t.c.dc, text, -1, &r, p.format);
    RECT ink = inkBox(t.c);
    // inkBox is all zero when nothing was drawn, and the check for left placement would then pass,
    // so the test stops here.
    ASSERT_GT(ink.right, ink.left) << p.name;
    int cx = (ink.left + ink.right) / 2;
    int cellTop = p.v == Placement::Top ? 0 : p.v == Placement::Middle ? (60 - t.tm.tmHeight) / 2 : 60 - t.tm.tmHeight;
    switch (p.h) {
    case Placement::Left: EXPECT_LE(ink.left, 2) << p.name; break;
    // The middle of the ink is compared with the middle of the 200 pixel box, with room for uneven
    // margins around the glyphs.
    case Placement::Centre: EXPECT_NEAR(cx, 100, 2) << p.name; break;
    case Placement::Right: EXPECT_GE(ink.right, 200 - 2) << p.name; break;
    }
    EXPECT_GE(ink.top, cellTop) << p.name;
    EXPECT_LE(ink.bottom, cellTop + t.tm.tmHeight + 1) << p.name;
    EXPECT_NEAR(ink.right - ink.left, sz.cx, 3) << p.name;
    // Returned height: the line's height, or the offset to its bottom when placed.
    EXPECT_EQ(ret, cellTop + t.tm.tmHeight) << p.name;
}

// The two "needs singleline" cases show that vertical flags are ignored without DT_SINGLELINE,
// while DT_RIGHT works on its own.
INSTANTIATE_TEST_SUITE_P(
    Formats, DrawTextPlacement,
    ::testing::Values(Placement{"plain", 0, Placement::Left, Placement::Top},
                      Placement{"centre", DT_CENTER, Placement::Centre, Placement::Top},
                      Placement{"right", DT_RIGHT, Placement::Right, Placement::Top},
                      Placement{"centred box", DT_CENTER | DT_VCENTER | DT_SINGLELINE, Placement::Centre,
                                Placement::Middle},
                      Placement{"vcenter needs singleline", DT_VCENTER, Placement::Left, Placement::Top},
                      Placement{"bottom", DT_BOTTOM | DT_SINGLELINE, Placement::Left, Placement::Bottom},
                      Placement{"bottom needs singleline", DT_BOTTOM | DT_RIGHT, Placement::Right, Placement::Top}),
    [](const ::testing::TestParamInfo<Placement>& i) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "centred box"
        // becomes "centred_box". Names must still differ from each other after that.
        std::string n = i.param.name;
        for (char& c : n)
            if (!isalnum((unsigned char)c)) c = '_';
        return n;
    });

TEST(DrawText, WordBreakWrapsAndCalcRectMeasures) {
    Texter t(120, 200, makeFont(-16, 8));
    const char* text = "今天天气很好我们一起去公园散步吧";  // 16 characters, 256 px at 8 px per byte
    RECT r{0, 0, 120, 200};
    // DT_CALCRECT writes the measured size back into r: without wrapping it grows from 120 to
    // about 256 pixels. That is why r is set again before each later call, which would otherwise
    // wrap at the wrong width.
    int one = DrawTextA(t.c.dc, text, -1, &r, DT_CALCRECT);
    EXPECT_EQ(one, t.tm.tmHeight);  // no wrapping without DT_WORDBREAK
    EXPECT_NEAR(r.right, 256, 3);
    EXPECT_EQ(r.bottom, t.tm.tmHeight);
    EXPECT_EQ(inkCount(t.c), 0);  // measuring draws nothing

    r = {0, 0, 120, 200};
    int wrapped = DrawTextA(t.c.dc, text, -1, &r, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(wrapped % t.tm.tmHeight, 0);
    // Seven characters of 16 pixels fit into 120, so sixteen of them need at least three lines,
    // such as 7, 7 and 2.
    EXPECT_GE(wrapped / t.tm.tmHeight, 3);  // 256 px into 120 px lines
    EXPECT_LE(r.right, 120);
    EXPECT_EQ(r.bottom, wrapped);

    r = {0, 0, 120, 200};
    // Drawing must return the height that measuring gave for the same text, width and format.
    EXPECT_EQ(DrawTextA(t.c.dc, text, -1, &r, DT_WORDBREAK), wrapped);
    RECT ink = inkBox(t.c);
    EXPECT_LE(ink.right, 120);
    // Ink below the second line shows that the third was really drawn and not just counted.
    EXPECT_GT(ink.bottom, 2 * t.tm.tmHeight);

    // Latin words break at spaces.
    r = {0, 0, 60, 200};
    DrawTextA(t.c.dc, "aaaa bbbb cccc", -1, &r, DT_WORDBREAK | DT_CALCRECT);
    // Two words and a space are nine characters, about 72 pixels at 8 each. That is more than 60,
    // so each word gets its own line.
    EXPECT_EQ(r.bottom, 3 * t.tm.tmHeight);
}

TEST(DrawText, LineBreaksAndSingleLine) {
    Texter t(200, 100, makeFont(-16));
    RECT r{0, 0, 200, 100};
    // A carriage return with a line feed counts as one break, the same as a lone line feed, so
    // there are three lines and not four.
    EXPECT_EQ(DrawTextA(t.c.dc, "第一行\r\n第二行\n第三行", -1, &r, DT_CALCRECT), 3 * t.tm.tmHeight);
    r = {0, 0, 200, 100};
    // DT_SINGLELINE stops the line break from starting a new line, so the height stays at one.
    EXPECT_EQ(DrawTextA(t.c.dc, "第一行\r\n第二行", -1, &r, DT_SINGLELINE | DT_CALCRECT), t.tm.tmHeight);
    // The count limits the text; zero draws nothing.
    r = {0, 0, 200, 100};
    // The count is in bytes: 4 covers the first two characters, and the width must match theirs.
    DrawTextA(t.c.dc, "甲乙丙丁", 4, &r, DT_CALCRECT);
    EXPECT_EQ(r.right, t.extent("甲乙").cx);
    r = {0, 0, 200, 100};
    // Zero is a real length here, unlike -1, which means up to the terminator.
    EXPECT_EQ(DrawTextA(t.c.dc, "甲乙", 0, &r, 0), 0);
    EXPECT_EQ(inkCount(t.c), 0);
}

TEST(DrawText, ClipsToTheRectangleUnlessNoClip) {
    // Nine characters of about 16 pixels come to some 144, far more than the 30 pixel wide
    // rectangle used below. Unclipped ink therefore passes x = 60 and still ends inside the
    // canvas.
    const char* text = "很长很长的一行文字";
    for (UINT extra : {0u, (UINT)DT_NOCLIP}) {
        Texter t(200, 40, makeFont(-16));
        RECT r{10, 5, 40, 30};
        DrawTextA(t.c.dc, text, -1, &r, DT_SINGLELINE | extra);
        RECT ink = inkBox(t.c);
        if (extra)
            EXPECT_GT(ink.right, 60);
        else
            EXPECT_LE(ink.right, 40);
        // The text starts at the rectangle's left edge in both modes, so neither may put ink
        // before x = 10.
        EXPECT_GE(ink.left, 10);
    }
}

TEST(DrawText, PrefixCharacters) {
    Texter t(200, 40, makeFont(-16));
    struct Case {
        const char* text;
        UINT format;
        // Text whose plain extent the result has to match. GetTextExtentPoint32A gives an
        // ampersand no special meaning, so "A&B" here counts three characters.
        const char* sameWidthAs;
    } cases[] = {
        {"&File", 0, "File"},
        {"A&&B", 0, "A&B"},
        {"&File", DT_NOPREFIX, "&File"},
        {"&File", DT_HIDEPREFIX, "File"},
    };
    for (const auto& c : cases) {
        RECT r{0, 0, 200, 40};
        DrawTextA(t.c.dc, c.text, -1, &r, c.format | DT_CALCRECT | DT_SINGLELINE);
        // The rectangle starts at 0, so its right edge is the measured width. DT_HIDEPREFIX still
        // swallows the ampersand, and only DT_NOPREFIX keeps it.
        EXPECT_EQ(r.right, t.extent(c.sameWidthAs).cx) << c.text << " " << c.format;
    }
}

TEST(DrawText, OpaqueBackgroundAndColour) {
    Texter t(100, 30, makeFont(-16));
    // Texter has set the mode to TRANSPARENT, and the background colour would not show behind the
    // text without this.
    SetBkMode(t.c.dc, OPAQUE);
    SetBkColor(t.c.dc, RGB(0, 0, 255));
    SetTextColor(t.c.dc, RGB(255, 0, 0));
    RECT r{0, 0, 100, 30};
    DrawTextA(t.c.dc, "红字", -1, &r, 0);
    EXPECT_EQ(GetPixel(t.c.dc, 0, 0), RGB(0, 0, 255));                  // cell background
    EXPECT_EQ(GetPixel(t.c.dc, 90, 0), RGB(255, 255, 255));             // beyond the text
    EXPECT_EQ(GetPixel(t.c.dc, 0, t.tm.tmHeight), RGB(255, 255, 255));  // below the line
    // Looks for one fully covered pixel in pure red; glyph edges are blends with the blue behind
    // them and would not match.
    bool red = false;
    for (COLORREF p : t.c.pixels()) red |= p == RGB(255, 0, 0);
    EXPECT_TRUE(red);
}

TEST(DrawText, BrokenGbkIsDrawnSafely) {
    Texter t(100, 30, makeFont(-16));
    // A lead byte cut off at the end, a lone trail-range byte, an invalid pair.
    const char cut[] = {'\xD6', '\xD0', '\xD6', 0};  // 中 + half a character
    const char odd[] = {'\xFF', 'A', 0};
    const char bad[] = {'\x81', '\x7F', 0};
    RECT r{0, 0, 100, 30};
    // The half character at the end must add no width, so the string measures the same as the
    // whole character alone.
    DrawTextA(t.c.dc, cut, -1, &r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(r.right, t.extent("中").cx);
    for (const char* s : {odd, bad}) {
        r = {0, 0, 100, 30};
        // Only the height of one line is asked for, with no claim about which glyphs stand for the
        // broken bytes.
        EXPECT_EQ(DrawTextA(t.c.dc, s, -1, &r, 0), t.tm.tmHeight);
    }
}

TEST(TextOut, AlignmentAndCurrentPosition) {
    Texter t(200, 60, makeFont(-16));
    SIZE sz = t.extent("右对齐");
    // With TA_RIGHT the x given to TextOutA is the right edge of the text, so the ink ends near
    // 150 and starts one text width before it.
    SetTextAlign(t.c.dc, TA_RIGHT | TA_TOP);
    TextOutA(t.c.dc, 150, 10, "右对齐", 6);
    RECT ink = inkBox(t.c);
    EXPECT_LE(ink.right, 151);
    EXPECT_GE(ink.right, 150 - 4);
    EXPECT_NEAR(ink.left, 150 - sz.cx, 3);

    Texter u(200, 60, makeFont(-16));
    // With TA_UPDATECP the text starts at the current position and moves it on by the text's
    // width. The 0, 0 passed to TextOutA below is ignored.
    SetTextAlign(u.c.dc, TA_UPDATECP);
    MoveToEx(u.c.dc, 5, 5, nullptr);
    TextOutA(u.c.dc, 0, 0, "一二", 4);
    POINT cp{};
    // MoveToEx stores the position it replaces, which is how the test reads where the text ended.
    MoveToEx(u.c.dc, 0, 0, &cp);
    EXPECT_EQ(cp.x, 5 + u.extent("一二").cx);
    EXPECT_EQ(cp.y, 5);
    EXPECT_GE(inkBox(u.c).left, 5);
}

TEST(ExtTextOut, OpaqueRectangleAndClipping) {
    Texter t(100, 40, makeFont(-16));
    SetBkColor(t.c.dc, RGB(0, 255, 0));
    RECT r{10, 10, 30, 30};
    // ETO_OPAQUE fills the rectangle with the background colour even though the mode is
    // TRANSPARENT, and ETO_CLIPPED cuts the text, about 64 pixels wide, at x = 30.
    ASSERT_TRUE(ExtTextOutA(t.c.dc, 10, 10, ETO_OPAQUE | ETO_CLIPPED, &r, "宽宽宽宽", 8, nullptr));
    // The green fill differs from white and counts as ink, so the box must be the rectangle
    // itself.
    RECT ink = inkBox(t.c);
    EXPECT_EQ(ink.left, 10);
    EXPECT_EQ(ink.right, 30);
    EXPECT_EQ(ink.bottom, 30);
    EXPECT_EQ(GetPixel(t.c.dc, 29, 29), RGB(0, 255, 0));
}

// With its caches (font faces, laid-out and rasterised texts) the layer draws exactly
// what it draws matching every font and shaping every text afresh; and each case differs
// from the one before in one thing, so a text, font, rectangle, format or colour served
// from what came before shows up.
TEST(TextCache, DrawsWhatDrawingAfreshDraws) {
    struct Case {
        const char* face;
        int height, width, weight;
        bool underline;
        const char* text;
        RECT rect;
        UINT format;
        COLORREF colour;
        int bkMode;
    };
    const RECT cell{3, 2, 70, 34}, wide{0, 0, 90, 40};
    const Case cases[] = {
        {"宋体", 15, 7, FW_BOLD, false, "初一", cell, 0, RGB(40, 60, 200), TRANSPARENT},
        {"宋体", 15, 7, FW_BOLD, false, "初二", cell, 0, RGB(40, 60, 200), TRANSPARENT},
        {"宋体", 16, 7, FW_BOLD, false, "初二", cell, 0, RGB(40, 60, 200), TRANSPARENT},
        {"宋体", 16, 9, FW_BOLD, false, "初二", cell, 0, RGB(40, 60, 200), TRANSPARENT},
        {"微软雅黑", 16, 9, FW_BOLD, false, "初二", cell, 0, RGB(40, 60, 200), TRANSPARENT},
        {"微软雅黑", 16, 9, FW_NORMAL, false, "初二", cell, 0, RGB(40, 60, 200), TRANSPARENT},
        {"微软雅黑", 16, 9, FW_NORMAL, true, "初二", cell, 0, RGB(40, 60, 200), TRANSPARENT},
        {"微软雅黑", 16, 9, FW_NORMAL, true, "初二", cell, 0, RGB(200, 30, 10), TRANSPARENT},
        {"微软雅黑", 16, 9, FW_NORMAL, true, "初二", cell, 0, RGB(200, 30, 10), OPAQUE},
        {"微软雅黑", 16, 9, FW_NORMAL, false, "初二", {20, 2, 70, 34}, 0, RGB(200, 30, 10), OPAQUE},
        {"微软雅黑", 16, 9, FW_NORMAL, false, "初二", cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE, 0, TRANSPARENT},
        {"微软雅黑", 16, 9, FW_NORMAL, false, "初二", cell, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, 0, TRANSPARENT},
        {"黑体", -14, 0, FW_NORMAL, false, "很长很长的一行文字", {0, 0, 60, 40}, DT_WORDBREAK, 0, TRANSPARENT},
        {"黑体", -14, 0, FW_NORMAL, false, "很长很长的一行文字", wide, DT_WORDBREAK, 0, TRANSPARENT},
        {"黑体", -14, 0, FW_NORMAL, false, "很长很长的一行文字", wide, 0, 0, TRANSPARENT},
        {"黑体", -14, 0, FW_NORMAL, false, "&Open a&&b", wide, 0, 0, TRANSPARENT},
        {"黑体", -14, 0, FW_NORMAL, false, "&Open a&&b", wide, DT_NOPREFIX, 0, TRANSPARENT},
        {"黑体", -14, 0, FW_NORMAL, false, "&Open a&&b", wide, DT_HIDEPREFIX, 0, TRANSPARENT},
        {"黑体", -14, 0, FW_NORMAL, false, "一\r\n二", wide, 0, 0, TRANSPARENT},
        {"黑体", -14, 0, FW_NORMAL, false, "一\r\n二", wide, DT_SINGLELINE, 0, TRANSPARENT},
        {"黑体", -14, 0, FW_NORMAL, false, "a\tb", wide, 0, 0, TRANSPARENT},
        {"黑体", -14, 0, FW_NORMAL, false, "a\tb", wide, DT_EXPANDTABS, 0, TRANSPARENT},
        {"黑体", -14, 0, FW_NORMAL, false, "a\tb", {1, 1, 20, 40}, DT_EXPANDTABS | DT_NOCLIP, 0, TRANSPARENT},
    };
    // All that one case produces: the pixels, the returned height, the measured rectangle, the
    // extent and the font metrics. Two results are equal only if all of these agree.
    struct Drawn {
        std::vector<COLORREF> pixels;
        int height = 0;
        RECT calc{};
        SIZE extent{};
        TEXTMETRICA tm{};
        bool operator==(const Drawn& o) const {
            return pixels == o.pixels && height == o.height && EqualRect(&calc, &o.calc) && extent.cx == o.extent.cx &&
                   extent.cy == o.extent.cy && std::memcmp(&tm, &o.tm, sizeof tm) == 0;
        }
    };
    // Makes a new canvas and a new font for each call, so the only thing that can pass from one
    // case to the next is what the layer itself keeps.
    auto draw = [](const Case& c) {
        Drawn d;
        // The fill differs from the background colour set below, so an opaque case can be told
        // from a transparent one.
        MemCanvas canvas(100, 60, RGB(241, 244, 250));
        HFONT font = CreateFontA(c.height, c.width, 0, 0, c.weight, FALSE, c.underline, FALSE, GB2312_CHARSET,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                 c.face);
        HGDIOBJ old = SelectObject(canvas.dc, font);
        SetTextColor(canvas.dc, c.colour);
        SetBkColor(canvas.dc, RGB(250, 250, 120));
        SetBkMode(canvas.dc, c.bkMode);
        RECT r = c.rect;
        d.height = DrawTextA(canvas.dc, c.text, -1, &r, c.format);
        // DT_CALCRECT overwrites the rectangle it gets, so the measurement works on a copy of its
        // own, as r is for the drawing.
        d.calc = c.rect;
        DrawTextA(canvas.dc, c.text, -1, &d.calc, c.format | DT_CALCRECT);
        // One line through TextOut, and through ExtTextOut with its own advances.
        TextOutA(canvas.dc, 2, 40, c.text, 2);
        // One advance for each of the four bytes passed to ExtTextOutA. Each text needs at least
        // four bytes for that; the shortest, a, tab and b, reaches them with its terminator.
        INT dx[4] = {9, 9, 9, 9};
        ExtTextOutA(canvas.dc, 50, 40, 0, nullptr, c.text, 4, dx);
        GetTextExtentPoint32A(canvas.dc, c.text, (int)std::strlen(c.text), &d.extent);
        GetTextMetricsA(canvas.dc, &d.tm);
        d.pixels = canvas.pixels();
        SelectObject(canvas.dc, old);
        DeleteObject(font);
        return d;
    };
    // Turns caching on again however the test is left, so tests that run later in the same process
    // do not draw with it off.
    struct CachingOnAtExit {
        ~CachingOnAtExit() { qw_gdi_set_caching(true); }
    } restore;
    // The reference results are drawn first with caching off; each cached result is later compared
    // with the one at the same index.
    qw_gdi_set_caching(false);
    std::vector<Drawn> afresh;
    for (const Case& c : cases) afresh.push_back(draw(c));
    // If nothing were drawn at all, blank results would match blank ones, so the first reference
    // must show real ink.
    EXPECT_GT(inkCountOf(afresh[0].pixels), 20);
    qw_gdi_set_caching(true);
    // Twice through: the second time everything comes from the caches.
    for (int round = 0; round < 2; round++)
        for (size_t i = 0; i < std::size(cases); i++)
            EXPECT_TRUE(draw(cases[i]) == afresh[i]) << "case " << i << " (" << cases[i].text << "), round " << round;
    // The cases really differ from each other: none is drawn like the one before it, but
    // where only the face changed (machines may have one CJK font for all faces).
    for (size_t i = 1; i < std::size(cases); i++) {
        // Compares neighbours in the table, so the order of the cases matters: a new one must
        // differ visibly or in its measurements from the case before it and the case after it,
        // unless the face changes there.
        if (std::strcmp(cases[i].face, cases[i - 1].face) == 0) {
            EXPECT_FALSE(afresh[i] == afresh[i - 1]) << "case " << i;
        }
    }
}

}  // namespace
