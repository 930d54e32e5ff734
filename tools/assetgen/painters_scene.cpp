// The scene player's pictures: the translucent dialog box and its blend mask, the page
// marker, the branch buttons, and the backgrounds of the town's places.
#include "paint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace assetgen {

namespace {

// Labels drawn into the pictures: Pango takes UTF-8, whatever the execution character set.
std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// cairo_rectangle adds to the current path and cairo_fill then paints and clears the whole of it,
// so a path still pending when this is called gets filled in this colour too. Callers that keep a
// path alive must drop it first.
void Rect(cairo_t* cr, double x, double y, double w, double h, const Colour& c, double a = 1) {
    cairo_rectangle(cr, x, y, w, h);
    SetColour(cr, c, a);
    cairo_fill(cr);
}

// A vertical gradient over a rectangle through evenly spaced colours.
void VBand(cairo_t* cr, double x, double y, double w, double h, std::initializer_list<Colour> stops) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
    // n is the number of stops and i the index of the one being added.
    int n = (int)stops.size(), i = 0;
    // The cast applies to i before the division, so three colours land at offsets 0, 0.5 and 1. A
    // single colour takes offset 0, which avoids dividing by n - 1 = 0.
    for (const Colour& c : stops) cairo_pattern_add_color_stop_rgb(g, n > 1 ? (double)i++ / (n - 1) : 0, c.r, c.g, c.b);
    cairo_rectangle(cr, x, y, w, h);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    // The context holds its own reference to the pattern while it is the source, so only ours is
    // dropped here.
    cairo_pattern_destroy(g);
}


// Fill in `fill`, outline one step darker: the flat style of the whole game.
void FillOutlined(cairo_t* cr, const Colour& fill, double width = 1.2, double darker = 0.3) {
    // Works on the path the caller has just built. The fill keeps that path so the stroke can
    // follow the same edge, and the stroke then clears it, so a shape that needs a second outline
    // has to be built again. The line is centred on the edge, so half of `width` lies outside the
    // shape.
    SetColour(cr, fill);
    cairo_fill_preserve(cr);
    SetColour(cr, Darker(fill, darker));
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// The four ellipses form one path filled once, so a translucent cloud has no darker patches where
// they overlap. (x, y) is the centre of the wide base. At s = 1 the cloud reaches from x - 27 to x
// + 31 and from y - 20 to y + 9.
void Cloud(cairo_t* cr, double x, double y, double s, const Colour& c, double a) {
    SetColour(cr, c, a);
    Ellipse(cr, x, y, 26 * s, 9 * s);
    Ellipse(cr, x - 14 * s, y - 4 * s, 13 * s, 9 * s);
    Ellipse(cr, x + 6 * s, y - 9 * s, 15 * s, 11 * s);
    Ellipse(cr, x + 20 * s, y - 2 * s, 11 * s, 7 * s);
    cairo_fill(cr);
}

// Leaves a closed path for the caller to fill or outline. Ten points are set 36 degrees apart,
// starting straight up at -pi/2 because y grows downwards; even ones lie at r, odd ones at r *
// inner, which gives five tips.
void Star(cairo_t* cr, double cx, double cy, double r, double inner = 0.45) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < 10; ++i) {
        double a = -M_PI / 2 + i * M_PI / 5, rr = i % 2 ? r * inner : r;
        if (i == 0) cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        else cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    cairo_close_path(cr);
}

// Repeatable scatter for stars, leaves and goods, so a rebuild draws the same picture.
struct Scatter {
    // The whole state of the sequence. Each draw advances it, so adding, removing or reordering
    // draws changes everything picked after that point from the same Scatter.
    uint32_t s;
    explicit Scatter(uint32_t seed) : s(seed) {}
    double next() {
        // Unsigned arithmetic wraps modulo 2^32, which is the modulus this linear congruential
        // step relies on.
        s = s * 1664525u + 1013904223u;
        // The low bits of such a generator are the least random, so they are dropped. The
        // remaining 24 bits divided by 2^24 give a value from 0 up to but not including 1.
        return (s >> 8) / 16777216.0;
    }
    // Maps the next draw linearly onto the range from a to b; in(8, 26) with a draw of 0.5 gives
    // 17.
    double in(double a, double b) { return a + (b - a) * next(); }
};

// `base` is the ground line and `size` the scale, not the full height: the trunk ends at 0.75 of
// it, while the crown can reach about 1.44 times size above the ground (1.15 for the highest blob
// centre plus 0.9 * 0.32 for its radius). The seed fixes the shape of the crown, so two trees with
// the same seed and size look alike.
void Tree(cairo_t* cr, double x, double base, double size, const Colour& leaf, uint32_t seed) {
    Colour bark = Hex(0x7A5A48);
    cairo_move_to(cr, x - size * 0.07, base);
    cairo_line_to(cr, x - size * 0.04, base - size * 0.75);
    cairo_line_to(cr, x + size * 0.04, base - size * 0.75);
    cairo_line_to(cr, x + size * 0.08, base);
    cairo_close_path(cr);
    FillOutlined(cr, bark, 1);
    Scatter r(seed);
    struct Blob { double x, y, rad; };
    Blob blobs[7];
    // A braced list is evaluated from left to right, so x, y and radius take their draws in that
    // order and the tree is the same on each build.
    for (Blob& b : blobs) b = {x + r.in(-0.38, 0.38) * size, base - size * r.in(0.75, 1.15), size * r.in(0.22, 0.32)};
    for (const Blob& b : blobs) Ellipse(cr, b.x, b.y, b.rad, b.rad * 0.9);
    // The outline is stroked before the fill. The fill then covers the inner half of the line and
    // all the edges where blobs cross, which leaves about 1.1 pixels of outline around the joint
    // silhouette.
    SetColour(cr, Darker(leaf, 0.25));
    cairo_set_line_width(cr, 2.2);
    cairo_stroke_preserve(cr);
    SetColour(cr, leaf);
    cairo_fill(cr);
    // Light from the upper left.
    for (const Blob& b : blobs) Ellipse(cr, b.x - b.rad * 0.25, b.y - b.rad * 0.3, b.rad * 0.55, b.rad * 0.45);
    SetColour(cr, Lighter(leaf, 0.22), 0.8);
    cairo_fill(cr);
}

// `base` is the ground and `h` the length of the post; the 14 pixel lantern and its cap sit on
// top, so the lamp is h + 16 high. The centre of the light is at base - h - 7, a position
// ParkScene depends on for its night glow.
void Lamp(cairo_t* cr, double x, double base, double h, bool lit) {
    Colour iron = Hex(0x3B4660);
    Rect(cr, x - 1.5, base - h, 3, h, iron);
    Rect(cr, x - 5, base - 4, 10, 4, iron);
    RoundedRect(cr, x - 6, base - h - 14, 12, 14, 3);
    FillOutlined(cr, lit ? Hex(0xFFE7A8) : Hex(0xDCE3EE), 1.2, 0.55);
    Rect(cr, x - 8, base - h - 16, 16, 3, iron);
    if (lit) Glow(cr, x, base - h - 7, 40, 40, Hex(0xFFD98A), 0.45);
}

// y is the top of the backrest, not the ground. Three slats follow at steps of 5, the seat is at y
// + 17 and the legs end at y + 34, so a bench placed at 196 stands on 230.
void Bench(cairo_t* cr, double x, double y, double w) {
    Colour wood = Hex(0xB07F5A), iron = Hex(0x3B4660);
    for (int i = 0; i < 3; ++i) {
        RoundedRect(cr, x, y + i * 5, w, 4, 1.5);
        FillOutlined(cr, wood, 1, 0.35);
    }
    RoundedRect(cr, x - 2, y + 17, w + 4, 5, 1.5);
    FillOutlined(cr, Lighter(wood, 0.1), 1, 0.35);
    for (double lx : {x + 6, x + w - 8}) Rect(cr, lx, y + 22, 3, 12, iron);
}

// ---- the dialog box ----

// Geometry of the box inside its picture: the name tab over the left end of the panel.
struct DialogShape {
    // The tab ends at tabY + tabH = 36 and the panel begins at 38, so their outlines stay apart
    // and can be painted independently.
    double tabX = 4, tabY = 9, tabW = 78, tabH = 27;
    double panelY = 38;
};

// Both layers take their outlines from here, which keeps the mask aligned with the picture. The
// half pixel inset puts a one pixel line on pixel centres, so straight edges cover whole pixels
// instead of smearing over two. The path is only appended, and h must be well above panelY for the
// panel to have any height.
void DialogPaths(cairo_t* cr, const DialogShape& s, double w, double h, bool tab) {
    if (tab) RoundedRect(cr, s.tabX + 0.5, s.tabY + 0.5, s.tabW - 1, s.tabH - 1, 6);
    else RoundedRect(cr, 0.5, s.panelY + 0.5, w - 1, h - s.panelY - 1, 6);
}

