// The collection's earned pictures: the scene pictures (CG) the story shows and the album
// keeps, and the actor cards of the album. Both build on the scene grounds and the role
// figures, so the people look the same in a scene, a CG and the album.
#include "paint.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace assetgen {

namespace {

// Runs another painter of the registry with its own parameters; its complaints become ours.
void PaintWith(PaintJob& job, const std::string& painter, const ParamMap& values) {
    // Looked up while painting, when the registry is complete; doing this during registration
    // would re-enter its construction.
    const Painter* other = Painters().find(painter);
    if (!other) {
        job.params.error("painter " + painter + " is missing");
        return;
    }
    // The other painter reads from its own Params, so the keys it takes are not marked as read in
    // ours. Only its errors are passed on; keys in values that it ignores go unreported.
    Params sub(values);
    // Shares our canvas and size, so the other painter draws straight over what is already there.
    PaintJob inner{job.cr, job.width, job.height, job.state, sub, job.name};
    (*other)(inner);
    for (const std::string& e : sub.errors()) job.params.error(e);
}

// One character's standing figure (240 x 272, transparent around it) as a surface.
cairo_surface_t* Figure(PaintJob& job, const std::string& who) {
    // A new ARGB32 image starts fully transparent. The caller owns the returned surface and must
    // destroy it.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 240, 272);
    cairo_t* cr = cairo_create(s);
    // Only the canvas and size change; keeping the outer params lets errors from the role painter
    // reach the picture being built.
    PaintJob inner{cr, 240, 272, job.state, job.params, job.name};
    PaintWith(inner, "role", {{"who", who}, {"part", "standard"}});
    cairo_destroy(cr);
    return s;
}

// Empty items are dropped, so "A,,B" gives A and B, and empty text gives an empty list. Blanks are
// not trimmed.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) out.push_back(item);
    return out;
}

// A scene picture: a place, one or two people in it, and the warm haze of a remembered moment.
//   place=... time=... (as the scene grounds) who=Name[,Name] x=centre[,centre] scale=s
//   glow=#rrggbb (the light the memory is tinted with)
void paintCg(PaintJob& job) {
    // Layers are painted from back to front: ground, people in the order of who=, light, mist,
    // frame. Errors are only recorded, so the picture is still drawn to the end.
    Params& p = job.params;
    cairo_t* cr = job.cr;
    const double W = job.width, H = job.height;
    ParamMap ground{{"place", p.str("place")}};
    // Passed on only when given, so that the ground painter can tell a missing time from an empty
    // one.
    if (p.has("time")) ground["time"] = p.str("time");
    PaintWith(job, "scene_ground", ground);

    std::vector<std::string> who = Split(p.str("who"));
    // The length of the fallback tells nums how many centres to demand, one for each person. It is
    // at least one because an empty fallback would switch the count check off.
    std::vector<double> xs = p.nums("x", std::vector<double>(std::max<size_t>(who.size(), 1), W / 2));
    double scale = p.num("scale", 1.0);
    if (who.empty()) p.error("who= names nobody");
    for (size_t i = 0; i < who.size(); ++i) {
        cairo_surface_t* fig = Figure(job, who[i]);
        double cx = i < xs.size() ? xs[i] : W / 2;
        cairo_save(cr);
        // The figure is 240 wide, so 120 * scale is half of it. Its lower edge lands 8 * scale
        // below the picture: with H = 272 and scale = 1 the top is at y = 8 and the last 8 rows
        // are cut off. Rounding avoids blur from a fractional position.
        cairo_translate(cr, std::round(cx - 120 * scale), std::round(H - 272 * scale + 8 * scale));
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, fig, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(fig);
    }

    // The haze: light from above, mist from the bottom edge, darker corners.
    Colour glow = p.colour("glow", palette::gold);
    // The light spreads from a small circle near the top to one 0.7 W in radius. The tint falls
    // from 0.28 to 0.06 at 60% of the way, then turns into the deep colour at 0.35, which darkens
    // the corners.
    cairo_pattern_t* light = cairo_pattern_create_radial(W * 0.5, H * 0.2, 10, W * 0.5, H * 0.45, W * 0.7);
    cairo_pattern_add_color_stop_rgba(light, 0, glow.r, glow.g, glow.b, 0.28);
    cairo_pattern_add_color_stop_rgba(light, 0.6, glow.r, glow.g, glow.b, 0.06);
    cairo_pattern_add_color_stop_rgba(light, 1, palette::deep.r, palette::deep.g, palette::deep.b, 0.35);
    cairo_set_source(cr, light);
    cairo_paint(cr);
    cairo_pattern_destroy(light);
    FillGradient(cr, H * 0.78, H * 0.22, Mix(palette::surface, glow, 0.1), palette::surface);
    cairo_rectangle(cr, 0, H * 0.78, W, H * 0.22);
    // Same colour at both ends with only the alpha changing, so the band has no visible upper
    // edge.
    cairo_pattern_t* mist = cairo_pattern_create_linear(0, H * 0.78, 0, H);
    cairo_pattern_add_color_stop_rgba(mist, 0, palette::surface.r, palette::surface.g, palette::surface.b, 0);
    cairo_pattern_add_color_stop_rgba(mist, 1, palette::surface.r, palette::surface.g, palette::surface.b, 0.55);
    cairo_set_source(cr, mist);
    cairo_fill(cr);
    cairo_pattern_destroy(mist);
    // A thin gold frame, as a photograph kept in the album.
    cairo_rectangle(cr, 3.5, 3.5, W - 7, H - 7);
    cairo_set_line_width(cr, 1.5);
    SetColour(cr, palette::gold, 0.8);
    cairo_stroke(cr);
}

