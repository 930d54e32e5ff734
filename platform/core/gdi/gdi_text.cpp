// Fonts and text through Pango: CreateFont with Windows' height and width rules, text
// metrics and extents, TextOut, ExtTextOut and DrawText with their format flags.
#include "gdi_internal.h"
#include "qw_seams.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qwgdi {

Font::~Font() {
    if (desc) pango_font_description_free(desc);
    if (ctx) g_object_unref(ctx);
}

}  // namespace qwgdi

using namespace qwgdi;

namespace {

PangoFontMap* fontMap() {
    static PangoFontMap* m = [] {
        PangoFontMap* fm = pango_cairo_font_map_new();
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(fm), 96.0);
        return fm;
    }();
    return m;
}

PangoLanguage* chinese() { return pango_language_from_string("zh-cn"); }

PangoContext* measureContext() {
    static PangoContext* c = [] {
        PangoContext* x = pango_font_map_create_context(fontMap());
        pango_context_set_language(x, chinese());
        return x;
    }();
    return c;
}

std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    return s;
}

// Windows faces -> fontconfig family lists; the first installed family wins, and the
// CJK families come first so Latin and Chinese share one font's metrics.
const char* familiesFor(const std::string& faceUtf8, BYTE pitchAndFamily) {
    static const char* kSerif =
        "Noto Serif CJK SC,Source Han Serif SC,AR PL UMing CN,WenQuanYi Zen Hei,Noto Sans CJK SC,serif";
    static const char* kSans =
        "Noto Sans CJK SC,Source Han Sans SC,WenQuanYi Zen Hei,WenQuanYi Micro Hei,Droid Sans Fallback,sans-serif";
    static const char* kMono = "WenQuanYi Zen Hei Mono,Noto Sans Mono CJK SC,WenQuanYi Zen Hei,monospace";
    std::string f = lowerAscii(faceUtf8);
    static const char* serif[] = {"宋体", "新宋体", "仿宋", "仿宋_gb2312", "楷体", "楷体_gb2312", "simsun",
                                  "nsimsun", "fangsong", "kaiti", "times new roman", "serif"};
    static const char* mono[] = {"fixedsys", "terminal", "courier", "courier new", "consolas", "monospace"};
    // The exec charset turns these literals into GBK; compare in UTF-8 instead.
    for (const char* s : serif) {
        std::string u = gbkToUtf8(s, std::strlen(s));
        if (f == u) return kSerif;
    }
    for (const char* s : mono)
        if (f == s) return kMono;
    if (f.empty()) {
        if ((pitchAndFamily & 0x03) == FIXED_PITCH || (pitchAndFamily & 0xF0) == FF_MODERN) return kMono;
        if ((pitchAndFamily & 0xF0) == FF_ROMAN) return kSerif;
    }
    return kSans;  // 黑体, 微软雅黑, MS Shell Dlg, System and anything unknown
}