// One painter, two pictures: layer=picture is the colour blended over the scene, layer=mask
// the amount of it (grey = weight, the same for all three channels). Both cover exactly the
// same pixels, so the blend never mixes key green into the scene.
//   layer=picture|mask panel=AMOUNT tab=AMOUNT (0..1)
void paintDialogBox(PaintJob& job) {
    Params& p = job.params;
    cairo_t* cr = job.cr;
    std::string layer = p.str("layer", "picture");
    // These two weights shape the mask alone; the picture layer comes out the same whatever they
    // are.
    double panelAmount = p.num("panel", 0.8), tabAmount = p.num("tab", 0.92);
    const double W = job.width, H = job.height;
    DialogShape s;
    // If p.error returns, an unknown layer falls through to the picture branch below.
    if (layer != "picture" && layer != "mask") p.error("layer=" + layer + " is neither picture nor mask");

    if (layer == "mask") {
        // Weights are written as grey levels: panel = 0.8 gives three channels of 0.8, which is
        // 204 in eight bits. Rim, rule and bell use 1, so they replace the scene instead of mixing
        // with it.
        Colour panel = {panelAmount, panelAmount, panelAmount}, tab = {tabAmount, tabAmount, tabAmount};
        Colour full = {1, 1, 1};
        DialogPaths(cr, s, W, H, false);
        SetColour(cr, panel);
        cairo_fill_preserve(cr);
        SetColour(cr, full);
        // The line widths here, 1 for the panel and 1.4 for the tab, repeat those of the picture
        // layer. A change to one layer has to be made in the other, or the rim gets colour without
        // weight or weight without colour.
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        // The gold rule and the highlight are drawn fully.
        Rect(cr, 12, s.panelY + 3, W - 24, 1, full);
        DialogPaths(cr, s, W, H, true);
        SetColour(cr, tab);
        cairo_fill_preserve(cr);
        SetColour(cr, full);
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
        DrawIcon(cr, "bell", s.tabX + s.tabW - 1, s.tabY + 2, 9, full);
        // Coverage of the edge pixels scales their weight: the box's rim fades into the scene.
        cairo_surface_t* t = cairo_get_target(cr);
        // Cairo may still hold back drawing, so it must be flushed before the pixels are read or
        // changed directly.
        cairo_surface_flush(t);
        uint8_t* d = cairo_image_surface_get_data(t);
        // Rows are stepped by the stride in bytes, which may be larger than four times the width.
        // The loop reads each pixel as a native 32-bit word with alpha in the top byte, which is
        // cairo's ARGB32 layout.
        int stride = cairo_image_surface_get_stride(t);
        for (int y = 0; y < job.height; ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(d + (size_t)y * stride);
            for (int x = 0; x < job.width; ++x)
                if ((row[x] >> 24) >= 128) row[x] |= 0xFF000000u;
        }
        // Tells cairo the pixels were changed behind its back; without it a cached copy could be
        // used later.
        cairo_surface_mark_dirty(t);
        return;
    }

    // Panel: deep blue-violet, lighter at the top, a light rim and a gold rule.
    Colour top = Mix(palette::deep, palette::light, 0.22), bottom = Darker(palette::deep, 0.35);
    // FillGradient must leave this path in place, since the rim stroke just after it has no path
    // of its own. The same pairing is used for the tab and in the scenes further down.
    DialogPaths(cr, s, W, H, false);
    FillGradient(cr, s.panelY, H - s.panelY, top, bottom);
    SetColour(cr, Lighter(palette::light, 0.35));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // The gradient runs along the rule so that its ends melt into the panel. For a box 480 wide
    // the line spans 12 to 468 and is fully gold between about 80 and 400, 15 percent in from each
    // end.
    cairo_pattern_t* rule = cairo_pattern_create_linear(12, 0, W - 12, 0);
    cairo_pattern_add_color_stop_rgb(rule, 0, palette::deep.r, palette::deep.g, palette::deep.b);
    cairo_pattern_add_color_stop_rgb(rule, 0.15, palette::gold.r, palette::gold.g, palette::gold.b);
    cairo_pattern_add_color_stop_rgb(rule, 0.85, palette::gold.r, palette::gold.g, palette::gold.b);
    cairo_pattern_add_color_stop_rgb(rule, 1, palette::deep.r, palette::deep.g, palette::deep.b);
    cairo_rectangle(cr, 12, s.panelY + 3, W - 24, 1);
    cairo_set_source(cr, rule);
    cairo_fill(cr);
    cairo_pattern_destroy(rule);
    // Mist curling in the lower right corner, faint enough to read text over.
    cairo_save(cr);
    // Clipping to the panel outline keeps the curves inside its rounded corner. A clip can only be
    // narrowed, not widened, so the surrounding save and restore are what lift it again before the
    // tab is painted.
    DialogPaths(cr, s, W, H, false);
    cairo_clip(cr);
    cairo_set_line_width(cr, 1.2);
    SetColour(cr, palette::light, 0.35);
    for (int i = 0; i < 3; ++i) {
        // Each curve starts 7 pixels higher and 22 further right than the one before, while all
        // three end at x = W - 20, so they draw together towards the corner.
        double y0 = H - 8 - i * 7;
        cairo_move_to(cr, W - 150 + i * 22, y0);
        cairo_curve_to(cr, W - 110 + i * 22, y0 - 8, W - 80 + i * 22, y0 + 6, W - 20, y0 - 4);
        cairo_stroke(cr);
    }
    cairo_restore(cr);

    // Name tab: deeper, with a gold outline.
    DialogPaths(cr, s, W, H, true);
    FillGradient(cr, s.tabY, s.tabH, Mix(palette::deep, palette::light, 0.3), Darker(palette::deep, 0.2));
    SetColour(cr, palette::gold);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    DrawIcon(cr, "bell", s.tabX + s.tabW - 1, s.tabY + 2, 9, palette::gold);
}

// The blinking "more" marker at the box's lower right: a small gold bell.
void paintPageNote(PaintJob& job) {
    // Two bells are laid over each other: a dark one at 0.95 of the height, then a light one at
    // 0.9 that sits half a pixel further left and one pixel higher. What shows of the dark one is
    // a thin rim, heavier at the lower right, that sets the marker off from the panel.
    cairo_t* cr = job.cr;
    double c = job.width / 2.0;
    cairo_save(cr);
    cairo_translate(cr, 0.5, 0.5);
    DrawIcon(cr, "bell", c - 0.5, job.height / 2.0, job.height * 0.95, Darker(palette::gold, 0.45));
    cairo_restore(cr);
    DrawIcon(cr, "bell", c - 0.5, job.height / 2.0 - 0.5, job.height * 0.9, Lighter(palette::gold, 0.15));
}

// A branch choice: a paper plate with a small ornament at both ends; the caption is drawn
// by the game in black over the middle.
void paintBranchButton(PaintJob& job) {
    cairo_t* cr = job.cr;
    // LookFor turns the state and the base colour into the gradient's two ends. The outline, inner
    // frame and ornaments below tell just Over from the rest, so the other states differ from each
    // other through this gradient alone.
    StateLook look = LookFor(job.state, job.params.colour("fill", palette::paper));
    const double W = job.width, H = job.height;
    RoundedRect(cr, 0.5, 0.5, W - 1, H - 1, 7);
    FillGradient(cr, 0.5, H - 1, look.top, look.bottom);
    SetColour(cr, job.state == State::Over ? palette::gold : Darker(palette::light, 0.1));
    cairo_set_line_width(cr, job.state == State::Over ? 2 : 1.2);
    cairo_stroke(cr);
    RoundedRect(cr, 3.5, 3.5, W - 7, H - 7, 5);
    SetColour(cr, job.state == State::Over ? palette::romance : palette::light, 0.45);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    Colour mark = job.state == State::Over ? palette::romance : palette::gold;
    // 14.0 is written as a double because both list elements must have one type. The diamonds
    // reach 4 pixels to either side of these points, so the space free for the caption is roughly
    // 18 to W - 18.
    for (double x : {14.0, W - 14}) {
        cairo_move_to(cr, x, H / 2 - 5);
        cairo_line_to(cr, x + 4, H / 2);
        cairo_line_to(cr, x, H / 2 + 5);
        cairo_line_to(cr, x - 4, H / 2);
        cairo_close_path(cr);
        FillOutlined(cr, mark, 1, 0.3);
    }
}

// ---- backgrounds ----

struct Daylight {
    // Sky, sea and grass are used as they are; `tint` is for things with a colour of their own,
    // such as stone, leaves and flowers, which are mixed towards it by tintAmount.
    Colour skyTop, skyBottom, sea, seaFar, grass, grassFar, tint;
    // How far to mix towards the tint, from 0 to 1. It is 0 by day, so the white tint of that
    // entry has no effect; ParkScene also reads a value above 0 as evening when choosing its sun.
    double tintAmount;
    // Lamps are lit in the evening and at night, stars are out at night alone, and the sun is up
    // by day and in the evening. Several scenes use `stars` as their test for night.
    bool lampsLit, stars, sun;
};

// The entries are positional and must follow the order of the fields in Daylight. An unknown name
// is reported and then answered with the day entry; that call matches the first test, so the
// recursion is one level deep.
Daylight LightFor(const std::string& time, Params& p) {
    if (time == "day")
        return {Hex(0x8DB8E8), Hex(0xE3EEF8), Hex(0x5E8FC4), Hex(0x9EBEE0), Hex(0x86BD7B), Hex(0xA8CF95), Hex(0xFFFFFF), 0, false, false, true};
    if (time == "evening")
        return {Hex(0x5F6BA8), Hex(0xF4B28A), Hex(0x8A7AA8), Hex(0xE8A98E), Hex(0x7E9A6E), Hex(0xB39C7B), Hex(0xF3A27A), 0.18, true, false, true};
    if (time == "night")
        return {Hex(0x18203C), Hex(0x3F4F80), Hex(0x243663), Hex(0x3E5185), Hex(0x3C5A56), Hex(0x4F6A68), Hex(0x2A3560), 0.3, true, true, false};
    p.error("time=" + time + " is not day, evening or night");
    return LightFor("day", p);
}

