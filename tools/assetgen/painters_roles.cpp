// The characters of the scene player as flat anime-style half figures. The eye and mouth
// overlays are cut from the same figure drawn with the eyes closed or the mouth open, so
// they match the standard picture pixel for pixel everywhere else.
#include "paint.h"

#include <cairo.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>

namespace assetgen {

namespace {

// Each hair style is drawn in two parts, BackHair behind the body and FrontHair over the face, so
// a new value needs a case in both switches. Neither has a default, and a value without a case
// would draw no hair there. Curly also switches on extra details in Face.
enum class Hair { Bob, Long, Ponytail, Curly, Hood };
// Chooses the branch in Body that dresses the figure. Each branch lays down TorsoPath first and
// then stacks its details on top, so the order inside a branch decides what covers what.
enum class Outfit { Apron, Cardigan, Jacket, Blouse, Cloak };
// The resting mouth. Face uses it for the standard and closed-eye pictures; the open mouth has one
// shape for everybody and ignores this value.
enum class Mouth { Smile, Calm, Grin };

// Everything that differs between characters. LookFor fills it by position in brace lists, so
// reordering the fields silently changes what those lists mean. The three enums have no default
// and hold nothing usable until LookFor has succeeded.
struct Look {
    Hair hair;
    Outfit outfit;
    Mouth mouth;
    Colour hairColour, eyeColour, skin, cloth, clothAccent;
    bool glasses = false;
    // Measured from the centre line, in pixels. Hair, ears, blush and hood are placed from it, and
    // eyes, brows and glasses scale their distance from the centre by faceWidth / 34, so 34 is the
    // width at which that distance is exactly 15.
    double faceWidth = 34;  // half width at the cheeks
    // Scales an eye about its own centre, lashes included. It does not move the eye, and brows and
    // glasses keep their size whatever it is.
    double eyeScale = 1.0;
};

// Takes the name by value so it can be lowercased here while the caller keeps the original
// spelling for its error message. On a match the whole Look is replaced, with omitted trailing
// fields taking their defaults; on an unknown name `out` is left untouched and false is returned.
bool LookFor(std::string who, Look& out) {
    // The cast to unsigned char matters: tolower has undefined behaviour for negative values,
    // which a plain char can hold for bytes outside ASCII.
    for (char& ch : who) ch = (char)std::tolower((unsigned char)ch);
    const Colour skin = Hex(0xFCE3D3);
    if (who == "mengxiaotao") out = {Hair::Bob, Outfit::Apron, Mouth::Grin, Hex(0xF3A0A6), Hex(0xB8643E), skin,
                                     Hex(0xF5B3BE), Hex(0xFFFFFF)};
    else if (who == "xialan") out = {Hair::Long, Outfit::Cardigan, Mouth::Calm, Hex(0x2F3F78), Hex(0x4A6FA8), skin,
                                     Hex(0xAEBBD6), Hex(0xFFFFFF), true};
    else if (who == "emily") out = {Hair::Ponytail, Outfit::Jacket, Mouth::Smile, Hex(0xF2D27A), Hex(0x3F8FD0),
                                    Hex(0xFDE8DC), Hex(0x5C7FB8), Hex(0xFAF6EC)};
    else if (who == "wangdouma") out = {Hair::Curly, Outfit::Blouse, Mouth::Grin, Hex(0x5A3C34), Hex(0x6B4A3A),
                                        Hex(0xF6D6C0), Hex(0xD9635B), Hex(0xFFE9A8), false, 37, 0.85};
    else if (who == "witch") out = {Hair::Hood, Outfit::Cloak, Mouth::Smile, Hex(0xD9D0F2), Hex(0x8A4FC8), skin,
                                    Hex(0x6A4CA8), Hex(0xE3B04B)};
    else return false;
    return true;
}

// Fills the current path and outlines it in a darker shade of the same colour. The outline is
// centred on the path, so the shape grows by half the line width, 0.65 at the default 1.3. The
// path is empty afterwards, while the colour and line width stay set on the context; caps and
// joins are not touched.
void Fill(cairo_t* cr, const Colour& c, double outline = 1.3, double darker = 0.32) {
    SetColour(cr, c);
    cairo_fill_preserve(cr);
    SetColour(cr, Darker(c, darker));
    cairo_set_line_width(cr, outline);
    cairo_stroke(cr);
}

// Adds a five-pointed star to the path and leaves the painting to the caller. It starts a new
// subpath but does not clear the path, so anything still pending would be painted along with it;
// callers here come straight from a fill or stroke, which empties the path.
void Star(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < 10; ++i) {
        // Ten points 36 degrees apart, starting at -90 degrees, which is straight up because y
        // grows downwards. Even points lie on the outer radius and odd ones at 0.45 of it: r = 10
        // alternates between 10 and 4.5.
        double a = -M_PI / 2 + i * M_PI / 5, rr = i % 2 ? r * 0.45 : r;
        if (i == 0) cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        else cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    cairo_close_path(cr);
}

// The figure's frame: head centre, neck and shoulder line, shared by every character so
// one set of overlay positions fits them all.
constexpr double kCx = 120, kCy = 96;

// Runs from the left cheek down to the chin, up to the right cheek and back over the skull. With
// hw = 34 the cheeks are at x 86 and 154, the chin at y 138 and the crown at y 56. A wider face
// also gets a higher crown, since the top is a half circle of radius hw.
void FacePath(cairo_t* cr, double hw) {
    const double cx = kCx, cy = kCy;
    cairo_new_path(cr);
    cairo_move_to(cr, cx - hw, cy - 6);
    cairo_curve_to(cr, cx - hw, cy + 20, cx - hw * 0.45, cy + 40, cx, cy + 42);
    cairo_curve_to(cr, cx + hw * 0.45, cy + 40, cx + hw, cy + 20, cx + hw, cy - 6);
    // Going from 0 to -pi in the negative direction passes through -pi/2, the top of the head. A
    // plain cairo_arc would take the other way round, through the chin.
    cairo_arc_negative(cr, cx, cy - 6, hw, 0, -M_PI);
    cairo_close_path(cr);
}

// The body ends at y 272, the bottom edge of the figure's surface. `spread` moves only the lower
// outer ends, while neck and shoulders stay put: a spread of 8 makes the hem run from x 16 to 224
// instead of 24 to 216.
void TorsoPath(cairo_t* cr, double spread = 0) {
    const double cx = kCx;
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 96 - spread, 272);
    cairo_curve_to(cr, cx - 94 - spread, 200, cx - 84, 172, cx - 40, 160);
    cairo_line_to(cr, cx - 14, 152);
    cairo_line_to(cr, cx + 14, 152);
    cairo_line_to(cr, cx + 40, 160);
    cairo_curve_to(cr, cx + 84, 172, cx + 94 + spread, 200, cx + 96 + spread, 272);
    cairo_close_path(cr);
}

// ---- hair ----

// Bangs: a cap over the top of the head whose lower edge breaks into pointed strands.
void Bangs(cairo_t* cr, const Colour& c, double hw, double edge, int strands, double part) {
    const double cx = kCx, cy = kCy;
    cairo_new_path(cr);
    cairo_move_to(cr, cx - hw - 5, cy + 4);
    cairo_curve_to(cr, cx - hw - 8, cy - 40, cx - 20, cy - 58, cx + part, cy - 56);
    cairo_curve_to(cr, cx + 24, cy - 58, cx + hw + 8, cy - 40, cx + hw + 5, cy + 4);
    // Strand tips from right to left: curved points, the side ones longer, shallow notches.
    double left = cx - hw - 2, right = cx + hw + 2, step = (right - left) / strands;
    for (int i = strands; i > 0; --i) {
        double x1 = left + step * i, x0 = left + step * (i - 1);
        // Distance of the strand from the centre line as a share of the face's half width.
        // Squaring it below keeps the middle strands short and lets the outer ones drop quickly.
        double side = std::fabs((x0 + x1) / 2 - cx) / hw;
        // For hw 34, edge 86 and 7 strands, the middle strand (i = 4) ends at 86. The outermost (i
        // = 7) has side about 0.91 and ends near 86 + 16.5 + 2 = 104.5. The odd-even term offsets
        // neighbouring tips by 2 so the fringe is not perfectly regular.
        double tip = edge + side * side * 20 + (i % 2) * 2;
        double notch = edge - 7 + side * 8;
        // Tips lean away from the parting: strands left of it shift left by 0.18 of a strand's
        // width, the others shift right.
        double sway = ((x0 + x1) / 2 < cx + part ? -1 : 1) * step * 0.18;
        double mid = (x0 + x1) / 2 + sway;
        cairo_line_to(cr, x1, notch);
        cairo_curve_to(cr, x1 - step * 0.1, notch + (tip - notch) * 0.55, mid + step * 0.2, tip - 2, mid, tip);
        cairo_curve_to(cr, mid - step * 0.15, tip - 4, x0 + step * 0.15, notch + (tip - notch) * 0.5, x0, notch);
    }
    cairo_close_path(cr);
    Fill(cr, c, 1.4, 0.35);
    // Shine band across the crown.
    cairo_save(cr);
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColour(cr, Lighter(c, 0.45), 0.85);
    cairo_arc(cr, cx, cy - 8, hw + 2, -M_PI * 0.8, -M_PI * 0.62);
    // Stroking here also empties the path. Otherwise the next arc would be joined to this one by a
    // straight line across the crown.
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy - 8, hw + 2, -M_PI * 0.42, -M_PI * 0.3);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// A lock of hair hanging beside the face down to `bottom`.
void SideLock(cairo_t* cr, const Colour& c, double side, double hw, double bottom, double width) {
    const double cx = kCx, cy = kCy;
    double x = cx + side * (hw + 3);
    cairo_new_path(cr);
    cairo_move_to(cr, x - side * 6, cy - 20);
    cairo_curve_to(cr, x + side * width, cy, x + side * width, bottom - 30, x + side * (width * 0.6), bottom);
    cairo_curve_to(cr, x - side * 2, bottom - 20, x - side * 8, cy + 20, x - side * 8, cy - 10);
    cairo_close_path(cr);
    Fill(cr, c, 1.3, 0.35);
}

// Drawn before the body and face, which then cover its middle. The slightly darker tone separates
// it from the front hair, which uses the plain hair colour.
void BackHair(cairo_t* cr, const Look& l) {
    const double cx = kCx, cy = kCy, hw = l.faceWidth;
    const Colour& c = l.hairColour;
    Colour back = Darker(c, 0.12);
    switch (l.hair) {
        case Hair::Bob:
            cairo_new_path(cr);
            cairo_move_to(cr, cx - hw - 12, cy + 36);
            cairo_curve_to(cr, cx - hw - 20, cy - 20, cx - 30, cy - 62, cx, cy - 62);
            cairo_curve_to(cr, cx + 30, cy - 62, cx + hw + 20, cy - 20, cx + hw + 12, cy + 36);
            cairo_curve_to(cr, cx + hw, cy + 46, cx - hw, cy + 46, cx - hw - 12, cy + 36);
            cairo_close_path(cr);
            Fill(cr, back, 1.4, 0.35);
            break;
        case Hair::Long:
            cairo_new_path(cr);
            cairo_move_to(cr, cx - hw - 10, cy - 10);
            cairo_curve_to(cr, cx - hw - 18, cy - 60, cx + hw + 18, cy - 60, cx + hw + 10, cy - 10);
            cairo_curve_to(cr, cx + hw + 30, cy + 60, cx + hw + 34, 200, cx + hw + 26, 252);
            cairo_curve_to(cr, cx + 30, 262, cx - 30, 262, cx - hw - 26, 252);
            cairo_curve_to(cr, cx - hw - 34, 200, cx - hw - 30, cy + 60, cx - hw - 10, cy - 10);
            cairo_close_path(cr);
            Fill(cr, back, 1.4, 0.4);
            break;
        case Hair::Ponytail: {
            // The tail swings out behind the right shoulder.
            cairo_new_path(cr);
            cairo_move_to(cr, cx + 22, cy - 50);
            cairo_curve_to(cr, cx + 80, cy - 60, cx + 92, cy + 10, cx + 76, cy + 70);
            cairo_curve_to(cr, cx + 70, cy + 92, cx + 56, cy + 100, cx + 62, cy + 116);
            cairo_curve_to(cr, cx + 44, cy + 100, cx + 56, cy + 60, cx + 58, cy + 20);
            cairo_curve_to(cr, cx + 60, cy - 10, cx + 44, cy - 30, cx + 20, cy - 34);
            cairo_close_path(cr);
            Fill(cr, back, 1.4, 0.35);
            cairo_set_line_width(cr, 1.2);
            SetColour(cr, Darker(c, 0.25), 0.7);
            cairo_move_to(cr, cx + 66, cy - 10);
            cairo_curve_to(cr, cx + 76, cy + 20, cx + 70, cy + 60, cx + 62, cy + 90);
            cairo_stroke(cr);
            // The back of the head goes on after the tail and its streak, so it covers the place
            // where the tail starts.
            cairo_new_path(cr);
            Ellipse(cr, cx, cy - 14, hw + 9, 50);
            Fill(cr, back, 1.4, 0.35);
            break;
        }
        case Hair::Curly: {
            // A cloud of curls around the head.
            Colour curl = back;
            for (int i = 0; i < 22; ++i) {
                // 22 curls have 21 gaps, so dividing by 21 puts a curl on both ends of the sweep,
                // from -1.12 pi over the crown to 0.12 pi. The sweep is centred on -pi/2, which
                // keeps left and right level; radii cycle through 13, 15 and 17.
                double a = -M_PI * 1.12 + i * (M_PI * 1.24) / 21;
                double x = cx + std::cos(a) * (hw + 12), y = cy - 12 + std::sin(a) * (hw + 16);
                cairo_new_path(cr);
                cairo_arc(cr, x, y, 13 + (i % 3) * 2, 0, 2 * M_PI);
                Fill(cr, curl, 1.3, 0.35);
            }
            // Three more curls go down each side, at y 102, 116 and 130, moving inwards by 2 each
            // time.
            for (double side : {-1.0, 1.0})
                for (int k = 0; k < 3; ++k) {
                    cairo_new_path(cr);
                    cairo_arc(cr, cx + side * (hw + 8 - k * 2), cy + 6 + k * 14, 11, 0, 2 * M_PI);
                    Fill(cr, curl, 1.3, 0.35);
                }
            // A plain fill without an outline, laid over the inner parts of the curls to hide
            // their outlines there and close the gaps between them.
            cairo_new_path(cr);
            Ellipse(cr, cx, cy - 14, hw + 12, hw + 14);
            SetColour(cr, curl);
            cairo_fill(cr);
            break;
        }
        case Hair::Hood: {
            // The hood's outside, pointed and bent back at the top, its dark inside round the face.
            Colour hood = l.cloth;
            cairo_new_path(cr);
            cairo_move_to(cr, cx - hw - 26, cy + 58);
            cairo_curve_to(cr, cx - hw - 34, cy - 10, cx - 40, cy - 66, cx + 8, cy - 72);
            cairo_curve_to(cr, cx + 40, cy - 76, cx + 70, cy - 96, cx + 90, cy - 82);
            cairo_curve_to(cr, cx + 76, cy - 76, cx + 62, cy - 62, cx + hw + 18, cy - 30);
            cairo_curve_to(cr, cx + hw + 34, cy, cx + hw + 30, cy + 40, cx + hw + 26, cy + 58);
            cairo_close_path(cr);
            Fill(cr, hood, 1.5, 0.4);
            cairo_new_path(cr);
            Ellipse(cr, cx, cy + 2, hw + 16, 60);
            SetColour(cr, Darker(hood, 0.45));
            cairo_fill(cr);
            // Silver hair behind the face.
            cairo_new_path(cr);
            Ellipse(cr, cx, cy + 4, hw + 9, 48);
            Fill(cr, Darker(c, 0.1), 1.2, 0.35);
            Star(cr, cx + 86, cy - 82, 6);
            Fill(cr, l.clothAccent, 1, 0.35);
            break;
        }
    }
}

// Declared early because FrontHair puts a flower in the curly hair, while the definition sits with
// the body painters below.
void Flower(cairo_t* cr, double x, double y, double r, const Colour& petal, const Colour& heart);

// Painted after the face, so locks and bangs overlap cheeks and forehead. In each style the
// ornaments or the hood's rim come last, or the hair would cover them.
void FrontHair(cairo_t* cr, const Look& l) {
    const double hw = l.faceWidth;
    const Colour& c = l.hairColour;
    switch (l.hair) {
        case Hair::Bob:
            SideLock(cr, c, -1, hw, kCy + 40, 14);
            SideLock(cr, c, 1, hw, kCy + 40, 14);
            Bangs(cr, c, hw, kCy - 10, 7, -4);
            // A peach clip over the left temple.
            cairo_new_path(cr);
            Ellipse(cr, kCx - hw + 6, kCy - 26, 6, 5.5);
            Fill(cr, Hex(0xFFB48C), 1.2, 0.3);
            cairo_new_path(cr);
            Ellipse(cr, kCx - hw + 10, kCy - 31, 3.5, 2);
            Fill(cr, Hex(0x7CBF7A), 1, 0.3);
            break;
        case Hair::Long:
            SideLock(cr, c, -1, hw, 214, 18);
            SideLock(cr, c, 1, hw, 214, 18);
            Bangs(cr, c, hw, kCy - 8, 6, 10);
            break;
        case Hair::Ponytail:
            SideLock(cr, c, -1, hw, kCy + 28, 10);
            SideLock(cr, c, 1, hw, kCy + 28, 10);
            Bangs(cr, c, hw, kCy - 12, 6, -8);
            // The band holding the tail.
            cairo_new_path(cr);
            Ellipse(cr, kCx + hw + 2, kCy - 40, 6, 7);
            Fill(cr, palette::romance, 1.2, 0.3);
            break;
        case Hair::Curly:
            for (int i = 0; i < 7; ++i) {
                // Seven curls in a shallow arch along the hairline. With hw 37 they sit 11 apart
                // from x 87 to 153; the sine is zero at both ends and one in the middle, so y goes
                // from 66 up to 54 and back.
                double x = kCx - hw + 4 + i * (2 * hw - 8) / 6, y = kCy - 30 - std::sin(i * M_PI / 6) * 12;
                cairo_new_path(cr);
                cairo_arc(cr, x, y, 11, 0, 2 * M_PI);
                Fill(cr, c, 1.3, 0.35);
                cairo_new_path(cr);
                cairo_arc(cr, x - 3, y - 3, 4, M_PI, 1.6 * M_PI);
                SetColour(cr, Lighter(c, 0.35));
                cairo_set_line_width(cr, 1.6);
                cairo_stroke(cr);
            }
            Flower(cr, kCx + hw - 2, kCy - 40, 5, palette::negative, palette::gold);
            break;
        case Hair::Hood: {
            SideLock(cr, c, -1, hw, kCy + 44, 12);
            SideLock(cr, c, 1, hw, kCy + 44, 12);
            Bangs(cr, c, hw, kCy - 10, 6, 6);
            // The hood's rim over the forehead.
            cairo_new_path(cr);
            // A band made of two arcs: over the top on the outer radius, then back on the inner
            // one. Cairo joins the arc ends with straight lines. With hw 34 the radii are 46 and
            // 38, and the trim line below runs midway at 42.
            cairo_arc(cr, kCx, kCy - 2, hw + 12, -M_PI * 0.96, -M_PI * 0.04);
            cairo_arc_negative(cr, kCx, kCy - 2, hw + 4, -M_PI * 0.1, -M_PI * 0.9);
            cairo_close_path(cr);
            Fill(cr, Lighter(l.cloth, 0.1), 1.4, 0.4);
            cairo_new_path(cr);
            cairo_arc(cr, kCx, kCy - 2, hw + 8, -M_PI * 0.92, -M_PI * 0.08);
            SetColour(cr, l.clothAccent, 0.9);
            cairo_set_line_width(cr, 1.2);
            cairo_stroke(cr);
            break;
        }
    }
}

// ---- body ----

void Flower(cairo_t* cr, double x, double y, double r, const Colour& petal, const Colour& heart) {
    for (int i = 0; i < 5; ++i) {
        double a = i * 2 * M_PI / 5;
        cairo_new_path(cr);
        cairo_arc(cr, x + std::cos(a) * r, y + std::sin(a) * r, r * 0.75, 0, 2 * M_PI);
        SetColour(cr, petal);
        cairo_fill(cr);
    }
    cairo_arc(cr, x, y, r * 0.55, 0, 2 * M_PI);
    SetColour(cr, heart);
    cairo_fill(cr);
}

// Dresses the figure from the neck down. The neck reaches up to y 124, above the chin at 138,
// because the face painted later covers that part; its lower end at 154 disappears under the
// torso, whose top is at 152.
void Body(cairo_t* cr, const Look& l) {
    const double cx = kCx;
    // Neck with the chin's shadow.
    cairo_new_path(cr);
    cairo_rectangle(cr, cx - 10, kCy + 28, 20, 30);
    Fill(cr, l.skin, 1.2, 0.25);
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 10, kCy + 34);
    cairo_curve_to(cr, cx - 4, kCy + 46, cx + 4, kCy + 46, cx + 10, kCy + 34);
    cairo_line_to(cr, cx + 10, kCy + 30);
    cairo_line_to(cr, cx - 10, kCy + 30);
    cairo_close_path(cr);
    SetColour(cr, Darker(l.skin, 0.12));
    cairo_fill(cr);