void realize(Font* f) {
    if (f->realized) return;
    f->realized = true;
    const LOGFONTA& lf = f->lf;
    std::string face = gbkToUtf8(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    f->desc = pango_font_description_new();
    pango_font_description_set_family(f->desc, familiesFor(face, lf.lfPitchAndFamily));
    int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::clamp<int>(lf.lfWeight, 100, 1000);
    pango_font_description_set_weight(f->desc, static_cast<PangoWeight>(weight));
    pango_font_description_set_style(f->desc, lf.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);

    // Ascent and descent per pixel of em, read at a large size for precision.
    pango_font_description_set_absolute_size(f->desc, 100.0 * PANGO_SCALE);
    PangoFontMetrics* m = pango_context_get_metrics(measureContext(), f->desc, chinese());
    double a = pango_font_metrics_get_ascent(m) / (double)PANGO_SCALE / 100.0;
    double d = pango_font_metrics_get_descent(m) / (double)PANGO_SCALE / 100.0;
    pango_font_metrics_unref(m);
    if (a <= 0 || a + d <= 0) a = 0.88, d = 0.12;

    // Negative height: character (em) height; positive: cell height; 0: a 16-pixel cell.
    // Heights beyond a few thousand pixels are cut, keeping line arithmetic in range.
    int cell = lf.lfHeight > 0 ? std::min<LONG>(lf.lfHeight, 4096) : (lf.lfHeight == 0 ? 16 : 0);
    double em = cell ? cell / (a + d) : -(double)lf.lfHeight;
    if (em > 4096) em = 4096;
    f->em = em;
    f->ascent = static_cast<int>(std::lround(a * em));
    f->height = cell ? cell : static_cast<int>(std::lround((a + d) * em));
    if (f->ascent > f->height) f->ascent = f->height;
    f->descent = f->height - f->ascent;
    f->internalLeading = std::max(0, f->height - static_cast<int>(std::lround(em)));
    // CJK fonts on Windows have half-em Latin cells, so the average character width is
    // half the em; a requested width narrows or widens the glyphs by that ratio.
    double natural = em / 2.0;
    LONG w = lf.lfWidth < 0 ? -lf.lfWidth : lf.lfWidth;
    f->scaleX = (w > 0 && natural > 0) ? w / natural : 1.0;
    f->aveCharWidth = w > 0 ? w : std::max(1, static_cast<int>(std::lround(natural)));
    f->maxCharWidth = std::max(1, static_cast<int>(std::lround(em * f->scaleX)));
    pango_font_description_set_absolute_size(f->desc, em * PANGO_SCALE);

    f->ctx = pango_font_map_create_context(fontMap());
    pango_context_set_language(f->ctx, chinese());
    pango_context_set_font_description(f->ctx, f->desc);
    cairo_font_options_t* opts = cairo_font_options_create();
    cairo_font_options_set_antialias(opts,
                                     lf.lfQuality == NONANTIALIASED_QUALITY ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_SLIGHT);
    // Linear advances, so narrowed text measures exactly what it draws.
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(f->ctx, opts);
    cairo_font_options_destroy(opts);
    // Layouts stay in unscaled units; drawing narrows or widens through the cairo
    // transformation, so measured widths are the layout's times scaleX.
}

Font* fontOf(DC* dc) {
    Font* f = dc->st.font ? dc->st.font : stockFont(SYSTEM_FONT);
    realize(f);
    return f;
}

struct Laid {
    PangoLayout* layout = nullptr;
    std::vector<int> widths;  // device pixels per line
    std::vector<int> offsets;  // logical x of each line, layout units
    int maxWidth = 0;
    ~Laid() {
        if (layout) g_object_unref(layout);
    }
};

void stripBreaks(std::string& s) {
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n'; }), s.end());
}

// Lays out UTF-8 text; wrapWidth < 0 = no wrapping.
void layOut(Font* f, const std::string& text, int wrapWidth, int underlineStart, int underlineEnd, bool expandTabs,
            Laid& out) {
    out.layout = pango_layout_new(f->ctx);
    pango_layout_set_font_description(out.layout, f->desc);
    pango_layout_set_text(out.layout, text.data(), static_cast<int>(text.size()));
    PangoAttrList* attrs = pango_attr_list_new();
    if (f->lf.lfUnderline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (f->lf.lfStrikeOut) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    if (underlineStart >= 0 && underlineEnd > underlineStart) {
        PangoAttribute* u = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        u->start_index = static_cast<guint>(underlineStart);
        u->end_index = static_cast<guint>(underlineEnd);
        pango_attr_list_insert(attrs, u);
    }
    pango_layout_set_attributes(out.layout, attrs);
    pango_attr_list_unref(attrs);
    if (expandTabs) {
        // Tab stops every eight average characters.
        PangoTabArray* tabs = pango_tab_array_new(1, TRUE);
        pango_tab_array_set_tab(tabs, 0, PANGO_TAB_LEFT,
                                std::max(1, static_cast<int>(std::lround(8 * f->aveCharWidth / f->scaleX))));
        pango_layout_set_tabs(out.layout, tabs);
        pango_tab_array_free(tabs);
    }
    if (wrapWidth >= 0) {
        double units = std::max(1.0, wrapWidth / f->scaleX * PANGO_SCALE);
        pango_layout_set_width(out.layout, static_cast<int>(units));
        pango_layout_set_wrap(out.layout, PANGO_WRAP_WORD_CHAR);
    }
    int n = pango_layout_get_line_count(out.layout);
    for (int i = 0; i < n; i++) {
        PangoLayoutLine* line = pango_layout_get_line_readonly(out.layout, i);
        PangoRectangle logical;
        pango_layout_line_get_extents(line, nullptr, &logical);
        int w = static_cast<int>(std::lround(logical.width * f->scaleX / PANGO_SCALE));
        out.widths.push_back(w);
        out.offsets.push_back(logical.x);
        out.maxWidth = std::max(out.maxWidth, w);
    }
}

void setColour(cairo_t* cr, COLORREF c) {
    cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
}

// Cairo context on a target, clipped to its clip region and optionally a rectangle
// (surface coordinates).
cairo_t* contextFor(Target& t, const cairo_rectangle_int_t* extra) {
    cairo_t* cr = cairo_create(t.surface);
    cairo_region_t* clip = cairo_region_copy(t.clip);
    if (extra) cairo_region_intersect_rectangle(clip, extra);
    int n = cairo_region_num_rectangles(clip);
    for (int i = 0; i < n; i++) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(clip, i, &r);
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    }
    cairo_clip(cr);
    cairo_region_destroy(clip);
    return cr;
}

// Draws line i of a layout with its cell's top-left corner at (x, y), surface coordinates.
void drawLine(cairo_t* cr, Font* f, const Laid& l, int i, int x, int y, DC* dc) {
    if (dc->st.bkMode == OPAQUE) {
        cairo_save(cr);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        setColour(cr, dc->st.bkColour);
        cairo_rectangle(cr, x, y, l.widths[i], f->height);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    cairo_save(cr);
    setColour(cr, dc->st.textColour);
    cairo_translate(cr, x, y + f->ascent);
    cairo_scale(cr, f->scaleX, 1.0);
    cairo_move_to(cr, -l.offsets[i] / (double)PANGO_SCALE, 0);
    pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(l.layout, i));
    cairo_restore(cr);
}

void touchText(Target& t, Font* f, int x0, int y0, int x1, int y1) {
    // Ink may reach past the cells (italics, accents): mark a margin as changed too.
    int m = f->height;
    t.touch(x0 - m, y0 - m, x1 + m, y1 + m);
}

// Single-line text at (x, y) as TextOut places it; answers the width drawn.
int textOut(DC* dc, int x, int y, const char* s, int len, const RECT* clipRect, const INT* dx) {
    Font* f = fontOf(dc);
    std::string u = gbkToUtf8(s, static_cast<size_t>(len));
    stripBreaks(u);
    Laid l;
    layOut(f, u, -1, -1, -1, false, l);
    int width = l.widths.empty() ? 0 : l.widths[0];
    if (dx) {
        width = 0;
        for (int i = 0; i < len; i++) width += dx[i];
    }
    UINT al = dc->st.textAlign;
    if ((al & TA_CENTER) == TA_CENTER)
        x -= width / 2;
    else if (al & TA_RIGHT)
        x -= width;
    if ((al & TA_BASELINE) == TA_BASELINE)
        y -= f->ascent;
    else if (al & TA_BOTTOM)
        y -= f->height;
    Target t;
    if (!acquire(dc, t)) return width;
    cairo_rectangle_int_t cr{0, 0, 0, 0};
    if (clipRect) cr = {clipRect->left + t.ox, clipRect->top + t.oy, clipRect->right - clipRect->left,
                        clipRect->bottom - clipRect->top};
    cairo_t* c = contextFor(t, clipRect ? &cr : nullptr);
    if (!dx) {
        if (!l.widths.empty()) drawLine(c, f, l, 0, x + t.ox, y + t.oy, dc);
    } else {
        // Explicit advances: each character at its own place (a double-byte character
        // takes the advances of both its bytes).
        int pos = x;
        for (int i = 0; i < len;) {
            unsigned char b = static_cast<unsigned char>(s[i]);
            int n = (b > 0x80 && b < 0xFF && i + 1 < len) ? 2 : 1;
            std::string ch = gbkToUtf8(s + i, n);
            stripBreaks(ch);
            Laid one;
            layOut(f, ch, -1, -1, -1, false, one);
            if (!one.widths.empty()) drawLine(c, f, one, 0, pos + t.ox, y + t.oy, dc);
            for (int k = 0; k < n; k++) pos += dx[i + k];
            i += n;
        }
    }
    cairo_destroy(c);
    cairo_surface_flush(t.surface);
    touchText(t, f, x + t.ox, y + t.oy, x + t.ox + width, y + t.oy + f->height);
    return width;
}

}  // namespace