// An album actor card: the album's surround and card, the person's bust on the left,
// name and a line about them on the right.
//   who=RoleFolder name=... line=... (UTF-8, no blanks)
void paintActorCard(PaintJob& job) {
    // The card is laid out in fixed pixels, with only the surround following the picture's size.
    // Positions are offsets from the card's corner (cx, cy), so those two move the whole card.
    Params& p = job.params;
    cairo_t* cr = job.cr;
    const double W = job.width, H = job.height;
    std::string who = p.str("who"), name = p.str("name"), line = p.str("line");
    if (name.empty()) p.error("name= is empty");
    SetColour(cr, p.colour("surround", palette::deep));
    cairo_paint(cr);

    // Same card as the album's row grounds, so leafing keeps the frame still.
    const double cx = 32, cy = 6, cw = 416, ch = 224;
    DropShadow(cr, cx, cy, cw, ch, 10, 2, 0.35);
    RoundedRect(cr, cx + 0.5, cy + 0.5, cw - 1, ch - 1, 10);
    FillGradient(cr, cy, ch, Lighter(palette::paper, 0.3), Mix(palette::paper, palette::romance, 0.12));
    cairo_set_line_width(cr, 2);
    SetColour(cr, palette::gold);
    // The card's path is kept through the fill and the stroke because it becomes the clip for the
    // bust.
    cairo_stroke_preserve(cr);
    // Everything up to the matching restore is clipped to the card. The restore also undoes the
    // bust's shift and scale, so the text below is placed in picture pixels again.
    cairo_save(cr);
    cairo_clip(cr);
    // A round window of light behind the bust.
    cairo_arc(cr, cx + 118, cy + 108, 86, 0, 2 * M_PI);
    SetColour(cr, Mix(palette::surface, palette::light, 0.25));
    cairo_fill(cr);
    cairo_surface_t* fig = Figure(job, who);
    const double s = 1.35;  // head and shoulders fill the card's height
    // Centres the 240-pixel figure on the round window: 32 + 118 - 162 = -12 from the left. It
    // starts above the card and, at 272 * 1.35 = 367 pixels high, runs past the bottom edge, so
    // the clip leaves only the upper body.
    cairo_translate(cr, std::round(cx + 118 - 120 * s), std::round(cy - 30 * s));
    cairo_scale(cr, s, s);
    cairo_set_source_surface(cr, fig, 0, 0);
    cairo_paint(cr);
    // Cairo still holds a reference while the surface is the current source, so our own can be
    // dropped before the restore.
    cairo_surface_destroy(fig);
    cairo_restore(cr);

    TextStyle head;
    head.size = 12;
    head.bold = true;
    head.colour = Darker(palette::gold, 0.2);
    // The cast lets the UTF-8 literal compile both where u8 text is char and where it is char8_t
    // (C++20).
    DrawTextCentred(cr, reinterpret_cast<const char*>(u8"人物"), head, cx + 326, cy + 40);
    TextStyle big;
    big.size = 26;
    big.bold = true;
    DrawTextCentred(cr, name, big, cx + 326, cy + 86);
    // The rule runs from 266 to 386, so its middle is 326, the same centre line as the texts.
    cairo_move_to(cr, cx + 266, cy + 112);
    cairo_line_to(cr, cx + 386, cy + 112);
    cairo_set_line_width(cr, 1);
    SetColour(cr, palette::romance);
    cairo_stroke(cr);
    TextStyle small;
    small.size = 12;
    small.colour = Mix(palette::ink, palette::deep, 0.4);
    // The line wraps at its commas so it stays inside the card.
    std::vector<std::string> parts;
    std::string rest = line;
    const std::string comma = reinterpret_cast<const char*>(u8"，");
    // Each part keeps its comma at the end. The comma is several bytes long in UTF-8, so the cut
    // uses its size rather than 1. A line without commas stays whole, and an empty one gives no
    // parts.
    for (size_t at; (at = rest.find(comma)) != std::string::npos;) {
        parts.push_back(rest.substr(0, at + comma.size()));
        rest = rest.substr(at + comma.size());
    }
    if (!rest.empty()) parts.push_back(rest);
    // Rows are 20 pixels apart from y = 142. The fifth is centred at 222, still inside the card's
    // edge at 230; a sixth would be at 242, below it.
    for (size_t i = 0; i < parts.size(); ++i) DrawTextCentred(cr, parts[i], small, cx + 326, cy + 136 + 20 * i);
    (void)W;
    (void)H;
}



