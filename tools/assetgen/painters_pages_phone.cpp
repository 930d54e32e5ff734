// The phone, the album and the sweets machine: grounds, list pictures, the album's row
// grounds and arrows, the machine's lever and the six sweets on the reels.
#include "paint.h"

#include <cmath>

namespace assetgen {

namespace {

// Paints the pictures of three pages, one function per kind of picture. RegisterPagesPhonePainters
// ties a name to each painter, and a painter receives a PaintJob holding the cairo context, the
// size, the button state and the parameters. Those with parameters read them first, mostly with
// defaults, and several report values they do not accept through error(). Painting then goes from
// the ground upwards, so later shapes cover earlier ones and the order of the blocks matters. Many
// positions are plain pixel numbers chosen to fit the default parameters. No painter keeps
// anything between calls.
#define ZH(s) reinterpret_cast<const char*>(u8##s)

TextStyle Style(double size, const Colour& c, bool bold = false) {
    TextStyle t;
    t.size = size;
    t.colour = c;
    t.bold = bold;
    return t;
}

// Expects a finished path, fills it, then strokes the same path in a darker shade of the fill. The
// path is used up, and the line width and source colour stay changed for whatever is drawn next.
// Half of the line lies outside the shape.
void Outlined(cairo_t* cr, const Colour& fill, double width = 1, double dark = 0.4) {
    SetColour(cr, fill);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, width);
    SetColour(cr, Darker(fill, dark));
    cairo_stroke(cr);
}

void MistBackdrop(cairo_t* cr, double w, double h, const Colour& top, const Colour& bottom) {
    cairo_rectangle(cr, 0, 0, w, h);
    FillGradient(cr, 0, h, top, bottom);
    // Later code strokes straight after FillGradient and so counts on it keeping the path. Here
    // the page rectangle is dropped before the bands are filled.
    cairo_new_path(cr);
    for (int i = 0; i < 4; ++i) {
        // The bands start at y 24, 88, 152 and 216, and x switches between -30 and 130, so every
        // other band runs off the left edge.
        double y = 24 + i * 64;
        RoundedRect(cr, -30 + (i % 2) * 160, y, 300, 10, 5);
        SetColour(cr, {1, 1, 1}, 0.14);
        cairo_fill(cr);
    }
}

// ---- phone ----

// The handset lying open on the page: a wide screen on the left (the display line and the
// contact list are shown there), the keypad on the right and a short guide under the screen.
//   screen=x,y,w,h  keypad=x,y,w,h  lcd=COLOUR (flat: the list pictures copy it)
void paintPhoneBackground(PaintJob& job) {
    Params& p = job.params;
    cairo_t* cr = job.cr;
    // This list and the keypad's are read at indexes 0 to 3 below, so both need four numbers.
    std::vector<double> screen = p.nums("screen", {66, 46, 244, 132});
    std::vector<double> keypad = p.nums("keypad", {312, 64, 118, 200});
    Colour lcd = p.colour("lcd", Colour::rgb8(0xE8, 0xF0, 0xEC));
    MistBackdrop(cr, job.width, job.height, Lighter(palette::surface, 0.3), Mix(palette::surface, palette::light, 0.25));

    // Body with a bevel.
    const double bx = 54, by = 30, bw = 386, bh = 238;
    DropShadow(cr, bx, by, bw, bh, 14, 3, 0.22);
    // The half-pixel inset puts a one-pixel line on pixel centres: the left edge at 54.5 covers
    // exactly 54 to 55. On whole numbers it would blur over two pixels. The same offset recurs in
    // the outlines below.
    RoundedRect(cr, bx + 0.5, by + 0.5, bw - 1, bh - 1, 14);
    FillGradient(cr, by, bh, Mix(palette::deep, palette::light, 0.35), palette::deep);
    cairo_set_line_width(cr, 1);
    SetColour(cr, Darker(palette::deep, 0.45));
    cairo_stroke(cr);
    // The inner bevel line lies 2 pixels inside the outline and its radius is 2 smaller, so the
    // two corners stay parallel.
    RoundedRect(cr, bx + 2.5, by + 2.5, bw - 5, bh - 5, 12);
    SetColour(cr, palette::light, 0.5);
    cairo_stroke(cr);

    // Screen: a status line, then the flat display the page writes on.
    double sx = screen[0], sy = screen[1], sw = screen[2], sh = screen[3];
    RoundedRect(cr, sx - 3.5, sy - 3.5, sw + 7, sh + 7, 7);
    SetColour(cr, Darker(palette::deep, 0.5));
    cairo_fill(cr);
    RoundedRect(cr, sx, sy, sw, sh, 5);
    SetColour(cr, lcd);
    cairo_fill(cr);
    cairo_rectangle(cr, sx + 4, sy + 3, sw - 8, 14);
    SetColour(cr, Darker(lcd, 0.08));
    cairo_fill(cr);
    for (int i = 0; i < 4; ++i) {
        // Signal bars: the heights are 2.5, 5, 7.5 and 10, and the top is worked out from the
        // height so that all four stand on sy + 14. A step of 4 with a width of 3 leaves one-pixel
        // gaps.
        cairo_rectangle(cr, sx + 9 + i * 4, sy + 14 - (i + 1) * 2.5, 3, (i + 1) * 2.5);
    }
    SetColour(cr, palette::ink);
    cairo_fill(cr);
    // ZH casts a u8 literal to const char*, because from C++20 on such literals are made of
    // char8_t and no longer convert to it by themselves. The bytes are UTF-8 either way.
    DrawTextCentred(cr, ZH("雾铃通信"), Style(10, palette::ink), sx + sw / 2, sy + 10);
    RoundedRect(cr, sx + sw - 28.5, sy + 6.5, 18, 8, 1.5);
    cairo_set_line_width(cr, 1);
    SetColour(cr, palette::ink);
    cairo_stroke(cr);
    // The charge lies inside the battery's outline. The outline ends at sx + sw - 10.5, and the
    // small contact starts right there, at sx + sw - 10.
    cairo_rectangle(cr, sx + sw - 26, sy + 9, 10, 3);
    cairo_rectangle(cr, sx + sw - 10, sy + 9, 1.5, 3);
    cairo_fill(cr);
    // Where typed numbers appear, a faint guide line under the display row.
    SetColour(cr, Darker(lcd, 0.18));
    // The height of 163 is fixed and does not follow screen=. It fits the default screen, which
    // runs from y 46 to 178.
    cairo_rectangle(cr, sx + 14, 163, sw - 28, 1);
    cairo_fill(cr);

    // Under the screen: brand, speaker and the guide.
    DrawIcon(cr, "bell", sx + 10, sy + sh + 24, 14, palette::gold);
    DrawTextCentred(cr, ZH("雾铃"), Style(13, palette::paper, true), sx + 33, sy + sh + 24);
    TextStyle guide = Style(11, Lighter(palette::light, 0.55));
    DrawTextCentred(cr, ZH("输入号码，按绿键拨出"), guide, sx + sw / 2 + 30, sy + sh + 24);
    DrawTextCentred(cr, ZH("未输入时按绿键打开通讯录"), guide, sx + sw / 2 + 30, sy + sh + 42);
    DrawTextCentred(cr, ZH("红键挂断 · 退格键删除"), guide, sx + sw / 2 + 30, sy + sh + 60);
    cairo_new_path(cr);
    for (int i = 0; i < 6; ++i) {
        cairo_new_sub_path(cr);
        // Six speaker holes in two rows of three, 6 pixels apart: i % 3 gives the column and i / 3
        // the row. The new sub-path keeps lines from joining them.
        cairo_arc(cr, sx + 8 + (i % 3) * 6, sy + sh + 44 + (i / 3) * 6, 1.6, 0, 2 * M_PI);
    }
    SetColour(cr, Darker(palette::deep, 0.4));
    cairo_fill(cr);

    // Keypad well, with the ring of the up/down keys.
    double kx = keypad[0], ky = keypad[1], kw = keypad[2], kh = keypad[3];
    RoundedRect(cr, kx + 0.5, ky + 0.5, kw - 1, kh - 1, 9);
    SetColour(cr, Darker(palette::deep, 0.25));
    cairo_fill_preserve(cr);
    SetColour(cr, palette::light, 0.4);
    cairo_stroke(cr);
    // The ring's centre and radius are fixed rather than taken from keypad=. They fit the default
    // well, which spans x 312 to 430 and y 64 to 264, and the smaller disc drawn next leaves a
    // band 20 pixels wide.
    cairo_arc(cr, 369, 113.5, 27, 0, 2 * M_PI);
    SetColour(cr, Mix(palette::deep, palette::light, 0.3));
    cairo_fill(cr);
    cairo_arc(cr, 369, 113.5, 7, 0, 2 * M_PI);
    SetColour(cr, palette::deep);
    cairo_fill(cr);
}

// The contact list's ground: rows of the list's row height, alike so the selection bar can
// copy the first one.   row=N fill=COLOUR
void paintListGround(PaintJob& job) {
    Params& p = job.params;
    cairo_t* cr = job.cr;
    double row = p.num("row", 20);
    Colour fill = p.colour("fill", palette::paper);
    // Both loops below step y by row, so zero or a negative number would keep them from ending.
    // The limit is tested before either starts.
    if (row < 4) p.error("row= must be at least 4");
    SetColour(cr, fill);
    cairo_paint(cr);
    SetColour(cr, Darker(fill, 0.1));
    // The rule is the last pixel line of its row: with row 20 the lines lie at y 19, 39, 59 and so
    // on. The icon loop after it takes whole rows only, so at height 90 it marks four rows and
    // leaves the remaining 10 pixels bare.
    for (double y = row - 1; y < job.height; y += row) cairo_rectangle(cr, 6, y, job.width - 12, 1);
    cairo_fill(cr);
    // A phone book mark at the right of every row.
    for (double y = 0; y + row <= job.height; y += row)
        DrawPageIcon(cr, "person", job.width - 12, y + row / 2, row * 0.5, Darker(fill, 0.16), Darker(fill, 0.16));
}

// The selection bar over a row: a light gold band the black name stays readable on.
void paintListBar(PaintJob& job) {
    cairo_t* cr = job.cr;
    // The outline touches the left and right edges but leaves one pixel free above and below, so
    // the row's ground still shows there.
    RoundedRect(cr, 0.5, 1.5, job.width - 1, job.height - 3, 4);
    FillGradient(cr, 1.5, job.height - 3, Lighter(palette::gold, 0.6), Lighter(palette::gold, 0.3));
    cairo_set_line_width(cr, 1);
    SetColour(cr, palette::gold);
    cairo_stroke(cr);
    cairo_move_to(cr, 5, job.height / 2.0 - 4);
    cairo_line_to(cr, 10, job.height / 2.0);
    cairo_line_to(cr, 5, job.height / 2.0 + 4);
    cairo_close_path(cr);
    SetColour(cr, Darker(palette::gold, 0.3));
    cairo_fill(cr);
}

// ---- album ----

// One row ground of the album, the whole client area: a flat deep surround (the arrows and
// the Equip button copy it), a card in the middle and the counter's strip at the bottom.
//   kind=title|title_new|lock_title|lock_item|lock_actor  surround=COLOUR
void paintAlbumGround(PaintJob& job) {
    Params& p = job.params;
    cairo_t* cr = job.cr;
    std::string kind = p.str("kind", "title");
    Colour surround = p.colour("surround", palette::deep);
    bool title = kind == "title" || kind == "title_new";
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. A name such as lock_other passes it but is reported by the full check below.
    bool locked = kind.rfind("lock_", 0) == 0;
    if (!title && kind != "lock_title" && kind != "lock_item" && kind != "lock_actor")
        p.error("kind=" + kind + " is not title, title_new, lock_title, lock_item or lock_actor");
    SetColour(cr, surround);
    cairo_paint(cr);
    // Faint stars in the surround, away from the arrows.
    cairo_new_path(cr);
    for (int i = 0; i < 18; ++i) {
        // The remainders scatter the stars without a random source, so repeated runs give the same
        // picture. For i = 5, x is 40 + 485 mod 400 = 125 and y is 236 + 65 mod 30 = 241. The
        // highest y is 265 at most, and 236 is already below the card, which ends at 230.
        double x = 40 + std::fmod(i * 97.0, 400), y = 236 + std::fmod(i * 13.0, 30);
        if (x > 190 && x < 310) continue;  // the counter
        if (x > 410) continue;              // the Equip button
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, y, 0.9, 0, 2 * M_PI);
    }
    SetColour(cr, palette::light, 0.7);
    cairo_fill(cr);

