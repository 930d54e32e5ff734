// The map page: the town by the sea and its twelve buildings in their three looks.
#include "paint.h"

#include <cmath>
#include <functional>

namespace assetgen {

namespace {

// From C++20 on a u8 literal is an array of char8_t, which does not convert to const char*, so the
// cast hands the UTF-8 bytes to text calls that take plain char.
#define ZH(s) reinterpret_cast<const char*>(u8##s)

// kLand is also the base from which the road rims and the green of the hills are mixed, so
// changing it shifts those too.
const Colour kLand = Colour::rgb8(0xDD, 0xE6, 0xD2);
const Colour kGrass = Colour::rgb8(0x9C, 0xC4, 0x95);
const Colour kTree = Colour::rgb8(0x5E, 0x9A, 0x6A);
const Colour kRoad = Colour::rgb8(0xF4, 0xEE, 0xDF);
const Colour kSea = Colour::rgb8(0x7E, 0x9C, 0xC8);
const Colour kSeaDeep = Colour::rgb8(0x4F, 0x6A, 0x9C);

// Works in three fills: a shadow set 1 right and 2 down, the crown, then a highlight up and to the
// left. With r = 7 the highlight is centred 2.1 off in both directions and has radius 3.15. The
// caller must leave no open path, because cairo_arc would join its current point to the shadow.
void Tree(cairo_t* cr, double x, double y, double r) {
    cairo_arc(cr, x + 1, y + 2, r, 0, 2 * M_PI);
    SetColour(cr, palette::ink, 0.15);
    cairo_fill(cr);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    SetColour(cr, kTree);
    cairo_fill(cr);
    cairo_arc(cr, x - r * 0.3, y - r * 0.3, r * 0.45, 0, 2 * M_PI);
    SetColour(cr, Lighter(kTree, 0.3));
    cairo_fill(cr);
}

// pts holds a start point, then groups of four numbers: a bend point and an end point. At least
// the two start values must be there. The road is stroked twice, wide and dark, then narrow and
// light, which leaves a rim of 1 on either side.
void Road(cairo_t* cr, const std::vector<double>& pts, double width) {
    auto path = [&] {
        cairo_new_path(cr);
        cairo_move_to(cr, pts[0], pts[1]);
        // The bend point serves as both control points of the curve. With 14 values i takes 2, 6
        // and 10, giving three curves; a remainder of fewer than four values is not drawn. Writing
        // i + 3 on the left avoids subtracting from an unsigned size.
        for (size_t i = 2; i + 3 < pts.size(); i += 4) cairo_curve_to(cr, pts[i], pts[i + 1], pts[i], pts[i + 1], pts[i + 2], pts[i + 3]);
    };
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    path();
    cairo_set_line_width(cr, width + 2);
    SetColour(cr, Darker(kLand, 0.12));
    cairo_stroke(cr);
    // cairo_stroke has consumed the path, so it is built again for the surface.
    path();
    cairo_set_line_width(cr, width);
    SetColour(cr, kRoad);
    cairo_stroke(cr);
}

// The town seen from above: land, roads, the park's lawn, the sea with the harbour and its
// bell, mist, a compass, the title and the plate where the pointed-at place is named.
//   plate=x,y,w,h (client coordinates of the name plate)
void paintMapBackground(PaintJob& job) {
    Params& p = job.params;
    cairo_t* cr = job.cr;
    const double W = job.width, H = job.height;
    // The plate code at the end reads indices 0 to 3, so the parameter needs four numbers.
    std::vector<double> plate = p.nums("plate", {402, 237, 72, 22});

    cairo_rectangle(cr, 0, 0, W, H);
    FillGradient(cr, 0, H, Lighter(kLand, 0.25), kLand);
    cairo_new_path(cr);

    // Sea in the lower right, with the beach along the coast.
    auto coast = [&](double off) {
        // off moves the shoreline down, and at the bottom edge to the right. Only the ends on the
        // page border follow W and H; the points between are absolute, like most of the scenery,
        // so another page size does not rescale the picture.
        cairo_new_path(cr);
        cairo_move_to(cr, W, 96 + off);
        cairo_curve_to(cr, 430, 112 + off, 400, 150 + off, 360, 182 + off);
        cairo_curve_to(cr, 330, 206 + off, 312, 236 + off, 300 + off, H);
        cairo_line_to(cr, W, H);
        cairo_close_path(cr);
    };
    // The sand starts 4 above the nominal coast and the water, painted over it, 2 below. What
    // stays visible is a beach 6 high, for instance from 92 to 98 at the right edge.
    coast(-4);
    SetColour(cr, Colour::rgb8(0xEF, 0xE2, 0xC0));
    cairo_fill(cr);
    coast(2);
    FillGradient(cr, 96, H - 96, kSea, kSeaDeep);
    cairo_new_path(cr);
    // Colour and line width are set once, since cairo_stroke clears the path but keeps both for
    // the next wave.
    SetColour(cr, {1, 1, 1}, 0.35);
    cairo_set_line_width(cr, 1);
    for (int i = 0; i < 7; ++i) {
        // The remainder spreads the waves over three columns while each one sits 14 lower: i = 4
        // starts at x = 404, y = 206.
        double x = 370 + (i % 3) * 34, y = 150 + i * 14;
        cairo_move_to(cr, x, y);
        cairo_curve_to(cr, x + 4, y - 3, x + 8, y - 3, x + 12, y);
        cairo_stroke(cr);
    }
    // Harbour pier with the old bell on its post.
    cairo_rectangle(cr, 318, 226, 46, 6);
    SetColour(cr, Colour::rgb8(0xA8, 0x86, 0x62));
    cairo_fill(cr);
    // The post ends at 228, inside the deck that begins at 226, so no gap shows. Its middle is
    // 359.5, where the bell is placed.
    cairo_rectangle(cr, 358, 206, 3, 22);
    SetColour(cr, palette::deep);
    cairo_fill(cr);
    DrawIcon(cr, "bell", 359.5, 205, 12, palette::gold);
    // A small boat.
    cairo_move_to(cr, 420, 200);
    cairo_line_to(cr, 444, 200);
    cairo_line_to(cr, 438, 207);
    cairo_line_to(cr, 425, 207);
    cairo_close_path(cr);
    SetColour(cr, palette::paper);
    cairo_fill(cr);
    cairo_move_to(cr, 431, 198);
    cairo_line_to(cr, 431, 184);
    cairo_line_to(cr, 441, 197);
    cairo_close_path(cr);
    SetColour(cr, palette::negative);
    cairo_fill(cr);

    // The park's lawn by the water and the green of the hills in the north-west.
    cairo_save(cr);
    // Squashing a circle of radius 44 gives an ellipse about 27 high from its centre. The path
    // keeps that form after cairo_restore, so the fill and later shapes work in normal coordinates
    // again.
    cairo_translate(cr, 268, 198);
    cairo_scale(cr, 1.0, 0.62);
    cairo_arc(cr, 0, 0, 44, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColour(cr, kGrass);
    cairo_fill(cr);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, 150, 0);
    cairo_curve_to(cr, 120, 30, 80, 60, 0, 70);
    cairo_close_path(cr);
    SetColour(cr, Mix(kGrass, kLand, 0.4));
    cairo_fill(cr);

    // Roads between the buildings' doors.
    Road(cr, {70, 272, 110, 236, 150, 206, 190, 176, 215, 150, 250, 112, 270, 74, 300, 54, 330, 40, 360, 30, 420, 14}, 7);
    // Each road is finished, rim and surface, before the next begins, so where two cross the later
    // one lies on top with its rim.
    Road(cr, {140, 96, 190, 106, 228, 138, 262, 128, 300, 118, 340, 130, 380, 140, 420, 128, 480, 110}, 6);
    Road(cr, {190, 250, 200, 230, 226, 200, 240, 190, 262, 160, 276, 130, 286, 120}, 5);
    Road(cr, {60, 180, 100, 176, 140, 166, 160, 158, 180, 148, 200, 140}, 5);

    // Trees where no building stands.
    const double trees[][3] = {{24, 24, 7},   {44, 40, 6},   {70, 20, 6},   {96, 44, 7},   {20, 110, 6},
                               {56, 120, 7},  {30, 150, 6},  {80, 100, 5},  {112, 130, 6}, {24, 200, 7},
                               {60, 230, 6},  {36, 250, 6},  {160, 262, 6}, {180, 60, 6},  {206, 36, 5},
                               {150, 40, 6},  {300, 150, 5}, {232, 248, 6}, {258, 254, 5}, {410, 60, 7},
                               {440, 40, 6},  {460, 70, 6},  {396, 90, 5},  {140, 62, 5},  {88, 200, 5}};
    // Trees come after the roads so that crowns may overhang them, and before the mist so that it
    // veils both.
    for (const auto& t : trees) Tree(cr, t[0], t[1], t[2]);

    // Mist drifting over the town.
    for (int i = 0; i < 4; ++i) {
        double y = 30 + i * 62;
        // Odd strips start at 100 and even ones at -20, beyond the left edge. The radius is half
        // the height, which makes the ends fully round.
        RoundedRect(cr, -20 + (i % 2) * 120, y, 260, 9, 4.5);
        SetColour(cr, {1, 1, 1}, 0.22);
        cairo_fill(cr);
    }

    // Title plate and compass.
    RoundedRect(cr, 8.5, 8.5, 92, 24, 6);
    SetColour(cr, palette::deep);
    // The path is kept so that the outline follows the same edge; the stroke then clears it.
    cairo_fill_preserve(cr);
    SetColour(cr, Darker(palette::deep, 0.3));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    DrawIcon(cr, "bell", 21, 20.5, 12, palette::gold);
    TextStyle title;
    title.size = 13;
    title.bold = true;
    title.colour = palette::paper;
    DrawTextCentred(cr, ZH("雾铃镇"), title, 60, 20.5);
    double cx = 450, cy = 34;
    // Drawing text can leave a current point behind, and cairo_arc would draw a line from it to
    // the circle.
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, 15, 0, 2 * M_PI);
    SetColour(cr, palette::paper, 0.85);
    cairo_fill_preserve(cr);
    SetColour(cr, Darker(palette::paper, 0.3));
    cairo_stroke(cr);
    // The two halves of the needle share the base at cy, 4 to either side; the half in the
    // negative colour points north.
    cairo_move_to(cr, cx, cy - 12);
    cairo_line_to(cr, cx + 4, cy);
    cairo_line_to(cr, cx - 4, cy);
    cairo_close_path(cr);
    SetColour(cr, palette::negative);
    cairo_fill(cr);
    cairo_move_to(cr, cx, cy + 12);
    cairo_line_to(cr, cx + 4, cy);
    cairo_line_to(cr, cx - 4, cy);
    cairo_close_path(cr);
    SetColour(cr, palette::deep);
    cairo_fill(cr);
    TextStyle n;
    n.size = 8;
    n.colour = palette::ink;
    DrawTextCentred(cr, ZH("北"), n, cx + 9, cy - 9);

