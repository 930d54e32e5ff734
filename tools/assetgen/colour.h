// Colours of the default game's look and the few operations its styles are made of.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace assetgen {

struct Colour {
    double r = 0, g = 0, b = 0;  // 0..1

    static Colour rgb8(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }
    uint8_t r8() const;
    uint8_t g8() const;
    uint8_t b8() const;
    bool operator==(const Colour& o) const { return r8() == o.r8() && g8() == o.g8() && b8() == o.b8(); }
};

// t = 0 gives a, t = 1 gives b.
Colour Mix(const Colour& a, const Colour& b, double t);
Colour Lighter(const Colour& c, double t);  // toward white
Colour Darker(const Colour& c, double t);   // toward black
// The grey of the same luminance, mixed in by t.
Colour Desaturate(const Colour& c, double t);
double Luminance(const Colour& c);

// "#RRGGBB" or one of the palette's role names (deep, light, surface, paper, ink, gold,
// romance, positive, negative).
std::optional<Colour> ParseColour(const std::string& text);

namespace palette {
extern const Colour deep, light, surface, paper, ink, gold, romance, positive, negative;
}

// Transparency of every picture: exactly blue 0, green 255, red 0.
constexpr uint8_t kKeyR = 0, kKeyG = 255, kKeyB = 0;

// True for a colour the converter or an eye would take for key green without it being it:
// such a pixel would show as a green fringe once layers are merged.
bool IsNearKeyGreen(uint8_t r, uint8_t g, uint8_t b);

}  // namespace assetgen