    const double cx = 32, cy = 6, cw = 416, ch = 224;
    DropShadow(cr, cx, cy, cw, ch, 10, 2, 0.35);
    RoundedRect(cr, cx + 0.5, cy + 0.5, cw - 1, ch - 1, 10);
    if (title) {
        FillGradient(cr, cy, ch, Mix(palette::deep, palette::light, 0.5), Mix(palette::deep, palette::romance, 0.18));
    } else {
        FillGradient(cr, cy, ch, Lighter(palette::paper, 0.3), Mix(palette::paper, palette::surface, 0.6));
    }
    cairo_set_line_width(cr, 2);
    SetColour(cr, title ? palette::gold : Darker(palette::surface, 0.2));
    cairo_stroke(cr);
    RoundedRect(cr, cx + 4.5, cy + 4.5, cw - 9, ch - 9, 7);
    cairo_set_line_width(cr, 1);
    SetColour(cr, title ? Mix(palette::gold, palette::deep, 0.4) : Darker(palette::surface, 0.1));
    cairo_stroke(cr);

    // Heading: what kind of row this is.
    const char* heading = kind == "lock_item" ? ZH("物品") : kind == "lock_actor" ? ZH("人物") : ZH("称号");
    const char* icon = kind == "lock_item" ? "gift" : kind == "lock_actor" ? "person" : "medal";
    Colour headInk = title ? palette::gold : palette::light;
    DrawPageIcon(cr, icon, cx + 22, cy + 18, 14, headInk, Darker(headInk, 0.3));
    double tw, th;
    TextStyle hs = Style(12, headInk, true);
    // Text is placed by its centre, so the width is measured first to line it up on the left. At
    // tw = 24 the heading is centred at 32 + 34 + 12 = 78 and spans 66 to 90. The locked label
    // then begins at cx + 40 + tw = 96, six pixels further on.
    TextSize(cr, heading, hs, tw, th);
    DrawTextCentred(cr, heading, hs, cx + 34 + tw / 2, cy + 18);
    if (locked) {
        TextStyle ls = Style(11, Darker(palette::surface, 0.35));
        double lw, lh;
        TextSize(cr, ZH("未解锁"), ls, lw, lh);
        DrawTextCentred(cr, ZH("未解锁"), ls, cx + 40 + tw + lw / 2, cy + 18);
    }