// Takes a vector so that callers can also pass a braced list of names.
bool Has(const std::vector<std::string>& list, const char* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The player, seen from behind over the shoulder: no face, so any player can be this person.
void PlayerFromBehind(cairo_t* cr, double cx, double H, double s) {
    // After the shift and scale the origin is the middle of the lower edge and y runs upwards as
    // negative numbers; the head's top is at -176 - 36 = -212. Outline widths grow with s too, and
    // s must not be zero.
    cairo_save(cr);
    cairo_translate(cr, cx, H);
    cairo_scale(cr, s, s);
    // Coat: shoulders and back, running out of the picture at the bottom.
    cairo_move_to(cr, -78, 0);
    cairo_curve_to(cr, -76, -70, -66, -112, -30, -122);
    cairo_line_to(cr, 30, -122);
    cairo_curve_to(cr, 66, -112, 76, -70, 78, 0);
    cairo_close_path(cr);
    cairo_pattern_t* coat = cairo_pattern_create_linear(0, -122, 0, 0);
    cairo_pattern_add_color_stop_rgb(coat, 0, 0.33, 0.40, 0.55);
    cairo_pattern_add_color_stop_rgb(coat, 1, 0.22, 0.27, 0.39);
    cairo_set_source(cr, coat);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(coat);
    cairo_set_line_width(cr, 2);
    SetColour(cr, Darker(palette::deep, 0.3));
    cairo_stroke(cr);
    // A scarf in the town's gold.
    cairo_move_to(cr, -34, -124);
    cairo_curve_to(cr, -20, -112, 20, -112, 34, -124);
    cairo_line_to(cr, 30, -108);
    cairo_curve_to(cr, 14, -100, -14, -100, -30, -108);
    cairo_close_path(cr);
    SetColour(cr, palette::gold);
    cairo_fill(cr);
    // Neck, ears and the back of the head.
    cairo_rectangle(cr, -11, -140, 22, 20);
    SetColour(cr, Hex(0xF2D3C0));
    cairo_fill(cr);
    // The ears are drawn before the head, which covers their inner part: they reach 36 from the
    // middle and the head reaches 32, so about 4 units show on each side.
    for (int side : {-1, 1}) {
        Ellipse(cr, side * 31, -168, 5, 8);
        SetColour(cr, Hex(0xF2CDB8));
        cairo_fill(cr);
    }
    Ellipse(cr, 0, -176, 32, 36);
    SetColour(cr, Hex(0x3B2C2A));
    cairo_fill_preserve(cr);
    SetColour(cr, Hex(0x241A19));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // Light on the hair.
    Ellipse(cr, -10, -196, 14, 6);
    SetColour(cr, Hex(0x6A5048), 0.7);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Two mirrored curves go from the tip at y + r up to the notch at y - 0.5 r and back. The caller
// should have no unfinished path, because the fill would take it in as well.
void Heart(cairo_t* cr, double x, double y, double r, const Colour& c, double a) {
    cairo_move_to(cr, x, y + r);
    cairo_curve_to(cr, x - 1.6 * r, y - 0.2 * r, x - 0.7 * r, y - 1.4 * r, x, y - 0.5 * r);
    cairo_curve_to(cr, x + 0.7 * r, y - 1.4 * r, x + 1.6 * r, y - 0.2 * r, x, y + r);
    SetColour(cr, c, a);
    cairo_fill(cr);
}

// The rim lies 0.55 r below top and the canopy's crown about level with top.
void Umbrella(cairo_t* cr, double cx, double top, double r) {
    cairo_move_to(cr, cx - r, top + r * 0.55);
    cairo_curve_to(cr, cx - r, top - r * 0.25, cx + r, top - r * 0.25, cx + r, top + r * 0.55);
    // Runs from right to left to continue the outline from where the canopy's curve ended. Five
    // scallops of 0.4 r each cover the width of 2 r: i = 4 starts at cx + r and i = 0 ends at cx -
    // r, where the path closes.
    for (int i = 4; i >= 0; --i) {
        double x0 = cx - r + (i + 1) * r * 0.4, x1 = cx - r + i * r * 0.4;
        cairo_curve_to(cr, x0 - r * 0.1, top + r * 0.42, x1 + r * 0.1, top + r * 0.42, x1, top + r * 0.55);
    }
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(cx - r, 0, cx + r, 0);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.93, 0.56, 0.68);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.98, 0.76, 0.82);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    SetColour(cr, Darker(palette::romance, 0.35));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // Drawn after the canopy, so the shaft shows in front of it. It is 2.2 r long: with r = 150
    // and top = 24 it ends at 354, so on a 272-pixel picture it runs out at the bottom.
    cairo_move_to(cr, cx, top);
    cairo_line_to(cr, cx, top + r * 2.2);
    cairo_set_line_width(cr, 3);
    SetColour(cr, Hex(0x5A4A48));
    cairo_stroke(cr);
}

