// Fonts and text through Pango: CreateFont with Windows' height and width rules, text
// metrics and extents, TextOut, ExtTextOut and DrawText with their format flags.
#include "gdi_internal.h"
#include "qw_seams.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <unordered_map>

namespace qwgdi {

FontFace::~FontFace() {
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

bool g_caching = true;

// Matches the font through fontconfig and reads its metrics.
std::shared_ptr<FontFace> makeFace(const LOGFONTA& lf) {
    auto f = std::make_shared<FontFace>();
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
    return f;
}

// Every LOGFONT value can change the face, so all of them make the key (the face name
// only up to its end).
std::string faceKey(const LOGFONTA& lf) {
    LOGFONTA k = lf;
    size_t n = strnlen(lf.lfFaceName, LF_FACESIZE);
    std::memset(k.lfFaceName, 0, sizeof k.lfFaceName);
    std::memcpy(k.lfFaceName, lf.lfFaceName, n < LF_FACESIZE ? n : LF_FACESIZE - 1);
    return std::string(reinterpret_cast<const char*>(&k), sizeof k);
}

std::unordered_map<std::string, std::shared_ptr<const FontFace>>* facesMap() {
    static auto* m = new std::unordered_map<std::string, std::shared_ptr<const FontFace>>();
    return m;
}

std::shared_ptr<const FontFace> faceFor(const LOGFONTA& lf) {
    if (!g_caching) return makeFace(lf);
    auto* faces = facesMap();
    std::string key = faceKey(lf);
    auto it = faces->find(key);
    if (it != faces->end()) return it->second;
    // Bounded: faces no font and no cached layout holds any more go first.
    const size_t kMaxFaces = 64;
    if (faces->size() >= kMaxFaces)
        for (auto i = faces->begin(); i != faces->end();) i = i->second.use_count() == 1 ? faces->erase(i) : ++i;
    std::shared_ptr<const FontFace> f = makeFace(lf);
    (*faces)[key] = f;
    return f;
}

const FontFace& faceOf(Font* f) {
    if (!f->face) f->face = faceFor(f->lf);
    return *f->face;
}

Font* fontOf(DC* dc) {
    Font* f = dc->st.font ? dc->st.font : stockFont(SYSTEM_FONT);
    faceOf(f);
    return f;
}

// The ink of one laid-out line as coverage: drawn once, then put down in any colour on
// any target as often as the text is drawn again.
struct LineInk {
    cairo_surface_t* mask = nullptr;  // A8; null when the line has no ink
    int x = 0, y = 0;                 // mask origin from the line cell's top-left corner
    ~LineInk() {
        if (mask) cairo_surface_destroy(mask);
    }
};

struct Laid {
    PangoLayout* layout = nullptr;
    const FontFace* face = nullptr;  // the face it was laid out with, held by its font
    std::vector<int> widths;  // device pixels per line
    std::vector<int> offsets;  // logical x of each line, layout units
    int maxWidth = 0;
    mutable std::vector<std::unique_ptr<LineInk>> inks;  // per line, made on first draw
    Laid() = default;
    Laid(const Laid&) = delete;
    Laid& operator=(const Laid&) = delete;
    ~Laid() {
        if (layout) g_object_unref(layout);
    }
    const LineInk& ink(int line) const;
};
using LaidPtr = std::shared_ptr<const Laid>;

const LineInk& Laid::ink(int i) const {
    if (inks.size() != widths.size()) inks.resize(widths.size());
    if (inks[i]) return *inks[i];
    inks[i] = std::make_unique<LineInk>();
    LineInk& k = *inks[i];
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, i);
    PangoRectangle inkRect;
    pango_layout_line_get_extents(line, &inkRect, nullptr);
    if (inkRect.width <= 0 || inkRect.height <= 0) return k;
    // Device box of the ink, from the cell's top-left corner; the margin takes in what
    // antialiasing and hinting add around the outlines.
    const int margin = 3;
    double x0 = face->scaleX * (inkRect.x - offsets[i]) / PANGO_SCALE;
    double x1 = face->scaleX * (inkRect.x + inkRect.width - offsets[i]) / PANGO_SCALE;
    double y0 = face->ascent + inkRect.y / (double)PANGO_SCALE;
    double y1 = face->ascent + (inkRect.y + inkRect.height) / (double)PANGO_SCALE;
    k.x = static_cast<int>(std::floor(x0)) - margin;
    k.y = static_cast<int>(std::floor(y0)) - margin;
    // Wider or taller than any screen is never seen: what is beyond that is left out.
    const int kLongest = 16384;
    int w = std::min(static_cast<int>(std::ceil(x1)) + margin - k.x, kLongest);
    int h = std::min(static_cast<int>(std::ceil(y1)) + margin - k.y, kLongest);
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(mask);
        return k;
    }
    cairo_t* cr = cairo_create(mask);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    // Whole-pixel offsets only, so every glyph lands on the pixels it would cover drawn
    // straight onto the target.
    cairo_translate(cr, -k.x, -k.y + face->ascent);
    cairo_scale(cr, face->scaleX, 1.0);
    cairo_move_to(cr, -offsets[i] / (double)PANGO_SCALE, 0);
    pango_cairo_show_layout_line(cr, line);
    cairo_destroy(cr);
    cairo_surface_flush(mask);
    // Keep only the rows and columns that hold ink: every draw walks the mask.
    const uint8_t* px = cairo_image_surface_get_data(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (px[static_cast<size_t>(y) * stride + x]) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0) {
        cairo_surface_destroy(mask);
        return k;
    }
    int cw = right + 1 - left, ch = bottom + 1 - top;
    if (cw == w && ch == h) {
        k.mask = mask;
        return k;
    }
    cairo_surface_t* cropped = cairo_image_surface_create(CAIRO_FORMAT_A8, cw, ch);
    if (cairo_surface_status(cropped) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(cropped);
        k.mask = mask;
        return k;
    }
    uint8_t* out = cairo_image_surface_get_data(cropped);
    const int outStride = cairo_image_surface_get_stride(cropped);
    for (int y = 0; y < ch; y++)
        std::memcpy(out + static_cast<size_t>(y) * outStride, px + static_cast<size_t>(y + top) * stride + left, cw);
    cairo_surface_mark_dirty(cropped);
    cairo_surface_destroy(mask);
    k.mask = cropped;
    k.x += left;
    k.y += top;
    return k;
}