// Paints from the origin, so a caller that wants the sky elsewhere must translate first, as
// SkyWindow does. It does not clip: clouds may cross the lower edge, and the moon sits at the
// fixed point (90, 40) whatever the size.
void Sky(cairo_t* cr, double w, double h, const Daylight& l, uint32_t seed) {
    VBand(cr, 0, 0, w, h, {l.skyTop, Mix(l.skyTop, l.skyBottom, 0.6), l.skyBottom});
    Scatter r(seed);
    if (l.stars) {
        for (int i = 0; i < 70; ++i) {
            // Separate declarators are evaluated in order, so x, y and size take their draws in a
            // fixed sequence.
            double x = r.in(0, w), y = r.in(0, h * 0.8), s = r.in(0.4, 1.3);
            SetColour(cr, Hex(0xF4F0FF), r.in(0.4, 0.95));
            cairo_arc(cr, x, y, s, 0, 2 * M_PI);
            cairo_fill(cr);
        }
        // Crescent moon.
        Glow(cr, 90, 40, 40, 40, Hex(0xDDE4FF), 0.35);
        cairo_arc(cr, 90, 40, 13, 0, 2 * M_PI);
        SetColour(cr, Hex(0xFFF6D8));
        cairo_fill(cr);
        // The crescent is made by covering the full disc with a second one, shifted by (6, -4) and
        // painted in the colour of the upper sky. This leaves the lower left edge lit, and works
        // because the sky that high up is close to skyTop.
        cairo_arc(cr, 96, 36, 12, 0, 2 * M_PI);
        SetColour(cr, l.skyTop);
        cairo_fill(cr);
    } else {
        Colour cloud = Mix(Hex(0xFFFFFF), l.skyBottom, 0.25);
        for (int i = 0; i < 5; ++i) Cloud(cr, r.in(20, w - 20), r.in(h * 0.15, h * 0.65), r.in(0.6, 1.1), cloud, 0.85);
    }
}

// The seaside park with the old bell tower.
void ParkScene(cairo_t* cr, double W, double H, const Daylight& l) {
    // The scene is layered from back to front around these two heights: sky down to 118, sea to
    // 160, promenade to 168, lawn below. Most positions are fixed pixels; W and H mainly stretch
    // the bands, so another picture size does not scale the layout.
    const double horizon = 118, shore = 160;
    Sky(cr, W, horizon, l, 11);
    if (l.sun) {
        // The night has no sun, so inside this branch a tint above 0 can only mean evening.
        bool evening = l.tintAmount > 0;
        double sx = evening ? 150 : 60, sy = evening ? 100 : 34;
        Glow(cr, sx, sy, 50, 50, evening ? Hex(0xFFD2A0) : Hex(0xFFFFFF), 0.7);
        cairo_arc(cr, sx, sy, evening ? 14 : 11, 0, 2 * M_PI);
        SetColour(cr, evening ? Hex(0xFFC98A) : Hex(0xFFF9E6));
        cairo_fill(cr);
    }
    // Far headland and sea.
    SetColour(cr, Mix(l.seaFar, l.skyBottom, 0.2));
    cairo_move_to(cr, 0, horizon);
    cairo_curve_to(cr, 40, horizon - 16, 100, horizon - 14, 160, horizon);
    cairo_close_path(cr);
    cairo_fill(cr);
    VBand(cr, 0, horizon, W, shore - horizon, {l.seaFar, l.sea});
    Scatter r(5);
    for (int i = 0; i < 26; ++i) {
        // Glints grow with their distance from the horizon to suggest depth: at y = 121 the factor
        // is 3 / 30, giving lengths of about 1 to 3 pixels, while at y = 148 it is 1 and they are
        // 8 to 26 long.
        double y = r.in(horizon + 3, shore - 2), x = r.in(0, W), len = r.in(8, 26) * (y - horizon) / 30;
        Rect(cr, x, y, len, 1, Lighter(l.seaFar, 0.45), 0.7);
    }
    // Mist over the water.
    for (int i = 0; i < 4; ++i) Glow(cr, 60 + i * 130, horizon + 6, 120, 12, Hex(0xFFFFFF), l.stars ? 0.12 : 0.35);

    // Promenade railing along the shore.
    VBand(cr, 0, shore - 2, W, 10, {Hex(0xD8CDBB), Hex(0xBDAF99)});
    Colour rail = Hex(0xEEF0F5);
    Rect(cr, 0, shore - 14, W, 2, rail);
    Rect(cr, 0, shore - 8, W, 1.5, rail);
    for (double x = 6; x < W; x += 22) Rect(cr, x, shore - 14, 2, 13, Darker(rail, 0.15));

    // Lawn and the path to the tower.
    VBand(cr, 0, shore + 8, W, H - shore - 8, {l.grassFar, l.grass, Darker(l.grass, 0.12)});
    // The path narrows from 150 pixels at the lower edge to 42 at the top of the lawn, which makes
    // it recede.
    cairo_move_to(cr, 170, H);
    cairo_curve_to(cr, 230, 230, 300, 200, 330, shore + 8);
    cairo_line_to(cr, 372, shore + 8);
    cairo_curve_to(cr, 360, 205, 330, 235, 320, H);
    cairo_close_path(cr);
    SetColour(cr, Mix(Hex(0xE8DCC4), l.tint, l.tintAmount));
    cairo_fill_preserve(cr);
    SetColour(cr, Hex(0xB9A98C));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);

    // The bell tower.
    const double tx = 352, tw = 46, ttop = 44;
    Colour stone = Mix(Hex(0xE9E0D0), l.tint, l.tintAmount);
    // The wall runs from ttop + 30 = 74 down to shore + 8 = 168, where the lawn begins. The roof
    // painted later overlaps its top edge, so the two have to move together.
    cairo_rectangle(cr, tx, ttop + 30, tw, shore + 8 - ttop - 30);
    FillOutlined(cr, stone, 1.2, 0.3);
    for (double y = ttop + 44; y < shore; y += 10) Rect(cr, tx + 1, y, tw - 2, 1, Darker(stone, 0.12));
    Rect(cr, tx + tw - 10, ttop + 31, 9, shore - ttop - 24, Darker(stone, 0.1), 0.7);
    // Belfry arch with the bell.
    cairo_move_to(cr, tx + 9, ttop + 62);
    cairo_line_to(cr, tx + 9, ttop + 44);
    // With y pointing down, the angles from pi to 2 pi pass over the top. The radius, 23 - 9 = 14,
    // makes the arch end exactly above the two side lines at tx + 9 and tx + tw - 9; the door uses
    // the same construction with radius 8.
    cairo_arc(cr, tx + tw / 2, ttop + 44, tw / 2 - 9, M_PI, 2 * M_PI);
    cairo_line_to(cr, tx + tw - 9, ttop + 62);
    cairo_close_path(cr);
    SetColour(cr, Darker(palette::deep, 0.2));
    cairo_fill(cr);
    DrawIcon(cr, "bell", tx + tw / 2, ttop + 50, 20, palette::gold);
    Glow(cr, tx + tw / 2, ttop + 50, 20, 18, palette::gold, 0.25);
    // Roof.
    cairo_move_to(cr, tx - 6, ttop + 31);
    cairo_line_to(cr, tx + tw / 2, ttop - 12);
    cairo_line_to(cr, tx + tw + 6, ttop + 31);
    cairo_close_path(cr);
    FillOutlined(cr, Mix(palette::deep, palette::light, 0.3), 1.2, 0.35);
    Rect(cr, tx + tw / 2 - 0.75, ttop - 22, 1.5, 11, palette::gold);
    // Clock face.
    cairo_arc(cr, tx + tw / 2, ttop + 82, 8, 0, 2 * M_PI);
    FillOutlined(cr, palette::paper, 1.2, 0.4);
    // Both hands start at the centre of the face and are stroked as one path. The longer points
    // straight up and the shorter to the lower right, so the clock reads about four.
    cairo_move_to(cr, tx + tw / 2, ttop + 82);
    cairo_line_to(cr, tx + tw / 2, ttop + 76);
    cairo_move_to(cr, tx + tw / 2, ttop + 82);
    cairo_line_to(cr, tx + tw / 2 + 4, ttop + 84);
    SetColour(cr, palette::ink);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // Door.
    cairo_move_to(cr, tx + 15, shore + 8);
    cairo_line_to(cr, tx + 15, shore - 8);
    cairo_arc(cr, tx + tw / 2, shore - 8, tw / 2 - 15, M_PI, 2 * M_PI);
    cairo_line_to(cr, tx + tw - 15, shore + 8);
    cairo_close_path(cr);
    FillOutlined(cr, Hex(0x8A6650), 1, 0.3);

    // Trees, bench, lamp, flower bed.
    Colour leaf = Mix(Hex(0x6FA768), l.tint, l.tintAmount * 1.3);
    // Leaves take 1.3 times the scene's tint, about 0.23 in the evening and 0.39 at night, so they
    // change more than the stone does.
    Tree(cr, 440, shore + 26, 72, Darker(leaf, 0.05), 3);
    Tree(cr, 60, shore + 30, 96, leaf, 7);
    Tree(cr, 130, shore + 18, 64, Lighter(leaf, 0.08), 9);
    Bench(cr, 208, 196, 54);
    Lamp(cr, 290, 226, 70, l.lampsLit);
    Colour bed = Darker(l.grass, 0.2);
    Ellipse(cr, 70, 250, 70, 16);
    SetColour(cr, bed);
    cairo_fill(cr);
    Scatter f(21);
    const Colour flowers[] = {palette::romance, Hex(0xFFFFFF), palette::gold, Hex(0xC9A7E8)};
    for (int i = 0; i < 60; ++i) {
        // The square root spreads the flowers evenly over the bed. The area within a radius grows
        // with its square, so using the draw directly would crowd them in the middle; a draw of
        // 0.25 gives half the radius, which encloses a quarter of the area.
        double a = f.in(0, 2 * M_PI), rr = std::sqrt(f.next());
        // The scatter uses 62 by 13 inside a bed of 70 by 16, which keeps the dots of radius 2.2
        // on the soil.
        double x = 70 + std::cos(a) * 62 * rr, y = 250 + std::sin(a) * 13 * rr;
        cairo_arc(cr, x, y, 2.2, 0, 2 * M_PI);
        SetColour(cr, Mix(flowers[i % 4], l.tint, l.tintAmount));
        cairo_fill(cr);
    }
    // Night lays a dark veil over the finished scene, lamp included, and then adds light on top of
    // it. The glow's centre is the lantern of the lamp above, 226 - 70 - 7 = 149 at x = 290, so it
    // must be moved whenever that lamp is.
    if (l.stars) {
        Rect(cr, 0, 0, W, H, Hex(0x1A2248), 0.18);
        Glow(cr, 290, 149, 60, 70, Hex(0xFFD98A), 0.3);
    }
}