    switch (l.outfit) {
        case Outfit::Apron: {
            TorsoPath(cr);
            Fill(cr, l.cloth, 1.5, 0.3);
            // White collar.
            for (double s : {-1.0, 1.0}) {
                cairo_new_path(cr);
                cairo_move_to(cr, cx, 160);
                cairo_curve_to(cr, cx + s * 10, 152, cx + s * 22, 150, cx + s * 30, 156);
                cairo_curve_to(cr, cx + s * 30, 168, cx + s * 16, 174, cx, 164);
                cairo_close_path(cr);
                Fill(cr, l.clothAccent, 1.2, 0.2);
            }
            // Apron with straps and a peach pocket.
            cairo_new_path(cr);
            cairo_move_to(cr, cx - 40, 272);
            cairo_line_to(cr, cx - 36, 186);
            cairo_curve_to(cr, cx - 20, 180, cx + 20, 180, cx + 36, 186);
            cairo_line_to(cr, cx + 40, 272);
            cairo_close_path(cr);
            Fill(cr, l.clothAccent, 1.4, 0.2);
            for (double s : {-1.0, 1.0}) {
                cairo_new_path(cr);
                cairo_move_to(cr, cx + s * 34, 188);
                cairo_line_to(cr, cx + s * 50, 162);
                cairo_line_to(cr, cx + s * 58, 165);
                cairo_line_to(cr, cx + s * 40, 190);
                cairo_close_path(cr);
                Fill(cr, l.clothAccent, 1.2, 0.2);
            }
            cairo_new_path(cr);
            cairo_move_to(cr, cx, 210);
            cairo_curve_to(cr, cx - 14, 196, cx - 16, 222, cx, 228);
            cairo_curve_to(cr, cx + 16, 222, cx + 14, 196, cx, 210);
            cairo_close_path(cr);
            Fill(cr, Hex(0xFFB48C), 1.2, 0.3);
            cairo_new_path(cr);
            Ellipse(cr, cx + 5, 204, 5, 2.5);
            Fill(cr, Hex(0x7CBF7A), 1, 0.3);
            break;
        }
        case Outfit::Cardigan: {
            TorsoPath(cr);
            Fill(cr, l.cloth, 1.5, 0.32);
            // Shirt in the V of the cardigan.
            cairo_new_path(cr);
            cairo_move_to(cr, cx - 22, 156);
            cairo_line_to(cr, cx + 22, 156);
            cairo_line_to(cr, cx + 8, 272);
            cairo_line_to(cr, cx - 8, 272);
            cairo_close_path(cr);
            Fill(cr, l.clothAccent, 1.2, 0.18);
            for (double s : {-1.0, 1.0}) {
                cairo_new_path(cr);
                cairo_move_to(cr, cx, 168);
                cairo_line_to(cr, cx + s * 14, 152);
                cairo_line_to(cr, cx + s * 24, 158);
                cairo_close_path(cr);
                Fill(cr, l.clothAccent, 1.2, 0.25);
            }
            // Four buttons, at y 196, 218, 240 and 262; the next would be at 284, below the
            // picture.
            for (double y = 196; y < 272; y += 22) {
                cairo_new_path(cr);
                cairo_arc(cr, cx + 10, y, 2.2, 0, 2 * M_PI);
                Fill(cr, Hex(0xE9EEF7), 1, 0.4);
            }
            // Lanyard and the badge.
            cairo_new_path(cr);
            cairo_move_to(cr, cx - 16, 156);
            cairo_line_to(cr, cx - 30, 214);
            // A second move_to keeps the two straps as separate lines within one stroke. Both end
            // at y 214, just inside the badge that starts at 212, so the badge must be drawn
            // afterwards to cover their ends.
            cairo_move_to(cr, cx + 16, 156);
            cairo_line_to(cr, cx - 22, 214);
            SetColour(cr, palette::light);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            RoundedRect(cr, cx - 40, 212, 26, 32, 3);
            Fill(cr, Hex(0xFAF6EC), 1.2, 0.35);
            cairo_new_path(cr);
            cairo_rectangle(cr, cx - 36, 218, 8, 10);
            SetColour(cr, palette::light);
            cairo_fill(cr);
            for (int i = 0; i < 3; ++i) {
                // Lines of writing on the badge, getting shorter: widths 18, 14 and 10. The
                // rectangles gather in one path and are filled together after the loop.
                cairo_rectangle(cr, cx - 36, 232 + i * 3.5, 18 - i * 4, 1.4);
            }
            SetColour(cr, palette::deep, 0.7);
            cairo_fill(cr);
            break;
        }
        case Outfit::Jacket: {
            TorsoPath(cr);
            Fill(cr, l.cloth, 1.5, 0.35);
            // T-shirt between the open fronts.
            cairo_new_path(cr);
            cairo_move_to(cr, cx - 26, 158);
            cairo_curve_to(cr, cx - 10, 166, cx + 10, 166, cx + 26, 158);
            cairo_line_to(cr, cx + 28, 272);
            cairo_line_to(cr, cx - 28, 272);
            cairo_close_path(cr);
            Fill(cr, l.clothAccent, 1.2, 0.18);
            for (double s : {-1.0, 1.0}) {
                cairo_new_path(cr);
                cairo_move_to(cr, cx + s * 26, 156);
                cairo_line_to(cr, cx + s * 50, 162);
                cairo_line_to(cr, cx + s * 40, 196);
                cairo_line_to(cr, cx + s * 28, 204);
                cairo_close_path(cr);
                Fill(cr, Lighter(l.cloth, 0.15), 1.2, 0.35);
                // Seam and pocket.
                cairo_new_path(cr);
                cairo_rectangle(cr, cx + s * 62 - 10, 222, 20, 14);
                SetColour(cr, Darker(l.cloth, 0.25));
                cairo_set_line_width(cr, 1.2);
                cairo_stroke(cr);
            }
            // Paint stains.
            const struct { double x, y, r; uint32_t c; } stains[] = {
                {cx - 58, 196, 5, 0xEE8FAE}, {cx - 50, 206, 2.5, 0xEE8FAE}, {cx + 64, 250, 6, 0xE3B04B},
                {cx + 54, 240, 2.5, 0xE3B04B}, {cx - 70, 246, 4, 0x8FD09A}, {cx + 46, 188, 3.5, 0xB79AE8},
                {cx - 34, 232, 3, 0xE3B04B}};
            for (const auto& s : stains) {
                cairo_new_path(cr);
                cairo_arc(cr, s.x, s.y, s.r, 0, 2 * M_PI);
                // A smaller blot of half the radius, offset to the lower right. Both circles
                // belong to one path and one fill, so they merge into a single stain.
                cairo_arc(cr, s.x + s.r * 0.9, s.y + s.r * 0.6, s.r * 0.5, 0, 2 * M_PI);
                SetColour(cr, Hex(s.c));
                cairo_fill(cr);
            }
            // A little heart printed on the shirt.
            cairo_new_path(cr);
            cairo_move_to(cr, cx, 212);
            cairo_curve_to(cr, cx - 12, 202, cx - 6, 192, cx, 199);
            cairo_curve_to(cr, cx + 6, 192, cx + 12, 202, cx, 212);
            SetColour(cr, palette::romance);
            cairo_fill(cr);
            break;
        }
        case Outfit::Blouse: {
            TorsoPath(cr, 8);
            Fill(cr, l.cloth, 1.5, 0.3);
            cairo_save(cr);
            // Fill has used up the first path, so it is built again for clipping. The spread must
            // be the same 8, or the pattern would stop short of the blouse's edge or run past it.
            TorsoPath(cr, 8);
            cairo_clip(cr);
            for (int row = 0; row < 6; ++row)
                for (int col = 0; col < 9; ++col) {
                    // Columns are 28 apart and odd rows shift by half of that, giving a staggered
                    // print. The grid deliberately overshoots: the last row is at y 276 and odd
                    // rows reach x 246, and the clip trims what falls outside.
                    double x = 8 + col * 28 + (row % 2) * 14, y = 166 + row * 22;
                    Flower(cr, x, y, 4, l.clothAccent, Hex(0xF29B55));
                }
            // A cairo clip can only be narrowed, so restoring the saved state is what removes it;
            // without this the collar and pearls would be cut to the torso as well.
            cairo_restore(cr);
            // Round collar and a string of pearls.
            cairo_new_path(cr);
            cairo_move_to(cr, cx - 30, 156);
            cairo_curve_to(cr, cx - 20, 176, cx + 20, 176, cx + 30, 156);
            cairo_line_to(cr, cx + 22, 154);
            cairo_curve_to(cr, cx + 12, 166, cx - 12, 166, cx - 22, 154);
            cairo_close_path(cr);
            Fill(cr, Hex(0xFAF6EC), 1.2, 0.25);
            for (int i = 0; i < 11; ++i) {
                // Angles from 0.15 pi to 0.85 pi give a hanging curve, since positive sines point
                // down. The end pearls lie near y 167 and the middle one (i = 5) at x 120, y 176.
                double a = M_PI * (0.15 + 0.7 * i / 10.0);
                cairo_new_path(cr);
                cairo_arc(cr, cx + std::cos(a) * 24, 160 + std::sin(a) * 16, 2.2, 0, 2 * M_PI);
                Fill(cr, Hex(0xFFFFFF), 0.8, 0.25);
            }
            break;
        }
        case Outfit::Cloak: {
            TorsoPath(cr, 6);
            Fill(cr, l.cloth, 1.5, 0.4);
            // Lining showing at the front opening, a collar, the star pin at the clasp.
            cairo_new_path(cr);
            cairo_move_to(cr, cx - 14, 170);
            cairo_curve_to(cr, cx - 22, 210, cx - 30, 250, cx - 34, 272);
            cairo_line_to(cr, cx + 34, 272);
            cairo_curve_to(cr, cx + 30, 250, cx + 22, 210, cx + 14, 170);
            cairo_close_path(cr);
            Fill(cr, Hex(0x3E2C70), 1.2, 0.3);
            cairo_new_path(cr);
            cairo_move_to(cr, cx - 4, 172);
            cairo_line_to(cr, cx - 8, 272);
            cairo_line_to(cr, cx + 8, 272);
            cairo_line_to(cr, cx + 4, 172);
            cairo_close_path(cr);
            SetColour(cr, Hex(0xFAF6EC));
            cairo_fill(cr);
            for (double s : {-1.0, 1.0}) {
                cairo_new_path(cr);
                cairo_move_to(cr, cx, 172);
                cairo_curve_to(cr, cx + s * 16, 150, cx + s * 44, 150, cx + s * 56, 164);
                cairo_curve_to(cr, cx + s * 40, 182, cx + s * 18, 184, cx, 172);
                cairo_close_path(cr);
                Fill(cr, Lighter(l.cloth, 0.15), 1.3, 0.4);
            }
            // The clasp is drawn after the collar halves because they meet at x 120, y 172, and
            // the star covers that joint.
            Star(cr, cx, 174, 10);
            Fill(cr, l.clothAccent, 1.4, 0.4);
            cairo_new_path(cr);
            cairo_arc(cr, cx - 2, 171, 2, 0, 2 * M_PI);
            SetColour(cr, Hex(0xFFF6D0));
            cairo_fill(cr);
            // Small stars sewn on the cloak.
            for (const auto& p : {std::pair{cx - 66.0, 214.0}, std::pair{cx + 62.0, 236.0}, std::pair{cx - 52.0, 256.0}}) {
                Star(cr, p.first, p.second, 4);
                SetColour(cr, l.clothAccent, 0.9);
                cairo_fill(cr);
            }
            break;
        }
    }
}

