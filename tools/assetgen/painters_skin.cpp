// The skin's frame: the window's ground picture around the pages' client area.
#include "paint.h"

#include <cmath>

namespace assetgen {

namespace {

// The window outline with its four corners cut at 45 degrees.
void cutCornerPath(cairo_t* cr, double x, double y, double w, double h, double cut) {
    cairo_new_path(cr);
    cairo_move_to(cr, x + cut, y);
    cairo_line_to(cr, x + w - cut, y);
    cairo_line_to(cr, x + w, y + cut);
    cairo_line_to(cr, x + w, y + h - cut);
    cairo_line_to(cr, x + w - cut, y + h);
    cairo_line_to(cr, x + cut, y + h);
    cairo_line_to(cr, x, y + h - cut);
    cairo_line_to(cr, x, y + cut);
    cairo_close_path(cr);
}

// The frame: top strip and side panel in the frame colours, key green over the client area,
// the title with the bell, an inset display for the clock and a bell emblem at the bottom.
//   cut=N client=x,y,w,h display=x,y,w,h display_bg=COLOUR title=TEXT divider=y,...
void paintSkinGround(PaintJob& job) {
    Params& p = job.params;
    cairo_t* cr = job.cr;
    const double W = job.width, H = job.height;
    double cut = p.num("cut", 10);
    std::vector<double> client = p.nums("client", {0, 28, 480, 272});
    std::vector<double> display = p.nums("display", {484, 34, 72, 84});
    Colour displayBg = p.colour("display_bg", Darker(palette::deep, 0.3));
    std::string title = p.str("title");
    std::vector<double> dividers = p.nums("divider", {});

    // Frame body: the strip a little lighter at its top, the panel fading to deep.
    cutCornerPath(cr, 0, 0, W, H, cut);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, H);
    Colour top = Mix(palette::deep, palette::light, 0.45);
    cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
    Colour mid = Mix(palette::deep, palette::light, 0.18);
    cairo_pattern_add_color_stop_rgb(g, client[1] / H, mid.r, mid.g, mid.b);
    cairo_pattern_add_color_stop_rgb(g, 1, palette::deep.r, palette::deep.g, palette::deep.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);

    // Bevel: a light line just inside the outline, a dark one on it.
    cairo_set_line_width(cr, 1);
    cutCornerPath(cr, 1.5, 1.5, W - 3, H - 3, cut - 0.6);
    SetColour(cr, Lighter(palette::light, 0.2), 0.55);
    cairo_stroke(cr);
    cutCornerPath(cr, 0.5, 0.5, W - 1, H - 1, cut);
    SetColour(cr, Darker(palette::deep, 0.45));
    cairo_stroke(cr);

    // The client area sinks into the frame: a shadow line along its top and right edges.
    double cx = client[0], cy = client[1], cw = client[2], ch = client[3];
    SetColour(cr, Darker(palette::deep, 0.5));
    cairo_rectangle(cr, cx, cy - 1, cw + 1, 1);
    cairo_rectangle(cr, cx + cw, cy - 1, 1, ch + 1);
    cairo_fill(cr);
    SetColour(cr, Lighter(palette::light, 0.1), 0.35);
    cairo_rectangle(cr, cx + cw + 1, cy, 1, ch);
    cairo_fill(cr);

    // Title: the bell and the town's name.
    if (!title.empty()) {
        double ty = cy / 2;
        DrawIcon(cr, "bell", 16, ty, 16, palette::gold);
        TextStyle ts;
        ts.size = p.num("title_size", 16);
        ts.bold = true;
        ts.colour = palette::paper;
        double tw, th;
        TextSize(cr, title, ts, tw, th);
        DrawTextCentred(cr, title, ts, 28 + tw / 2, ty);
    }

    // Panel dividers: an engraved pair of lines.
    for (double y : dividers) {
        SetColour(cr, Darker(palette::deep, 0.4));
        cairo_rectangle(cr, cx + cw + 8, y, W - (cx + cw) - 16, 1);
        cairo_fill(cr);
        SetColour(cr, palette::light, 0.45);
        cairo_rectangle(cr, cx + cw + 8, y + 1, W - (cx + cw) - 16, 1);
        cairo_fill(cr);
    }

    // Clock display: flat inside (the digits are drawn on exactly this colour), sunk edges.
    double dx = display[0], dy = display[1], dw = display[2], dh = display[3];
    RoundedRect(cr, dx - 1.5, dy - 1.5, dw + 3, dh + 3, 5);
    SetColour(cr, Darker(palette::deep, 0.5));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    RoundedRect(cr, dx - 0.5, dy - 0.5, dw + 1, dh + 1, 4);
    SetColour(cr, displayBg);
    cairo_fill(cr);
    SetColour(cr, palette::light, 0.5);
    cairo_rectangle(cr, dx + 2, dy + dh + 2, dw - 4, 1);
    cairo_fill(cr);

    // Emblem at the foot of the panel.
    if (p.has("emblem")) {
        std::vector<double> e = p.nums("emblem", {520, 270, 26});
        DrawIcon(cr, "bell", e[0], e[1], e[2], Mix(palette::gold, palette::deep, 0.45));
    }

    // Pages show through here.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, cx, cy, cw, ch);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

}  // namespace

void RegisterSkinPainters(PainterRegistry& r) { r.add("skin_ground", paintSkinGround); }

}  // namespace assetgen