// What the fainting player sees: the park spinning away in blurred rings and stars.
void DizzinessScene(cairo_t* cr, double W, double H) {
    VBand(cr, 0, 0, W, H, {Hex(0xB7C6EC), Hex(0xE9D3EA), Hex(0xA9CFA0)});
    const double cx = W / 2, cy = H / 2;
    for (int i = 18; i >= 0; --i) {
        double r = 18 + i * 17;
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        SetColour(cr, i % 2 ? Hex(0xF3C2D6) : Hex(0xC8B8EC), 0.35);
        cairo_set_line_width(cr, 9);
        cairo_stroke(cr);
    }
    // The spiral itself.
    cairo_set_line_width(cr, 4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int arm = 0; arm < 2; ++arm) {
        cairo_new_path(cr);
        // The angle covers 5.2 pi, or 2.6 turns, while the radius grows from 6 to about 250. Turns
        // of one arm are 94 pixels apart, and the second arm, rotated by pi, runs midway between
        // them.
        for (double t = 0; t < 5.2 * M_PI; t += 0.05) {
            double r = 6 + t * 15, a = t + arm * M_PI;
            double x = cx + r * std::cos(a), y = cy + r * std::sin(a) * 0.8;
            if (t == 0) cairo_move_to(cr, x, y);
            else cairo_line_to(cr, x, y);
        }
        SetColour(cr, arm ? palette::romance : Hex(0x8E7CC8), 0.75);
        cairo_stroke(cr);
    }
    Glow(cr, cx, cy, 70, 60, Hex(0xFFFFFF), 0.8);
    Scatter r(33);
    for (int i = 0; i < 9; ++i) {
        // Nine stars stand 40 degrees apart at radii of 78, 92 and 106 in turn, then are stretched
        // to 1.3 in width and 0.8 in height to suit a wide picture.
        double a = i * 2 * M_PI / 9 + 0.3, rad = 78 + (i % 3) * 14;
        double x = cx + rad * 1.3 * std::cos(a), y = cy + rad * 0.8 * std::sin(a);
        Star(cr, x, y, r.in(7, 11));
        FillOutlined(cr, i % 2 ? palette::gold : Hex(0xFFF1A8), 1.2, 0.35);
    }
    // Everything goes soft at the edges.
    cairo_pattern_t* v = cairo_pattern_create_radial(cx, cy, 90, cx, cy, 290);
    cairo_pattern_add_color_stop_rgba(v, 0, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(v, 1, 0.97, 0.95, 1, 0.85);
    cairo_rectangle(cr, 0, 0, W, H);
    cairo_set_source(cr, v);
    cairo_fill(cr);
    cairo_pattern_destroy(v);
}

// A call: the phone large in the middle, its signal going out into the mist.
void PhoneScene(cairo_t* cr, double W, double H) {
    VBand(cr, 0, 0, W, H, {Hex(0x3A4A74), Hex(0x5B6FA3), Hex(0x8EA0CC)});
    Glow(cr, W / 2, H / 2, 220, 150, Hex(0xC9D6F2), 0.45);
    Scatter r(8);
    for (int i = 0; i < 24; ++i) {
        double x = r.in(0, W), y = r.in(0, H), rad = r.in(4, 16);
        cairo_arc(cr, x, y, rad, 0, 2 * M_PI);
        SetColour(cr, Hex(0xE3EBFA), r.in(0.08, 0.2));
        cairo_fill(cr);
    }
    // The phone is centred across the picture but has a fixed top and size, so it needs a height
    // of at least about 200.
    const double pw = 86, ph = 158, px = W / 2 - pw / 2, py = 40;
    // Signal arcs at both sides.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int side = -1; side <= 1; side += 2)
        for (int i = 0; i < 3; ++i) {
            // The arcs are centred 8 pixels outside the edge of the phone with radii 24, 40 and
            // 56, fading from 0.9 to 0.46 as they spread.
            double rad = 24 + i * 16, cx = W / 2 + side * (pw / 2 + 8), cy = py + 52;
            // cairo_arc runs towards increasing angles, so the left side is an arc around pi and
            // the right one an arc around 0, each 0.6 radians to either side.
            if (side < 0) cairo_arc(cr, cx, cy, rad, M_PI - 0.6, M_PI + 0.6);
            else cairo_arc(cr, cx, cy, rad, -0.6, 0.6);
            SetColour(cr, palette::gold, 0.9 - i * 0.22);
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
            cairo_new_path(cr);
        }
    // Shadow, body, screen.
    RoundedRect(cr, px + 5, py + 6, pw, ph, 14);
    SetColour(cr, Hex(0x1C2540), 0.35);
    cairo_fill(cr);
    RoundedRect(cr, px, py, pw, ph, 14);
    FillGradient(cr, py, ph, Hex(0x4A5478), Hex(0x2B3350));
    SetColour(cr, Hex(0x1C2238));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    RoundedRect(cr, px + 6, py + 16, pw - 12, ph - 36, 4);
    FillGradient(cr, py + 16, ph - 36, Hex(0xF3F6FC), Hex(0xC9D4EC));
    // The screen's path outlives FillGradient. Without clearing it, the Rect for the earpiece
    // would fill the whole screen with the dark colour as well.
    cairo_new_path(cr);
    Rect(cr, W / 2 - 10, py + 7, 20, 3, Hex(0x1C2238));
    cairo_arc(cr, W / 2, py + ph - 10, 5, 0, 2 * M_PI);
    SetColour(cr, Hex(0x6A7498));
    cairo_fill(cr);
    // The call on the screen: a round contact, a handset, three waiting dots.
    cairo_arc(cr, W / 2, py + 48, 15, 0, 2 * M_PI);
    FillOutlined(cr, palette::light, 1.2, 0.3);
    cairo_arc(cr, W / 2, py + 44, 5.5, 0, 2 * M_PI);
    SetColour(cr, palette::surface);
    cairo_fill(cr);
    Ellipse(cr, W / 2, py + 56, 9, 5);
    cairo_fill(cr);
    for (int i = -1; i <= 1; ++i) {
        cairo_arc(cr, W / 2 + i * 9, py + 78, 2.5, 0, 2 * M_PI);
        SetColour(cr, palette::deep, 0.6);
        cairo_fill(cr);
    }
    cairo_save(cr);
    // Moving the origin to the centre of the button lets the handset turn about its own middle.
    // The red plate is drawn before the rotation so that it stays level, and the restore undoes
    // both changes.
    cairo_translate(cr, W / 2, py + 106);
    RoundedRect(cr, -22, -10, 44, 20, 10);
    SetColour(cr, palette::negative);
    cairo_fill(cr);
    cairo_rotate(cr, 2.4);
    cairo_set_line_width(cr, 3.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_arc(cr, 0, 0, 6, M_PI * 0.2, M_PI * 0.8);
    SetColour(cr, Hex(0xFFFFFF));
    cairo_stroke(cr);
    cairo_restore(cr);
}

// A room's back wall, floor boards running towards the viewer and a skirting.
void Room(cairo_t* cr, double W, double H, double floorY, const Colour& wall, const Colour& floor) {
    VBand(cr, 0, 0, W, floorY, {Lighter(wall, 0.1), wall});
    VBand(cr, 0, floorY, W, H - floorY, {Darker(floor, 0.1), floor});
    cairo_set_line_width(cr, 1);
    SetColour(cr, Darker(floor, 0.22), 0.7);
    // The boards are 30 pixels apart at the wall and 64 at the lower edge, which makes them fan
    // out towards the viewer. Lines that fall outside the picture are simply cut off by it.
    for (int i = -12; i <= 12; ++i) {
        cairo_move_to(cr, W / 2 + i * 30, floorY);
        cairo_line_to(cr, W / 2 + i * 64, H);
    }
    cairo_stroke(cr);
    Rect(cr, 0, floorY - 5, W, 5, Darker(wall, 0.3));
}

// The view is painted inside a clip so that clouds, moon and stars stay within the opening. The
// frame comes after the restore because its 4 pixel line is centred on the edge, and the clip
// would cut away the outer half. The sea begins at 62 percent of the height.
void Window(cairo_t* cr, double x, double y, double w, double h, const Daylight& l, const Colour& frame) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    VBand(cr, x, y, w, h * 0.62, {l.skyTop, l.skyBottom});
    VBand(cr, x, y + h * 0.62, w, h * 0.38, {l.seaFar, l.sea});
    if (l.stars) {
        cairo_arc(cr, x + w * 0.7, y + h * 0.25, 7, 0, 2 * M_PI);
        SetColour(cr, Hex(0xFFF6D8));
        cairo_fill(cr);
        Scatter r(4);
        for (int i = 0; i < 12; ++i) {
            cairo_arc(cr, x + r.in(0, w), y + r.in(0, h * 0.5), 0.8, 0, 2 * M_PI);
            SetColour(cr, Hex(0xFFFFFF), 0.8);
            cairo_fill(cr);
        }
    } else {
        Cloud(cr, x + w * 0.35, y + h * 0.3, 0.55, Hex(0xFFFFFF), 0.85);
    }
    cairo_restore(cr);
    cairo_rectangle(cr, x, y, w, h);
    SetColour(cr, frame);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    Rect(cr, x + w / 2 - 1.5, y, 3, h, frame);
    Rect(cr, x, y + h * 0.45, w, 3, frame);
    Rect(cr, x - 6, y + h, w + 12, 5, Darker(frame, 0.1));
}

// x is the left edge of the cloth on either side. `left` chooses which edge hangs straight; the
// other one swings inwards.
void Curtain(cairo_t* cr, double x, double y, double w, double h, const Colour& c, bool left) {
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + w, y);
    // The second curve mirrors the first, each horizontal factor f becoming 1 - f: 0.4, 0.9 and
    // 0.7 turn into 0.6, 0.1 and 0.3.
    if (left) cairo_curve_to(cr, x + w * 0.4, y + h * 0.5, x + w * 0.9, y + h * 0.8, x + w * 0.7, y + h);
    else cairo_curve_to(cr, x + w * 0.6, y + h * 0.5, x + w * 0.1, y + h * 0.8, x + w * 0.3, y + h);
    cairo_line_to(cr, left ? x : x + w, y + h);
    cairo_close_path(cr);
    FillOutlined(cr, c, 1, 0.22);
    cairo_set_line_width(cr, 1);
    SetColour(cr, Darker(c, 0.15));
    for (int i = 1; i < 3; ++i) {
        cairo_move_to(cr, x + w * i / 3.0, y + 2);
        // The folds start at one and two thirds of the width and lean towards the straight edge as
        // they fall, following the gathered cloth.
        cairo_line_to(cr, x + w * (left ? i / 5.0 : 0.5 + i / 6.0), y + h - 2);
    }
    cairo_stroke(cr);
}