    // The name plate: the page writes the place's name, black and centred, on it.
    double px = plate[0], py = plate[1], pw = plate[2], ph = plate[3];
    // The post is centred under the plate and moves with it: the default plate puts it at x =
    // 436.5, from y = 259 to 269.
    cairo_rectangle(cr, px + pw / 2 - 1.5, py + ph, 3, 10);
    SetColour(cr, Colour::rgb8(0x8A, 0x6A, 0x4A));
    cairo_fill(cr);
    DropShadow(cr, px, py, pw, ph, 4, 1, 0.25);
    RoundedRect(cr, px + 0.5, py + 0.5, pw - 1, ph - 1, 4);
    SetColour(cr, palette::paper);
    cairo_fill_preserve(cr);
    SetColour(cr, palette::gold);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    TextStyle hint;
    hint.size = 9;
    hint.colour = palette::paper;
    DrawTextCentred(cr, ZH("指向建筑看名称"), hint, px + pw / 2, py - 8);
}

// One building of the map in a state: Default (normal), Select (over: lighter, gold glow)
// or Disable (closed: greyed half way to the surface colour).
//   shape=house|block|tower|tent|park|wheel  wall=COLOUR roof=COLOUR sign=ICON
void paintBuilding(PaintJob& job) {
    Params& p = job.params;
    cairo_t* cr = job.cr;
    std::string shape = p.str("shape", "house");
    Colour wall = p.colour("wall", palette::paper);
    Colour roof = p.colour("roof", palette::negative);
    std::string sign = p.str("sign");
    const State st = job.state;
    // Any state other than Over and Disabled keeps the colour as it is. Shapes are drawn the same
    // in all states and differ only through this function, so a colour that bypasses it will not
    // react.
    auto tone = [st](const Colour& c) {
        if (st == State::Over) return Lighter(c, 0.18);
        if (st == State::Disabled) return Mix(Desaturate(c, 1.0), palette::surface, 0.5);
        return c;
    };
    const double W = job.width, H = job.height;
    // Fills and outlines the current path, then clears it, so the path must be complete before the
    // call. It applies tone itself: pass the plain colour, or the state is applied twice.
    auto fillLine = [&](const Colour& c) {
        SetColour(cr, tone(c));
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1);
        SetColour(cr, tone(Darker(c, 0.4)));
        cairo_stroke(cr);
    };