// The same seed gives the same rain, so rebuilding a picture does not change it.
void Rain(cairo_t* cr, double W, double H, uint32_t seed) {
    uint32_t r = seed;
    // The unsigned product wraps at 2^32 by design, and dividing by 2^32 gives a value from 0 up
    // to but not including 1.
    auto next = [&r] { return (r = r * 1664525u + 1013904223u) / 4294967296.0; };
    cairo_set_line_width(cr, 1.2);
    for (int i = 0; i < 260; ++i) {
        // Each drop takes four numbers in a fixed order: x, y, length, then opacity. Adding or
        // moving a draw changes the drops that follow. Starts reach 40 pixels beyond the right
        // edge, as the streaks slant to the left.
        double x = next() * (W + 40), y = next() * H, len = 8 + next() * 10;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x - len * 0.3, y + len);
        SetColour(cr, Hex(0xDCE6F5), 0.35 + next() * 0.3);
        cairo_stroke(cr);
    }
}

void Sparkles(cairo_t* cr, double W, double H, const Colour& c, uint32_t seed, int n) {
    uint32_t r = seed;
    auto next = [&r] { return (r = r * 1664525u + 1013904223u) / 4294967296.0; };
    for (int i = 0; i < n; ++i) {
        // The stars stay in the upper 80% of the picture. Their points reach 2 s from the centre,
        // so 3 to 9 pixels, and the inner corners at 0.4 s make the sides curve in.
        double x = next() * W, y = next() * H * 0.8, s = 1.5 + next() * 3;
        cairo_move_to(cr, x, y - 2 * s);
        cairo_line_to(cr, x + s * 0.4, y - s * 0.4);
        cairo_line_to(cr, x + 2 * s, y);
        cairo_line_to(cr, x + s * 0.4, y + s * 0.4);
        cairo_line_to(cr, x, y + 2 * s);
        cairo_line_to(cr, x - s * 0.4, y + s * 0.4);
        cairo_line_to(cr, x - 2 * s, y);
        cairo_line_to(cr, x - s * 0.4, y - s * 0.4);
        cairo_close_path(cr);
        SetColour(cr, c, 0.55 + next() * 0.4);
        cairo_fill(cr);
    }
}