// (x, y) is the middle of the bottom edge, so a cake can be set on a surface by passing that
// surface's height. The kind is taken modulo 4, which lets callers pass a running index; a
// remainder that is not 0, 1 or 2 gives the tart.
void Cake(cairo_t* cr, double x, double y, double s, int kind) {
    switch (kind % 4) {
        case 0: {  // strawberry shortcake slice
            cairo_move_to(cr, x - 10 * s, y);
            cairo_line_to(cr, x + 10 * s, y);
            cairo_line_to(cr, x + 10 * s, y - 10 * s);
            cairo_line_to(cr, x - 10 * s, y - 14 * s);
            cairo_close_path(cr);
            FillOutlined(cr, Hex(0xFFF4E4), 1, 0.25);
            Rect(cr, x - 10 * s, y - 6 * s, 20 * s, 2 * s, Hex(0xF07C8C));
            cairo_arc(cr, x - 2 * s, y - 15 * s, 3.5 * s, 0, 2 * M_PI);
            FillOutlined(cr, Hex(0xE5485E), 1, 0.3);
            break;
        }
        case 1: {  // round chocolate cake with cream
            Ellipse(cr, x, y - 6 * s, 11 * s, 7 * s);
            FillOutlined(cr, Hex(0x8A5A44), 1, 0.3);
            Ellipse(cr, x, y - 10 * s, 10 * s, 4 * s);
            FillOutlined(cr, Hex(0xFFF4E4), 1, 0.2);
            cairo_arc(cr, x, y - 13 * s, 2.5 * s, 0, 2 * M_PI);
            FillOutlined(cr, Hex(0xE5485E), 1, 0.3);
            break;
        }
        case 2: {  // macarons
            const Colour c[] = {Hex(0xF6B7C8), Hex(0xC7E3B0), Hex(0xD9C5F0)};
            for (int i = 0; i < 3; ++i) {
                RoundedRect(cr, x - 13 * s + i * 9 * s, y - 7 * s, 8 * s, 7 * s, 3 * s);
                FillOutlined(cr, c[i], 1, 0.25);
            }
            break;
        }
        default: {  // peach tart
            Ellipse(cr, x, y - 4 * s, 11 * s, 4.5 * s);
            FillOutlined(cr, Hex(0xE4B878), 1, 0.3);
            Ellipse(cr, x, y - 6 * s, 8 * s, 3 * s);
            FillOutlined(cr, Hex(0xF7A98A), 1, 0.25);
            break;
        }
    }
}