void stripBreaks(std::string& s) {
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n'; }), s.end());
}

// What a text call hands to Pango: UTF-8 text and the span of the underlined character.
struct Prepared {
    std::string text;
    int underlineStart = -1, underlineEnd = -1;
};

// Lays out UTF-8 text; wrapWidth < 0 = no wrapping.
LaidPtr shape(Font* f, const Prepared& in, int wrapWidth, bool expandTabs) {
    const FontFace& face = faceOf(f);
    auto out = std::make_shared<Laid>();
    out->face = &face;
    out->layout = pango_layout_new(face.ctx);
    pango_layout_set_font_description(out->layout, face.desc);
    pango_layout_set_text(out->layout, in.text.data(), static_cast<int>(in.text.size()));
    PangoAttrList* attrs = pango_attr_list_new();
    if (f->lf.lfUnderline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (f->lf.lfStrikeOut) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    if (in.underlineStart >= 0 && in.underlineEnd > in.underlineStart) {
        PangoAttribute* u = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        u->start_index = static_cast<guint>(in.underlineStart);
        u->end_index = static_cast<guint>(in.underlineEnd);
        pango_attr_list_insert(attrs, u);
    }
    pango_layout_set_attributes(out->layout, attrs);
    pango_attr_list_unref(attrs);
    if (expandTabs) {
        // Tab stops every eight average characters.
        PangoTabArray* tabs = pango_tab_array_new(1, TRUE);
        pango_tab_array_set_tab(tabs, 0, PANGO_TAB_LEFT,
                                std::max(1, static_cast<int>(std::lround(8 * face.aveCharWidth / face.scaleX))));
        pango_layout_set_tabs(out->layout, tabs);
        pango_tab_array_free(tabs);
    }
    if (wrapWidth >= 0) {
        double units = std::max(1.0, wrapWidth / face.scaleX * PANGO_SCALE);
        pango_layout_set_width(out->layout, static_cast<int>(units));
        pango_layout_set_wrap(out->layout, PANGO_WRAP_WORD_CHAR);
    }
    int n = pango_layout_get_line_count(out->layout);
    for (int i = 0; i < n; i++) {
        PangoLayoutLine* line = pango_layout_get_line_readonly(out->layout, i);
        PangoRectangle logical;
        pango_layout_line_get_extents(line, nullptr, &logical);
        int w = static_cast<int>(std::lround(logical.width * face.scaleX / PANGO_SCALE));
        out->widths.push_back(w);
        out->offsets.push_back(logical.x);
        out->maxWidth = std::max(out->maxWidth, w);
    }
    return out;
}

// How a call turns its GBK bytes into what Pango lays out; part of the cache key, so the
// same bytes prepared differently are different entries.
enum Prep : uint32_t { kPrepPlain = 1u << 31 };  // below it: DrawText's format bits that matter

// Laid-out texts by face, program text, preparation and layout parameters, most recently
// used first: a frame draws the same texts again and again, and converting, shaping and
// rasterising them is what text costs most. Keyed on the GBK bytes, so a repeated text
// is not even converted again.
class LayoutCache {
public:
    template <class PrepareFn>
    LaidPtr get(Font* f, uint32_t prep, const char* gbk, size_t len, int wrapWidth, bool expandTabs,
                PrepareFn&& prepare) {
        faceOf(f);
        const FontFace* facePtr = f->face.get();
        const int params[3] = {wrapWidth, expandTabs ? 1 : 0, static_cast<int>(prep)};
        key_.clear();
        key_.append(reinterpret_cast<const char*>(&facePtr), sizeof facePtr);
        key_.append(reinterpret_cast<const char*>(params), sizeof params);
        key_.append(gbk, len);
        auto it = index_.find(key_);
        if (it != index_.end()) {
            entries_.splice(entries_.begin(), entries_, it->second);
            return it->second->laid;
        }
        LaidPtr laid = shape(f, prepare(), wrapWidth, expandTabs);
        // The entry keeps its face alive, so the face's address in the key stays its own.
        entries_.push_front(Entry{key_, f->face, laid});
        index_[key_] = entries_.begin();
        if (entries_.size() > kCapacity) {
            index_.erase(entries_.back().key);
            entries_.pop_back();
        }
        return laid;
    }
    void clear() {
        index_.clear();
        entries_.clear();
    }

private:
    static constexpr size_t kCapacity = 512;
    struct Entry {
        std::string key;
        std::shared_ptr<const FontFace> face;
        LaidPtr laid;
    };
    std::list<Entry> entries_;
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
    std::string key_;  // reused: no allocation per lookup
};

LayoutCache& layouts() {
    static auto* c = new LayoutCache();
    return *c;
}

template <class PrepareFn>
LaidPtr layOut(Font* f, uint32_t prep, const char* gbk, size_t len, int wrapWidth, bool expandTabs,
               PrepareFn&& prepare) {
    if (!g_caching) return shape(f, prepare(), wrapWidth, expandTabs);
    return layouts().get(f, prep, gbk, len, wrapWidth, expandTabs, prepare);
}

// GBK text on one line, line breaks dropped.
Prepared plainLine(const char* gbk, size_t len) {
    Prepared p;
    p.text = gbkToUtf8(gbk, len);
    stripBreaks(p.text);
    return p;
}

LaidPtr layOutLine(Font* f, const char* gbk, size_t len) {
    return layOut(f, kPrepPlain, gbk, len, -1, false, [&] { return plainLine(gbk, len); });
}

// Each channel of an 0x00RRGGBB pixel times alpha / 255, rounded as the compositing of
// glyphs rounds it (red and blue side by side, then green).
inline uint32_t mulPixel(uint32_t p, uint32_t a) {
    uint32_t rb = (p & 0xFF00FF) * a + 0x800080;
    rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
    uint32_t g = (p & 0xFF00) * a + 0x8000;
    g = ((g + ((g >> 8) & 0xFF00)) >> 8) & 0xFF00;
    return rb | g;
}

// The pixels of the clip (surface coordinates) inside the box [x0, x1) x [y0, y1).
ClipRects drawArea(const Target& t, const cairo_rectangle_int_t* box, int x0, int y0, int x1, int y1) {
    if (box) {
        x0 = std::max(x0, box->x), y0 = std::max(y0, box->y);
        x1 = std::min(x1, box->x + box->width), y1 = std::min(y1, box->y + box->height);
    }
    return clipRects(t, x0, y0, x1, y1);
}

// Draws line i of a layout with its cell's top-left corner at (x, y), surface
// coordinates, inside box (null = the whole clip).
void drawLine(Target& t, const FontFace* f, const Laid& l, int i, int x, int y, DC* dc,
              const cairo_rectangle_int_t* box) {
    if (dc->st.bkMode == OPAQUE) {
        uint32_t bk = toPixel(dc->st.bkColour);
        for (const auto& r : drawArea(t, box, x, y, x + l.widths[i], y + f->height))
            for (int yy = r.y; yy < r.y + r.height; yy++)
                std::fill_n(t.px + static_cast<size_t>(yy) * t.stride + r.x, r.width, bk);
    }
    const LineInk& ink = l.ink(i);
    if (!ink.mask) return;
    const int mx = x + ink.x, my = y + ink.y;
    const int mw = cairo_image_surface_get_width(ink.mask), mh = cairo_image_surface_get_height(ink.mask);
    const uint8_t* mask = cairo_image_surface_get_data(ink.mask);
    const int mstride = cairo_image_surface_get_stride(ink.mask);
    const uint32_t colour = toPixel(dc->st.textColour);
    // The text colour through the coverage, over what is there. Neither part can pass
    // 255 per channel (colour * a + pixel * (255 - a), each rounded), so they add as is.
    for (const auto& r : drawArea(t, box, mx, my, mx + mw, my + mh)) {
        for (int yy = r.y; yy < r.y + r.height; yy++) {
            const uint8_t* m = mask + static_cast<size_t>(yy - my) * mstride + (r.x - mx);
            uint32_t* d = t.px + static_cast<size_t>(yy) * t.stride + r.x;
            // Eight mask bytes at a time: runs without ink are skipped whole.
            for (int k0 = 0; k0 < r.width; k0 += 8) {
                int n = std::min(8, r.width - k0);
                if (n == 8) {
                    uint64_t eight;
                    std::memcpy(&eight, m + k0, 8);
                    if (eight == 0) continue;
                }
                for (int k = k0; k < k0 + n; k++) {
                    uint32_t a = m[k];
                    if (a == 0) continue;
                    d[k] = a == 255 ? colour : mulPixel(colour, a) + mulPixel(d[k], 255 - a);
                }
            }
        }
    }
}

void touchText(Target& t, const FontFace* f, int x0, int y0, int x1, int y1) {
    // Ink may reach past the cells (italics, accents): mark a margin as changed too.
    int m = f->height;
    t.touch(x0 - m, y0 - m, x1 + m, y1 + m);
}

// Single-line text at (x, y) as TextOut places it; answers the width drawn.
int textOut(DC* dc, int x, int y, const char* s, int len, const RECT* clipRect, const INT* dx) {
    Font* font = fontOf(dc);
    const FontFace* f = font->face.get();
    LaidPtr l = layOutLine(font, s, static_cast<size_t>(len));
    int width = l->widths.empty() ? 0 : l->widths[0];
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
    cairo_rectangle_int_t box{0, 0, 0, 0};
    if (clipRect) box = {clipRect->left + t.ox, clipRect->top + t.oy, clipRect->right - clipRect->left,
                         clipRect->bottom - clipRect->top};
    const cairo_rectangle_int_t* boxOrNull = clipRect ? &box : nullptr;
    if (!dx) {
        if (!l->widths.empty()) drawLine(t, f, *l, 0, x + t.ox, y + t.oy, dc, boxOrNull);
    } else {
        // Explicit advances: each character at its own place (a double-byte character
        // takes the advances of both its bytes).
        int pos = x;
        for (int i = 0; i < len;) {
            unsigned char b = static_cast<unsigned char>(s[i]);
            int n = (b > 0x80 && b < 0xFF && i + 1 < len) ? 2 : 1;
            LaidPtr one = layOutLine(font, s + i, static_cast<size_t>(n));
            if (!one->widths.empty()) drawLine(t, f, *one, 0, pos + t.ox, y + t.oy, dc, boxOrNull);
            for (int k = 0; k < n; k++) pos += dx[i + k];
            i += n;
        }
    }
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
    Font* font = fontOf(dc);
    const FontFace* f = font->face.get();
    TEXTMETRICA tm{};
    tm.tmHeight = f->height;
    tm.tmAscent = f->ascent;
    tm.tmDescent = f->descent;
    tm.tmInternalLeading = f->internalLeading;
    tm.tmExternalLeading = 0;
    tm.tmAveCharWidth = f->aveCharWidth;
    tm.tmMaxCharWidth = f->maxCharWidth;
    tm.tmWeight = font->lf.lfWeight <= 0 ? FW_NORMAL : font->lf.lfWeight;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = font->lf.lfItalic;
    tm.tmUnderlined = font->lf.lfUnderline;
    tm.tmStruckOut = font->lf.lfStrikeOut;
    // Low bit set means variable pitch (the documented inversion); TrueType vector font.
    tm.tmPitchAndFamily = static_cast<BYTE>(0x06 | (font->lf.lfPitchAndFamily & 0xF0) |
                                            ((font->lf.lfPitchAndFamily & 0x03) == FIXED_PITCH ? 0 : 1));
    tm.tmCharSet = GB2312_CHARSET;
    *lptm = tm;
    return TRUE;
}

BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl) {
    QW_GDI_LOCK;
    DC* dc = lookupDC(hdc);
    if (!dc || !psizl || c < 0 || (!lpString && c > 0)) return FALSE;
    Font* f = fontOf(dc);
    psizl->cx = 0;
    if (c > 0) {
        LaidPtr l = layOutLine(f, lpString, static_cast<size_t>(c));
        if (pango_layout_get_character_count(l->layout) > 0) psizl->cx = l->maxWidth;
    }
    psizl->cy = f->face->height;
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
    Font* font = fontOf(dc);
    const FontFace* f = font->face.get();
    bool single = format & DT_SINGLELINE;
    if (len == 0) {
        if (format & DT_CALCRECT) lprc->right = lprc->left, lprc->bottom = lprc->top;
        return 0;
    }
    auto prepare = [&] {
        std::string raw = gbkToUtf8(lpchText, len);
        if (single) stripBreaks(raw);
        // '&' marks the next character as underlined; "&&" is a plain '&'. Neither byte can
        // be part of a GBK double-byte character, so working on UTF-8 is safe.
        Prepared p;
        if (format & DT_NOPREFIX) {
            p.text = std::move(raw);
            return p;
        }
        p.text.reserve(raw.size());
        for (size_t i = 0; i < raw.size(); i++) {
            if (raw[i] == '&' && i + 1 < raw.size()) {
                i++;
                if (raw[i] != '&' && !(format & DT_HIDEPREFIX)) {
                    size_t n = 1;
                    while (i + n < raw.size() && (static_cast<unsigned char>(raw[i + n]) & 0xC0) == 0x80) n++;
                    p.underlineStart = static_cast<int>(p.text.size());
                    p.underlineEnd = p.underlineStart + static_cast<int>(n);
                }
            } else if (raw[i] == '&') {
                continue;  // a lone '&' at the end shows nothing
            }
            p.text.push_back(raw[i]);
        }
        return p;
    };
    int width = lprc->right - lprc->left;
    bool wrap = (format & DT_WORDBREAK) && !single;
    const uint32_t prep = format & (DT_SINGLELINE | DT_NOPREFIX | DT_HIDEPREFIX);
    LaidPtr laid = layOut(font, prep, lpchText, len, wrap ? std::max(0, width) : -1, format & DT_EXPANDTABS, prepare);
    const Laid& l = *laid;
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
        const cairo_rectangle_int_t* boxOrNull = (format & DT_NOCLIP) ? nullptr : &box;
        int minX = INT32_MAX, maxX = INT32_MIN;
        for (int i = 0; i < lines; i++) {
            int x = lprc->left;
            if (format & DT_CENTER)
                x = lprc->left + (width - l.widths[i]) / 2;
            else if (format & DT_RIGHT)
                x = lprc->right - l.widths[i];
            minX = std::min(minX, x);
            maxX = std::max(maxX, x + l.widths[i]);
            drawLine(t, f, l, i, x + t.ox, y0 + i * lineH + t.oy, dc, boxOrNull);
        }
        if (lines > 0) touchText(t, f, minX + t.ox, y0 + t.oy, maxX + t.ox, y0 + total + t.oy);
    }
    return placed ? (y0 - lprc->top) + total : total;
}

void qw_gdi_set_caching(bool on) {
    QW_GDI_LOCK;
    g_caching = on;
    // Fonts already in use keep their faces; what is made from now on starts afresh.
    layouts().clear();
    facesMap()->clear();
}