// A wide night sky over the sea: the view from a roof, a pier or a hill.
void NightSea(cairo_t* cr, double W, double H, bool dawn) {
    // The horizon is at 0.7 H: the sky ends there, the sun sits on it and the sea begins there.
    // These factors have to change together.
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, H * 0.7);
    if (dawn) {
        cairo_pattern_add_color_stop_rgb(sky, 0, 0.45, 0.52, 0.78);
        cairo_pattern_add_color_stop_rgb(sky, 1, 0.98, 0.80, 0.66);
    } else {
        cairo_pattern_add_color_stop_rgb(sky, 0, 0.08, 0.11, 0.24);
        cairo_pattern_add_color_stop_rgb(sky, 1, 0.27, 0.32, 0.55);
    }
    cairo_rectangle(cr, 0, 0, W, H * 0.7);
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
    if (!dawn) {
        uint32_t r = 77;
        auto next = [&r] { return (r = r * 1664525u + 1013904223u) / 4294967296.0; };
        for (int i = 0; i < 140; ++i) {
            // Star centres stop at 0.62 H, leaving a clear strip above the horizon. Filling inside
            // the loop empties the path, so no line joins one star to the next.
            cairo_arc(cr, next() * W, next() * H * 0.62, 0.4 + next() * 1.2, 0, 2 * M_PI);
            SetColour(cr, Hex(0xF4F0FF), 0.4 + next() * 0.55);
            cairo_fill(cr);
        }
        // The milky band.
        cairo_save(cr);
        // Turning before scaling gives a tilted ellipse; the other order would skew it. The
        // negative angle raises the right-hand end, as y grows downwards.
        cairo_translate(cr, W * 0.5, H * 0.3);
        cairo_rotate(cr, -0.35);
        cairo_scale(cr, W * 0.6, 26);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        SetColour(cr, Hex(0xCFD6FF), 0.12);
        cairo_fill(cr);
    } else {
        // With y growing downwards, the arc from pi to 2 pi is the upper half, and the fill closes
        // it along the horizon as a rising sun.
        cairo_arc(cr, W * 0.62, H * 0.7, 34, M_PI, 2 * M_PI);
        SetColour(cr, Hex(0xFFE3A6));
        cairo_fill(cr);
    }
    cairo_rectangle(cr, 0, H * 0.7, W, H * 0.3);
    SetColour(cr, dawn ? Hex(0x6F86B6) : Hex(0x1D2A4E));
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.5);
    for (int i = 0; i < 12; ++i) {
        // The step of 53 wraps at the width to scatter the glints: on a 480-pixel picture i = 10
        // starts at 530 - 480 = 50. The width must be at least one pixel for the remainder to
        // exist.
        double y = H * 0.72 + i * 6.5, x = (i * 53) % (int)W;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + 60 + i * 4, y);
        SetColour(cr, dawn ? Hex(0xFFE9C2) : Hex(0xE9EEF7), 0.35);
        cairo_stroke(cr);
    }
}

// Covers the lowest 64 pixels over the full width. The light edge comes last so that it overlaps
// the wood's upper border.
void Counter(cairo_t* cr, double W, double H) {
    cairo_rectangle(cr, 0, H - 64, W, 64);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, H - 64, 0, H);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.80, 0.62, 0.46);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.60, 0.44, 0.32);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_rectangle(cr, 0, H - 66, W, 5);
    SetColour(cr, Hex(0xF4E2C8));
    cairo_fill(cr);
}

// A tart on a plate, topped with peach slices.
void Tart(cairo_t* cr, double cx, double cy, double s) {
    // The origin is the centre of the plate, and the tart is built upwards from it: plate, crust,
    // filling, slices, heart. Each layer covers the back part of the one before.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, s, s);
    cairo_save(cr);
    cairo_scale(cr, 60, 16);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColour(cr, Hex(0xFFFFFF));
    cairo_fill_preserve(cr);
    SetColour(cr, Hex(0xC8CDD6));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_rectangle(cr, -42, -20, 84, 18);
    SetColour(cr, Hex(0xE0A45E));
    cairo_fill(cr);
    Ellipse(cr, 0, -20, 42, 10);
    SetColour(cr, Hex(0xFFE7B0));
    cairo_fill(cr);
    for (int i = 0; i < 7; ++i) {
        // Seven slices sit 360 / 7, about 51 degrees, apart on a flattened ring of 24 by 5.5 that
        // matches the tilted view of the filling. Turning each by the same angle points its long
        // side outwards.
        double a = i * 2 * M_PI / 7;
        cairo_save(cr);
        cairo_translate(cr, 24 * std::cos(a), -20 + 5.5 * std::sin(a));
        cairo_rotate(cr, a);
        cairo_scale(cr, 9, 4);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        SetColour(cr, Hex(0xF6A27E));
        cairo_fill(cr);
    }
    Heart(cr, 0, -22, 6, palette::romance, 1);
    cairo_restore(cr);
}