// 孟小桃's dessert shop: warm wall, lamps, the cake counter, the window with its awning.
void CoffeeShopScene(cairo_t* cr, double W, double H, const Daylight& l) {
    Room(cr, W, H, 176, Hex(0xF6DCC8), Hex(0xC99B78));
    // Wainscot.
    Rect(cr, 0, 120, W, 52, Hex(0xE6BFA2));
    for (double x = 8; x < W; x += 24) Rect(cr, x, 124, 1, 44, Hex(0xD2A586));
    Rect(cr, 0, 118, W, 3, Hex(0xB98766));
    // Window with a striped awning.
    Window(cr, 26, 38, 120, 78, l, Hex(0xFAF6EC));
    // Eight stripes of 17.5 pixels span 16 to 156, ten more than the window on either side. Each
    // ends in a half circle of radius 8.75, drawn from right to left along the bottom so that it
    // joins the sides of the stripe.
    for (int i = 0; i < 8; ++i) {
        cairo_move_to(cr, 16 + i * 17.5, 26);
        cairo_line_to(cr, 16 + (i + 1) * 17.5, 26);
        cairo_line_to(cr, 16 + (i + 1) * 17.5, 40);
        cairo_arc(cr, 16 + (i + 0.5) * 17.5, 40, 8.75, 0, M_PI);
        cairo_close_path(cr);
        SetColour(cr, i % 2 ? Hex(0xFFFFFF) : palette::romance);
        cairo_fill(cr);
    }
    // Sign and menu board.
    RoundedRect(cr, 196, 14, 130, 30, 6);
    FillOutlined(cr, palette::paper, 1.5, 0.35);
    TextStyle sign;
    sign.size = 17;
    sign.bold = true;
    sign.colour = Hex(0xC4577A);
    // (261, 29) is the centre of the sign plate, 196 + 130 / 2 and 14 + 30 / 2; text and plate
    // must be moved together.
    DrawTextCentred(cr, Utf8(u8"小桃甜点"), sign, 261, 29);
    RoundedRect(cr, 372, 38, 84, 70, 4);
    FillOutlined(cr, Hex(0x3F4A44), 3, 0.0);
    // FillOutlined has used up the first path, so the board is traced again for its wooden frame.
    RoundedRect(cr, 372, 38, 84, 70, 4);
    SetColour(cr, Hex(0xA77C58));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    TextStyle chalk;
    chalk.size = 12;
    chalk.colour = Hex(0xF4F1E6);
    DrawTextCentred(cr, Utf8(u8"今日甜点"), chalk, 414, 54);
    chalk.size = 10;
    chalk.colour = Hex(0xF6C7D4);
    DrawTextCentred(cr, Utf8(u8"草莓蛋糕"), chalk, 414, 74);
    chalk.colour = Hex(0xF1DFA4);
    DrawTextCentred(cr, Utf8(u8"蜜桃挞"), chalk, 414, 90);
    // Shelf with jars behind the counter.
    Rect(cr, 196, 92, 150, 5, Hex(0xA77C58));
    const Colour jar[] = {Hex(0xF7C9A8), Hex(0xE9A6B8), Hex(0xF4E2A1), Hex(0xCFE0B8), Hex(0xD9C5F0)};
    // Seven jars share five colours, so the index wraps and the last two repeat the first two.
    for (int i = 0; i < 7; ++i) {
        RoundedRect(cr, 204 + i * 20, 72, 14, 20, 4);
        FillOutlined(cr, Mix(jar[i % 5], Hex(0xFFFFFF), 0.2), 1, 0.3);
        Rect(cr, 204 + i * 20, 70, 14, 4, Hex(0xB98766));
    }
    // Pendant lamps.
    for (double x : {92.0, 350.0, 446.0}) {
        Rect(cr, x - 0.5, 0, 1, 16, Hex(0x5C4A40));
        cairo_move_to(cr, x - 12, 28);
        cairo_curve_to(cr, x - 12, 14, x + 12, 14, x + 12, 28);
        cairo_close_path(cr);
        FillOutlined(cr, Hex(0xE3B04B), 1, 0.35);
        Glow(cr, x, 34, 60, 48, Hex(0xFFE2A8), 0.45);
    }
    // Counter with a glass cake case.
    Rect(cr, 150, 150, 320, 12, Hex(0xF3E9DC));
    // The tinted glass is painted before the cakes, which keeps their colours clear, and the
    // slanted glare is added after them so that it lies across the front.
    RoundedRect(cr, 160, 112, 300, 40, 4);
    SetColour(cr, Hex(0xEAF4FA), 0.45);
    cairo_fill_preserve(cr);
    SetColour(cr, Hex(0x9DB3C7));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // Eight cakes at steps of 37 show each of the four kinds twice, standing between x = 182 and
    // 441 inside the case.
    for (int i = 0; i < 8; ++i) Cake(cr, 182 + i * 37, 148, 1.0, i);
    cairo_move_to(cr, 170, 114);
    cairo_line_to(cr, 190, 150);
    SetColour(cr, Hex(0xFFFFFF), 0.6);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_rectangle(cr, 140, 162, 340, 110);
    FillGradient(cr, 162, 110, Hex(0xB07F5A), Hex(0x8A5F44));
    // Drops the counter's outline left behind by FillGradient; otherwise the first door panel
    // would stroke it too.
    cairo_new_path(cr);
    for (double x = 150; x < 480; x += 46) {
        RoundedRect(cr, x, 176, 38, 80, 3);
        SetColour(cr, Hex(0x9B6D50));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    Rect(cr, 140, 160, 340, 3, Hex(0xD8B38C));
    // A small table in front on the left.
    Ellipse(cr, 70, 214, 56, 12);
    FillOutlined(cr, Hex(0xFAF6EC), 1.2, 0.25);
    Rect(cr, 67, 224, 6, 48, Hex(0x8A5F44));
    cairo_arc(cr, 58, 206, 7, 0, M_PI);
    FillOutlined(cr, Hex(0xFFFFFF), 1, 0.2);
    Cake(cr, 88, 210, 0.7, 0);
}

// The technology park: glass towers around a paved plaza, the park's sign stone.
void TechParkScene(cairo_t* cr, double W, double H, const Daylight& l) {
    Sky(cr, W, 170, l, 17);
    struct Tower { double x, w, top; Colour glass; };
    // Position, width, top and glass colour of each tower; all reach down to 172. The first starts
    // at x = -10 so that it looks cut off by the picture's edge.
    const Tower towers[] = {{-10, 90, 40, Hex(0x7FA6D6)}, {90, 70, 74, Hex(0x9DB8DE)}, {170, 110, 20, Hex(0x6E93C8)},
                            {290, 64, 86, Hex(0xA9C2E4)}, {360, 130, 30, Hex(0x7C9ED0)}};
    for (const Tower& t : towers) {
        cairo_rectangle(cr, t.x, t.top, t.w, 172 - t.top);
        FillGradient(cr, t.top, 172 - t.top, Lighter(t.glass, 0.25), Darker(t.glass, 0.1));
        SetColour(cr, Darker(t.glass, 0.35));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        for (double y = t.top + 8; y < 168; y += 9) Rect(cr, t.x + 2, y, t.w - 4, 1, Darker(t.glass, 0.18), 0.8);
        for (double x = t.x + 12; x < t.x + t.w - 4; x += 14) Rect(cr, x, t.top + 2, 1, 168 - t.top, Darker(t.glass, 0.15), 0.7);
        // Sky reflected across the glass.
        cairo_save(cr);
        // The stroke has consumed the tower's outline, so it is rebuilt as a clip. The reflection
        // slants to the left and leaves the tower: on the one at 170 it goes from 192..225 at the
        // top to 115..148 at the foot, where nothing of it shows.
        cairo_rectangle(cr, t.x, t.top, t.w, 172 - t.top);
        cairo_clip(cr);
        cairo_move_to(cr, t.x + t.w * 0.2, t.top);
        cairo_line_to(cr, t.x + t.w * 0.5, t.top);
        cairo_line_to(cr, t.x - t.w * 0.2, 172);
        cairo_line_to(cr, t.x - t.w * 0.5, 172);
        cairo_close_path(cr);
        SetColour(cr, Hex(0xFFFFFF), 0.25);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    Rect(cr, 206, 10, 3, 12, Hex(0x5B6F94));
    cairo_arc(cr, 207.5, 9, 2.5, 0, 2 * M_PI);
    SetColour(cr, palette::negative);
    cairo_fill(cr);
    // Plaza.
    VBand(cr, 0, 170, W, H - 170, {Hex(0xD9DCE4), Hex(0xBFC4D0)});
    cairo_set_line_width(cr, 1);
    SetColour(cr, Hex(0xA9AFBE), 0.8);
    for (int i = -10; i <= 10; ++i) {
        cairo_move_to(cr, W / 2 + i * 26, 170);
        cairo_line_to(cr, W / 2 + i * 80, H);
    }
    // The cross joints lie 16, 22 and 28 pixels apart, widening towards the viewer to match the
    // fanned lines. All the joints are gathered into one path, so crossings are not darkened by
    // the translucent colour.
    for (double y : {182.0, 198.0, 220.0, 248.0}) {
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, W, y);
    }
    cairo_stroke(cr);
    // The strip covers the seam where the towers meet the paving.
    Rect(cr, 0, 168, W, 4, Hex(0x9AA2B4));
    // Trees in planters.
    for (double x : {40.0, 150.0, 330.0, 444.0}) {
        // The position serves as the seed, which gives each tree its own crown. The planter is
        // painted afterwards so that it hides the foot of the trunk.
        Tree(cr, x, 196, 54, Hex(0x72AE74), (uint32_t)x);
        RoundedRect(cr, x - 18, 190, 36, 14, 3);
        FillOutlined(cr, Hex(0xE4E7EE), 1.2, 0.3);
    }
    // The sign stone with the park's name.
    RoundedRect(cr, 196, 196, 90, 40, 5);
    FillOutlined(cr, Hex(0x4D5A7A), 1.5, 0.35);
    Rect(cr, 200, 236, 82, 6, Hex(0x8E96A8));
    TextStyle sign;
    sign.size = 18;
    sign.bold = true;
    sign.colour = palette::paper;
    DrawTextCentred(cr, Utf8(u8"工科园"), sign, 241, 212);
    Rect(cr, 214, 226, 54, 2, palette::gold);
    Lamp(cr, 110, 240, 64, l.lampsLit);
    Lamp(cr, 380, 240, 64, l.lampsLit);
}

// The player's flat: window on the sea, desk, bed, shelf.
void FlatScene(cairo_t* cr, double W, double H, const Daylight& l) {
    Room(cr, W, H, 196, Hex(0xE6E4F0), Hex(0xC8A98A));
    // Rug.
    Ellipse(cr, 250, 240, 130, 24);
    FillOutlined(cr, Hex(0xB9C6E6), 1.2, 0.2);
    Ellipse(cr, 250, 240, 110, 18);
    SetColour(cr, Hex(0xFAF6EC), 0.6);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // Window with curtains.
    Window(cr, 150, 34, 150, 104, l, Hex(0xFAF6EC));
    Rect(cr, 132, 26, 186, 4, Hex(0x8E7D6E));
    // The curtains end flush with the rail at 132 and 318 and cover 16 pixels of the window on
    // each side, so they must be painted after it.
    Curtain(cr, 132, 28, 34, 122, Hex(0xEE8FAE), true);
    Curtain(cr, 284, 28, 34, 122, Hex(0xEE8FAE), false);
    // Shelf and frames on the left.
    Rect(cr, 14, 60, 100, 4, Hex(0xA77C58));
    const Colour books[] = {palette::light, palette::romance, palette::gold, Hex(0x8CC0A0), palette::deep};
    for (int i = 0; i < 9; ++i) {
        // Since 7 and 9 share no factor, the nine books get nine different heights, from 18 to 26,
        // in a mixed order: 18, 25, 23, 21 and so on. Subtracting h from 60 stands them all on the
        // shelf.
        double h = 18 + (i * 7) % 9;
        cairo_rectangle(cr, 18 + i * 10, 60 - h, 8, h);
        FillOutlined(cr, books[i % 5], 1, 0.3);
    }
    RoundedRect(cr, 30, 84, 34, 26, 2);
    FillOutlined(cr, Hex(0xFAF6EC), 2, 0.4);
    DrawIcon(cr, "bell", 47, 97, 14, palette::gold);
    // Desk with lamp and laptop.
    Rect(cr, 10, 150, 120, 8, Hex(0xB07F5A));
    Rect(cr, 14, 158, 6, 50, Hex(0x8A5F44));
    Rect(cr, 120, 158, 6, 50, Hex(0x8A5F44));
    cairo_move_to(cr, 40, 148);
    cairo_line_to(cr, 84, 148);
    cairo_line_to(cr, 80, 124);
    cairo_line_to(cr, 44, 124);
    cairo_close_path(cr);
    FillOutlined(cr, Hex(0xD6DCE8), 1.2, 0.4);
    // The laptop is brighter at night to stay visible under the veil laid over the room at the
    // end.
    Rect(cr, 47, 127, 30, 18, l.stars ? Hex(0xA8C4F0) : Hex(0x7F97C8));
    Rect(cr, 100, 118, 2, 30, Hex(0x5C6680));
    cairo_move_to(cr, 92, 122);
    cairo_line_to(cr, 112, 122);
    cairo_line_to(cr, 106, 108);
    cairo_line_to(cr, 98, 108);
    cairo_close_path(cr);
    FillOutlined(cr, palette::gold, 1, 0.3);
    // This lamp depends on `stars`, so unlike the street lamps it is off in the evening. Its glow
    // is dimmed by the night veil too, since that is painted later.
    if (l.stars) Glow(cr, 102, 128, 60, 50, Hex(0xFFE0A0), 0.55);
    // Bed on the right.
    RoundedRect(cr, 340, 150, 150, 60, 6);
    FillOutlined(cr, Hex(0xFAF6EC), 1.2, 0.25);
    RoundedRect(cr, 350, 138, 40, 18, 7);
    FillOutlined(cr, Hex(0xFFFFFF), 1.2, 0.2);
    cairo_move_to(cr, 380, 160);
    cairo_curve_to(cr, 400, 150, 450, 150, 490, 152);
    cairo_line_to(cr, 490, 212);
    cairo_line_to(cr, 372, 212);
    cairo_close_path(cr);
    FillOutlined(cr, Hex(0x9FB4E0), 1.2, 0.3);
    Rect(cr, 334, 120, 8, 100, Hex(0x8A5F44));
    // Plant.
    cairo_move_to(cr, 312, 206);
    cairo_line_to(cr, 332, 206);
    cairo_line_to(cr, 328, 226);
    cairo_line_to(cr, 316, 226);
    cairo_close_path(cr);
    FillOutlined(cr, Hex(0xD9825F), 1, 0.3);
    // Five leaves spread around the upward direction at steps of 0.45 radians, from -0.9 to 0.9.
    for (int i = 0; i < 5; ++i) {
        double a = -M_PI / 2 + (i - 2) * 0.45;
        Ellipse(cr, 322 + std::cos(a) * 12, 196 + std::sin(a) * 14, 5, 9);
        FillOutlined(cr, Hex(0x6FA768), 1, 0.3);
    }
    if (l.stars) Rect(cr, 0, 0, W, H, Hex(0x26305A), 0.28);
}

// The supermarket: full shelves left and right of the aisle, signs over them.
void ShopScene(cairo_t* cr, double W, double H) {
    VBand(cr, 0, 0, W, 60, {Hex(0xEEF1F6), Hex(0xDDE3EC)});
    for (double x = 30; x < W; x += 110) {
        RoundedRect(cr, x, 8, 70, 5, 2);
        SetColour(cr, Hex(0xFFFFFF));
        cairo_fill(cr);
        Glow(cr, x + 35, 12, 60, 16, Hex(0xFFFFFF), 0.6);
    }
    VBand(cr, 0, 60, W, 130, {Hex(0xE2E8F0), Hex(0xD3DAE5)});
    VBand(cr, 0, 186, W, H - 186, {Hex(0xE4E7EC), Hex(0xF4F5F7)});
    cairo_set_line_width(cr, 1);
    SetColour(cr, Hex(0xC8CDD6));
    for (int i = -12; i <= 12; ++i) {
        cairo_move_to(cr, W / 2 + i * 24, 186);
        cairo_line_to(cr, W / 2 + i * 70, H);
    }
    for (double y : {198.0, 214.0, 236.0, 264.0}) {
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, W, y);
    }
    cairo_stroke(cr);
    // Far wall shelf between the aisles.
    Scatter r(12);
    const Colour goods[] = {Hex(0xD9635B), Hex(0xE3B04B), Hex(0x5DBB74), Hex(0x6F86B6), Hex(0xEE8FAE), Hex(0xF0E4C8),
                            Hex(0x9C7AC8), Hex(0xF29B55)};
    // Draws a case with rows of random goods. All calls share the one Scatter, so the order of the
    // calls and the size of each shelf decide what the later ones hold.
    auto shelf = [&](double x, double y, double w, double h, int rows) {
        Rect(cr, x, y, w, h, Hex(0xF5F6F8));
        cairo_rectangle(cr, x, y, w, h);
        SetColour(cr, Hex(0x9AA2B4));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        double rh = h / rows;
        for (int k = 0; k < rows; ++k) {
            // Goods stand on a board 3 pixels thick at the bottom of each row. For the back shelf
            // a row is 90 / 4 = 22.5 high, so the first board lies at 92 + 22.5 - 3 = 111.5.
            double base = y + (k + 1) * rh - 3;
            for (double gx = x + 3; gx < x + w - 6;) {
                // At most 0.8 of the row is used for height, which leaves a gap below the board
                // above.
                double gw = r.in(6, 13), gh = r.in(rh * 0.45, rh * 0.8);
                // An item that would cross the right side ends the row. Its width and height have
                // been drawn by then, so they count in the sequence although nothing is painted.
                if (gx + gw > x + w - 3) break;
                RoundedRect(cr, gx, base - gh, gw, gh, 1.5);
                // The upper bound of 7.99 keeps the truncated index within 0 to 7, the eight
                // colours of `goods`; it has to change with the length of that list.
                FillOutlined(cr, goods[(int)r.in(0, 7.99)], 0.8, 0.3);
                gx += gw + 1.5;
            }
            Rect(cr, x, base, w, 3, Hex(0xB8BFCC));
            for (double tx = x + 8; tx < x + w - 10; tx += 34) Rect(cr, tx, base + 0.5, 8, 2, Hex(0xFFF3B0));
        }
    };
    shelf(170, 92, 140, 90, 4);
    shelf(0, 64, 150, 134, 5);
    shelf(330, 64, 150, 134, 5);
    // Signs hanging over the aisles.
    TextStyle ts;
    ts.size = 12;
    ts.bold = true;
    ts.colour = palette::paper;
    // Labels and the positions in `sx` are matched by index, and the loop below expects three of
    // each.
    const char8_t* labels[] = {u8"零食", u8"饮料", u8"日用品"};
    const double sx[] = {75, 240, 405};
    for (int i = 0; i < 3; ++i) {
        Rect(cr, sx[i] - 20, 30, 1, 10, Hex(0x8A92A4));
        Rect(cr, sx[i] + 20, 30, 1, 10, Hex(0x8A92A4));
        RoundedRect(cr, sx[i] - 30, 38, 60, 20, 4);
        FillOutlined(cr, i == 1 ? palette::light : (i ? Hex(0x5DA874) : palette::negative), 1.2, 0.3);
        DrawTextCentred(cr, Utf8(labels[i]), ts, sx[i], 48);
    }
    // A fruit stand in front.
    RoundedRect(cr, 150, 226, 180, 46, 4);
    FillOutlined(cr, Hex(0xB07F5A), 1.2, 0.3);
    const Colour fruit[] = {Hex(0xD9635B), Hex(0xF29B55), Hex(0xF3D35B), Hex(0xEE8FAE)};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 9; ++k) {
            // Nine fruits form three rows of three, each row 7 pixels higher and the middle one
            // shifted by 5. For k = 4 in the first heap that gives x = 162 + 11 + 5 = 178 and y =
            // 217. Lower rows are painted first, so the upper ones rest on them.
            double x = 162 + i * 42 + (k % 3) * 11 + (k / 3 % 2) * 5, y = 224 - (k / 3) * 7;
            cairo_arc(cr, x, y, 6, 0, 2 * M_PI);
            FillOutlined(cr, fruit[i], 1, 0.3);
        }
    RoundedRect(cr, 220, 246, 40, 14, 3);
    FillOutlined(cr, palette::paper, 1, 0.3);
    TextStyle price;
    price.size = 9;
    price.colour = palette::negative;
    DrawTextCentred(cr, Utf8(u8"特价"), price, 240, 253);
    // Trolley at the right.
    cairo_set_line_width(cr, 1.6);
    SetColour(cr, Hex(0x7D889E));
    cairo_move_to(cr, 372, 214);
    cairo_line_to(cr, 452, 214);
    cairo_line_to(cr, 442, 248);
    cairo_line_to(cr, 382, 248);
    cairo_close_path(cr);
    cairo_stroke(cr);
    // Bars and handle are collected in one path and use the width and colour set for the basket,
    // since a stroke clears the path but not these settings.
    for (double x = 386; x < 446; x += 10) {
        cairo_move_to(cr, x, 216);
        cairo_line_to(cr, x + 2, 246);
    }
    cairo_move_to(cr, 452, 214);
    cairo_line_to(cr, 462, 204);
    cairo_stroke(cr);
    for (double x : {390.0, 436.0}) {
        cairo_arc(cr, x, 256, 5, 0, 2 * M_PI);
        FillOutlined(cr, Hex(0x3B4660), 1, 0.3);
    }
}