    if (title) {
        // The name's ribbon (the page writes the name in white over it) and the text area.
        const double rx = 77, ry = 44, rw = 345, rh = 40;
        // The ribbon's notched tails are filled before the ribbon itself. They run from y 50 to 88
        // while the ribbon runs from 44 to 84, so they hang 4 pixels lower and seem to lie behind
        // it.
        cairo_move_to(cr, rx - 12, ry + 6);
        cairo_line_to(cr, rx, ry + 6);
        cairo_line_to(cr, rx, ry + rh + 4);
        cairo_line_to(cr, rx - 12, ry + rh + 4);
        cairo_line_to(cr, rx - 5, ry + rh / 2 + 5);
        cairo_close_path(cr);
        cairo_move_to(cr, rx + rw + 12, ry + 6);
        cairo_line_to(cr, rx + rw, ry + 6);
        cairo_line_to(cr, rx + rw, ry + rh + 4);
        cairo_line_to(cr, rx + rw + 12, ry + rh + 4);
        cairo_line_to(cr, rx + rw + 5, ry + rh / 2 + 5);
        cairo_close_path(cr);
        SetColour(cr, Darker(palette::romance, 0.45));
        cairo_fill(cr);
        RoundedRect(cr, rx + 0.5, ry + 0.5, rw - 1, rh - 1, 4);
        FillGradient(cr, ry, rh, Mix(palette::romance, palette::deep, 0.35), Mix(palette::romance, palette::deep, 0.55));
        SetColour(cr, palette::gold);
        cairo_stroke(cr);
        // Laurel dots either side of the name.
        for (int side = -1; side <= 1; side += 2)
            for (int i = 0; i < 3; ++i) {
                // 249.5 is the ribbon's middle, 77 + 345 / 2. On the left the dots fall at x 99.5,
                // 106.5 and 113.5, shrinking from radius 1.6 to 1.0 towards the name, and the
                // right side mirrors them.
                cairo_arc(cr, 249.5 + side * (150 - i * 7), ry + rh / 2, 1.6 - i * 0.3, 0, 2 * M_PI);
                SetColour(cr, palette::gold);
                cairo_fill(cr);
            }
        RoundedRect(cr, 56.5, 100.5, 389, 124, 6);
        SetColour(cr, Darker(palette::deep, 0.25), 0.45);
        cairo_fill(cr);
        if (kind == "title_new") {
            // A fresh title: the "new" ribbon across the card's corner.
            cairo_save(cr);
            RoundedRect(cr, cx, cy, cw, ch, 10);
            // The clip trims the turned band to the card's rounded corner; its upper end would
            // otherwise reach y 0, above the card's top at 6. The restore below lifts the clip as
            // well as the rotation.
            cairo_clip(cr);
            cairo_translate(cr, cx + cw - 30, cy + 22);
            cairo_rotate(cr, M_PI / 4);
            // The origin now lies at (418, 28) and the axes are turned by 45 degrees, so a band
            // centred on (0, 0) crosses the corner and text drawn at (0, 0) sits in its middle.
            cairo_rectangle(cr, -40, -9, 80, 18);
            SetColour(cr, palette::romance);
            cairo_fill(cr);
            DrawTextCentred(cr, ZH("新获得"), Style(11, palette::paper, true), 0, 0);
            cairo_restore(cr);
            // Drawn after the restore, so these stars are neither turned nor clipped. They stand
            // at x 130, 206, 282 and 358, with every other one 5 pixels lower.
            for (int i = 0; i < 4; ++i)
                DrawPageIcon(cr, "star", 130 + i * 76, 30 + (i % 2) * 5, 7, palette::gold, palette::gold);
        }
    } else {
        // A locked row: a padlock over the "???" the page writes, on a faint outline of
        // what will be found here.
        const char* ghost = kind == "lock_item" ? "gift" : kind == "lock_actor" ? "person" : "medal";
        Colour faint = Mix(palette::surface, palette::light, 0.25);
        // The large icon's box spans y 72 to 192 and the padlock's 61 to 95, so the padlock has to
        // come second to lie over its top.
        DrawPageIcon(cr, ghost, 240, 132, 120, faint, faint);
        DrawPageIcon(cr, "lock", 240, 78, 34, palette::light, palette::deep);
        TextStyle hint = Style(11, Darker(palette::surface, 0.45));
        DrawTextCentred(cr, ZH("继续生活，总会遇见"), hint, 240, 206);
    }
}