// An easel with a canvas; the canvas shows two small figures under the bell tower.
void Easel(cairo_t* cr, double x, double H) {
    // The legs are stroked first, so the canvas hides the part where they cross behind it.
    cairo_set_line_width(cr, 5);
    SetColour(cr, Hex(0x8A6244));
    cairo_move_to(cr, x - 50, H);
    cairo_line_to(cr, x, H - 220);
    cairo_line_to(cr, x + 50, H);
    cairo_stroke(cr);
    DropShadow(cr, x - 70, H - 200, 140, 110, 3, 3, 0.3);
    cairo_rectangle(cr, x - 70, H - 200, 140, 110);
    SetColour(cr, Hex(0xFAF6EC));
    cairo_fill(cr);
    // Inset by 6 pixels on each side of the 140 x 110 canvas, which leaves a pale border around
    // the painting.
    cairo_rectangle(cr, x - 64, H - 194, 128, 98);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, H - 194, 0, H - 96);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.96, 0.74, 0.56);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.62, 0.66, 0.86);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_rectangle(cr, x + 28, H - 176, 12, 60);  // the tower
    SetColour(cr, Hex(0x6F86B6));
    cairo_fill(cr);
    cairo_arc(cr, x + 34, H - 170, 5, 0, 2 * M_PI);
    SetColour(cr, palette::gold);
    cairo_fill(cr);
    for (int i = 0; i < 2; ++i) {  // two small people side by side
        // The heads stand at x - 22 and x - 6, so the heart drawn at x - 14 hangs midway between
        // them.
        double px = x - 22 + i * 16;
        cairo_arc(cr, px, H - 128, 4, 0, 2 * M_PI);
        SetColour(cr, i ? Hex(0xF2D27A) : Hex(0x3B2C2A));
        cairo_fill(cr);
        cairo_rectangle(cr, px - 5, H - 124, 10, 18);
        SetColour(cr, i ? Hex(0x5C7FB8) : Hex(0x4A5670));
        cairo_fill(cr);
    }
    Heart(cr, x - 14, H - 146, 5, palette::romance, 0.9);
}

void Telescope(cairo_t* cr, double x, double H) {
    cairo_set_line_width(cr, 4);
    SetColour(cr, Hex(0x2A2A33));
    cairo_move_to(cr, x - 30, H);
    cairo_line_to(cr, x, H - 90);
    cairo_line_to(cr, x + 30, H);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, x, H - 96);
    // The negative angle lifts the right-hand end. The gold cap is drawn under the same rotation,
    // so it stays fixed to that raised end.
    cairo_rotate(cr, -0.5);
    RoundedRect(cr, -50, -9, 100, 18, 6);
    SetColour(cr, Hex(0xAEBBD6));
    cairo_fill_preserve(cr);
    SetColour(cr, Hex(0x33415E));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_rectangle(cr, 40, -11, 14, 22);
    SetColour(cr, palette::gold);
    cairo_fill(cr);
    cairo_restore(cr);
}

void Lanterns(cairo_t* cr, double W, double H) {
    const double spots[][3] = {{70, 60, 1.0}, {150, 30, 0.7}, {330, 50, 0.9}, {400, 90, 0.6}, {250, 20, 0.5}, {110, 110, 0.55}};
    for (const auto& sp : spots) {
        // The spots are laid out for a 480 x 272 picture and stretched to the real size; only
        // positions stretch, while a lantern's size comes from its third number. At 960 x 544 the
        // spot 330, 50 moves to 660, 100 and its glow stays 23.4 pixels in radius.
        double x = sp[0] * W / 480, y = sp[1] * H / 272, s = sp[2];
        Glow(cr, x, y, 26 * s, 26 * s, Hex(0xFFC86A), 0.35);
        RoundedRect(cr, x - 9 * s, y - 12 * s, 18 * s, 24 * s, 5 * s);
        SetColour(cr, Hex(0xFFB04A));
        cairo_fill(cr);
        RoundedRect(cr, x - 5 * s, y - 8 * s, 10 * s, 14 * s, 3 * s);
        SetColour(cr, Hex(0xFFF1C0));
        cairo_fill(cr);
    }
}

void CrystalBall(cairo_t* cr, double cx, double cy, double r) {
    Glow(cr, cx, cy, r * 1.8, r * 1.8, Hex(0xB9A6FF), 0.35);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    // The inner circle is off centre to the upper left, which puts the highlight there and makes
    // the disc look round.
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.3, r * 0.1, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.95, 0.93, 1.0, 0.95);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.45, 0.35, 0.75, 0.9);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Two tiny figures inside, hand in hand.
    for (int i = 0; i < 2; ++i) {
        // The figures have fixed pixel sizes and do not follow r, so a much smaller ball would not
        // hold them.
        double px = cx - 10 + i * 20;
        cairo_arc(cr, px, cy - 6, 5, 0, 2 * M_PI);
        // This colour stays set for the bodies and the joined hands below.
        SetColour(cr, Hex(0x33415E), 0.8);
        cairo_fill(cr);
        cairo_rectangle(cr, px - 6, cy, 12, 20);
        cairo_fill(cr);
    }
    cairo_move_to(cr, cx - 4, cy + 6);
    cairo_line_to(cr, cx + 4, cy + 6);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    Ellipse(cr, cx, cy + r * 0.95, r * 0.8, r * 0.22);
    SetColour(cr, palette::gold);
    cairo_fill(cr);
}