// The little witch's tent: violet drapes, hanging stars, the crystal ball among candles.
void AugurScene(cairo_t* cr, double W, double H) {
    VBand(cr, 0, 0, W, H, {Hex(0x2E2350), Hex(0x4A3676), Hex(0x2A2046)});
    // Drapes gathered at the top centre.
    for (int i = 0; i < 14; ++i) {
        // Fourteen strips meet at one point above the picture. The right edge of each is the left
        // edge of the next traced backwards, with the same control points, so the folds join
        // without gaps.
        double x0 = i * W / 14, x1 = (i + 1) * W / 14;
        cairo_move_to(cr, W / 2, -20);
        cairo_curve_to(cr, x0, 40, x0, 120, x0 + 2, H);
        cairo_line_to(cr, x1 + 2, H);
        cairo_curve_to(cr, x1, 120, x1, 40, W / 2, -20);
        cairo_close_path(cr);
        Colour c = i % 2 ? Hex(0x5B4392) : Hex(0x4C3780);
        SetColour(cr, c);
        cairo_fill(cr);
    }
    Glow(cr, W / 2, 10, 60, 30, palette::gold, 0.35);
    // Hanging stars and moons.
    Scatter r(27);
    for (int i = 0; i < 9; ++i) {
        double x = 30 + i * 52 + r.in(-8, 8), len = r.in(24, 80);
        Rect(cr, x - 0.4, 0, 0.8, len, Hex(0xC9B27A), 0.8);
        // The second of every three ornaments is a moon, cut to a crescent by a disc in the darker
        // drape colour; the other six are stars with a glow.
        if (i % 3 == 1) {
            cairo_arc(cr, x, len + 8, 8, 0, 2 * M_PI);
            SetColour(cr, Hex(0xF4DC8E));
            cairo_fill(cr);
            cairo_arc(cr, x + 4, len + 6, 7, 0, 2 * M_PI);
            SetColour(cr, Hex(0x4C3780));
            cairo_fill(cr);
        } else {
            Star(cr, x, len + 7, 7);
            FillOutlined(cr, palette::gold, 1, 0.35);
            Glow(cr, x, len + 7, 14, 14, palette::gold, 0.3);
        }
    }
    for (int i = 0; i < 40; ++i) {
        cairo_arc(cr, r.in(0, W), r.in(0, H * 0.7), r.in(0.5, 1.2), 0, 2 * M_PI);
        SetColour(cr, Hex(0xF3E6FF), r.in(0.3, 0.8));
        cairo_fill(cr);
    }
    // Table with a fringed cloth.
    Ellipse(cr, W / 2, 212, 170, 26);
    SetColour(cr, Hex(0x3A2A66));
    cairo_fill(cr);
    cairo_move_to(cr, W / 2 - 170, 212);
    cairo_curve_to(cr, W / 2 - 176, 240, W / 2 - 160, H, W / 2 - 150, H);
    cairo_line_to(cr, W / 2 + 150, H);
    cairo_curve_to(cr, W / 2 + 160, H, W / 2 + 176, 240, W / 2 + 170, 212);
    cairo_close_path(cr);
    FillGradient(cr, 212, H - 212, Hex(0x6A4CA8), Hex(0x3E2C70));
    // Clears the cloth's outline kept by FillGradient; the first star would otherwise fill the
    // whole cloth with gold.
    cairo_new_path(cr);
    for (double x = W / 2 - 166; x < W / 2 + 166; x += 12) {
        Star(cr, x, 246, 3.5);
        SetColour(cr, palette::gold, 0.85);
        cairo_fill(cr);
    }
    // The table top comes after the cloth so that its front rim hides the cloth's straight upper
    // edge at 212.
    Ellipse(cr, W / 2, 210, 170, 26);
    SetColour(cr, Hex(0x7C5CC0));
    cairo_fill(cr);
    // Tarot cards fanned on the cloth.
    for (int i = 0; i < 3; ++i) {
        cairo_save(cr);
        // Each card is drawn around its own origin and turned by -0.4, -0.15 or 0.1 radians.
        // Saving and restoring per card keeps these turns from adding up.
        cairo_translate(cr, 140 + i * 16, 212);
        cairo_rotate(cr, -0.4 + i * 0.25);
        RoundedRect(cr, -9, -14, 18, 26, 2);
        FillOutlined(cr, palette::paper, 1, 0.4);
        Star(cr, 0, -1, 5);
        SetColour(cr, Hex(0x7C5CC0));
        cairo_fill(cr);
        cairo_restore(cr);
    }
    // Candles.
    for (double x : {330.0, 350.0, 372.0}) {
        // Comparing doubles exactly is sound here because x is copied from the literal 350.0. The
        // middle candle is 30 high and the others 22, all standing on y = 206.
        double h = x == 350 ? 30 : 22;
        RoundedRect(cr, x - 4, 206 - h, 8, h, 2);
        FillOutlined(cr, Hex(0xF6EEDC), 1, 0.25);
        Ellipse(cr, x, 206 - h - 6, 2.5, 5);
        SetColour(cr, Hex(0xFFD27A));
        cairo_fill(cr);
        Glow(cr, x, 206 - h - 6, 26, 26, Hex(0xFFC870), 0.45);
    }
    // The crystal ball on its stand.
    cairo_move_to(cr, W / 2 - 22, 212);
    cairo_line_to(cr, W / 2 + 22, 212);
    cairo_line_to(cr, W / 2 + 14, 196);
    cairo_line_to(cr, W / 2 - 14, 196);
    cairo_close_path(cr);
    FillOutlined(cr, palette::gold, 1.2, 0.35);
    Glow(cr, W / 2, 166, 90, 80, Hex(0xC8A8FF), 0.45);
    // The ball's lowest point is 168 + 32 = 200, 4 pixels below the top of the stand, so drawn
    // after it the ball appears to rest in it.
    cairo_arc(cr, W / 2, 168, 32, 0, 2 * M_PI);
    // The inner circle is shifted up and to the left to place the highlight there. The outer
    // radius of 34 exceeds the ball's 32, so the gradient spans the whole ball.
    cairo_pattern_t* g = cairo_pattern_create_radial(W / 2 - 10, 156, 2, W / 2, 168, 34);
    cairo_pattern_add_color_stop_rgb(g, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(g, 0.35, 0.82, 0.76, 1.0);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.45, 0.35, 0.78);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    SetColour(cr, Hex(0x3A2A66));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // Mist swirling inside.
    cairo_set_line_width(cr, 1.5);
    SetColour(cr, Hex(0xFFFFFF), 0.6);
    cairo_arc(cr, W / 2 + 4, 172, 14, 0.3, 2.6);
    cairo_stroke(cr);
    cairo_arc(cr, W / 2 - 4, 166, 9, 3.4, 5.6);
    cairo_stroke(cr);
}

