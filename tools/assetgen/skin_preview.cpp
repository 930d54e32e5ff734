/*
 * Draws a skin window offscreen from the text of its command file. ReadFblCommands turns the text
 * into a flat list, and ComposeSkin walks that list twice: first for the window size, then to
 * paint in file order, so a later command covers an earlier one. Bitmaps come through one cache
 * that also adds to the caller's error list. The polygon cut comes last because it must clear
 * whatever was painted outside the outline.
 */
#include "skin_preview.h"

#include "desc.h"
#include "paint.h"

#include <cstdlib>

namespace assetgen {

// Outside a statement, a "//" comment is skipped to its line end and other text is passed over up
// to the next "#". So #AddButton "ok", 10, 20; gives the name AddButton and the arguments ok, 10
// and 20, all still text.
std::vector<FblCommand> ReadFblCommands(const std::string& text) {
    std::vector<FblCommand> out;
    size_t i = 0, n = text.size();
    while (i < n) {
        if (text[i] == '/' && i + 1 < n && text[i + 1] == '/') {
            while (i < n && text[i] != '\n' && text[i] != '\r') ++i;
            continue;
        }
        if (text[i] != '#') {
            ++i;
            continue;
        }
        FblCommand cmd;
        ++i;
        while (i < n && text[i] != ' ' && text[i] != ';') cmd.name += text[i++];
        // Arguments up to the closing ';' (outside quotes).
        std::string word;
        bool inWord = false;
        while (i < n && text[i] != ';') {
            char c = text[i];
            if (c == '"') {
                size_t close = text.find('"', i + 1);
                // An unclosed quote takes the rest of the text; i then becomes n + 1, which still
                // ends the loops because they test i < n.
                if (close == std::string::npos) close = n;
                cmd.args.push_back(text.substr(i + 1, close - i - 1));
                i = close + 1;
                continue;
            }
            if (c == ' ' || c == ',' || c == '\n' || c == '\r' || c == '\t') {
                // inWord keeps a run of separators, such as a comma and a space, from adding empty
                // arguments. A quoted "" does not pass here and is kept as an empty argument.
                if (inWord) cmd.args.push_back(word);
                word.clear();
                inWord = false;
            } else {
                word += c;
                inWord = true;
            }
            ++i;
        }
        if (inWord) cmd.args.push_back(word);
        ++i;
        out.push_back(cmd);
    }
    return out;
}

namespace {

// Pointers handed out stay valid while more pictures load, since std::map does not move its
// elements; drawClock holds several at once. The error list is borrowed and must outlive this
// object.
struct Loaded {
    std::map<std::string, Rgb> cache;
    std::string dir;
    std::vector<std::string>* errors;

    // Null when the file cannot be read or decoded. A failure is not cached, so asking again tries
    // again and repeats the message.
    const Rgb* get(const std::string& skinName) {
        auto it = cache.find(skinName);
        if (it != cache.end()) return &it->second;
        std::string name = skinName;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".qig") == 0) name.replace(name.size() - 4, 4, ".bmp");
        std::vector<uint8_t> bytes;
        Rgb picture;
        if (!ReadFileBytes(HostPath(dir, name), bytes) || !DecodeBmp(bytes, picture)) {
            errors->push_back("no picture " + skinName);
            return nullptr;
        }
        return &(cache[skinName] = std::move(picture));
    }
};

void blit(cairo_t* cr, const Rgb& picture, int x, int y) {
    cairo_surface_t* s = ToSurface(picture);
    cairo_set_source_surface(cr, s, x, y);
    cairo_paint(cr);
    // The context holds its own reference to its source, so this gives up just ours.
    cairo_surface_destroy(s);
}

int toInt(const std::string& s) { return std::atoi(s.c_str()); }

