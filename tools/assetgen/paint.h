// Painters: the C++ functions that draw one kind of picture, chosen by a description's
// paint= parameter, and the helpers they share so every page keeps one style.
#pragma once

#include "colour.h"
#include "desc.h"

#include <cairo.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace assetgen {

// Parameters of one picture, read by type; every key a painter does not read is reported,
// so a misspelt key in a description fails the build instead of being ignored.
class Params {
public:
    explicit Params(const ParamMap& values) : values_(values) {}

    bool has(const std::string& key) const;
    std::string str(const std::string& key, const std::string& fallback = "");
    double num(const std::string& key, double fallback);
    Colour colour(const std::string& key, const Colour& fallback);
    // Comma-separated numbers: "x,y,w,h". Missing or malformed gives the fallback.
    std::vector<double> nums(const std::string& key, const std::vector<double>& fallback);
    // Marks a key as read without reading it (handled outside the painter).
    void take(const std::string& key) { used_.insert(key); }

    std::vector<std::string> unused() const;
    const std::vector<std::string>& errors() const { return errors_; }
    void error(const std::string& text) { errors_.push_back(text); }

private:
    const std::string* find(const std::string& key);
    const ParamMap& values_;
    std::set<std::string> used_;
    std::vector<std::string> errors_;
};

struct PaintJob {
    cairo_t* cr;
    int width;
    int height;
    State state;
    Params& params;
    const std::string& name;  // game-relative picture name
};

using Painter = std::function<void(PaintJob&)>;

class PainterRegistry {
public:
    void add(const std::string& name, Painter painter) { painters_[name] = std::move(painter); }
    const Painter* find(const std::string& name) const;

private:
    std::map<std::string, Painter> painters_;
};

// Every painter of the generator; each picture family adds its Register function here.
const PainterRegistry& Painters();
void RegisterCommonPainters(PainterRegistry& r);
void RegisterSkinPainters(PainterRegistry& r);
void RegisterPagesPainters(PainterRegistry& r);      // activity page and calendar
void RegisterPagesTownPainters(PainterRegistry& r);  // map page
void RegisterPagesPhonePainters(PainterRegistry& r); // phone, album and mini-game
void RegisterScenePainters(PainterRegistry& r);      // scene player: dialog box, branches, grounds
void RegisterRolePainters(PainterRegistry& r);       // the characters' role pictures
void RegisterCollectionPainters(PainterRegistry& r); // the album's CG pictures and actor cards

// ---- shared drawing ----

void SetColour(cairo_t* cr, const Colour& c, double alpha = 1.0);
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// A colour written 0xRRGGBB.
Colour Hex(uint32_t v);
// An ellipse path of its own (no line from the current point).
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
// A soft round glow fading to nothing: mist, lamp light, clouds' undersides.
void Glow(cairo_t* cr, double cx, double cy, double rx, double ry, const Colour& c, double a);
// Vertical gradient from top to bottom colour over y .. y + h.
void FillGradient(cairo_t* cr, double y, double h, const Colour& top, const Colour& bottom);

struct TextStyle {
    std::string font = "WenQuanYi Zen Hei";
    double size = 12;  // pixels
    bool bold = false;
    Colour colour = palette::ink;
};
// Text laid out with Pango (UTF-8); returns its ink extents' width and height.
void TextSize(cairo_t* cr, const std::string& text, const TextStyle& style, double& w, double& h);
// Centres the text's ink box on (cx, cy).
void DrawTextCentred(cairo_t* cr, const std::string& text, const TextStyle& style, double cx, double cy);

// How a raised part looks in one state: fill gradient, outline, content colour and offset.
struct StateLook {
    Colour top, bottom, outline, content;
    double shift = 0;  // content moves down when pressed
};
// From a base fill: over is lighter with a gold outline, down darker with the content one
// pixel lower, disabled desaturated half way to the surface colour.
StateLook LookFor(State state, const Colour& fill, const Colour* content = nullptr);

// Small line icons drawn in `c`, centred on (cx, cy), about `size` pixels across: minimize,
// zoom, close, bell. False for an unknown name.
bool DrawIcon(cairo_t* cr, const std::string& name, double cx, double cy, double size, const Colour& c);

// Pictograms of the pages (activities, places, phone keys, collection kinds), drawn in `c`
// with a darker `shade` for details, centred on (cx, cy), about `size` pixels across.
// False for an unknown name.
bool DrawPageIcon(cairo_t* cr, const std::string& name, double cx, double cy, double size, const Colour& c,
                  const Colour& shade);
// A soft shadow under a raised part: the rounded rectangle offset down by `drop`.
void DropShadow(cairo_t* cr, double x, double y, double w, double h, double r, double drop, double alpha);

}  // namespace assetgen