void Soup(cairo_t* cr, double W, double H) {
    cairo_rectangle(cr, 0, H - 56, W, 56);
    SetColour(cr, Hex(0xC98E63));
    cairo_fill(cr);
    for (int i = 0; i < 3; ++i) {
        // The bowls stand at 0.3, 0.5 and 0.7 of the width, so at 144, 240 and 336 on a 480-pixel
        // picture.
        double x = W * (0.3 + 0.2 * i), y = H - 40;
        Ellipse(cr, x, y, 30, 10);
        SetColour(cr, Hex(0xFFFFFF));
        cairo_fill(cr);
        Ellipse(cr, x, y - 1, 22, 6);
        SetColour(cr, Hex(0xE9A25A));
        cairo_fill(cr);
        cairo_set_line_width(cr, 2);
        // Three wisps 8 pixels apart; the opposed control points bend each into an S that rises 34
        // pixels.
        for (int k = -1; k <= 1; ++k) {  // steam
            cairo_move_to(cr, x + k * 8, y - 10);
            cairo_curve_to(cr, x + k * 8 - 6, y - 22, x + k * 8 + 6, y - 30, x + k * 8, y - 44);
            SetColour(cr, Hex(0xFFFFFF), 0.5);
            cairo_stroke(cr);
        }
    }
}

