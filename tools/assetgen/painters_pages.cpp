// The activity page and the calendar: their grounds, the attribute and day bars, the tiles
// with activity pictograms, the player figure and the weekday mark.
//
// Grounds are drawn in client coordinates; the positions the pages give in frame
// coordinates are 28 pixels lower (the skin's client origin is (0, 28)).
#include "paint.h"

#include <cmath>

namespace assetgen {

namespace {

constexpr double kClientY = 28;

// The generator is built with GBK string literals like the game; Pango wants UTF-8.
#define ZH(s) reinterpret_cast<const char*>(u8##s)

TextStyle Style(double size, const Colour& c, bool bold = false) {
    TextStyle t;
    t.size = size;
    t.colour = c;
    t.bold = bold;
    return t;
}

void TextLeft(cairo_t* cr, const std::string& text, const TextStyle& ts, double x, double cy) {
    double w, h;
    TextSize(cr, text, ts, w, h);
    DrawTextCentred(cr, text, ts, x + w / 2, cy);
}

// The page's misty ground: surface at the top, a little cooler below, with faint bands.
void MistGround(cairo_t* cr, double w, double h) {
    cairo_rectangle(cr, 0, 0, w, h);
    FillGradient(cr, 0, h, Lighter(palette::surface, 0.3), Mix(palette::surface, palette::light, 0.18));
    cairo_new_path(cr);
    for (int i = 0; i < 3; ++i) {
        double y = h * (0.3 + 0.25 * i);
        cairo_move_to(cr, 0, y);
        cairo_curve_to(cr, w * 0.3, y - 14, w * 0.6, y + 16, w, y - 6);
        cairo_line_to(cr, w, y + 10);
        cairo_curve_to(cr, w * 0.6, y + 28, w * 0.3, y - 2, 0, y + 14);
        cairo_close_path(cr);
        SetColour(cr, {1, 1, 1}, 0.18);
        cairo_fill(cr);
    }
}

// A flat panel with a soft shadow; flat so pictures placed on it can copy it exactly.
void Panel(cairo_t* cr, double x, double y, double w, double h, const Colour& fill, double r = 6) {
    DropShadow(cr, x, y, w, h, r, 1, 0.12);
    RoundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, r);
    SetColour(cr, fill);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    SetColour(cr, Darker(fill, 0.22));
    cairo_stroke(cr);
}

// ---- tiles: Set buttons, slot checks, phone keys ----

// A raised tile with a pictogram over a label (either may be left out), in the job's state.
//   fill=COLOUR icon=NAME icon_colour=COLOUR icon_shade=COLOUR icon_size=N label=TEXT
//   size=N bold=0|1 radius=N badge=1 (disabled: a small padlock in the corner)
void paintTile(PaintJob& job) {
    Params& p = job.params;
    cairo_t* cr = job.cr;
    Colour fill = p.colour("fill", palette::surface);
    double radius = p.num("radius", 6);
    std::string icon = p.str("icon");
    std::string label = p.str("label");
    Colour iconColour = p.colour("icon_colour", palette::light);
    Colour iconShade = p.colour("icon_shade", Darker(iconColour, 0.35));
    double iconSize = p.num("icon_size", std::min(job.width, job.height) * 0.5);
    double textSize = p.num("size", 12);
    bool bold = p.num("bold", 0) != 0;
    bool badge = p.num("badge", 0) != 0;

    StateLook look = LookFor(job.state, fill);
    if (job.state == State::Disabled) {
        auto dim = [](const Colour& c) { return Mix(Desaturate(c, 1.0), palette::surface, 0.5); };
        iconColour = dim(iconColour);
        iconShade = dim(iconShade);
    } else if (job.state == State::Over) {
        iconColour = Lighter(iconColour, 0.12);
    }
    double x = 0.5, y = 0.5, w = job.width - 1, h = job.height - 1;
    if (job.state != State::Down) DropShadow(cr, x + 1, y + 1, w - 2, h - 2, radius, 1, 0.18);
    cairo_new_path(cr);
    RoundedRect(cr, x, y + (job.state == State::Down ? 1 : 0), w, h - 1, radius);
    FillGradient(cr, y, h, look.top, look.bottom);
    cairo_set_line_width(cr, job.state == State::Over ? 1.6 : 1.0);
    SetColour(cr, look.outline);
    cairo_stroke(cr);
    if (job.state != State::Down && job.state != State::Disabled) {
        SetColour(cr, {1, 1, 1}, 0.5);
        cairo_rectangle(cr, radius, 1.5, job.width - 2 * radius, 1);
        cairo_fill(cr);
    }

    double shift = look.shift;
    TextStyle ts = Style(textSize, look.content, bold);
    if (!icon.empty() && !label.empty()) {
        double th, tw;
        TextSize(cr, label, ts, tw, th);
        double gap = std::max(2.0, job.height * 0.05);
        double total = iconSize + gap + th;
        double top = (job.height - total) / 2 + shift;
        if (!DrawPageIcon(cr, icon, job.width / 2.0, top + iconSize / 2, iconSize, iconColour, iconShade))
            p.error("unknown icon " + icon);
        DrawTextCentred(cr, label, ts, job.width / 2.0, top + iconSize + gap + th / 2);
    } else if (!icon.empty()) {
        if (!DrawPageIcon(cr, icon, job.width / 2.0, job.height / 2.0 + shift, iconSize, iconColour, iconShade))
            p.error("unknown icon " + icon);
    } else if (!label.empty()) {
        DrawTextCentred(cr, label, ts, job.width / 2.0, job.height / 2.0 + shift);
    }
    if (badge && job.state == State::Disabled) {
        // A begun slot can no longer change: a small padlock badge in the top-right corner.
        double cx = job.width - 8, cy = 8;
        cairo_arc(cr, cx, cy, 6, 0, 2 * M_PI);
        SetColour(cr, Mix(palette::deep, palette::surface, 0.3));
        cairo_fill(cr);
        DrawPageIcon(cr, "lock", cx, cy + 0.5, 8, palette::paper, palette::paper);
    }
}

// ---- activity page ----

// Attribute colours of the Set columns, left to right, and the headers above them.
struct Column {
    const char* label;
    Colour colour;
};
const Column kColumns[5] = {
    {ZH("智力"), Colour::rgb8(0x5B, 0x7F, 0xC7)}, {ZH("感性"), Colour::rgb8(0xC9, 0x6F, 0xA4)},
    {ZH("魅力"), Colour::rgb8(0xD9, 0x9A, 0x2B)}, {ZH("健康"), Colour::rgb8(0x4E, 0xA8, 0x66)},
    {ZH("工资 · 体力"), Colour::rgb8(0x6A, 0x62, 0x9E)},
};

// The whole client area of "Active": the Set panel, the attribute panel, the day panel with
// empty slot sockets and hour marks, the figure's stage and the money plate.
//   panel=COLOUR (flat fill under bars, tiles and figure; keep it fixed= in the palette)
void paintActivityGround(PaintJob& job) {
    Params& p = job.params;
    cairo_t* cr = job.cr;
    Colour panel = p.colour("panel", palette::paper);
    MistGround(cr, job.width, job.height);

    // Set panel with the column headers.
    Panel(cr, 8, 3, 342, 146, panel);
    for (int c = 0; c < 5; ++c) {
        double cx = 19 + 66 * c + 30;
        TextStyle ts = Style(11, kColumns[c].colour, true);
        DrawTextCentred(cr, kColumns[c].label, ts, cx, 18);
        SetColour(cr, kColumns[c].colour, 0.6);
        cairo_rectangle(cr, cx - 22, 25, 44, 1);
        cairo_fill(cr);
    }

    // Attribute panel: labels to the left of the six bars, on the panel's flat fill.
    Panel(cr, 354, 3, 124, 127, panel);
    const char* names[6] = {ZH("智力"), ZH("感性"), ZH("魅力"), ZH("健康"), ZH("体力"), ZH("工资")};
    const double barY[6] = {43, 61, 80, 101, 121, 141};
    for (int i = 0; i < 6; ++i) {
        double cy = barY[i] - kClientY + 6;
        DrawTextCentred(cr, names[i], Style(11, palette::ink), 375, cy);
    }

    // The player's stage under the figure.
    Panel(cr, 354, 133, 124, 66, panel);
    cairo_save(cr);
    cairo_translate(cr, 436, 190);
    cairo_scale(cr, 1, 0.25);
    cairo_arc(cr, 0, 0, 30, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColour(cr, Mix(panel, palette::light, 0.3));
    cairo_fill(cr);
    DrawTextCentred(cr, ZH("今日"), Style(11, palette::ink), 377, 150);
    DrawTextCentred(cr, ZH("状态"), Style(11, palette::ink), 377, 164);

    // Day panel: hours above the bar, empty sockets where slot checks go.
    Panel(cr, 8, 151, 342, 118, panel);
    const double barX = 18, barW = 324;
    for (int i = 0; i <= 6; ++i) {
        double x = barX + barW * i / 6;
        SetColour(cr, Mix(panel, palette::deep, 0.45));
        cairo_rectangle(cr, std::round(x) - (i == 6 ? 1 : 0), 177, 1, 4);
        cairo_fill(cr);
    }
    TextLeft(cr, ZH("今日安排"), Style(11, palette::deep, true), 16, 259);
    TextStyle hint = Style(10, Mix(palette::ink, panel, 0.35));
    const char* hintText = ZH("点活动填入空时段 · 点时段撤销");
    double hw, hh;
    TextSize(cr, hintText, hint, hw, hh);
    DrawTextCentred(cr, hintText, hint, 342 - hw / 2, 259);
    const double slotX[6] = {21, 74, 129, 183, 237, 291};
    const char* hours[6] = {ZH("0–4时"), ZH("4–8时"), ZH("8–12时"), ZH("12–16时"), ZH("16–20时"), ZH("20–24时")};
    for (int s = 0; s < 6; ++s) {
        double x = slotX[s], y = 216 - kClientY;
        // Inset, so the corners of a check placed here show the flat panel.
        RoundedRect(cr, x + 3.5, y + 3.5, 41, 37, 5);
        SetColour(cr, Mix(panel, palette::light, 0.12));
        cairo_fill_preserve(cr);
        const double dash[] = {3, 2};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_set_line_width(cr, 1);
        SetColour(cr, Mix(panel, palette::light, 0.6));
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
        DrawTextCentred(cr, ZH("空"), Style(12, Mix(panel, palette::light, 0.6)), x + 24, y + 22);
        DrawTextCentred(cr, hours[s], Style(10, Mix(palette::ink, panel, 0.25)), x + 24, y + 52);
    }

    // Money: a paper plate the amount is printed on, with its label.
    DrawTextCentred(cr, ZH("存款"), Style(11, palette::deep, true), 370, 265);
    RoundedRect(cr, 384.5, 257.5, 93, 14, 3);
    SetColour(cr, Lighter(palette::paper, 0.4));
    cairo_fill_preserve(cr);
    SetColour(cr, Darker(palette::paper, 0.2));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// One picture of a state bar; every kind has the same outline, because the bar copies
// columns of them side by side.
//   kind=trough|fill|gain|loss  colour=COLOUR  radius=N  segments=N (dividers)
void paintBar(PaintJob& job) {
    Params& p = job.params;
    cairo_t* cr = job.cr;
    std::string kind = p.str("kind", "trough");
    Colour c = p.colour("colour", palette::light);
    double r = p.num("radius", job.height / 2.0 - 1);
    int segments = (int)p.num("segments", 4);
    const double x = 0.5, y = 0.5, w = job.width - 1, h = job.height - 1;

    RoundedRect(cr, x, y, w, h, r);
    if (kind == "trough") {
        cairo_save(cr);
        cairo_clip_preserve(cr);
        FillGradient(cr, y, h, Darker(c, 0.12), c);
        // Inner shadow along the top: the trough is sunk into the panel.
        SetColour(cr, palette::ink, 0.16);
        cairo_rectangle(cr, 0, 0, job.width, 2);
        cairo_fill(cr);
        cairo_restore(cr);
    } else if (kind == "fill" || kind == "gain" || kind == "loss") {
        FillGradient(cr, y, h, Lighter(c, 0.35), Darker(c, 0.05));
        if (kind != "fill") {
            // Stripes mark a preview, not a value.
            cairo_save(cr);
            RoundedRect(cr, x, y, w, h, r);
            cairo_clip(cr);
            SetColour(cr, {1, 1, 1}, 0.32);
            cairo_set_line_width(cr, 2.5);
            for (double sx = -job.height; sx < job.width + job.height; sx += 6) {
                cairo_move_to(cr, sx, job.height);
                cairo_line_to(cr, sx + job.height, 0);
            }
            cairo_stroke(cr);
            cairo_restore(cr);
        } else {
            SetColour(cr, {1, 1, 1}, 0.35);
            cairo_rectangle(cr, r, 1.5, job.width - 2 * r, 1);
            cairo_fill(cr);
        }
    } else {
        p.error("kind=" + kind + " is not trough, fill, gain or loss");
    }
    RoundedRect(cr, x, y, w, h, r);
    cairo_set_line_width(cr, 1);
    SetColour(cr, Darker(c, 0.3));
    cairo_stroke(cr);
    // Dividers: quarters of an attribute, or the day's six slots.
    if (segments > 1) {
        SetColour(cr, kind == "trough" ? Darker(c, 0.25) : Lighter(c, 0.5), 0.8);
        for (int i = 1; i < segments; ++i) {
            double sx = std::round(job.width * (double)i / segments);
            cairo_rectangle(cr, sx, 2, 1, job.height - 4);
        }
        cairo_fill(cr);
    }
}

// The player as a small figure reading: frame 1 turns the page and lifts the head.
//   frame=0|1
void paintPlayerFigure(PaintJob& job) {
    Params& p = job.params;
    cairo_t* cr = job.cr;
    int frame = (int)p.num("frame", 0);
    if (frame != 0 && frame != 1) p.error("frame= is 0 or 1");
    const double cx = job.width / 2.0;
    const double bob = frame ? -2 : 0;
    const Colour skin = Colour::rgb8(0xF6, 0xD9, 0xC2), hair = Colour::rgb8(0x3A, 0x3F, 0x5C);
    const Colour shirt = palette::light, trousers = palette::deep;

    auto outline = [&](const Colour& fill) {
        SetColour(cr, fill);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1);
        SetColour(cr, Darker(fill, 0.45));
        cairo_stroke(cr);
    };
    // Legs and shoes.
    cairo_rectangle(cr, cx - 8.5, 44, 7, 14);
    cairo_rectangle(cr, cx + 1.5, 44, 7, 14);
    outline(trousers);
    RoundedRect(cr, cx - 10.5, 56.5, 10, 5, 2);
    RoundedRect(cr, cx + 0.5, 56.5, 10, 5, 2);
    outline(palette::ink);
    // Body.
    RoundedRect(cr, cx - 12.5, 27.5 + bob / 2, 25, 19, 6);
    outline(shirt);
    // Head with hair.
    cairo_arc(cr, cx, 17 + bob, 11, 0, 2 * M_PI);
    outline(skin);
    cairo_new_path(cr);
    cairo_arc(cr, cx, 16 + bob, 11.5, M_PI * 0.95, M_PI * 2.05);
    cairo_curve_to(cr, cx + 6, 10 + bob, cx - 4, 14 + bob, cx - 11.3, 15 + bob);
    cairo_close_path(cr);
    outline(hair);
    // Eyes look down at the book, or up when the page turns.
    SetColour(cr, palette::ink);
    double ey = frame ? 18 + bob : 20 + bob;
    if (frame) {
        cairo_arc(cr, cx - 4, ey, 1.4, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_arc(cr, cx + 4, ey, 1.4, 0, 2 * M_PI);
        cairo_fill(cr);
    } else {
        cairo_set_line_width(cr, 1.3);
        cairo_move_to(cr, cx - 6, ey);
        cairo_line_to(cr, cx - 2.5, ey);
        cairo_move_to(cr, cx + 2.5, ey);
        cairo_line_to(cr, cx + 6, ey);
        cairo_stroke(cr);
    }
    SetColour(cr, palette::romance, 0.6);
    cairo_arc(cr, cx - 7, 22 + bob, 2, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_arc(cr, cx + 7, 22 + bob, 2, 0, 2 * M_PI);
    cairo_fill(cr);
    // The open book held in front, its page turning in frame 1.
    double by = 36 + bob / 2;
    cairo_move_to(cr, cx - 15.5, by - 2);
    cairo_line_to(cr, cx - 0.5, by + 1);
    cairo_line_to(cr, cx - 0.5, by + 12);
    cairo_line_to(cr, cx - 15.5, by + 9);
    cairo_close_path(cr);
    cairo_move_to(cr, cx + 15.5, by - 2);
    cairo_line_to(cr, cx + 0.5, by + 1);
    cairo_line_to(cr, cx + 0.5, by + 12);
    cairo_line_to(cr, cx + 15.5, by + 9);
    cairo_close_path(cr);
    outline(palette::paper);
    SetColour(cr, palette::gold);
    cairo_rectangle(cr, cx - 1, by + 1, 2, 11);
    cairo_fill(cr);
    if (frame) {
        cairo_move_to(cr, cx, by + 1);
        cairo_curve_to(cr, cx + 4, by - 8, cx + 10, by - 7, cx + 12, by - 4);
        cairo_line_to(cr, cx + 1, by + 8);
        cairo_close_path(cr);
        outline(Lighter(palette::paper, 0.5));
    }
    // Hands on the book.
    cairo_arc(cr, cx - 14, by + 5, 2.6, 0, 2 * M_PI);
    outline(skin);
    cairo_arc(cr, cx + 14, by + 5, 2.6, 0, 2 * M_PI);
    outline(skin);
    // Sparkles of thought above the head in the second frame.
    if (frame) DrawPageIcon(cr, "star", cx + 15, 6, 8, palette::gold, palette::gold);
}

// ---- calendar ----

// The calendar's ground: the weekday header band, the 7 x 5 day tiles of 40-pixel cells
// from (10, 12), weekend columns tinted, and a side panel with the bell over the harbour and
// the colour legend.   header=COLOUR (flat, the mark's matte)
void paintCalendarGround(PaintJob& job) {
    Params& p = job.params;
    cairo_t* cr = job.cr;
    Colour header = p.colour("header", Colour::rgb8(0xD6, 0xDF, 0xF0));
    MistGround(cr, job.width, job.height);
    const double x0 = 10, y0 = 12;

    // Sheet behind the grid.
    Panel(cr, x0 - 7, 2, 280 + 12, 253, palette::paper);
    // Header band: the weekday names sit at the top of their cells.
    RoundedRect(cr, x0 - 4, y0 - 7, 280 + 6, 31, 5);
    SetColour(cr, header);
    cairo_fill(cr);
    SetColour(cr, Mix(header, palette::deep, 0.25));
    cairo_rectangle(cr, x0 - 2, y0 + 27, 280 + 2, 1);
    cairo_fill(cr);

    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 7; ++c) {
            double left = x0 + 40 * c, top = y0 + 40 * (r + 1);
            bool weekend = c >= 5;
            Colour tile = weekend ? Mix(palette::paper, palette::romance, 0.12) : Lighter(palette::surface, 0.35);
            RoundedRect(cr, left - 2.5, top - 2.5, 38, 38, 4);
            SetColour(cr, tile);
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, 1);
            SetColour(cr, Darker(tile, 0.12));
            cairo_stroke(cr);
        }

    // Side panel: the bell tower over the misty harbour, and what the colours mean.
    const double sx = 306, sw = 168;
    Panel(cr, sx, 2, sw, 253, palette::paper);
    cairo_save(cr);
    RoundedRect(cr, sx + 6, 8, sw - 12, 132, 5);
    cairo_clip(cr);
    cairo_rectangle(cr, sx, 8, sw, 132);
    FillGradient(cr, 8, 132, Mix(palette::light, palette::surface, 0.55), Mix(palette::romance, palette::paper, 0.6));
    cairo_new_path(cr);
    // Sea and the mist over it.
    cairo_rectangle(cr, sx, 104, sw, 40);
    FillGradient(cr, 104, 40, Mix(palette::light, palette::deep, 0.2), palette::deep);
    cairo_new_path(cr);
    for (int i = 0; i < 3; ++i) {
        double y = 100 + i * 10;
        SetColour(cr, {1, 1, 1}, 0.25);
        RoundedRect(cr, sx + 10 + i * 30, y, 90, 5, 2.5);
        cairo_fill(cr);
    }
    // Tower: stone shaft, arch with the bell, roof.
    double tx = sx + 56;
    cairo_rectangle(cr, tx - 13, 58, 26, 50);
    SetColour(cr, Mix(palette::surface, palette::deep, 0.35));
    cairo_fill(cr);
    cairo_move_to(cr, tx - 18, 40);
    cairo_line_to(cr, tx, 18);
    cairo_line_to(cr, tx + 18, 40);
    cairo_close_path(cr);
    SetColour(cr, palette::deep);
    cairo_fill(cr);
    cairo_rectangle(cr, tx - 15, 40, 30, 20);
    SetColour(cr, Mix(palette::surface, palette::deep, 0.2));
    cairo_fill(cr);
    RoundedRect(cr, tx - 9, 43, 18, 17, 8);
    SetColour(cr, Darker(palette::deep, 0.2));
    cairo_fill(cr);
    DrawIcon(cr, "bell", tx, 51, 14, palette::gold);
    // Hills and roofs of the town on the right.
    cairo_move_to(cr, sx + 80, 108);
    cairo_curve_to(cr, sx + 100, 80, sx + 140, 78, sx + sw, 90);
    cairo_line_to(cr, sx + sw, 108);
    cairo_close_path(cr);
    SetColour(cr, Mix(palette::light, palette::deep, 0.35));
    cairo_fill(cr);
    for (int i = 0; i < 4; ++i) {
        double hx = sx + 92 + i * 17, hy = 92 - (i % 2) * 4;
        cairo_rectangle(cr, hx, hy, 12, 14);
        SetColour(cr, palette::paper);
        cairo_fill(cr);
        cairo_move_to(cr, hx - 2, hy);
        cairo_line_to(cr, hx + 6, hy - 6);
        cairo_line_to(cr, hx + 14, hy);
        cairo_close_path(cr);
        SetColour(cr, i % 2 ? palette::negative : palette::gold);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    DrawTextCentred(cr, ZH("雾铃 · 月历"), Style(15, palette::deep, true), sx + sw / 2, 156);

    struct Legend {
        Colour c;
        const char* text;
    };
    const Legend legend[] = {
        {Colour::rgb8(0x2A, 0x2A, 0x33), ZH("工作日")},
        {Colour::rgb8(0xE0, 0x30, 0x30), ZH("周六、周日")},
        {Colour::rgb8(0x00, 0xA4, 0x30), ZH("节日")},
        {Colour::rgb8(0x10, 0x80, 0x30), ZH("节气")},
        {Colour::rgb8(0x80, 0x80, 0x80), ZH("上月、下月")},
    };
    for (int i = 0; i < 5; ++i) {
        double y = 176 + i * 15;
        RoundedRect(cr, sx + 26, y - 4, 8, 8, 2);
        SetColour(cr, legend[i].c);
        cairo_fill(cr);
        TextLeft(cr, legend[i].text, Style(11, palette::ink), sx + 42, y);
    }
}

// The mark over today's weekday: a gold pill the header letter sits in.
void paintCalendarMark(PaintJob& job) {
    cairo_t* cr = job.cr;
    double w = job.width, h = job.height;
    RoundedRect(cr, 1.5, 1.5, w - 3, h - 3, h / 2 - 1);
    FillGradient(cr, 1.5, h - 3, Lighter(palette::gold, 0.55), Lighter(palette::gold, 0.2));
    cairo_set_line_width(cr, 1.5);
    SetColour(cr, Darker(palette::gold, 0.2));
    cairo_stroke(cr);
}

}  // namespace

void RegisterPagesPainters(PainterRegistry& r) {
    r.add("tile", paintTile);
    r.add("activity_ground", paintActivityGround);
    r.add("bar", paintBar);
    r.add("player_figure", paintPlayerFigure);
    r.add("calendar_ground", paintCalendarGround);
    r.add("calendar_mark", paintCalendarMark);
}

}  // namespace assetgen