HFONT WINAPI CreateFontIndirectA(const LOGFONTA* lplf) {
    if (!lplf) return nullptr;
    QW_GDI_LOCK;
    auto* f = new Font();
    f->lf = *lplf;
    f->lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    return reinterpret_cast<HFONT>(registerObject(f));
}

HFONT WINAPI CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                         DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                         DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName) {
    LOGFONTA lf{};
    lf.lfHeight = cHeight;
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfWeight = cWeight;
    lf.lfItalic = bItalic ? 1 : 0;
    lf.lfUnderline = bUnderline ? 1 : 0;
    lf.lfStrikeOut = bStrikeOut ? 1 : 0;
    lf.lfCharSet = static_cast<BYTE>(iCharSet);
    lf.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
    lf.lfQuality = static_cast<BYTE>(iQuality);
    lf.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
    if (pszFaceName) {
        size_t n = strnlen(pszFaceName, LF_FACESIZE - 1);
        std::memcpy(lf.lfFaceName, pszFaceName, n);
        lf.lfFaceName[n] = '\0';
    }
    return CreateFontIndirectA(&lf);
}

BOOL WINAPI GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm) {
    QW_GDI_LOCK;
    DC* dc = lookupDC(hdc);
    if (!dc || !lptm) return FALSE;
    Font* f = fontOf(dc);
    TEXTMETRICA tm{};
    tm.tmHeight = f->height;
    tm.tmAscent = f->ascent;
    tm.tmDescent = f->descent;
    tm.tmInternalLeading = f->internalLeading;
    tm.tmExternalLeading = 0;
    tm.tmAveCharWidth = f->aveCharWidth;
    tm.tmMaxCharWidth = f->maxCharWidth;
    tm.tmWeight = f->lf.lfWeight <= 0 ? FW_NORMAL : f->lf.lfWeight;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = f->lf.lfItalic;
    tm.tmUnderlined = f->lf.lfUnderline;
    tm.tmStruckOut = f->lf.lfStrikeOut;
    // Low bit set means variable pitch (the documented inversion); TrueType vector font.
    tm.tmPitchAndFamily = static_cast<BYTE>(0x06 | (f->lf.lfPitchAndFamily & 0xF0) |
                                            ((f->lf.lfPitchAndFamily & 0x03) == FIXED_PITCH ? 0 : 1));
    tm.tmCharSet = GB2312_CHARSET;
    *lptm = tm;
    return TRUE;
}

BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl) {
    QW_GDI_LOCK;
    DC* dc = lookupDC(hdc);
    if (!dc || !psizl || c < 0 || (!lpString && c > 0)) return FALSE;
    Font* f = fontOf(dc);
    std::string u = gbkToUtf8(lpString, static_cast<size_t>(c));
    stripBreaks(u);
    Laid l;
    layOut(f, u, -1, -1, -1, false, l);
    psizl->cx = u.empty() ? 0 : l.maxWidth;
    psizl->cy = f->height;
    return TRUE;
}

BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c) {
    QW_GDI_LOCK;
    DC* dc = lookupDC(hdc);
    if (!dc || c < 0 || (!lpString && c > 0)) return FALSE;
    bool updateCp = dc->st.textAlign & TA_UPDATECP;
    if (updateCp) x = dc->st.pos.x, y = dc->st.pos.y;
    int w = c > 0 ? textOut(dc, x, y, lpString, c, nullptr, nullptr) : 0;
    if (updateCp) dc->st.pos.x += w;
    return TRUE;
}

BOOL WINAPI ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCSTR lpString, UINT c,
                        const INT* lpDx) {
    QW_GDI_LOCK;
    DC* dc = lookupDC(hdc);
    if (!dc || (!lpString && c > 0) || c > 0x7FFFFFFF) return FALSE;
    if ((options & ETO_OPAQUE) && lprect) {
        Target t;
        if (acquire(dc, t))
            fillRect(t, lprect->left + t.ox, lprect->top + t.oy, lprect->right + t.ox, lprect->bottom + t.oy,
                     toPixel(dc->st.bkColour), 0xF0);
    }
    if (c == 0) return TRUE;
    bool updateCp = dc->st.textAlign & TA_UPDATECP;
    if (updateCp) x = dc->st.pos.x, y = dc->st.pos.y;
    // The opaque rectangle already holds the background.
    int mode = dc->st.bkMode;
    if (options & ETO_OPAQUE) dc->st.bkMode = TRANSPARENT;
    int w = textOut(dc, x, y, lpString, static_cast<int>(c), (options & ETO_CLIPPED) ? lprect : nullptr, lpDx);
    dc->st.bkMode = mode;
    if (updateCp) dc->st.pos.x += w;
    return TRUE;
}

