// What a skin's Index.fbl says about the game window (size, outline, buttons, client origin),
// read from outside the game, and the colours of its pictures, for tests that look at the
// window on a screen.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "qm_image.h"

namespace qm_test {

// What the skin's Index.fbl says about the window: size, outline and buttons.
struct Skin {
    struct Button {
        std::string name;
        int x = 0, y = 0, w = 0, h = 0;
    };
    int width = 0, height = 0, clientY = 0;
    int clockX = -1, clockY = -1;  // the digital clock's top-left, -1 without one
    std::string ground;
    std::vector<POINT> outline;
    std::vector<Button> buttons;

    const Button* button(const std::string& name) const {
        for (const Button& b : buttons)
            if (b.name == name) return &b;
        return nullptr;
    }
    bool covered(int x, int y, int margin) const {
        for (const Button& b : buttons)
            if (x >= b.x - margin && x < b.x + b.w + margin && y >= b.y - margin && y < b.y + b.h + margin)
                return true;
        return false;
    }
    // Even-odd crossing test; the outline has no self-intersections, so winding agrees.
    bool inside(int px, int py) const {
        if (outline.size() < 3) return px >= 0 && py >= 0 && px < width && py < height;
        bool in = false;
        double x = px + 0.5, y = py + 0.5;
        for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
            const POINT &a = outline[i], &b = outline[j];
            if ((a.y > y) != (b.y > y) && x < double(b.x - a.x) * (y - a.y) / double(b.y - a.y) + a.x) in = !in;
        }
        return in;
    }
};

// The commands, "#Name arg, arg, ...;", each with its arguments trimmed and unquoted. The
// commands are ASCII inside a GBK file; so are the arguments this test needs.
inline std::vector<std::vector<std::string>> fblCommands(const std::string& text) {
    std::vector<std::vector<std::string>> out;
    size_t at = 0;
    while ((at = text.find('#', at)) != std::string::npos) {
        size_t line = text.rfind('\n', at);
        size_t end = text.find(';', at);
        if (end == std::string::npos) break;
        if (text.compare(line == std::string::npos ? 0 : line + 1, 2, "//") == 0) {  // a comment
            at = end + 1;
            continue;
        }
        std::string body = text.substr(at + 1, end - at - 1);
        at = end + 1;
        size_t space = body.find_first_of(" \t");
        std::vector<std::string> cmd{body.substr(0, space)};
        std::string rest = space == std::string::npos ? "" : body.substr(space);
        for (size_t from = 0; from <= rest.size();) {
            size_t comma = rest.find(',', from);
            if (comma == std::string::npos) comma = rest.size();
            std::string arg = rest.substr(from, comma - from);
            arg.erase(0, arg.find_first_not_of(" \t\r\n"));
            arg.erase(arg.find_last_not_of(" \t\r\n") + 1);
            if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"') arg = arg.substr(1, arg.size() - 2);
            if (!arg.empty()) cmd.push_back(arg);
            from = comma + 1;
        }
        out.push_back(cmd);
    }
    return out;
}

inline int number(const std::string& s) { return std::atoi(s.c_str()); }

inline bool readSkin(const std::filesystem::path& skinDir, Skin& skin) {
    std::ifstream in(skinDir / "Index.fbl", std::ios::binary);
    if (!in) return false;
    for (const auto& c : fblCommands(std::string((std::istreambuf_iterator<char>(in)), {}))) {
        if (c[0] == "SizeWindow" && c.size() >= 3) skin.width = number(c[1]), skin.height = number(c[2]);
        if (c[0] == "GroundImage" && c.size() >= 2) skin.ground = c[1];
        if (c[0] == "ClientPos" && c.size() >= 3) skin.clientY = number(c[2]);
        if (c[0] == "DigitalClock" && c.size() >= 6) skin.clockX = number(c[4]), skin.clockY = number(c[5]);
        if (c[0] == "InsertRgnPoint" && c.size() >= 3) skin.outline.push_back(POINT{number(c[1]), number(c[2])});
        if (c[0] == "AddButton" && c.size() >= 5) {
            Skin::Button b{c[1], number(c[2]), number(c[3])};
            // The normal image gives the button's size.
            int h = LoadImageFile(((skinDir / "").string() + c[4]).c_str());
            if (QM_QuilmarImage* img = ImageAt(h)) b.w = img->width, b.h = img->height;
            ReleaseImage(h);
            skin.buttons.push_back(b);
        }
    }
    return skin.width > 0 && skin.height > 0;
}

// Colour of a picture's pixel, rows counted from the top, as COLORREF.
inline COLORREF imagePixel(QM_QuilmarImage* img, int x, int y) {
    int row = img->height - 1 - y;
    const uint8_t* p;
    if (img->kind == QM_IMAGE_I8)
        p = img->Palette() + 3 * img->Pixels()[row * img->width + x];
    else
        p = img->Pixels() + 3 * (row * img->width + x);
    return RGB(p[2], p[1], p[0]);
}


// A spot of the top strip's frame: inside the outline, off every button, not key green, the
// same colour beside it along the row, in the strip's commonest such colour (the frame, not
// the title). False when the strip has none.
inline bool frameSpot(const Skin& skin, QM_QuilmarImage* ground, POINT& spot) {
    std::vector<POINT> spots;
    std::map<COLORREF, int> count;
    for (int y = 3; y + 3 < skin.clientY; ++y)
        for (int x = 3; x + 3 < ground->width; ++x) {
            COLORREF c = imagePixel(ground, x, y);
            bool uniform = c != RGB(0, 255, 0) && skin.inside(x - 2, y - 2) && skin.inside(x + 2, y + 2) &&
                           !skin.covered(x, y, 3);
            // Along the row only: raised parts have a top-to-bottom gradient.
            for (int dx = -2; dx <= 2 && uniform; ++dx) uniform = imagePixel(ground, x + dx, y) == c;
            if (uniform) spots.push_back(POINT{x, y}), ++count[c];
        }
    if (spots.empty()) return false;
    COLORREF commonest = count.begin()->first;
    for (auto [c, n] : count)
        if (n > count[commonest]) commonest = c;
    for (POINT p : spots)
        if (imagePixel(ground, p.x, p.y) == commonest) {
            spot = p;
            return true;
        }
    return false;
}

}  // namespace qm_test