void PlaceFigure(PaintJob& job, const std::string& who, double cx, double scale, double lift, bool mirror) {
    cairo_t* cr = job.cr;
    cairo_surface_t* fig = Figure(job, who);
    cairo_save(cr);
    // The shift goes to the figure's centre line, and the image is then drawn from -120. A
    // mirrored figure therefore flips in place; with the half width taken off here instead, it
    // would land to the left of its spot. Lift raises it in picture pixels, whatever the scale.
    cairo_translate(cr, std::round(cx), std::round(job.height - 272 * scale + 8 * scale - lift));
    cairo_scale(cr, mirror ? -scale : scale, scale);
    cairo_set_source_surface(cr, fig, -120, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(fig);
}

// A moment of the story: a backdrop (a place of the town, or sky=night|dawn over the sea),
// the people in it and what the moment holds.
//   place=... time=... | sky=night|dawn   dim=0..1 (how far the backdrop steps back)
//   who=Role[,Role] x=centre[,centre] scale=s[,s] lift=px[,px] mirror=0|1[,..]
//   player=x,scale (the player from behind; omitted: not in the picture)
//   props=rain,umbrella,tart,counter,easel,telescope,lanterns,crystal,soup,hearts,sparkles
//   at=x (where the easel, telescope, tart or umbrella stands) glow=#rrggbb
void paintStoryCg(PaintJob& job) {
    // The order of the calls is the depth of the picture: backdrop, dimming, props behind the
    // people, people, player, props in front, then the vignette and frame. Moving a call changes
    // what covers what.
    Params& p = job.params;
    cairo_t* cr = job.cr;
    const double W = job.width, H = job.height;
    std::vector<std::string> props = Split(p.str("props"));
    // sky= takes precedence. With it, place= and time= are not read here and so turn up among the
    // unused keys.
    if (p.has("sky")) {
        std::string sky = p.str("sky");
        // Any other value is reported and then painted as night.
        if (sky != "night" && sky != "dawn") p.error("sky=" + sky + " is not night or dawn");
        NightSea(cr, W, H, sky == "dawn");
    } else {
        ParamMap ground{{"place", p.str("place")}};
        if (p.has("time")) ground["time"] = p.str("time");
        PaintWith(job, "scene_ground", ground);
    }
    double dim = p.num("dim", 0.25);
    // Painted before the props and people, so only the backdrop is dimmed. 0 leaves it unchanged
    // and 1 covers it completely.
    SetColour(cr, palette::deep, dim);
    cairo_paint(cr);
    Colour glow = p.colour("glow", palette::gold);
    // One position serves the easel, telescope, tart, crystal ball and umbrella, so two of them in
    // one picture share the same spot.
    double at = p.num("at", W / 2);

    if (Has(props, "lanterns")) Lanterns(cr, W, H);
    if (Has(props, "easel")) Easel(cr, at, H);
    if (Has(props, "telescope")) Telescope(cr, at, H);

    std::vector<std::string> who = Split(p.str("who"));
    // As in paintCg, the fallback's length sets how many numbers each list must have. A wrong
    // count drops the whole list for the defaults, and the default centre is the same for
    // everyone, so two people need x= to stand apart.
    std::vector<double> xs = p.nums("x", std::vector<double>(std::max<size_t>(who.size(), 1), W * 0.65));
    std::vector<double> scales = p.nums("scale", std::vector<double>(std::max<size_t>(who.size(), 1), 1.0));
    std::vector<double> lifts = p.nums("lift", std::vector<double>(std::max<size_t>(who.size(), 1), 0.0));
    std::vector<double> mirrors = p.nums("mirror", std::vector<double>(std::max<size_t>(who.size(), 1), 0.0));
    if (who.empty()) p.error("who= names nobody");
    for (size_t i = 0; i < who.size(); ++i)
        PlaceFigure(job, who[i], i < xs.size() ? xs[i] : W / 2, i < scales.size() ? scales[i] : 1.0,
                    i < lifts.size() ? lifts[i] : 0.0, i < mirrors.size() && mirrors[i] != 0);
    if (p.has("player")) {
        // The two-number fallback makes nums require both a position and a scale; a single number
        // is an error and gives 0.3 W at full size.
        std::vector<double> pl = p.nums("player", {W * 0.3, 1.0});
        if (pl.size() != 2) p.error("player= is x,scale");
        else PlayerFromBehind(cr, pl[0], H + 6, pl[1]);
    }
    // The counter goes in front of the people and hides their lower part. The tart follows it
    // because its plate, at H - 40, stands on the counter's top.
    if (Has(props, "counter")) Counter(cr, W, H);
    if (Has(props, "tart")) Tart(cr, at, H - 40, 1.2);
    if (Has(props, "soup")) Soup(cr, W, H);
    if (Has(props, "crystal")) CrystalBall(cr, at, H - 52, 40);
    if (Has(props, "umbrella")) Umbrella(cr, at, 24, 150);
    if (Has(props, "rain")) Rain(cr, W, H, 5);
    // Six hearts 80 pixels apart, in three rows 22 pixels apart; odd ones are shifted by 14 and
    // larger. The last is at x = 40 + 400 + 14 = 454, so the row suits a picture about 480 wide.
    if (Has(props, "hearts"))
        for (int i = 0; i < 6; ++i) Heart(cr, 40 + i * 80 + (i % 2) * 14, 30 + (i % 3) * 22, 6 + (i % 2) * 3, palette::romance, 0.75);
    if (Has(props, "sparkles")) Sparkles(cr, W, H, glow, 9, 26);
    // A new prop has to be added to this list as well as drawn above, or it would appear in the
    // picture and still be reported as unknown.
    for (const std::string& prop : props)
        if (!Has({"rain", "umbrella", "tart", "counter", "easel", "telescope", "lanterns", "crystal", "soup", "hearts", "sparkles"}, prop.c_str()))
            p.error("props= knows no " + prop);

    // A soft vignette in the moment's light, and the album's thin gold frame.
    cairo_pattern_t* light = cairo_pattern_create_radial(W * 0.5, H * 0.45, H * 0.3, W * 0.5, H * 0.5, W * 0.7);
    cairo_pattern_add_color_stop_rgba(light, 0, glow.r, glow.g, glow.b, 0.08);
    cairo_pattern_add_color_stop_rgba(light, 1, palette::deep.r, palette::deep.g, palette::deep.b, 0.45);
    cairo_set_source(cr, light);
    cairo_paint(cr);
    cairo_pattern_destroy(light);
    cairo_rectangle(cr, 3.5, 3.5, W - 7, H - 7);
    cairo_set_line_width(cr, 1.5);
    SetColour(cr, palette::gold, 0.8);
    cairo_stroke(cr);
}

}  // namespace

// Runs while the registry is being built, so it only stores the functions; they look up the
// painters they depend on later, when a picture is drawn.
void RegisterCollectionPainters(PainterRegistry& r) {
    r.add("collection_cg", paintCg);
    r.add("actor_card", paintActorCard);
    r.add("story_cg", paintStoryCg);
}

}  // namespace assetgen
