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
    const Painter* other = Painters().find(painter);
    if (!other) {
        job.params.error("painter " + painter + " is missing");
        return;
    }
    Params sub(values);
    PaintJob inner{job.cr, job.width, job.height, job.state, sub, job.name};
    (*other)(inner);
    for (const std::string& e : sub.errors()) job.params.error(e);
}

// One character's standing figure (240 x 272, transparent around it) as a surface.
cairo_surface_t* Figure(PaintJob& job, const std::string& who) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 240, 272);
    cairo_t* cr = cairo_create(s);
    PaintJob inner{cr, 240, 272, job.state, job.params, job.name};
    PaintWith(inner, "role", {{"who", who}, {"part", "standard"}});
    cairo_destroy(cr);
    return s;
}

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
    Params& p = job.params;
    cairo_t* cr = job.cr;
    const double W = job.width, H = job.height;
    ParamMap ground{{"place", p.str("place")}};
    if (p.has("time")) ground["time"] = p.str("time");
    PaintWith(job, "scene_ground", ground);

    std::vector<std::string> who = Split(p.str("who"));
    std::vector<double> xs = p.nums("x", std::vector<double>(std::max<size_t>(who.size(), 1), W / 2));
    double scale = p.num("scale", 1.0);
    if (who.empty()) p.error("who= names nobody");
    for (size_t i = 0; i < who.size(); ++i) {
        cairo_surface_t* fig = Figure(job, who[i]);
        double cx = i < xs.size() ? xs[i] : W / 2;
        cairo_save(cr);
        cairo_translate(cr, std::round(cx - 120 * scale), std::round(H - 272 * scale + 8 * scale));
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, fig, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(fig);
    }

    // The haze: light from above, mist from the bottom edge, darker corners.
    Colour glow = p.colour("glow", palette::gold);
    cairo_pattern_t* light = cairo_pattern_create_radial(W * 0.5, H * 0.2, 10, W * 0.5, H * 0.45, W * 0.7);
    cairo_pattern_add_color_stop_rgba(light, 0, glow.r, glow.g, glow.b, 0.28);
    cairo_pattern_add_color_stop_rgba(light, 0.6, glow.r, glow.g, glow.b, 0.06);
    cairo_pattern_add_color_stop_rgba(light, 1, palette::deep.r, palette::deep.g, palette::deep.b, 0.35);
    cairo_set_source(cr, light);
    cairo_paint(cr);
    cairo_pattern_destroy(light);
    FillGradient(cr, H * 0.78, H * 0.22, Mix(palette::surface, glow, 0.1), palette::surface);
    cairo_rectangle(cr, 0, H * 0.78, W, H * 0.22);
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
    cairo_stroke_preserve(cr);
    cairo_save(cr);
    cairo_clip(cr);
    // A round window of light behind the bust.
    cairo_arc(cr, cx + 118, cy + 108, 86, 0, 2 * M_PI);
    SetColour(cr, Mix(palette::surface, palette::light, 0.25));
    cairo_fill(cr);
    cairo_surface_t* fig = Figure(job, who);
    const double s = 1.35;  // head and shoulders fill the card's height
    cairo_translate(cr, std::round(cx + 118 - 120 * s), std::round(cy - 30 * s));
    cairo_scale(cr, s, s);
    cairo_set_source_surface(cr, fig, 0, 0);
    cairo_paint(cr);
    cairo_surface_destroy(fig);
    cairo_restore(cr);

    TextStyle head;
    head.size = 12;
    head.bold = true;
    head.colour = Darker(palette::gold, 0.2);
    DrawTextCentred(cr, reinterpret_cast<const char*>(u8"人物"), head, cx + 326, cy + 40);
    TextStyle big;
    big.size = 26;
    big.bold = true;
    DrawTextCentred(cr, name, big, cx + 326, cy + 86);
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
    for (size_t at; (at = rest.find(comma)) != std::string::npos;) {
        parts.push_back(rest.substr(0, at + comma.size()));
        rest = rest.substr(at + comma.size());
    }
    if (!rest.empty()) parts.push_back(rest);
    for (size_t i = 0; i < parts.size(); ++i) DrawTextCentred(cr, parts[i], small, cx + 326, cy + 136 + 20 * i);
    (void)W;
    (void)H;
}

}  // namespace

void RegisterCollectionPainters(PainterRegistry& r) {
    r.add("collection_cg", paintCg);
    r.add("actor_card", paintActorCard);
}

}  // namespace assetgen