// The clock's three rows, placed as the game's clock control places them.
void drawClock(cairo_t* cr, Loaded& images, const FblCommand& c, const ClockTime& t) {
    if (c.args.size() < 5) return;
    std::string timeDir = c.args[0], dayDir = c.args[1], dateDir = c.args[2];
    int cx = toInt(c.args[3]), cy = toInt(c.args[4]);
    auto img = [&](const std::string& dir, const std::string& file) { return images.get(dir + file + ".qig"); };
    auto digit = [&](const std::string& dir, int d) { return img(dir, std::to_string(d)); };
    // The result tells callers whether p may be dereferenced, so they test it before reading
    // p->width.
    auto put = [&](const Rgb* p, int x, int y) {
        if (p) blit(cr, *p, x, y);
        return p != nullptr;
    };

    const Rgb* d0 = digit(dayDir, 0);
    const Rgb* daySign = img(dayDir, "Day");
    if (!d0 || !daySign) return;
    int cursor, y = cy;
    // A one-digit day starts further in, near the middle of the two-digit space. With digits 20
    // wide, day 4 starts at cx + 19, while day 14 starts at cx + 8 and puts its 4 at cx + 29.
    if (t.day < 10) {
        cursor = cx + d0->width / 2 + 9;
    } else {
        cursor = cx + 8;
        const Rgb* tens = digit(dayDir, t.day / 10);
        if (!put(tens, cursor, y)) return;
        cursor += tens->width + 1;
    }
    const Rgb* units = digit(dayDir, t.day % 10);
    if (!put(units, cursor, y)) return;
    put(daySign, cursor + units->width + 1, y);

    y += daySign->height + 5;
    cursor = cx + 5;
    // The leading 2 and 0 are fixed, so the row fits 2000 to 2099: February 2010 draws 2, 0, 1, 0,
    // Year, 0, 2, Month.
    int yy = t.year - 2000;
    for (const Rgb* p : {digit(dateDir, 2), digit(dateDir, 0), digit(dateDir, yy / 10 % 10), digit(dateDir, yy % 10),
                         img(dateDir, "Year"), digit(dateDir, t.month / 10)}) {
        if (!put(p, cursor, y)) return;
        cursor += p->width + 2;
    }
    const Rgb* mu = digit(dateDir, t.month % 10);
    const Rgb* monthSign = img(dateDir, "Month");
    if (!put(mu, cursor, y) || !put(monthSign, cursor + mu->width + 2, y)) return;

    y += monthSign->height + 10;
    cursor = cx;
    for (const Rgb* p : {digit(timeDir, t.hour / 10), digit(timeDir, t.hour % 10), img(timeDir, "Point")}) {
        if (!put(p, cursor, y)) return;
        cursor += p->width + 1;
    }
    const Rgb* mt = digit(timeDir, t.minute / 10);
    if (!put(mt, cursor, y)) return;
    put(digit(timeDir, t.minute % 10), cursor + mt->width + 1, y);
}

}  // namespace

bool ComposeSkin(const SkinPreviewOptions& o, cairo_surface_t** out, std::vector<std::string>& errors) {
    // The list may already hold messages; success means that this call added none.
    size_t before = errors.size();
    std::vector<FblCommand> cmds = ReadFblCommands(o.indexText);
    int w = 0, h = 0;
    for (const FblCommand& c : cmds) {
        if (c.name == "SizeWindow" && c.args.size() >= 2) w = toInt(c.args[0]), h = toInt(c.args[1]);
    }
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096) {
        errors.push_back("Index.fbl sets no window size");
        return false;
    }
    Loaded images{{}, o.bmpSkinDir, &errors};
    cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(canvas);
    // A page would be drawn here; a flat paper stands in for it.
    Colour page = ParseColour(o.pageColour).value_or(palette::paper);
    SetColour(cr, page);
    cairo_paint(cr);

    std::vector<std::pair<double, double>> region;
    for (const FblCommand& c : cmds) {
        if (c.name == "GroundImage" && !c.args.empty()) {
            if (const Rgb* g = images.get(c.args[0])) blit(cr, *g, 0, 0);
        } else if (c.name == "AddButton") {
            if (c.args.size() < 6) {
                errors.push_back("AddButton with " + std::to_string(c.args.size()) + " arguments");
                continue;
            }
            // Arguments 3, 4 and 5 are the normal, over and down images, after the name and the
            // position.
            int slot = 3;
            if (auto it = o.states.find(c.args[0]); it != o.states.end()) slot = it->second == "over" ? 4 : it->second == "down" ? 5 : 3;
            if (const Rgb* b = images.get(c.args[slot])) blit(cr, *b, toInt(c.args[1]), toInt(c.args[2]));
            for (int s = 3; s < 6; ++s) images.get(c.args[s]);  // every state must exist
        } else if (c.name == "InsertRgnPoint" && c.args.size() >= 2) {
            region.push_back({toInt(c.args[0]), toInt(c.args[1])});
        } else if (c.name == "DigitalClock") {
            drawClock(cr, images, c, o.time);
        }
    }
    if (!region.empty()) {
        // Under the even-odd rule a point inside the outline lies in both the rectangle and the
        // polygon and is left alone; one outside lies in the rectangle alone and is cleared.
        // Without antialiasing the cut leaves no half-transparent edge pixels.
        cairo_new_path(cr);
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_move_to(cr, region[0].first, region[0].second);
        for (size_t i = 1; i < region.size(); ++i) cairo_line_to(cr, region[i].first, region[i].second);
        cairo_close_path(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_fill(cr);
    }
    // The canvas survives its context and goes to the caller, who destroys it, even when images
    // were missing. Just the window size failure leaves *out unset.
    cairo_destroy(cr);
    *out = canvas;
    return errors.size() == before;
}

}  // namespace assetgen