// A window onto the sky, for the indoor places whose grounds tell day from night.
void SkyWindow(cairo_t* cr, double x, double y, double w, double h, const Daylight& l, const Colour& frame) {
    cairo_save(cr);
    RoundedRect(cr, x, y, w, h, 4);
    cairo_clip(cr);
    // Sky paints from the origin, so the opening's corner is made the origin. The clip was set in
    // picture coordinates before that and stays where it is; the restore removes both, and the
    // frame is then drawn unclipped in picture coordinates.
    cairo_translate(cr, x, y);
    Sky(cr, w, h, l, 23);
    if (l.lampsLit) Glow(cr, w * 0.7, h * 0.9, w * 0.5, h * 0.3, Hex(0xFFD58A), 0.25);
    cairo_restore(cr);
    RoundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, 4);
    cairo_set_line_width(cr, 3);
    SetColour(cr, frame);
    cairo_stroke(cr);
    cairo_move_to(cr, x + w / 2, y);
    cairo_line_to(cr, x + w / 2, y + h);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

// Mist so thick that neither sun nor moon shows: the town at an hour nobody can tell.
void ThickMist(cairo_t* cr, double W, double H) {
    // Opacity is 0.93 at the top, 0.62 at 45 percent of the height and 0.78 at the bottom, so the
    // sky vanishes while the middle of the scene stays faintly visible. cairo_paint covers the
    // whole surface, so no clip may be active here.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, H);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.91, 0.93, 0.97, 0.93);
    cairo_pattern_add_color_stop_rgba(g, 0.45, 0.90, 0.92, 0.96, 0.62);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.93, 0.94, 0.97, 0.78);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    Scatter r(41);
    for (int i = 0; i < 9; ++i) Cloud(cr, r.in(0, W), r.in(H * 0.25, H * 0.9), r.in(1.2, 2.2), Hex(0xF4F6FA), 0.5);
}

//   place=park|dizziness|phone|coffeeshop|techpark|flat|shop|augur|mist time=day|evening|night|fog
//   (shop and augur: day or night through a window, or none: a room with no view)
void paintSceneGround(PaintJob& job) {
    Params& p = job.params;
    cairo_t* cr = job.cr;
    std::string place = p.str("place");
    const double W = job.width, H = job.height;
    // `timed` places take daylight for the entire scene, `windowed` ones show it just through an
    // opening painted on top. The remaining places have no time at all.
    bool timed = place == "park" || place == "coffeeshop" || place == "techpark" || place == "flat";
    bool windowed = place == "shop" || place == "augur";
    // An outdoor or daylit place without a time gets day; for shop and augur a missing time stays
    // empty, which means no window. For other places the parameter is not read.
    std::string time = timed || windowed ? p.str("time", timed ? "day" : "") : "";
    bool fog = time == "fog";
    // Fog is no entry of LightFor, so it and an empty time borrow the daylight colours; for timed
    // places the mist is then laid over the finished day scene.
    Daylight l = LightFor(fog || time.empty() ? "day" : time, p);
    if (place == "park") ParkScene(cr, W, H, l);
    else if (place == "dizziness") DizzinessScene(cr, W, H);
    else if (place == "phone") PhoneScene(cr, W, H);
    else if (place == "coffeeshop") CoffeeShopScene(cr, W, H, l);
    else if (place == "techpark") TechParkScene(cr, W, H, l);
    else if (place == "flat") FlatScene(cr, W, H, l);
    else if (place == "shop") ShopScene(cr, W, H);
    else if (place == "augur") AugurScene(cr, W, H);
    else if (place == "mist") {
        // Nowhere in particular: a faint shore and a lamp, then fog over everything.
        VBand(cr, 0, 0, W, H, {Hex(0xC9D2E3), Hex(0xDCE2EE), Hex(0xB8C3D6)});
        // The lamp is painted first and lit, so that just its blurred light comes through the mist
        // above it.
        Lamp(cr, W * 0.7, H * 0.82, 90, true);
        ThickMist(cr, W, H);
    }
    else p.error("place=" + place + " is no scene this painter knows");
    if (fog && timed) ThickMist(cr, W, H);
    // The opening goes over the finished scene: in the shop it covers part of the left shelf, in
    // the tent part of the right drapes.
    if (windowed && !time.empty()) {
        if (fog) p.error("time=fog is for the places seen from outside");
        if (place == "shop") {
            // The glass front beside the aisles; at night the room's own light looks harder.
            SkyWindow(cr, 18, 70, 120, 86, l, Hex(0x9AA6B8));
            // The veil is painted after the window and so darkens the glass along with the room.
            if (time == "night") {
                SetColour(cr, Hex(0x1E2A4A), 0.18);
                cairo_paint(cr);
            }
        } else {
            // The tent's flap tied open on the street.
            SkyWindow(cr, W - 112, 44, 84, 104, l, Hex(0xE3B04B));
        }
    }
}

}  // namespace

// The painters have internal linkage, so this function is the one way to reach them from
// elsewhere. The strings are the names they are registered under, and changing one means changing
// whatever asks for that painter.
void RegisterScenePainters(PainterRegistry& r) {
    r.add("dialog_box", paintDialogBox);
    r.add("page_note", paintPageNote);
    r.add("branch_button", paintBranchButton);
    r.add("scene_ground", paintSceneGround);
}

}  // namespace assetgen