int WINAPI DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format) {
    QW_GDI_LOCK;
    DC* dc = lookupDC(hdc);
    if (!dc || !lprc || !lpchText) return 0;
    size_t len = cchText < 0 ? std::strlen(lpchText) : static_cast<size_t>(cchText);
    Font* f = fontOf(dc);
    bool single = format & DT_SINGLELINE;
    if (len == 0) {
        if (format & DT_CALCRECT) lprc->right = lprc->left, lprc->bottom = lprc->top;
        return 0;
    }
    std::string raw = gbkToUtf8(lpchText, len);
    if (single) stripBreaks(raw);
    // '&' marks the next character as underlined; "&&" is a plain '&'. Neither byte can
    // be part of a GBK double-byte character, so working on UTF-8 is safe.
    std::string u;
    int ulStart = -1, ulEnd = -1;
    if (format & DT_NOPREFIX) {
        u = raw;
    } else {
        u.reserve(raw.size());
        for (size_t i = 0; i < raw.size(); i++) {
            if (raw[i] == '&' && i + 1 < raw.size()) {
                i++;
                if (raw[i] != '&' && !(format & DT_HIDEPREFIX)) {
                    size_t n = 1;
                    while (i + n < raw.size() && (static_cast<unsigned char>(raw[i + n]) & 0xC0) == 0x80) n++;
                    ulStart = static_cast<int>(u.size());
                    ulEnd = ulStart + static_cast<int>(n);
                }
            } else if (raw[i] == '&') {
                continue;  // a lone '&' at the end shows nothing
            }
            u.push_back(raw[i]);
        }
    }
    int width = lprc->right - lprc->left;
    bool wrap = (format & DT_WORDBREAK) && !single;
    Laid l;
    layOut(f, u, wrap ? std::max(0, width) : -1, ulStart, ulEnd, format & DT_EXPANDTABS, l);
    int lines = static_cast<int>(l.widths.size());
    int lineH = f->height;
    int total = lines * lineH;
    if (format & DT_CALCRECT) {
        lprc->right = lprc->left + l.maxWidth;
        lprc->bottom = lprc->top + total;
        return total;
    }
    // Vertical placement exists only for single lines, as on Windows.
    int y0 = lprc->top;
    bool placed = single && (format & (DT_VCENTER | DT_BOTTOM));
    if (placed) {
        if (format & DT_VCENTER)
            y0 = lprc->top + (lprc->bottom - lprc->top - lineH) / 2;
        else
            y0 = lprc->bottom - lineH;
    }
    qw_log_text(dc->type == DCType::Window ? dc->hwnd : nullptr, lpchText, static_cast<int>(len), lprc,
                dc->st.textColour, format);
    Target t;
    if (acquire(dc, t)) {
        cairo_rectangle_int_t box{lprc->left + t.ox, lprc->top + t.oy, width, lprc->bottom - lprc->top};
        cairo_t* cr = contextFor(t, (format & DT_NOCLIP) ? nullptr : &box);
        int minX = INT32_MAX, maxX = INT32_MIN;
        for (int i = 0; i < lines; i++) {
            int x = lprc->left;
            if (format & DT_CENTER)
                x = lprc->left + (width - l.widths[i]) / 2;
            else if (format & DT_RIGHT)
                x = lprc->right - l.widths[i];
            minX = std::min(minX, x);
            maxX = std::max(maxX, x + l.widths[i]);
            drawLine(cr, f, l, i, x + t.ox, y0 + i * lineH + t.oy, dc);
        }
        cairo_destroy(cr);
        cairo_surface_flush(t.surface);
        if (lines > 0) touchText(t, f, minX + t.ox, y0 + t.oy, maxX + t.ox, y0 + total + t.oy);
    }
    return placed ? (y0 - lprc->top) + total : total;
}
