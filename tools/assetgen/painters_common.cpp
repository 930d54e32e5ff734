// Painters every page uses: buttons, panels and single glyphs on a flat ground.
#include "paint.h"

#include <cmath>

namespace assetgen {

// Draws one named glyph centred on (cx, cy). Every coordinate is a fraction of h, half the nominal
// size, so a glyph scales as a whole, while the stroke widths of minimize, zoom and close stay
// fixed in pixels. An unknown name draws nothing and returns false; paintButton turns that into a
// job error.
bool DrawIcon(cairo_t* cr, const std::string& name, double cx, double cy, double size, const Colour& c) {
    cairo_save(cr);
    SetColour(cr, c);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    double h = size / 2;
    bool known = true;
    if (name == "minimize") {
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, cx - h * 0.7, cy + h * 0.35);
        cairo_line_to(cr, cx + h * 0.7, cy + h * 0.35);
        cairo_stroke(cr);
    } else if (name == "zoom") {
        // Two corner marks pulling outwards: the window doubles.
        cairo_set_line_width(cr, 1.6);
        // With size 20, h is 10, a is 7.5 and b is 2: the upper-left mark runs (-7.5, -2), (-7.5,
        // -7.5), (-2, -7.5) from the centre. The diagonals stop 1.5 short of the centre, which
        // leaves a gap between them.
        double a = h * 0.75, b = h * 0.2;
        cairo_move_to(cr, cx - a, cy - b);
        cairo_line_to(cr, cx - a, cy - a);
        cairo_line_to(cr, cx - b, cy - a);
        cairo_move_to(cr, cx + b, cy + a);
        cairo_line_to(cr, cx + a, cy + a);
        cairo_line_to(cr, cx + a, cy + b);
        cairo_move_to(cr, cx - a, cy - a);
        cairo_line_to(cr, cx - h * 0.15, cy - h * 0.15);
        cairo_move_to(cr, cx + a, cy + a);
        cairo_line_to(cr, cx + h * 0.15, cy + h * 0.15);
        cairo_stroke(cr);
    } else if (name == "close") {
        cairo_set_line_width(cr, 2);
        double a = h * 0.6;
        cairo_move_to(cr, cx - a, cy - a);
        cairo_line_to(cr, cx + a, cy + a);
        cairo_move_to(cr, cx + a, cy - a);
        cairo_line_to(cr, cx - a, cy + a);
        cairo_stroke(cr);
    } else if (name == "bell") {
        // The harbour bell: a flared cup, a lip and the clapper.
        double top = cy - h * 0.85, lip = cy + h * 0.45;
        cairo_move_to(cr, cx - h * 0.12, top);
        // These two curves go down the left side; the two after the lip repeat them mirrored and
        // in reverse order. Change both sides together or the cup turns lopsided.
        cairo_curve_to(cr, cx - h * 0.55, top, cx - h * 0.55, cy - h * 0.1, cx - h * 0.62, cy + h * 0.2);
        cairo_curve_to(cr, cx - h * 0.68, cy + h * 0.38, cx - h * 0.9, lip - h * 0.05, cx - h * 0.9, lip);
        cairo_line_to(cr, cx + h * 0.9, lip);
        cairo_curve_to(cr, cx + h * 0.9, lip - h * 0.05, cx + h * 0.68, cy + h * 0.38, cx + h * 0.62, cy + h * 0.2);
        cairo_curve_to(cr, cx + h * 0.55, cy - h * 0.1, cx + h * 0.55, top, cx + h * 0.12, top);
        cairo_close_path(cr);
        cairo_fill(cr);
        // The fill above emptied the path, so this arc starts fresh. With a current point left
        // over, cairo would join it to the arc with a line.
        cairo_arc(cr, cx, lip + h * 0.22, h * 0.2, 0, 2 * M_PI);
        cairo_fill(cr);
        // The floor keeps the ring visible on small bells: size 14 gives 7 * 0.14 = 0.98, raised
        // to 1.
        cairo_set_line_width(cr, std::max(1.0, h * 0.14));
        cairo_arc(cr, cx, top - h * 0.1, h * 0.14, 0, 2 * M_PI);
        cairo_stroke(cr);
    } else {
        known = false;
    }
    // Cap, join, width and colour go back to the caller's values, for unknown names too.
    cairo_restore(cr);
    return known;
}