// ---- face ----

void EyeShape(cairo_t* cr, const Look& l, double side, bool closed);

// Line caps and joins set for one eye must not reach the strokes after it, or the figure
// with closed eyes would differ from the standard one outside the eye window.
void Eye(cairo_t* cr, const Look& l, double side, bool closed) {
    cairo_save(cr);
    EyeShape(cr, l, side, closed);
    cairo_restore(cr);
}

void EyeShape(cairo_t* cr, const Look& l, double side, bool closed) {
    const double s = l.eyeScale;
    // Eyes move apart with the face: 15 from the centre line at width 34, about 16.3 at 37. Brows
    // and Glasses repeat this formula, so a change here has to be made there too.
    const double ex = kCx + side * 15 * (l.faceWidth / 34), ey = kCy + 10;
    Colour lash = Darker(Mix(l.hairColour, Hex(0x2A2A33), 0.7), 0.2);
    // Positive dx points away from the nose on either side, because `side` flips it. The shapes
    // below are therefore written once, with the outer corner at positive x, and scaled about the
    // eye's centre.
    auto X = [&](double dx) { return ex + side * dx * s; };
    auto Y = [&](double dy) { return ey + dy * s; };
    if (closed) {
        // Lids down: a gentle curve with a flick of lashes at the outer corner.
        cairo_new_path(cr);
        cairo_move_to(cr, X(-9), Y(1));
        cairo_curve_to(cr, X(-4), Y(6), X(4), Y(6), X(10), Y(0));
        cairo_line_to(cr, X(12), Y(-2));
        SetColour(cr, lash);
        cairo_set_line_width(cr, 2.2);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        return;
    }
    auto white = [&] {
        cairo_new_path(cr);
        cairo_move_to(cr, X(-10), Y(-3));
        cairo_curve_to(cr, X(-5), Y(-11), X(5), Y(-11), X(10), Y(-5));
        cairo_curve_to(cr, X(11), Y(2), X(9), Y(8), X(6), Y(10));
        cairo_curve_to(cr, X(2), Y(12), X(-4), Y(12), X(-7), Y(9));
        cairo_curve_to(cr, X(-10), Y(5), X(-11), Y(1), X(-10), Y(-3));
        cairo_close_path(cr);
    };
    white();
    SetColour(cr, Hex(0xFFFFFF));
    // The path is kept because the clip needs the same outline. Clipping to the white of the eye
    // then cuts the iris off at the lids.
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip(cr);
    // Iris: dark at the top, clear at the bottom, pupil and two highlights.
    cairo_new_path(cr);
    Ellipse(cr, X(0.5), Y(1.5), 6.8 * s, 9 * s);
    // The gradient runs vertically between two heights in the picture and follows the eye's scale,
    // so a smaller eye still shows the full change from dark to light.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, Y(-8), 0, Y(10));
    Colour top = Darker(l.eyeColour, 0.45), bottom = Lighter(l.eyeColour, 0.3);
    cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    // Setting the source took its own reference, so the pattern can be released here while the
    // context still uses it.
    cairo_pattern_destroy(g);
    SetColour(cr, Darker(l.eyeColour, 0.55));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_new_path(cr);
    Ellipse(cr, X(0.5), Y(2), 3.2 * s, 4.6 * s);
    SetColour(cr, Darker(l.eyeColour, 0.6));
    cairo_fill(cr);
    cairo_new_path(cr);
    // The highlights use ex directly instead of X, so they are not mirrored: both eyes catch the
    // light on the same side, as from one lamp.
    cairo_arc(cr, ex - 2.5 * s, Y(-2.5), 2.6 * s, 0, 2 * M_PI);
    SetColour(cr, Hex(0xFFFFFF));
    cairo_fill(cr);
    cairo_arc(cr, ex + 2.8 * s, Y(5.5), 1.3 * s, 0, 2 * M_PI);
    SetColour(cr, Hex(0xFFFFFF), 0.85);
    cairo_fill(cr);
    // Lifts the clip before the lashes are drawn, since their outer flick at X(13) lies beyond the
    // white of the eye.
    cairo_restore(cr);
    // Upper lash line, heavier at the outer corner; a short lower line.
    cairo_new_path(cr);
    cairo_move_to(cr, X(-10.5), Y(-2.5));
    cairo_curve_to(cr, X(-5), Y(-11.5), X(5), Y(-11.5), X(10.5), Y(-5.5));
    cairo_line_to(cr, X(13), Y(-7.5));
    SetColour(cr, lash);
    cairo_set_line_width(cr, 2.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, X(-2), Y(11.5));
    cairo_curve_to(cr, X(2), Y(12), X(5), Y(10.5), X(7), Y(9));
    SetColour(cr, lash, 0.6);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// The two flags are independent, and features not governed by them are drawn identically in each
// variant, which is what lets an overlay fit the standard picture. Ears come before the face so
// that it covers their inner halves.
void Face(cairo_t* cr, const Look& l, bool eyesClosed, bool mouthOpen) {
    const double cx = kCx, cy = kCy, hw = l.faceWidth;
    // Ears peeking out under the hair.
    for (double s : {-1.0, 1.0}) {
        cairo_new_path(cr);
        Ellipse(cr, cx + s * (hw - 1), cy + 10, 5, 8);
        Fill(cr, l.skin, 1.2, 0.25);
    }
    FacePath(cr, hw);
    Fill(cr, l.skin, 1.4, 0.28);
    // Blush.
    for (double s : {-1.0, 1.0}) {
        cairo_new_path(cr);
        Ellipse(cr, cx + s * (hw * 0.62), cy + 22, 7, 3.2);
        SetColour(cr, palette::romance, 0.35);
        cairo_fill(cr);
    }
    Eye(cr, l, -1, eyesClosed);
    Eye(cr, l, 1, eyesClosed);
    // These details hang on the hair style, not on a field of their own, so any further look given
    // Curly hair gets them as well.
    if (l.hair == Hair::Curly) {
        // A laughing auntie: lines at the mouth's corners, gold earrings.
        for (double s : {-1.0, 1.0}) {
            cairo_new_path(cr);
            cairo_move_to(cr, cx + s * 11, cy + 25);
            cairo_curve_to(cr, cx + s * 13, cy + 28, cx + s * 13, cy + 32, cx + s * 10, cy + 35);
            SetColour(cr, Darker(l.skin, 0.22));
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            cairo_new_path(cr);
            cairo_arc(cr, cx + s * (hw - 1), cy + 21, 3, 0, 2 * M_PI);
            Fill(cr, palette::gold, 1, 0.35);
        }
    }
    // Brows.
    Colour brow = Darker(l.hairColour, 0.3);
    for (double s : {-1.0, 1.0}) {
        double bx = cx + s * 15 * (hw / 34);
        cairo_new_path(cr);
        cairo_move_to(cr, bx - s * 8, cy - 4);
        cairo_curve_to(cr, bx - s * 3, cy - 8, bx + s * 4, cy - 8, bx + s * 9, cy - 5);
        SetColour(cr, brow);
        cairo_set_line_width(cr, 1.6);
        // The round cap stays in force for the nose and mouth that follow, until DrawFigure
        // restores the state after Face.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
    // Nose.
    cairo_new_path(cr);
    cairo_move_to(cr, cx + 1, cy + 21);
    cairo_line_to(cr, cx - 0.5, cy + 24);
    SetColour(cr, Darker(l.skin, 0.25));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // Mouth.
    Colour lip = Hex(0x9C4A52);
    const double my = cy + 31;
    // One open mouth for all characters. It returns early so the resting mouth is not drawn over
    // it; anything added below this block would be missing from the open-mouth picture.
    if (mouthOpen) {
        cairo_new_path(cr);
        cairo_move_to(cr, cx - 6, my - 1);
        cairo_curve_to(cr, cx - 2, my, cx + 2, my, cx + 6, my - 1);
        cairo_curve_to(cr, cx + 5, my + 7, cx - 5, my + 7, cx - 6, my - 1);
        cairo_close_path(cr);
        SetColour(cr, Hex(0x8A3440));
        cairo_fill_preserve(cr);
        SetColour(cr, Darker(lip, 0.3));
        cairo_set_line_width(cr, 1.1);
        cairo_stroke(cr);
        cairo_new_path(cr);
        Ellipse(cr, cx, my + 4, 3.5, 1.8);
        SetColour(cr, Hex(0xF08C98));
        cairo_fill(cr);
        return;
    }
    cairo_new_path(cr);
    // The cases leave a path for the shared stroke below. Smile and Calm are open lines; Grin
    // closes its shape and fills it, preserving the path so the same stroke can outline it.
    switch (l.mouth) {
        case Mouth::Smile:
            cairo_move_to(cr, cx - 5, my);
            cairo_curve_to(cr, cx - 2, my + 3, cx + 2, my + 3, cx + 5, my);
            break;
        case Mouth::Calm:
            cairo_move_to(cr, cx - 3.5, my + 1);
            cairo_curve_to(cr, cx - 1, my + 2, cx + 1, my + 2, cx + 3.5, my + 1);
            break;
        case Mouth::Grin:
            cairo_move_to(cr, cx - 6, my - 1);
            cairo_curve_to(cr, cx - 3, my + 4, cx + 3, my + 4, cx + 6, my - 1);
            cairo_close_path(cr);
            SetColour(cr, Hex(0xB5525E));
            cairo_fill_preserve(cr);
            break;
    }
    SetColour(cr, lip);
    cairo_set_line_width(cr, 1.3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// Lenses are mostly transparent, so eyes, open or closed, show through. They are drawn in every
// variant, which means an eye overlay carries its piece of the frame with it.
void Glasses(cairo_t* cr, const Look& l) {
    Colour frame = Hex(0x3B4660);
    cairo_set_line_width(cr, 1.4);
    for (double s : {-1.0, 1.0}) {
        double ex = kCx + s * 15 * (l.faceWidth / 34);
        cairo_new_path(cr);
        RoundedRect(cr, ex - 11, kCy + 1, 22, 17, 5);
        SetColour(cr, Hex(0xDDE8F6), 0.25);
        cairo_fill_preserve(cr);
        SetColour(cr, frame);
        cairo_stroke(cr);
        cairo_new_path(cr);
        cairo_move_to(cr, ex - s * 11, kCy + 5);
        cairo_line_to(cr, ex - s * 13 + s * 0, kCy + 5);
        // The arm runs from the edge of the face to the outer side of the lens, at width 34 from x
        // 154 to 146 on the right.
        cairo_move_to(cr, kCx + s * l.faceWidth, kCy + 6);
        cairo_line_to(cr, ex + s * 11, kCy + 5);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    // The bridge has fixed ends at x 116 and 124. These are the inner lens edges for a face width
    // of 34 (105 + 11 and 135 - 11), the width of the look that wears glasses.
    cairo_move_to(cr, kCx - 4, kCy + 5);
    cairo_curve_to(cr, kCx - 2, kCy + 3, kCx + 2, kCy + 3, kCx + 4, kCy + 5);
    SetColour(cr, frame);
    cairo_stroke(cr);
}

// Paints from back to front, each layer covering the one before: back hair, body, face, front
// hair, glasses. Only Face receives the flags, and its drawing state is restored before the front
// hair, so the line settings of an open or closed feature cannot change what comes after.
void DrawFigure(cairo_t* cr, const Look& l, bool eyesClosed, bool mouthOpen) {
    cairo_save(cr);
    BackHair(cr, l);
    Body(cr, l);
    cairo_restore(cr);
    cairo_save(cr);
    Face(cr, l, eyesClosed, mouthOpen);
    cairo_restore(cr);
    FrontHair(cr, l);
    if (l.glasses) Glasses(cr, l);
}

// A role picture: the standard figure, or a window of it with the eyes closed or the mouth
// open. The window's top-left corner in the figure is at=x,y (the EyePos or MouthPos the
// role's script gives).
//   who=mengxiaotao|xialan|emily|wangdouma|witch part=standard|eyes|mouth at=x,y
void paintRole(PaintJob& job) {
    Params& p = job.params;
    Look look;
    std::string who = p.str("who");
    if (!LookFor(who, look)) {
        p.error("who=" + who + " is no character of the town");
        return;
    }
    std::string part = p.str("part", "standard");
    bool standard = part == "standard";
    if (!standard && part != "eyes" && part != "mouth") {
        p.error("part=" + part + " is not standard, eyes or mouth");
        return;
    }
    // The standard picture starts at the origin and ignores any `at` given with it.
    std::vector<double> at = standard ? std::vector<double>{0, 0} : p.nums("at", {0, 0});
    // A new ARGB surface starts fully transparent, so the figure has no background. Its size
    // belongs with the shared frame: 240 is twice kCx, and 272 is where the torso ends.
    cairo_surface_t* full = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 240, 272);
    cairo_t* fc = cairo_create(full);
    DrawFigure(fc, look, part == "eyes", part == "mouth");
    cairo_destroy(fc);
    // An exact copy of the window: whole-pixel offset, no filtering.
    cairo_set_operator(job.cr, CAIRO_OPERATOR_SOURCE);
    // Negative offsets bring the window's corner to the target's origin: with at=90,95 the
    // figure's pixel (90, 95) lands on (0, 0). The source operator set before replaces the
    // target's pixels, alpha included, instead of blending with them. Rounding keeps pixels
    // aligned.
    cairo_set_source_surface(job.cr, full, -std::round(at[0]), -std::round(at[1]));
    // The filter belongs to the source pattern, so it can only be set once that pattern is in
    // place.
    cairo_pattern_set_filter(cairo_get_source(job.cr), CAIRO_FILTER_NEAREST);
    cairo_paint(job.cr);
    // Back to cairo's default operator, so later drawing on the job's context blends normally.
    cairo_set_operator(job.cr, CAIRO_OPERATOR_OVER);
    // Drops this function's reference only; the job's context still holds the surface as its
    // source and keeps it alive as long as needed.
    cairo_surface_destroy(full);
}

}  // namespace

// The one function here visible outside the file, as the rest sits in the unnamed namespace. Jobs
// reach paintRole through the name "role" entered in the registry.
void RegisterRolePainters(PainterRegistry& r) { r.add("role", paintRole); }

}  // namespace assetgen
