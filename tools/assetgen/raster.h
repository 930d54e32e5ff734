// From a drawn cairo surface to the bitmaps the converter reads: hard edges against key green,
// 8-bit palettes with key green at index 0, and the BMP files themselves.
#pragma once

#include "colour.h"

#include <cairo.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace assetgen {

// An opaque picture, top row first, 3 bytes (red, green, blue) per pixel; key green marks
// transparency.
struct Rgb {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> px;

    Rgb() = default;
    Rgb(int w, int h) : width(w), height(h), px((size_t)w * h * 3) {}
    const uint8_t* at(int x, int y) const { return &px[((size_t)y * width + x) * 3]; }
    uint8_t* at(int x, int y) { return &px[((size_t)y * width + x) * 3]; }
    bool isKey(int x, int y) const {
        const uint8_t* p = at(x, y);
        return p[0] == kKeyR && p[1] == kKeyG && p[2] == kKeyB;
    }
};

struct Indexed {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> index;  // top row first
    uint8_t palette[256][3] = {};  // red, green, blue; entry 0 is key green
};

// Pixels less than half covered become key green, the others opaque: their colour as drawn,
// or, with a matte, blended over it (the colour the picture will sit on), so no edge pixel
// ever mixes with green.
Rgb Harden(cairo_surface_t* surface, const std::optional<Colour>& matte);

// Pixels near key green that are not key green; the first few as "x,y" for messages.
std::vector<std::string> NearGreenPixels(const Rgb& picture, size_t limit = 5);

// One palette of at most 255 colours for the opaque pixels, key green at index 0 and used by
// exactly the key pixels; `fixed` colours are kept exactly (flat areas that other pictures
// must match). False with a message when the quantiser fails.
bool Quantise(const Rgb& picture, const std::vector<Colour>& fixed, Indexed& out, std::string& error);
Rgb Expand(const Indexed& picture);

std::vector<uint8_t> EncodeBmp24(const Rgb& picture);
std::vector<uint8_t> EncodeBmp8(const Indexed& picture);
// Reads what the two encoders write (bottom-up, 24 or 8 bits, uncompressed).
bool DecodeBmp(const std::vector<uint8_t>& data, Rgb& out);

// An ARGB32 surface of the picture, key green transparent. The caller destroys it.
cairo_surface_t* ToSurface(const Rgb& picture);

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out);
// Creates the missing folders of the path first.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& data);
bool WriteTextFile(const std::string& path, const std::string& text);

}  // namespace assetgen