namespace {

TextStyle textStyle(Params& p, double defaultSize, const Colour& colour) {
    TextStyle t;
    t.font = p.str("font", t.font);
    t.size = p.num("size", defaultSize);
    t.bold = p.num("bold", 0) != 0;
    t.colour = colour;
    return t;
}

// A raised rounded rectangle or disc with a label or an icon, in the job's state.
//   shape=rounded|circle radius=5 fill=COLOUR content=COLOUR label=TEXT icon=NAME
//   icon_size=N size=N bold=0|1 font=NAME inset=N
void paintButton(PaintJob& job) {
    Params& p = job.params;
    cairo_t* cr = job.cr;
    std::string shape = p.str("shape", "rounded");
    double radius = p.num("radius", 5);
    double inset = p.num("inset", 0);
    Colour fill = p.colour("fill", palette::light);
    Colour contentColour;
    bool ownContent = p.has("content");
    if (ownContent) contentColour = p.colour("content", palette::ink);
    // Null stands for "no content= given", which no default colour could express. The label and
    // icon take their colour from look.content, not from contentColour.
    StateLook look = LookFor(job.state, fill, ownContent ? &contentColour : nullptr);

    // The half pixel puts a one-pixel outline on whole pixels: width 40 without inset gives x =
    // 0.5 and a right edge at 39.5, so the stroke covers 39 to 40.
    double x = inset + 0.5, y = inset + 0.5, w = job.width - 2 * inset - 1, h = job.height - 2 * inset - 1;
    // A circle is centred on the picture and ignores radius. Any other shape value takes the
    // rounded branch, including one reported as an error below.
    auto outline = [&] {
        if (shape == "circle")
            cairo_arc(cr, job.width / 2.0, job.height / 2.0, std::min(w, h) / 2, 0, 2 * M_PI);
        else
            RoundedRect(cr, x, y, w, h, radius);
    };
    if (shape != "circle" && shape != "rounded") p.error("shape=" + shape + " is neither rounded nor circle");

    cairo_new_path(cr);
    outline();
    // The stroke below uses the same path, so this relies on FillGradient leaving the path in
    // place.
    FillGradient(cr, y, h, look.top, look.bottom);
    cairo_set_line_width(cr, job.state == State::Over ? 1.6 : 1.0);
    SetColour(cr, look.outline);
    cairo_stroke(cr);
    // A one-pixel highlight under the top edge reads as a raised part.
    if (job.state != State::Down && shape == "rounded" && h > 8) {
        // The clip must end with this block, or it would also cut the label and icon drawn later.
        cairo_save(cr);
        // One pixel further in, the corner radius shrinks by one as well; the floor covers
        // radius=0.
        RoundedRect(cr, x + 1, y + 1, w - 2, h - 2, std::max(0.0, radius - 1));
        cairo_clip(cr);
        cairo_set_line_width(cr, 1);
        SetColour(cr, {1, 1, 1}, job.state == State::Disabled ? 0.15 : 0.35);
        cairo_move_to(cr, x + radius, y + 1);
        cairo_line_to(cr, x + w - radius, y + 1);
        cairo_stroke(cr);
        cairo_restore(cr);
    }

    // The state's shift moves only the content, and only vertically; the face stays put.
    double cx = job.width / 2.0, cy = job.height / 2.0 + look.shift;
    std::string label = p.str("label");
    std::string icon = p.str("icon");
    double iconSize = p.num("icon_size", std::min(job.width, job.height) * 0.6);
    TextStyle ts = textStyle(p, 12, look.content);
    if (!icon.empty() && !label.empty()) {
        double tw, th;
        TextSize(cr, label, ts, tw, th);
        // Icon, a 3-pixel gap and text are centred as one row. In a 100-pixel button, icon 12 and
        // text 30 make 45, so left is 27.5, the icon centre 33.5 and the text centre 57.5. Nothing
        // shrinks: a wider row runs over both sides equally.
        double total = iconSize + 3 + tw;
        double left = cx - total / 2;
        if (!DrawIcon(cr, icon, left + iconSize / 2, cy, iconSize, look.content)) p.error("unknown icon " + icon);
        DrawTextCentred(cr, label, ts, left + iconSize + 3 + tw / 2, cy);
    } else if (!icon.empty()) {
        if (!DrawIcon(cr, icon, cx, cy, iconSize, look.content)) p.error("unknown icon " + icon);
    } else if (!label.empty()) {
        DrawTextCentred(cr, label, ts, cx, cy);
    }
}

// Text centred on the picture, over a flat bg= or a backdrop: clock digits, signs, tiles.
//   text=TEXT bg=COLOUR colour=COLOUR size=N bold=0|1 font=NAME dx=N dy=N
void paintGlyph(PaintJob& job) {
    Params& p = job.params;
    if (p.has("bg")) {
        SetColour(job.cr, p.colour("bg", palette::deep));
        cairo_paint(job.cr);
    }
    std::string text = p.str("text");
    if (text.empty()) p.error("glyph needs text=");
    // The default size follows the picture: 20 pixels high gives 16.
    TextStyle ts = textStyle(p, job.height * 0.8, p.colour("colour", palette::paper));
    DrawTextCentred(job.cr, text, ts, job.width / 2.0 + p.num("dx", 0), job.height / 2.0 + p.num("dy", 0));
}

// A flat rounded panel with an outline one step darker; corners outside it are transparent
// unless bg= is given.   fill=COLOUR bg=COLOUR radius=N
void paintPanel(PaintJob& job) {
    Params& p = job.params;
    cairo_t* cr = job.cr;
    if (p.has("bg")) {
        SetColour(cr, p.colour("bg", palette::deep));
        cairo_paint(cr);
    }
    Colour fill = p.colour("fill", palette::paper);
    RoundedRect(cr, 0.5, 0.5, job.width - 1, job.height - 1, p.num("radius", 6));
    SetColour(cr, fill);
    // Keeping the path lets the outline follow the same edge, drawn last so that it covers the
    // fill's rim.
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    SetColour(cr, Darker(fill, 0.25));
    cairo_stroke(cr);
}

// Digits of a 5 x 7 pixel font, crisp at sizes where outline fonts blur: small clock rows.
//   text=DIGIT colour=COLOUR bg=COLOUR scale=N dy=N (rows from the top; centred otherwise)
void paintPixelDigit(PaintJob& job) {
    // Indexed by digit, row, then column, with '1' marking a lit pixel. Keep the digits in order
    // and each row five characters long, since the loops below count on both.
    static const char* const font[10][7] = {
        {"01110", "10001", "10011", "10101", "11001", "10001", "01110"},
        {"00100", "01100", "00100", "00100", "00100", "00100", "01110"},
        {"01110", "10001", "00001", "00010", "00100", "01000", "11111"},
        {"11111", "00010", "00100", "00010", "00001", "10001", "01110"},
        {"00010", "00110", "01010", "10010", "11111", "00010", "00010"},
        {"11111", "10000", "11110", "00001", "00001", "10001", "01110"},
        {"00110", "01000", "10000", "11110", "10001", "10001", "01110"},
        {"11111", "00001", "00010", "00100", "01000", "01000", "01000"},
        {"01110", "10001", "10001", "01110", "10001", "10001", "01110"},
        {"01110", "10001", "10001", "01111", "00001", "00010", "01100"},
    };
    Params& p = job.params;
    if (p.has("bg")) {
        SetColour(job.cr, p.colour("bg", palette::deep));
        cairo_paint(job.cr);
    }
    std::string text = p.str("text");
    // The cast drops fractions: 1.9 becomes 1, and 0.5 becomes 0, which the check below rejects.
    int scale = (int)p.num("scale", 1);
    if (text.size() != 1 || text[0] < '0' || text[0] > '9' || scale < 1) {
        p.error("pixel_digit needs one digit in text= and scale >= 1");
        // Leaving here keeps a non-digit from indexing outside the font table. A bg= ground is
        // already painted by then.
        return;
    }
    // Whole-number offsets keep the squares on pixel edges. Width 12 at scale 1 gives left = 3,
    // with the odd pixel on the right.
    int left = (job.width - 5 * scale) / 2;
    // dy replaces the centred position rather than adding to it, unlike dy in paintGlyph.
    int top = (int)p.num("dy", (job.height - 7 * scale) / 2);
    SetColour(job.cr, p.colour("colour", palette::paper));
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col)
            if (font[text[0] - '0'][row][col] == '1')
                cairo_rectangle(job.cr, left + col * scale, top + row * scale, scale, scale);
    // All lit squares are collected in one path and filled together.
    cairo_fill(job.cr);
}

}  // namespace

// The painters sit in an unnamed namespace, so other files reach them through the names bound
// here. A new painter needs its own line.
void RegisterCommonPainters(PainterRegistry& r) {
    r.add("button", paintButton);
    r.add("pixel_digit", paintPixelDigit);
    r.add("glyph", paintGlyph);
    r.add("panel", paintPanel);
}

}  // namespace assetgen