// The album's leafing arrows: a slim tab pointing left or right.   dir=left|right
void paintArrow(PaintJob& job) {
    Params& p = job.params;
    cairo_t* cr = job.cr;
    std::string dir = p.str("dir", "left");
    if (dir != "left" && dir != "right") p.error("dir=" + dir + " is not left or right");
    double w = job.width, h = job.height;
    RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, 5);
    FillGradient(cr, 0.5, h - 1, Lighter(palette::light, 0.3), palette::light);
    cairo_set_line_width(cr, 1);
    SetColour(cr, Darker(palette::light, 0.35));
    cairo_stroke(cr);
    // The sign mirrors the triangle about the tab's middle. At width 20 the left arrow has its tip
    // at x 6 and its base at 13, and the right arrow has them at 14 and 7.
    double s = dir == "left" ? -1 : 1;
    cairo_move_to(cr, w / 2 + s * 4, h / 2);
    cairo_line_to(cr, w / 2 - s * 3, h / 2 - 7);
    cairo_line_to(cr, w / 2 - s * 3, h / 2 + 7);
    cairo_close_path(cr);
    SetColour(cr, palette::paper);
    cairo_fill(cr);
}

// ---- the sweets machine ----

// The machine: marquee with bulbs, the three reel windows and the lever's mount.
//   reels=x,y,... (client top-left of each window)  reel=w,h
void paintPunchBackground(PaintJob& job) {
    Params& p = job.params;
    cairo_t* cr = job.cr;
    // The numbers are taken in pairs, one pair per window, and a single number left over at the
    // end is ignored. The reel list needs both a width and a height.
    std::vector<double> reels = p.nums("reels", {50, 150, 171, 149, 291, 149});
    std::vector<double> reel = p.nums("reel", {100, 96});
    MistBackdrop(cr, job.width, job.height, Mix(palette::romance, palette::paper, 0.7), Mix(palette::surface, palette::light, 0.3));

    // Cabinet.
    const double mx = 28, my = 6, mw = 380, mh = 262;
    DropShadow(cr, mx, my, mw, mh, 16, 3, 0.25);
    RoundedRect(cr, mx + 0.5, my + 0.5, mw - 1, mh - 1, 16);
    FillGradient(cr, my, mh, Mix(palette::romance, palette::paper, 0.25), Mix(palette::romance, palette::deep, 0.3));
    cairo_set_line_width(cr, 1.5);
    SetColour(cr, Darker(palette::romance, 0.45));
    cairo_stroke(cr);
    // Marquee.
    RoundedRect(cr, mx + 16.5, my + 10.5, mw - 33, 56, 10);
    SetColour(cr, palette::deep);
    cairo_fill_preserve(cr);
    SetColour(cr, palette::gold);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    for (int i = 0; i < 22; ++i) {
        // Twenty-two bulbs 15.4 apart run from x 54 to 377.4, inside the marquee's 44.5 to 391.5.
        // A different marquee width needs a new step or count. Even bulbs are the lighter ones, as
        // if half were lit.
        double bx = mx + 26 + i * 15.4;
        for (double by : {my + 16.0, my + 61.0}) {
            cairo_arc(cr, bx, by, 2.2, 0, 2 * M_PI);
            SetColour(cr, i % 2 ? palette::gold : Lighter(palette::gold, 0.6));
            cairo_fill(cr);
        }
    }
    DrawTextCentred(cr, ZH("甜点转转乐"), Style(26, palette::gold, true), mx + mw / 2, my + 38);
    // A little sign between the marquee and the reels.
    RoundedRect(cr, mx + 60.5, my + 84.5, mw - 121, 26, 13);
    SetColour(cr, palette::paper);
    cairo_fill(cr);
    DrawTextCentred(cr, ZH("拉下摇杆转起来，再拉一次停下！"), Style(12, palette::ink), mx + mw / 2, my + 97.5);
    DrawPageIcon(cr, "heart", mx + 40, my + 97, 16, palette::romance, palette::romance);
    DrawPageIcon(cr, "heart", mx + mw - 40, my + 97, 16, palette::romance, palette::romance);

    // Reel windows, a pixel taller than the reels: the middle one sits a row higher.
    double rw = reel[0], rh = reel[1];
    // The dark tray has to be painted before the window frames. It runs from y 136.5 to 260.5,
    // which leaves room around the frames of the default reels but does not follow reels=.
    RoundedRect(cr, mx + 12.5, 136.5, mw - 25, 124, 10);
    SetColour(cr, Darker(palette::deep, 0.2));
    cairo_fill(cr);
    for (size_t i = 0; i + 1 < reels.size(); i += 2) {
        double x = reels[i], y = reels[i + 1];
        // The gold frame reaches 4.5 pixels past the reel at the sides, 5.5 above and 6.5 below.
        // For the window at (50, 150) that is x 45.5 to 154.5 and y 144.5 to 252.5.
        RoundedRect(cr, x - 4.5, y - 5.5, rw + 9, rh + 12, 6);
        SetColour(cr, palette::gold);
        cairo_fill(cr);
        // The dark opening is slightly larger than the reel. At (50, 150) with a height of 96 it
        // runs from y 148 to 249, so a dark rim stays visible around a reel covering 150 to 246.
        cairo_rectangle(cr, x - 1, y - 2, rw + 2, rh + 5);
        SetColour(cr, palette::ink);
        cairo_fill(cr);
    }
    // Pay line across the windows.
    SetColour(cr, palette::negative, 0.9);
    // Only the two ends of the line are drawn, at x 42 and 386. The height is fixed at 197 to 200
    // and suits the default reels, whose middles are at y 198 and 197; moving the reels means
    // moving these too.
    cairo_rectangle(cr, mx + 14, 197, 8, 3);
    cairo_rectangle(cr, mx + mw - 22, 197, 8, 3);
    cairo_fill(cr);

    // The lever's mount on the cabinet's right side.
    RoundedRect(cr, 404.5, 214.5, 30, 40, 6);
    Outlined(cr, Mix(palette::deep, palette::light, 0.4));
}