    // Shadow on the ground, and in Select a gold glow around the building.
    cairo_save(cr);
    // The flattened circle makes the shadow: a width of 40 gives an ellipse of 19 by 5.7 around
    // its centre.
    cairo_translate(cr, W / 2, H - 4);
    cairo_scale(cr, 1, 0.3);
    cairo_arc(cr, 0, 0, W / 2 - 1, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColour(cr, palette::ink, st == State::Disabled ? 0.08 : 0.18);
    cairo_fill(cr);
    // The glow goes down before the building, which then covers its middle. Its gold is used
    // untoned.
    if (st == State::Over) {
        RoundedRect(cr, 1, 1, W - 2, H - 2, 6);
        SetColour(cr, palette::gold, 0.28);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1.5);
        SetColour(cr, palette::gold);
        cairo_stroke(cr);
    }

    // Starting values for the sign, which is drawn last; the branches below replace what their
    // shape needs. An unknown shape keeps them.
    double signX = W / 2, signY = H * 0.6, signSize = std::min(W, H) * 0.34;
    if (shape == "house") {
        // top is the line of the eaves. At 40 by 40 the wall runs from about 20 to 35, and the
        // roof, drawn later, comes down to 22 and hides the wall's upper edge.
        double top = H * 0.5, bottom = H - 5;
        cairo_rectangle(cr, 4.5, top + 0.5, W - 9, bottom - top);
        fillLine(wall);
        cairo_move_to(cr, 1.5, top + 2);
        cairo_line_to(cr, W / 2, 2.5);
        cairo_line_to(cr, W - 1.5, top + 2);
        cairo_close_path(cr);
        fillLine(roof);
        // Door and windows, lit warm unless the place is closed.
        Colour light = st == State::Disabled ? palette::surface : Colour::rgb8(0xF6, 0xD2, 0x7A);
        RoundedRect(cr, W / 2 - 3.5, bottom - 8.5, 7, 8.5, 1.5);
        fillLine(Darker(wall, 0.35));
        double wy = top + (bottom - top) / 2 - 3;
        cairo_rectangle(cr, 7.5, wy, 6, 5);
        // Both windows go into one path, so a single fillLine colours and outlines the pair.
        cairo_rectangle(cr, W - 13.5, wy, 6, 5);
        fillLine(light);
        // The shop's sign: a paper disc on the gable.
        signY = top * 0.62 + 1;
        // The smaller limit keeps the disc on the gable. At 40 by 40 it is min(16.8, 14.4) = 14.4,
        // so the disc has radius 8.7; the icon shrinks to 12.24 only after the disc is drawn.
        signSize = std::min(W * 0.42, top * 0.72);
        cairo_arc(cr, signX, signY, signSize / 2 + 1.5, 0, 2 * M_PI);
        fillLine(palette::paper);
        signSize *= 0.85;
    } else if (shape == "block") {
        double top = 4.5, bottom = H - 5;
        cairo_rectangle(cr, 3.5, top, W - 7, bottom - top);
        fillLine(wall);
        cairo_rectangle(cr, 2.5, top - 1, W - 5, 5);
        fillLine(roof);
        // The windows have no outline and so skip fillLine, which is why tone is called here. At
        // 40 by 40 the loops give three rows of four, all filled at once; the sign's board then
        // covers those in the middle.
        SetColour(cr, tone(Mix(wall, palette::light, 0.55)));
        for (double y = top + 7; y < bottom - 6; y += 7)
            for (double x = 7; x < W - 9; x += 7) cairo_rectangle(cr, x, y, 4, 4);
        cairo_fill(cr);
        signX = W / 2;
        signY = (top + bottom) / 2 + 1;
        signSize = std::min(W, H) * 0.42;
        RoundedRect(cr, signX - signSize / 2 - 2, signY - signSize / 2 - 2, signSize + 4, signSize + 4, 3);
        fillLine(palette::paper);
    } else if (shape == "tent") {
        cairo_move_to(cr, 2.5, H - 5);
        cairo_curve_to(cr, W * 0.3, H * 0.4, W * 0.45, H * 0.2, W / 2, 2.5);
        cairo_curve_to(cr, W * 0.55, H * 0.2, W * 0.7, H * 0.4, W - 2.5, H - 5);
        cairo_close_path(cr);
        fillLine(wall);
        cairo_move_to(cr, W / 2, H * 0.45);
        cairo_line_to(cr, W / 2 + 5, H - 5);
        cairo_line_to(cr, W / 2 - 5, H - 5);
        cairo_close_path(cr);
        fillLine(roof);
        signY = H * 0.36;
        signSize = std::min(W, H) * 0.3;
    } else if (shape == "park") {
        // The bell tower among trees, a path through the lawn.
        double tx = W * 0.62;
        // The tower's top is at a fixed height and only its foot follows H, so H must be well
        // above 18. The sign of size 9 fits its width of 11.
        cairo_rectangle(cr, tx - 5.5, 12.5, 11, H - 18);
        fillLine(wall);
        cairo_move_to(cr, tx - 8, 13);
        cairo_line_to(cr, tx, 2.5);
        cairo_line_to(cr, tx + 8, 13);
        cairo_close_path(cr);
        fillLine(roof);
        signX = tx;
        signY = 19;
        signSize = 9;
        auto tree = [&](double x, double y, double r) {
            // These trees use fillLine, not Tree, so that they lighten or grey with the building.
            cairo_arc(cr, x, y, r, 0, 2 * M_PI);
            fillLine(kTree);
        };
        tree(W * 0.2, H * 0.55, 7);
        tree(W * 0.36, H * 0.72, 6);
        tree(W * 0.88, H * 0.7, 5);
        cairo_arc(cr, W * 0.25, H * 0.86, 2, 0, 2 * M_PI);
        SetColour(cr, tone(palette::romance));
        cairo_fill(cr);
    } else if (shape == "wheel") {
        signX = W * 0.42;
        signY = H * 0.46;
        // Here the sign icon is the wheel itself, hence the large size. Without a sign only the
        // big top is seen.
        signSize = std::min(W, H) * 0.82;
        // A striped big top beside the wheel.
        double bx = W * 0.8, by = H - 5;
        // The big top reaches 11 to the right of 0.8 W, so its wall stays inside the picture from
        // W = 55 up.
        cairo_move_to(cr, bx - 11, by);
        cairo_line_to(cr, bx - 11, by - 10);
        cairo_line_to(cr, bx, by - 22);
        cairo_line_to(cr, bx + 11, by - 10);
        cairo_line_to(cr, bx + 11, by);
        cairo_close_path(cr);
        fillLine(roof);
        cairo_rectangle(cr, bx - 3, by - 8, 6, 8);
        fillLine(wall);
    } else {
        p.error("shape=" + shape + " is not house, block, tent, park or wheel");
    }
    if (!sign.empty()) {
        // The later lines override this choice for house, wheel, park and tent. A new shape gets
        // the slightly darkened roof colour unless it is added there.
        Colour ink = tone(shape == "block" ? roof : Darker(roof, 0.1));
        if (shape == "house") ink = tone(Darker(roof, 0.2));
        if (shape == "wheel") ink = tone(palette::deep);
        if (shape == "park" || shape == "tent") ink = tone(palette::gold);
        // The park looks its sign up through DrawIcon and the other shapes through DrawPageIcon,
        // so a name has to be known to the function its shape uses. A false result is reported as
        // an error.
        bool known = shape == "park" ? DrawIcon(cr, sign, signX, signY, signSize, ink)
                                     : DrawPageIcon(cr, sign, signX, signY, signSize, ink, tone(Darker(ink, 0.35)));
        if (!known) p.error("unknown sign " + sign);
    }
}

}  // namespace

// The painters are local to this source, so they are reached through these registered names;
// renaming one breaks the jobs that ask for it.
void RegisterPagesTownPainters(PainterRegistry& r) {
    r.add("map_background", paintMapBackground);
    r.add("building", paintBuilding);
}

}  // namespace assetgen
