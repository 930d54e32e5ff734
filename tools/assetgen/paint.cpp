/*
 * Turns the text parameters of a picture into typed values and supplies the drawing helpers that
 * painters share. Params looks keys up through find, which notes each key asked for; bad values
 * are collected as errors while the caller gets its fallback, so painting goes on and the caller
 * checks errors() and unused() afterwards. Painters() builds the name-to-function table once. The
 * cairo helpers split into those that only add a path (Ellipse, RoundedRect) and those that paint,
 * and both text functions measure through one layout builder.
 */
#include "paint.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <cstdlib>

namespace assetgen {

// The key is noted even when it is absent. The pointer leads into the caller's map, which must
// outlive this object.
const std::string* Params::find(const std::string& key) {
    used_.insert(key);
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

// Does not mark the key as read, so a painter that tests a key must still fetch it, or unused()
// will list it.
bool Params::has(const std::string& key) const { return values_.count(key) != 0; }

std::string Params::str(const std::string& key, const std::string& fallback) {
    const std::string* v = find(key);
    return v ? *v : fallback;
}

double Params::num(const std::string& key, double fallback) {
    const std::string* v = find(key);
    if (!v) return fallback;
    char* end = nullptr;
    double d = std::strtod(v->c_str(), &end);
    // The whole text must be a number: "12px" stops at the p and gives the fallback. Empty text
    // needs its own test, because strtod then leaves end at the terminator as a full match would.
    if (v->empty() || *end) {
        error(key + "=" + *v + " is not a number");
        return fallback;
    }
    return d;
}

Colour Params::colour(const std::string& key, const Colour& fallback) {
    const std::string* v = find(key);
    if (!v) return fallback;
    if (auto c = ParseColour(*v)) return *c;
    error(key + "=" + *v + " is not a colour");
    return fallback;
}

// A non-empty fallback also fixes how many numbers are required; an empty one accepts any count.
std::vector<double> Params::nums(const std::string& key, const std::vector<double>& fallback) {
    const std::string* v = find(key);
    if (!v) return fallback;
    std::vector<double> out;
    const char* p = v->c_str();
    while (*p) {
        char* end = nullptr;
        double d = std::strtod(p, &end);
        // No number starts here. Leaving p on the bad character is what makes the test after the
        // loop report it.
        if (end == p) break;
        out.push_back(d);
        p = end;
        if (*p == ',') ++p;
        else if (*p) break;
    }
    if (*p || (!fallback.empty() && out.size() != fallback.size())) {
        error(key + "=" + *v + " needs " + std::to_string(fallback.size()) + " comma-separated numbers");
        return fallback;
    }
    return out;
}

std::vector<std::string> Params::unused() const {
    std::vector<std::string> out;
    for (const auto& [k, v] : values_)
        if (!used_.count(k)) out.push_back(k);
    return out;
}

const Painter* PainterRegistry::find(const std::string& name) const {
    auto it = painters_.find(name);
    return it == painters_.end() ? nullptr : &it->second;
}

const PainterRegistry& Painters() {
    // Built on the first call and constant afterwards, so pointers from find stay valid. The
    // Register functions run inside this initialiser and must not call Painters() themselves. When
    // two add the same name, the later one wins.
    static const PainterRegistry registry = [] {
        PainterRegistry r;
        RegisterCommonPainters(r);
        RegisterSkinPainters(r);
        RegisterPagesPainters(r);
        RegisterPagesTownPainters(r);
        RegisterPagesPhonePainters(r);
        RegisterScenePainters(r);
        RegisterRolePainters(r);
        RegisterCollectionPainters(r);
        return r;
    }();
    return registry;
}

void SetColour(cairo_t* cr, const Colour& c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

Colour Hex(uint32_t v) { return Colour::rgb8((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF); }

// The scale is undone before the caller strokes, so the outline keeps an even width although the
// radii differ. Neither radius may be zero, since cairo rejects a scale of zero.
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

void Glow(cairo_t* cr, double cx, double cy, double rx, double ry, const Colour& c, double a) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, a);
    cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, g);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Caps the radius at half the shorter side so the corner arcs cannot overlap: 20 x 10 with r =
    // 8 gets 5 and becomes a pill.
    r = std::min(r, std::min(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void FillGradient(cairo_t* cr, double y, double h, const Colour& top, const Colour& bottom) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, g);
    // Fills the path the caller has already set and keeps it, so the caller can stroke or clip the
    // same shape next.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
}

namespace {

// The caller owns the layout and must release it with g_object_unref.
PangoLayout* makeLayout(cairo_t* cr, const std::string& text, const TextStyle& style) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    cairo_font_options_t* opts = cairo_font_options_create();
    // Full hinting keeps small Chinese labels on whole pixels.
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_FULL);
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), opts);
    cairo_font_options_destroy(opts);
    PangoFontDescription* desc = pango_font_description_from_string(style.font.c_str());
    // An absolute size is in device units rather than points, so size = 12 means 12 pixels. Size
    // and weight set here override any in the font string.
    pango_font_description_set_absolute_size(desc, style.size * PANGO_SCALE);
    pango_font_description_set_weight(desc, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    pango_layout_set_text(layout, text.c_str(), -1);
    return layout;
}

}  // namespace

void TextSize(cairo_t* cr, const std::string& text, const TextStyle& style, double& w, double& h) {
    PangoLayout* layout = makeLayout(cr, text, style);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    w = ink.width;
    h = ink.height;
    g_object_unref(layout);
}

void DrawTextCentred(cairo_t* cr, const std::string& text, const TextStyle& style, double cx, double cy) {
    PangoLayout* layout = makeLayout(cr, text, style);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    // The ink box may start away from the layout's origin, so its offset is subtracted. With cx =
    // 100, width 31 and offset 2, the ink starts at 85 and the origin is 83. Rounding keeps glyphs
    // on whole pixels.
    double x = std::round(cx - ink.width / 2.0) - ink.x;
    double y = std::round(cy - ink.height / 2.0) - ink.y;
    cairo_move_to(cr, x, y);
    SetColour(cr, style.colour);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

StateLook LookFor(State state, const Colour& fill, const Colour* content) {
    // Ink on light parts, paper on dark ones.
    Colour text = content ? *content : (Luminance(fill) > 0.55 ? palette::ink : palette::paper);
    StateLook look;
    switch (state) {
        case State::Normal:
            look.top = Lighter(fill, 0.22);
            look.bottom = fill;
            look.outline = Darker(fill, 0.28);
            look.content = text;
            break;
        case State::Over:
            look.top = Lighter(fill, 0.42);
            look.bottom = Lighter(fill, 0.18);
            look.outline = palette::gold;
            look.content = text;
            break;
        case State::Down:
            // The top is darker than the bottom, the reverse of the normal gradient, so the part
            // looks pressed in.
            look.top = Darker(fill, 0.18);
            look.bottom = Darker(fill, 0.06);
            look.outline = Darker(fill, 0.4);
            look.content = text;
            look.shift = 1;
            break;
        case State::Disabled: {
            // Applied to the same four colours as the normal state, so a disabled part keeps its
            // shading, only greyer and fainter.
            auto dim = [](const Colour& c) { return Mix(Desaturate(c, 1.0), palette::surface, 0.5); };
            look.top = dim(Lighter(fill, 0.22));
            look.bottom = dim(fill);
            look.outline = dim(Darker(fill, 0.28));
            look.content = dim(text);
            break;
        }
    }
    return look;
}

}  // namespace assetgen
