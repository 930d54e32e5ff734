/*
 * Does colour arithmetic on doubles and turns text into colours. Lightening, darkening and
 * desaturating all go through Mix, which leaves its result unclamped; range is enforced only when
 * a channel is read as a byte. Text resolves first against the palette constants, then as hex
 * digits.
 */
#include "colour.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace assetgen {

namespace {
// Clamping comes before the cast, so 1.2 gives 255 instead of wrapping. Halves round away from
// zero: 0.5 becomes 127.5, then 128.
uint8_t to8(double v) { return (uint8_t)std::lround(std::clamp(v, 0.0, 1.0) * 255.0); }
}  // namespace

uint8_t Colour::r8() const { return to8(r); }
uint8_t Colour::g8() const { return to8(g); }
uint8_t Colour::b8() const { return to8(b); }

Colour Mix(const Colour& a, const Colour& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Colour Lighter(const Colour& c, double t) { return Mix(c, {1, 1, 1}, t); }
Colour Darker(const Colour& c, double t) { return Mix(c, {0, 0, 0}, t); }

double Luminance(const Colour& c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

// The luminance weights sum to 1, so the grey has the luminance of c and mixing keeps it for every
// t.
Colour Desaturate(const Colour& c, double t) {
    double l = Luminance(c);
    return Mix(c, {l, l, l}, t);
}

namespace palette {
const Colour deep = Colour::rgb8(0x33, 0x41, 0x5E);
const Colour light = Colour::rgb8(0x6F, 0x86, 0xB6);
const Colour surface = Colour::rgb8(0xE9, 0xEE, 0xF7);
const Colour paper = Colour::rgb8(0xFA, 0xF6, 0xEC);
const Colour ink = Colour::rgb8(0x2A, 0x2A, 0x33);
const Colour gold = Colour::rgb8(0xE3, 0xB0, 0x4B);
const Colour romance = Colour::rgb8(0xEE, 0x8F, 0xAE);
const Colour positive = Colour::rgb8(0x5D, 0xBB, 0x74);
const Colour negative = Colour::rgb8(0xD9, 0x63, 0x5B);
}  // namespace palette

std::optional<Colour> ParseColour(const std::string& text) {
    struct Named {
        const char* name;
        const Colour* colour;
    };
    static const Named names[] = {
        {"deep", &palette::deep},         {"light", &palette::light}, {"surface", &palette::surface},
        {"paper", &palette::paper},       {"ink", &palette::ink},     {"gold", &palette::gold},
        {"romance", &palette::romance},   {"positive", &palette::positive},
        {"negative", &palette::negative},
    };
    // Names match exactly, case included.
    for (const Named& n : names)
        if (text == n.name) return *n.colour;
    if (text.size() == 7 && text[0] == '#') {
        int v[3];
        for (int i = 0; i < 3; ++i) {
            std::string part = text.substr(1 + 2 * i, 2);
            char* end = nullptr;
            long x = std::strtol(part.c_str(), &end, 16);
            // A character strtol cannot use leaves end before the terminator, so "#12G456" is
            // refused at "2G"-like pairs such as "G4".
            if (!end || *end) return std::nullopt;
            v[i] = (int)x;
        }
        return Colour::rgb8(v[0], v[1], v[2]);
    }
    return std::nullopt;
}

bool IsNearKeyGreen(uint8_t r, uint8_t g, uint8_t b) {
    // The exact key is meant to be transparent, so it is not reported; (10, 240, 10) is, while
    // (24, 240, 10) is not.
    if (r == kKeyR && g == kKeyG && b == kKeyB) return false;
    // Wider than the converter's default tolerance (4) so a changed Config.fbl cannot pull a
    // drawn colour into transparency either.
    return r < 24 && b < 24 && g > 231;
}

}  // namespace assetgen