// The lever: a stick with a red ball on a round hub; Down pulls it to the bottom.
void paintRocker(PaintJob& job) {
    cairo_t* cr = job.cr;
    const double w = job.width, h = job.height;
    const bool down = job.state == State::Down, over = job.state == State::Over;
    // The hub does not depend on the state, so the lever seems to turn about one fixed point when
    // the pictures are swapped.
    const double hubX = w / 2 - 4, hubY = h - 18;
    // With the lever down the ball is 28 pixels above the hub whatever the height. At height 100
    // the hub is at 82 and the ball at 54, against 14 when the lever is up.
    double ballY = down ? h - 46 : 14;  // pulled towards the player: a shorter stick
    Colour ball = over ? Lighter(palette::negative, 0.2) : palette::negative;
    Colour metal = Mix(palette::surface, palette::light, 0.3);
    // Stick.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The stick is stroked twice, 7 pixels wide in dark and 4.5 in metal, which leaves a dark
    // border of 1.25 on either side. Stroking uses the path up, so it is built again for the
    // second pass.
    cairo_move_to(cr, hubX, hubY);
    cairo_line_to(cr, w / 2 + 6, ballY);
    cairo_set_line_width(cr, 7);
    SetColour(cr, Darker(metal, 0.4));
    cairo_stroke(cr);
    cairo_move_to(cr, hubX, hubY);
    cairo_line_to(cr, w / 2 + 6, ballY);
    cairo_set_line_width(cr, 4.5);
    SetColour(cr, metal);
    cairo_stroke(cr);
    // Hub.
    cairo_arc(cr, hubX, hubY, 11, 0, 2 * M_PI);
    Outlined(cr, palette::deep, 1, 0.4);
    cairo_arc(cr, hubX, hubY, 5, 0, 2 * M_PI);
    SetColour(cr, palette::gold);
    cairo_fill(cr);
    // Ball with a shine, a gold ring when pointed at.
    double bx = w / 2 + 6, r = 12;
    cairo_arc(cr, bx, ballY, r, 0, 2 * M_PI);
    // The inner circle is moved 4 pixels up and to the left, which puts the shine there and lets
    // the ball darken towards its rim.
    cairo_pattern_t* g = cairo_pattern_create_radial(bx - 4, ballY - 4, 1, bx, ballY, r);
    Colour hi = Lighter(ball, 0.55);
    cairo_pattern_add_color_stop_rgb(g, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(g, 1, ball.r, ball.g, ball.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    // cairo_set_source took its own reference, so dropping this one here frees nothing still in
    // use and avoids a leak.
    cairo_pattern_destroy(g);
    cairo_set_line_width(cr, over ? 2 : 1);
    SetColour(cr, over ? palette::gold : Darker(ball, 0.4));
    cairo_stroke(cr);
}

// A reel face with one sweet on it.   sweet=cake|cheese|creamery|milkshake|pudding|sherbet
void paintSweet(PaintJob& job) {
    Params& p = job.params;
    cairo_t* cr = job.cr;
    std::string sweet = p.str("sweet");
    // The sweets are laid out around (cx, cy) in fixed pixels, so they do not grow with the face.
    // On a face 96 high cy is 50 and the plate's centre is at 76.
    const double w = job.width, h = job.height, cx = w / 2, cy = h / 2 + 2;
    // The reel's curved face: paper, shaded towards top and bottom.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    Colour edge = Mix(palette::paper, palette::light, 0.45);
    cairo_pattern_add_color_stop_rgb(g, 0, edge.r, edge.g, edge.b);
    // The same colour at 0.25 and 0.75 keeps the middle half flat, so only the outer quarters are
    // shaded. On a face 96 high that is flat from 24 to 72.
    cairo_pattern_add_color_stop_rgb(g, 0.25, palette::paper.r, palette::paper.g, palette::paper.b);
    cairo_pattern_add_color_stop_rgb(g, 0.75, palette::paper.r, palette::paper.g, palette::paper.b);
    cairo_pattern_add_color_stop_rgb(g, 1, edge.r, edge.g, edge.b);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    // A plate under every sweet.
    cairo_save(cr);
    cairo_translate(cr, cx, h - 20);
    // Only the path is squashed, to an ellipse of 34 by about 9.5. The scale is undone before
    // Outlined strokes it, which keeps the outline one pixel wide all round.
    cairo_scale(cr, 1, 0.28);
    cairo_arc(cr, 0, 0, 34, 0, 2 * M_PI);
    cairo_restore(cr);
    Outlined(cr, Lighter(palette::surface, 0.3), 1, 0.2);

    const Colour cream = Colour::rgb8(0xFF, 0xF6, 0xE6), strawberry = Colour::rgb8(0xE2, 0x4F, 0x5E);
    if (sweet == "cake") {
        cairo_move_to(cr, cx - 30, cy);
        cairo_line_to(cr, cx + 26, cy - 16);
        cairo_line_to(cr, cx + 26, cy + 22);
        cairo_line_to(cr, cx - 30, cy + 22);
        cairo_close_path(cr);
        Outlined(cr, Colour::rgb8(0xF3, 0xD6, 0x9C), 1, 0.35);
        cairo_move_to(cr, cx - 30, cy + 8);
        cairo_line_to(cr, cx + 26, cy - 4);
        cairo_line_to(cr, cx + 26, cy + 3);
        cairo_line_to(cr, cx - 30, cy + 14);
        cairo_close_path(cr);
        SetColour(cr, palette::romance);
        cairo_fill(cr);
        // The cream layer sticks out 2 pixels to the left of the sponge and 1 to the right, and is
        // painted later so that it covers the sponge's upper edge.
        cairo_move_to(cr, cx - 32, cy);
        cairo_line_to(cr, cx + 27, cy - 17);
        cairo_line_to(cr, cx + 27, cy - 11);
        cairo_line_to(cr, cx - 32, cy + 5);
        cairo_close_path(cr);
        Outlined(cr, cream, 1, 0.2);
        // The berry's lowest point is cy - 13, and the cream's upper edge passes about cy - 12.7
        // at this x, so it rests on the slope.
        cairo_arc(cr, cx + 12, cy - 20, 7, 0, 2 * M_PI);
        Outlined(cr, strawberry, 1, 0.35);
    } else if (sweet == "cheese") {
        cairo_move_to(cr, cx - 32, cy + 20);
        cairo_line_to(cr, cx + 30, cy + 20);
        cairo_line_to(cr, cx + 30, cy - 6);
        cairo_line_to(cr, cx - 32, cy - 2);
        cairo_close_path(cr);
        Outlined(cr, Colour::rgb8(0xF2, 0xC2, 0x4E), 1, 0.35);
        // These two points repeat the upper edge of the front, so both faces meet without a gap.
        // Changing one face means changing the other.
        cairo_move_to(cr, cx - 32, cy - 2);
        cairo_line_to(cr, cx + 30, cy - 6);
        cairo_line_to(cr, cx + 6, cy - 26);
        cairo_close_path(cr);
        Outlined(cr, Colour::rgb8(0xF8, 0xDA, 0x7E), 1, 0.35);
        // Each entry gives x and y offsets from (cx, cy) and then the radius.
        const double holes[][3] = {{-18, 6, 4}, {2, 12, 5}, {18, 2, 3.5}, {-4, -2, 2.5}};
        for (const auto& hole : holes) {
            cairo_arc(cr, cx + hole[0], cy + hole[1], hole[2], 0, 2 * M_PI);
            SetColour(cr, Colour::rgb8(0xD9, 0xA0, 0x30));
            cairo_fill(cr);
        }
    } else if (sweet == "creamery") {
        // Soft-serve in a cone.
        cairo_move_to(cr, cx - 14, cy - 2);
        cairo_line_to(cr, cx + 14, cy - 2);
        cairo_line_to(cr, cx, cy + 30);
        cairo_close_path(cr);
        Outlined(cr, Colour::rgb8(0xD8, 0xA0, 0x5C), 1, 0.35);
        SetColour(cr, Colour::rgb8(0xB8, 0x80, 0x40));
        cairo_set_line_width(cr, 1);
        for (int i = -1; i <= 1; ++i) {
            cairo_move_to(cr, cx - 12 + (i + 1) * 8, cy - 2);
            cairo_line_to(cr, cx + 4 + i * 4, cy + 20);
        }
        cairo_stroke(cr);
        // The rings go from the lowest and widest to the highest and smallest, each overlapping
        // the one before. The first reaches down to about cy + 4 and so hides the cone's upper
        // edge at cy - 2.
        const double swirls[][3] = {{0, -6, 17}, {0, -18, 13}, {0, -28, 8}};
        for (const auto& s : swirls) {
            cairo_save(cr);
            cairo_translate(cr, cx + s[0], cy + s[1]);
            cairo_scale(cr, 1, 0.6);
            cairo_arc(cr, 0, 0, s[2], 0, 2 * M_PI);
            cairo_restore(cr);
            Outlined(cr, cream, 1, 0.2);
        }
        cairo_move_to(cr, cx, cy - 38);
        cairo_curve_to(cr, cx + 2, cy - 34, cx + 4, cy - 33, cx + 6, cy - 32);
        SetColour(cr, Darker(cream, 0.25));
        cairo_stroke(cr);
    } else if (sweet == "milkshake") {
        // The straw comes first, so the froth and glass painted later cover its lower end and it
        // seems to stand in the drink.
        cairo_move_to(cr, cx + 4, cy - 14);
        cairo_line_to(cr, cx + 14, cy - 38);
        cairo_set_line_width(cr, 4);
        SetColour(cr, palette::negative);
        cairo_stroke(cr);
        cairo_move_to(cr, cx - 18, cy - 14);
        cairo_line_to(cr, cx + 18, cy - 14);
        cairo_line_to(cr, cx + 12, cy + 26);
        cairo_line_to(cr, cx - 12, cy + 26);
        cairo_close_path(cr);
        Outlined(cr, Colour::rgb8(0xF2, 0xB8, 0xC8), 1, 0.35);
        cairo_save(cr);
        cairo_translate(cr, cx, cy - 16);
        cairo_scale(cr, 1, 0.45);
        cairo_arc(cr, 0, 0, 19, 0, 2 * M_PI);
        cairo_restore(cr);
        Outlined(cr, cream, 1, 0.2);
        cairo_arc(cr, cx - 4, cy - 22, 5, 0, 2 * M_PI);
        Outlined(cr, strawberry, 1, 0.35);
        SetColour(cr, {1, 1, 1}, 0.6);
        cairo_rectangle(cr, cx - 11, cy - 6, 3, 24);
        cairo_fill(cr);
    } else if (sweet == "pudding") {
        cairo_move_to(cr, cx - 16, cy - 12);
        cairo_line_to(cr, cx + 16, cy - 12);
        cairo_line_to(cr, cx + 26, cy + 22);
        cairo_line_to(cr, cx - 26, cy + 22);
        cairo_close_path(cr);
        Outlined(cr, Colour::rgb8(0xF7, 0xD8, 0x7A), 1, 0.35);
        // The sauce starts from the body's upper corners. At cy - 2 the body's slanted sides are
        // about 18.9 from the middle, so ending at 19 keeps the sauce along them, and the two
        // curves between form the drips.
        cairo_move_to(cr, cx - 16, cy - 12);
        cairo_line_to(cr, cx + 16, cy - 12);
        cairo_line_to(cr, cx + 19, cy - 2);
        cairo_curve_to(cr, cx + 10, cy + 2, cx + 4, cy - 4, cx, cy + 1);
        cairo_curve_to(cr, cx - 6, cy - 4, cx - 12, cy + 2, cx - 19, cy - 2);
        cairo_close_path(cr);
        SetColour(cr, Colour::rgb8(0x9A, 0x5A, 0x2A));
        cairo_fill(cr);
        cairo_arc(cr, cx, cy - 17, 5, 0, 2 * M_PI);
        Outlined(cr, strawberry, 1, 0.35);
    } else if (sweet == "sherbet") {
        // Three scoops of sorbet in a glass cup.
        const Colour scoops[3] = {Colour::rgb8(0xF4, 0x9A, 0xB0), Colour::rgb8(0xF6, 0xC6, 0x6A), Colour::rgb8(0xB0, 0x9A, 0xE0)};
        const double at[3][2] = {{-11, -4}, {11, -4}, {0, -18}};
        for (int i = 0; i < 3; ++i) {
            // The top scoop is last in the array and so overlaps the lower two. Those reach down
            // to cy + 8, past the cup's rim at cy + 2, and the cup painted afterwards hides the
            // rest.
            cairo_arc(cr, cx + at[i][0], cy + at[i][1], 12, 0, 2 * M_PI);
            Outlined(cr, scoops[i], 1, 0.3);
        }
        cairo_move_to(cr, cx - 26, cy + 2);
        cairo_line_to(cr, cx + 26, cy + 2);
        cairo_curve_to(cr, cx + 22, cy + 18, cx + 10, cy + 20, cx, cy + 20);
        cairo_curve_to(cr, cx - 10, cy + 20, cx - 22, cy + 18, cx - 26, cy + 2);
        cairo_close_path(cr);
        Outlined(cr, Colour::rgb8(0xCF, 0xE2, 0xF2), 1, 0.35);
        cairo_rectangle(cr, cx - 3, cy + 20, 6, 6);
        cairo_rectangle(cr, cx - 12, cy + 25, 24, 3);
        SetColour(cr, Colour::rgb8(0xA8, 0xC4, 0xDE));
        cairo_fill(cr);
        DrawPageIcon(cr, "heart", cx + 16, cy - 26, 9, palette::negative, palette::negative);
    } else {
        // The face and plate are already painted by this point. A new sweet needs a branch above
        // and its name added to this message.
        p.error("sweet=" + sweet + " is not cake, cheese, creamery, milkshake, pudding or sherbet");
    }
}

}  // namespace

// The painters sit in an unnamed namespace, so this function is the only way for other code to get
// at them. A new painter has to be added here to be usable.
void RegisterPagesPhonePainters(PainterRegistry& r) {
    r.add("phone_background", paintPhoneBackground);
    r.add("list_ground", paintListGround);
    r.add("list_bar", paintListBar);
    r.add("album_ground", paintAlbumGround);
    r.add("arrow", paintArrow);
    r.add("punch_background", paintPunchBackground);
    r.add("rocker", paintRocker);
    r.add("sweet", paintSweet);
}

}  // namespace assetgen
