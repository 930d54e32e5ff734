// Pictograms the pages share: activities, shop signs, phone keys and collection kinds.
// Each is drawn in a unit box (-1..1 on both axes) scaled to the requested size, so one
// drawing serves a 20-pixel slot check and a 30-pixel Set button alike.
#include "paint.h"

#include <cmath>
#include <functional>
#include <map>

namespace assetgen {

namespace {

// Draws small pictograms chosen by name. DrawPageIcon looks the name up in the table from icons(),
// moves the cairo origin to the icon's centre, scales by half the requested size and hands a Pen
// to the drawing function found. The functions therefore work around (0, 0) with y growing
// downwards, and the Pen carries the context, two colours and the scale they need. The Pen's
// methods only set the source or line width or add to the path, so a shape appears when a function
// strokes or fills. The functions count on the empty path and round caps and joins set up
// beforehand, and the surrounding save and restore undo their state changes. DropShadow stands
// apart and layers translucent rounded rectangles.
struct Pen {
    cairo_t* cr;
    double unit;  // pixels per icon unit
    Colour c, shade;

    // Line widths go through the same scale as coordinates, so px is divided by unit first. A
    // 20-pixel icon has unit 10, width(1.4) sets 0.14, and the stroke comes out 1.4 pixels thick.
    // Shapes grow with the icon while strokes keep their thickness.
    void width(double px) const { cairo_set_line_width(cr, px / unit); }
    void ink(double alpha = 1) const { SetColour(cr, c, alpha); }
    void dark(double alpha = 1) const { SetColour(cr, shade, alpha); }
    void paper(double alpha = 1) const { SetColour(cr, palette::paper, alpha); }
    void disc(double x, double y, double r) const {
        // Without a new sub-path cairo_arc would draw a straight line from the current point to
        // the circle's start. This is what lets cart() and ferris() collect several discs in one
        // path.
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    }
    void line(double x0, double y0, double x1, double y1) const {
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
    }
    void box(double x, double y, double w, double h, double r) const { RoundedRect(cr, x, y, w, h, r); }
};

void stocks(const Pen& p) {
    // A chart rising to the right over its axes.
    p.dark();
    p.width(1.4);
    p.line(-0.85, -0.85, -0.85, 0.8);
    p.line(-0.85, 0.8, 0.9, 0.8);
    cairo_stroke(p.cr);
    p.ink();
    p.width(2.2);
    cairo_move_to(p.cr, -0.65, 0.45);
    cairo_line_to(p.cr, -0.25, 0.0);
    cairo_line_to(p.cr, 0.1, 0.25);
    cairo_line_to(p.cr, 0.65, -0.45);
    cairo_stroke(p.cr);
    // The chart line ends at (0.65, -0.45), inside this triangle, so the two read as one arrow.
    // Moving either end point means moving the other.
    cairo_move_to(p.cr, 0.35, -0.55);
    cairo_line_to(p.cr, 0.8, -0.65);
    cairo_line_to(p.cr, 0.72, -0.2);
    cairo_close_path(p.cr);
    cairo_fill(p.cr);
}

void info(const Pen& p) {
    // A folded newspaper: headline bar, a picture and text lines.
    p.ink();
    p.box(-0.85, -0.75, 1.7, 1.5, 0.12);
    cairo_fill(p.cr);
    // The paper box is 0.15 smaller on all four sides than the ink box beneath it, and what stays
    // visible of the ink forms the frame.
    p.paper();
    p.box(-0.7, -0.6, 1.4, 1.2, 0.06);
    cairo_fill(p.cr);
    p.dark();
    cairo_rectangle(p.cr, -0.6, -0.5, 1.2, 0.25);
    cairo_fill(p.cr);
    p.ink(0.8);
    cairo_rectangle(p.cr, -0.6, -0.12, 0.5, 0.55);
    cairo_fill(p.cr);
    p.dark();
    p.width(1.2);
    for (double y : {-0.05, 0.15, 0.35}) p.line(0.0, y, 0.6, y);
    cairo_stroke(p.cr);
}

void painting(const Pen& p) {
    // A palette with paint dabs and a brush across it.
    p.ink();
    cairo_new_path(p.cr);
    // Path points are stored already transformed, so the circle keeps its squashed shape after the
    // restore. Restoring before the next shapes keeps the dabs round.
    cairo_save(p.cr);
    cairo_scale(p.cr, 1, 0.78);
    cairo_arc(p.cr, 0, 0, 0.92, 0, 2 * M_PI);
    cairo_restore(p.cr);
    cairo_fill(p.cr);
    SetColour(p.cr, palette::paper);
    // The thumb hole is painted in the paper colour, not cut out, so it does not let the ground
    // show through.
    p.disc(0.35, 0.3, 0.17);
    cairo_fill(p.cr);
    const Colour dabs[] = {palette::negative, palette::gold, palette::light, palette::romance};
    const double at[][2] = {{-0.5, -0.1}, {-0.15, -0.42}, {0.3, -0.35}, {-0.35, 0.35}};
    // The count of 4 must match both arrays. Each dab is filled on its own because its colour
    // differs from the last.
    for (int i = 0; i < 4; ++i) {
        SetColour(p.cr, dabs[i]);
        p.disc(at[i][0], at[i][1], 0.16);
        cairo_fill(p.cr);
    }
    p.dark();
    p.width(2.4);
    cairo_set_line_cap(p.cr, CAIRO_LINE_CAP_ROUND);
    p.line(0.95, -0.95, 0.25, 0.1);
    cairo_stroke(p.cr);
}

void write(const Pen& p) {
    // A sheet with lines and a pen writing on it.
    p.paper();
    p.box(-0.8, -0.85, 1.25, 1.65, 0.1);
    // Preserving the path lets the same sheet outline be stroked afterwards; a plain fill would
    // clear it.
    cairo_fill_preserve(p.cr);
    p.dark();
    p.width(1.2);
    cairo_stroke(p.cr);
    for (double y : {-0.5, -0.2, 0.1, 0.4}) p.line(-0.55, y, 0.2, y);
    cairo_stroke(p.cr);
    p.ink();
    cairo_move_to(p.cr, 0.95, -0.75);
    cairo_line_to(p.cr, 0.7, -0.95);
    cairo_line_to(p.cr, -0.05, 0.35);
    cairo_line_to(p.cr, -0.1, 0.65);
    cairo_line_to(p.cr, 0.15, 0.5);
    cairo_close_path(p.cr);
    cairo_fill(p.cr);
}

void hair(const Pen& p) {
    // Scissors: two rings and crossed blades.
    p.ink();
    p.width(2.4);
    // The blades mirror each other and cross on x = 0 at about y = -0.015, which is why the pivot
    // dot below sits at (0, -0.02).
    p.line(-0.35, 0.35, 0.8, -0.85);
    p.line(0.35, 0.35, -0.8, -0.85);
    cairo_stroke(p.cr);
    p.dark();
    p.width(2);
    p.disc(-0.5, 0.6, 0.26);
    cairo_stroke(p.cr);
    p.disc(0.5, 0.6, 0.26);
    cairo_stroke(p.cr);
    p.paper();
    p.disc(0, -0.02, 0.08);
    cairo_fill(p.cr);
}

void dress(const Pen& p) {
    // A dress on a hanger.
    p.dark();
    p.width(1.4);
    cairo_move_to(p.cr, 0, -0.72);
    cairo_line_to(p.cr, 0, -0.88);
    // With y pointing down, angles grow clockwise, so PI to 2 PI runs over the top. The arc starts
    // at x = 0.1 - 0.1 = 0, exactly where the hook's stem ended, and no joining line shows.
    cairo_arc(p.cr, 0.1, -0.88, 0.1, M_PI, 2 * M_PI);
    cairo_stroke(p.cr);
    p.ink();
    cairo_move_to(p.cr, -0.3, -0.7);
    cairo_line_to(p.cr, 0.3, -0.7);
    cairo_line_to(p.cr, 0.22, -0.2);
    cairo_line_to(p.cr, 0.75, 0.85);
    cairo_line_to(p.cr, -0.75, 0.85);
    cairo_line_to(p.cr, -0.22, -0.2);
    cairo_close_path(p.cr);
    cairo_fill(p.cr);
    p.paper(0.85);
    p.width(1.2);
    p.line(-0.3, -0.2, 0.3, -0.2);
    cairo_stroke(p.cr);
}

void outing(const Pen& p) {
    // Hills under the sun with a tree.
    SetColour(p.cr, palette::gold);
    p.disc(0.45, -0.5, 0.3);
    cairo_fill(p.cr);
    p.ink();
    cairo_move_to(p.cr, -0.95, 0.8);
    cairo_curve_to(p.cr, -0.6, -0.2, -0.2, -0.2, 0.15, 0.3);
    cairo_curve_to(p.cr, 0.4, 0.0, 0.7, 0.1, 0.95, 0.8);
    cairo_close_path(p.cr);
    cairo_fill(p.cr);
    p.dark();
    cairo_rectangle(p.cr, -0.52, 0.05, 0.1, 0.4);
    cairo_fill(p.cr);
    // The crown shares the trunk's middle at x = -0.47 and reaches down to y = 0.13, past the
    // trunk's top at 0.05, so no gap opens between them.
    p.disc(-0.47, -0.12, 0.25);
    cairo_fill(p.cr);
}

void sport(const Pen& p) {
    // A ball with its seams.
    p.ink();
    p.disc(0, 0, 0.85);
    cairo_fill(p.cr);
    p.paper();
    p.width(1.4);
    // The seam is part of a circle centred outside the ball. It bulges in to x = -0.25 and its
    // ends lie about 0.79 from the ball's centre, inside the radius of 0.85. The other seam
    // mirrors it.
    cairo_arc(p.cr, -1.0, 0, 0.75, -0.9, 0.9);
    cairo_stroke(p.cr);
    cairo_arc(p.cr, 1.0, 0, 0.75, M_PI - 0.9, M_PI + 0.9);
    cairo_stroke(p.cr);
    p.line(0, -0.85, 0, 0.85);
    cairo_stroke(p.cr);
}

void work(const Pen& p) {
    // A briefcase.
    p.dark();
    p.width(1.8);
    // The handle is a whole rounded box down to y = -0.38. The case starts at -0.5 and is painted
    // later, so it hides the lower part.
    p.box(-0.28, -0.78, 0.56, 0.4, 0.1);
    cairo_stroke(p.cr);
    p.ink();
    p.box(-0.9, -0.5, 1.8, 1.3, 0.18);
    cairo_fill(p.cr);
    p.dark();
    cairo_rectangle(p.cr, -0.9, 0.02, 1.8, 0.12);
    cairo_fill(p.cr);
    SetColour(p.cr, palette::gold);
    cairo_rectangle(p.cr, -0.14, -0.05, 0.28, 0.26);
    cairo_fill(p.cr);
}

void sleep(const Pen& p) {
    // A crescent moon and two small z's.
    p.ink();
    cairo_new_path(p.cr);
    cairo_arc(p.cr, -0.15, 0.1, 0.75, 0, 2 * M_PI);
    cairo_new_sub_path(p.cr);
    cairo_arc_negative(p.cr, 0.2, -0.15, 0.62, 2 * M_PI, 0);
    cairo_set_fill_rule(p.cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(p.cr);
    cairo_set_fill_rule(p.cr, CAIRO_FILL_RULE_WINDING);
    p.dark();
    p.width(1.3);
    // The s is both the width and the height of the letter. Each call begins with a move, so both
    // letters can share one stroke without being joined.
    auto z = [&](double x, double y, double s) {
        cairo_move_to(p.cr, x, y);
        cairo_line_to(p.cr, x + s, y);
        cairo_line_to(p.cr, x, y + s);
        cairo_line_to(p.cr, x + s, y + s);
    };
    z(0.45, -0.9, 0.35);
    z(0.62, -0.35, 0.25);
    cairo_stroke(p.cr);
}

void cake(const Pen& p) {
    // A layered cake slice with a cherry.
    p.ink();
    cairo_move_to(p.cr, -0.85, -0.05);
    cairo_line_to(p.cr, 0.85, -0.45);
    cairo_line_to(p.cr, 0.85, 0.75);
    cairo_line_to(p.cr, -0.85, 0.75);
    cairo_close_path(p.cr);
    cairo_fill(p.cr);
    p.paper();
    // The cream band is 0.17 thick at both ends and slants the same way as the top, though less
    // steeply.
    cairo_move_to(p.cr, -0.85, 0.25);
    cairo_line_to(p.cr, 0.85, 0.05);
    cairo_line_to(p.cr, 0.85, 0.22);
    cairo_line_to(p.cr, -0.85, 0.42);
    cairo_close_path(p.cr);
    cairo_fill(p.cr);
    SetColour(p.cr, palette::negative);
    p.disc(0.45, -0.62, 0.2);
    cairo_fill(p.cr);
}

void gear(const Pen& p) {
    p.ink();
    cairo_new_path(p.cr);
    for (int i = 0; i < 16; ++i) {
        // Sixteen steps of 22.5 degrees alternate between radius 0.88 and 0.62, which gives eight
        // teeth. Each step adds two points 11.25 degrees either side of its middle, so one step
        // ends at the angle where the next begins and the flanks run straight towards the centre.
        // The first cairo_line_to acts as a move because the path is empty.
        double a = i * M_PI / 8, r = (i % 2) ? 0.62 : 0.88;
        double a0 = a - M_PI / 16, a1 = a + M_PI / 16;
        cairo_line_to(p.cr, r * std::cos(a0), r * std::sin(a0));
        cairo_line_to(p.cr, r * std::cos(a1), r * std::sin(a1));
    }
    cairo_close_path(p.cr);
    cairo_fill(p.cr);
    p.paper();
    p.disc(0, 0, 0.28);
    cairo_fill(p.cr);
}

void home(const Pen& p) {
    p.ink();
    cairo_move_to(p.cr, 0, -0.9);
    cairo_line_to(p.cr, 0.95, -0.05);
    cairo_line_to(p.cr, -0.95, -0.05);
    cairo_close_path(p.cr);
    cairo_fill(p.cr);
    // The walls begin at -0.1, slightly above the roof's lower edge at -0.05, so no seam shows
    // between the two fills.
    cairo_rectangle(p.cr, -0.7, -0.1, 1.4, 0.9);
    cairo_fill(p.cr);
    SetColour(p.cr, palette::gold);
    cairo_rectangle(p.cr, -0.18, 0.25, 0.36, 0.55);
    cairo_fill(p.cr);
}

void cart(const Pen& p) {
    p.ink();
    p.width(1.8);
    // One open line draws handle and basket. Its last point at (-0.55, -0.4) lands close to the
    // slanted side, which passes x = -0.58 at that height, so the basket looks closed.
    cairo_move_to(p.cr, -0.95, -0.7);
    cairo_line_to(p.cr, -0.65, -0.7);
    cairo_line_to(p.cr, -0.4, 0.35);
    cairo_line_to(p.cr, 0.7, 0.35);
    cairo_line_to(p.cr, 0.9, -0.4);
    cairo_line_to(p.cr, -0.55, -0.4);
    cairo_stroke(p.cr);
    p.dark();
    p.disc(-0.3, 0.7, 0.17);
    p.disc(0.55, 0.7, 0.17);
    cairo_fill(p.cr);
}

void star(const Pen& p) {
    p.ink();
    cairo_new_path(p.cr);
    for (int i = 0; i < 10; ++i) {
        // Starting at -90 degrees puts the first tip at the top, and 36-degree steps alternate
        // tips (0.95) with notches (0.4). The lower tips reach only about 0.77 down, so the 0.06
        // shift brings the star nearer the middle of its box.
        double a = -M_PI / 2 + i * M_PI / 5, r = (i % 2) ? 0.4 : 0.95;
        cairo_line_to(p.cr, r * std::cos(a), r * std::sin(a) + 0.06);
    }
    cairo_close_path(p.cr);
    cairo_fill(p.cr);
}

void ferris(const Pen& p) {
    p.ink();
    p.width(1.4);
    p.disc(0, -0.12, 0.7);
    cairo_stroke(p.cr);
    for (int i = 0; i < 8; ++i) {
        double a = i * M_PI / 4;
        p.line(0, -0.12, 0.7 * std::cos(a), -0.12 + 0.7 * std::sin(a));
    }
    cairo_stroke(p.cr);
    p.dark();
    p.width(1.8);
    p.line(0, -0.12, -0.45, 0.92);
    p.line(0, -0.12, 0.45, 0.92);
    cairo_stroke(p.cr);
    SetColour(p.cr, palette::romance);
    for (int i = 0; i < 8; ++i) {
        // The extra 22.5 degrees places the cabins halfway between the spokes, on the rim's own
        // centre and radius. A change of rim has to be repeated here.
        double a = i * M_PI / 4 + M_PI / 8;
        p.disc(0.7 * std::cos(a), -0.12 + 0.7 * std::sin(a), 0.11);
    }
    cairo_fill(p.cr);
}

void bags(const Pen& p) {
    p.ink();
    cairo_move_to(p.cr, -0.7, -0.3);
    cairo_line_to(p.cr, 0.5, -0.3);
    cairo_line_to(p.cr, 0.62, 0.85);
    cairo_line_to(p.cr, -0.82, 0.85);
    cairo_close_path(p.cr);
    cairo_fill(p.cr);
    p.dark();
    p.width(1.5);
    // The handle is centred on the bag's top edge, which runs from -0.7 to 0.5, and stands on it
    // at x = -0.4 and 0.2.
    cairo_arc(p.cr, -0.1, -0.3, 0.3, M_PI, 2 * M_PI);
    cairo_stroke(p.cr);
}

void spray(const Pen& p) {
    // A spray can and a puff of colour: the graffiti house.
    p.ink();
    p.box(-0.7, -0.35, 0.55, 1.2, 0.1);
    cairo_fill(p.cr);
    p.dark();
    cairo_rectangle(p.cr, -0.55, -0.6, 0.25, 0.25);
    cairo_fill(p.cr);
    SetColour(p.cr, palette::romance);
    p.disc(0.3, -0.55, 0.16);
    p.disc(0.6, -0.25, 0.2);
    p.disc(0.35, 0.05, 0.13);
    cairo_fill(p.cr);
    SetColour(p.cr, palette::gold);
    p.disc(0.7, 0.3, 0.13);
    cairo_fill(p.cr);
}

void flats(const Pen& p) {
    p.ink();
    cairo_rectangle(p.cr, -0.75, -0.9, 1.5, 1.8);
    cairo_fill(p.cr);
    p.paper(0.9);
    // Columns are 0.42 apart and rows 0.45. The last column spans 0.29 to 0.55, mirroring the
    // first, and the last row ends at 0.48, which leaves a blank strip at the foot.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) cairo_rectangle(p.cr, -0.55 + c * 0.42, -0.7 + r * 0.45, 0.26, 0.28);
    cairo_fill(p.cr);
}

void cross(const Pen& p) {
    SetColour(p.cr, palette::paper);
    p.disc(0, 0, 0.92);
    cairo_fill(p.cr);
    p.ink();
    // Both bars go into one path. They run the same way round, so the winding rule fills the
    // square where they overlap; an even-odd fill would leave a hole there.
    cairo_rectangle(p.cr, -0.22, -0.7, 0.44, 1.4);
    cairo_rectangle(p.cr, -0.7, -0.22, 1.4, 0.44);
    cairo_fill(p.cr);
}

void envelope(const Pen& p) {
    p.ink();
    p.box(-0.9, -0.6, 1.8, 1.2, 0.12);
    cairo_fill(p.cr);
    p.paper();
    p.width(1.4);
    cairo_move_to(p.cr, -0.8, -0.5);
    cairo_line_to(p.cr, 0, 0.12);
    cairo_line_to(p.cr, 0.8, -0.5);
    cairo_stroke(p.cr);
}

void pen(const Pen& p) {
    p.ink();
    cairo_move_to(p.cr, 0.6, -0.95);
    cairo_line_to(p.cr, 0.95, -0.6);
    cairo_line_to(p.cr, -0.45, 0.8);
    cairo_line_to(p.cr, -0.9, 0.9);
    cairo_line_to(p.cr, -0.8, 0.45);
    cairo_close_path(p.cr);
    cairo_fill(p.cr);
    p.dark();
    p.width(1.2);
    p.line(-0.95, 0.95, 0.9, 0.95);
    cairo_stroke(p.cr);
}

// A telephone handset, tilted; hung up it lies flat.
void handset(const Pen& p, double angle) {
    cairo_save(p.cr);
    // The turn is about the icon's centre, and a negative angle goes anticlockwise on screen: -0.6
    // radians lifts the right end by about 34 degrees.
    cairo_rotate(p.cr, angle);
    p.ink();
    cairo_move_to(p.cr, -0.95, -0.05);
    cairo_curve_to(p.cr, -0.95, -0.55, -0.5, -0.6, 0, -0.6);
    cairo_curve_to(p.cr, 0.5, -0.6, 0.95, -0.55, 0.95, -0.05);
    cairo_line_to(p.cr, 0.95, 0.2);
    cairo_line_to(p.cr, 0.45, 0.3);
    cairo_line_to(p.cr, 0.4, 0.0);
    cairo_curve_to(p.cr, 0.2, -0.1, -0.2, -0.1, -0.4, 0.0);
    cairo_line_to(p.cr, -0.45, 0.3);
    cairo_line_to(p.cr, -0.95, 0.2);
    cairo_close_path(p.cr);
    cairo_fill(p.cr);
    cairo_restore(p.cr);
}

void triangle(const Pen& p, bool up) {
    p.ink();
    // Flipping the sign of y mirrors the triangle: the apex is at -0.6 when pointing up and at 0.6
    // when pointing down.
    double s = up ? 1 : -1;
    cairo_move_to(p.cr, 0, -0.6 * s);
    cairo_line_to(p.cr, 0.75, 0.45 * s);
    cairo_line_to(p.cr, -0.75, 0.45 * s);
    cairo_close_path(p.cr);
    cairo_fill(p.cr);
}

void back(const Pen& p) {
    // Delete-left key: a tag pointing left with a cross in it.
    p.ink();
    cairo_move_to(p.cr, -0.95, 0);
    cairo_line_to(p.cr, -0.4, -0.6);
    cairo_line_to(p.cr, 0.9, -0.6);
    cairo_line_to(p.cr, 0.9, 0.6);
    cairo_line_to(p.cr, -0.4, 0.6);
    cairo_close_path(p.cr);
    cairo_fill(p.cr);
    p.paper();
    p.width(1.5);
    p.line(-0.05, -0.28, 0.5, 0.28);
    p.line(0.5, -0.28, -0.05, 0.28);
    cairo_stroke(p.cr);
}

void lock(const Pen& p) {
    p.dark();
    p.width(3.0);
    // The arc and right leg form one sub-path and the left leg a second. Both legs end at y = 0,
    // below the body's top edge at -0.05, so the body painted next hides their ends.
    cairo_arc(p.cr, 0, -0.25, 0.45, M_PI, 2 * M_PI);
    cairo_line_to(p.cr, 0.45, 0.0);
    cairo_move_to(p.cr, -0.45, 0.0);
    cairo_line_to(p.cr, -0.45, -0.25);
    cairo_stroke(p.cr);
    p.ink();
    p.box(-0.75, -0.05, 1.5, 1.0, 0.15);
    cairo_fill(p.cr);
    p.dark();
    p.disc(0, 0.32, 0.13);
    cairo_fill(p.cr);
    cairo_rectangle(p.cr, -0.05, 0.35, 0.1, 0.3);
    cairo_fill(p.cr);
}

void medal(const Pen& p) {
    SetColour(p.cr, palette::romance);
    cairo_move_to(p.cr, -0.5, -0.95);
    cairo_line_to(p.cr, -0.1, -0.95);
    cairo_line_to(p.cr, 0.15, -0.2);
    cairo_line_to(p.cr, -0.2, -0.1);
    cairo_close_path(p.cr);
    cairo_move_to(p.cr, 0.5, -0.95);
    cairo_line_to(p.cr, 0.1, -0.95);
    cairo_line_to(p.cr, -0.15, -0.2);
    cairo_line_to(p.cr, 0.2, -0.1);
    cairo_close_path(p.cr);
    cairo_fill(p.cr);
    p.ink();
    // The disc comes after the ribbons so that it covers their lower ends, which reach y = -0.1
    // while its top edge is at -0.23.
    p.disc(0, 0.35, 0.58);
    cairo_fill(p.cr);
    p.dark();
    p.width(1.4);
    p.disc(0, 0.35, 0.4);
    cairo_stroke(p.cr);
}

void gift(const Pen& p) {
    p.ink();
    cairo_rectangle(p.cr, -0.8, -0.3, 1.6, 1.15);
    cairo_fill(p.cr);
    p.dark();
    cairo_rectangle(p.cr, -0.9, -0.45, 1.8, 0.3);
    cairo_rectangle(p.cr, -0.12, -0.45, 0.24, 1.3);
    cairo_fill(p.cr);
    p.width(1.6);
    cairo_move_to(p.cr, 0, -0.45);
    // The curve starts and ends at the knot (0, -0.45), and its two control points pull it out to
    // the left into a loop. The second curve mirrors it.
    cairo_curve_to(p.cr, -0.3, -1.0, -0.75, -0.75, 0, -0.45);
    cairo_move_to(p.cr, 0, -0.45);
    cairo_curve_to(p.cr, 0.3, -1.0, 0.75, -0.75, 0, -0.45);
    cairo_stroke(p.cr);
}

void person(const Pen& p) {
    p.ink();
    p.disc(0, -0.45, 0.38);
    cairo_fill(p.cr);
    cairo_move_to(p.cr, -0.85, 0.95);
    cairo_curve_to(p.cr, -0.85, 0.05, 0.85, 0.05, 0.85, 0.95);
    cairo_close_path(p.cr);
    cairo_fill(p.cr);
}

void heart(const Pen& p) {
    p.ink();
    cairo_move_to(p.cr, 0, 0.85);
    cairo_curve_to(p.cr, -1.1, 0.1, -0.8, -0.95, 0, -0.4);
    cairo_curve_to(p.cr, 0.8, -0.95, 1.1, 0.1, 0, 0.85);
    cairo_fill(p.cr);
}

using IconFn = std::function<void(const Pen&)>;

// The table is built on the first call and kept until the program ends, so the returned reference
// stays valid. std::function lets plain functions sit beside the lambdas that fix an angle or
// direction for handset() and triangle(). A new icon needs an entry here before DrawPageIcon can
// find it.
const std::map<std::string, IconFn>& icons() {
    static const std::map<std::string, IconFn> table = {
        {"stocks", stocks},     {"info", info},       {"painting", painting}, {"write", write},
        {"hair", hair},         {"dress", dress},     {"outing", outing},     {"sport", sport},
        {"work", work},         {"sleep", sleep},     {"cake", cake},         {"gear", gear},
        {"home", home},         {"cart", cart},       {"star", star},         {"ferris", ferris},
        {"bags", bags},         {"spray", spray},     {"flats", flats},       {"cross", cross},
        {"envelope", envelope}, {"pen", pen},         {"lock", lock},         {"medal", medal},
        {"gift", gift},         {"person", person},   {"heart", heart},       {"back", back},
        {"dial", [](const Pen& p) { handset(p, -0.6); }},
        {"hangup", [](const Pen& p) { handset(p, 0); }},
        {"up", [](const Pen& p) { triangle(p, true); }},
        {"down", [](const Pen& p) { triangle(p, false); }},
    };
    return table;
}

}  // namespace

// The point (cx, cy) is the icon's centre and size its full side. An unknown name returns false
// before the context is touched; the phone painters ignore the result, so there a misspelt name
// simply leaves the icon out. The size must not be zero, since a zero scale puts the cairo context
// into an error state.
bool DrawPageIcon(cairo_t* cr, const std::string& name, double cx, double cy, double size, const Colour& c,
                  const Colour& shade) {
    auto it = icons().find(name);
    if (it == icons().end()) return false;
    cairo_save(cr);
    // The path is not part of what cairo_save keeps. Clearing it stops leftovers from being
    // painted with the icon, but a path the caller was still building is lost.
    cairo_new_path(cr);
    // Moving before scaling keeps cx and cy in the caller's units; the other way round they would
    // be multiplied by unit.
    cairo_translate(cr, cx, cy);
    double unit = size / 2;
    cairo_scale(cr, unit, unit);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    it->second(Pen{cr, unit, c, shade});
    cairo_restore(cr);
    return true;
}

// Has to be called before the body is painted, as the body covers the middle. The first pass has
// the body's size and lies drop + 1 lower; the second is one pixel larger all round and has half
// the alpha. With alpha 0.22 the outer pixel gets 0.11 and the overlap builds up to about 0.31.
void DropShadow(cairo_t* cr, double x, double y, double w, double h, double r, double drop, double alpha) {
    // Two widening passes read as a soft edge without a blur filter.
    for (int i = 0; i < 2; ++i) {
        double g = i;
        RoundedRect(cr, x - g, y + drop - g + 1, w + 2 * g, h + 2 * g, r + g);
        SetColour(cr, palette::ink, alpha / (i + 1));
        cairo_fill(cr);
    }
}

}  // namespace assetgen
