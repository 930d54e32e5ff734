/*
 * Moves pictures between cairo surfaces, plain RGB with key green for transparency, 8-bit indexed
 * form and BMP bytes. Harden makes each surface pixel either key or fully opaque; Quantise and
 * Expand go to a palette and back, with index 0 reserved for the key; the encoders write bottom-up
 * bitmaps and DecodeBmp reads them. ToSurface leads back to cairo, turning key pixels transparent
 * again. The file helpers at the end work on whole files at once.
 */
#include "raster.h"

#include <libimagequant.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

namespace assetgen {

// Alpha 127 and below becomes key green, 128 and above opaque. Cairo stores colours premultiplied,
// so edge pixels need a choice: white at alpha 128 is stored as 128, which over a black matte
// stays a mid grey of about 128, and without a matte is divided back to 255. Alpha is at least 128
// there, so the division is never by zero.
Rgb Harden(cairo_surface_t* surface, const std::optional<Colour>& matte) {
    // Cairo may hold pending drawing; it has to be finished before the memory is read directly.
    cairo_surface_flush(surface);
    int w = cairo_image_surface_get_width(surface);
    int h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    Rgb out(w, h);
    for (int y = 0; y < h; ++y) {
        // ARGB32 pixels are native 32-bit values, so reading them whole and shifting works on
        // either byte order. Rows are stride bytes apart.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + (size_t)y * stride);
        for (int x = 0; x < w; ++x) {
            uint32_t v = row[x];
            unsigned a = v >> 24;
            uint8_t* p = out.at(x, y);
            if (a < 128) {
                p[0] = kKeyR;
                p[1] = kKeyG;
                p[2] = kKeyB;
                continue;
            }
            double pr = ((v >> 16) & 0xFF) / 255.0, pg = ((v >> 8) & 0xFF) / 255.0, pb = (v & 0xFF) / 255.0;
            double al = a / 255.0;
            Colour c;
            if (matte)  // premultiplied over an opaque colour
                c = {pr + matte->r * (1 - al), pg + matte->g * (1 - al), pb + matte->b * (1 - al)};
            else
                c = {pr / al, pg / al, pb / al};
            p[0] = c.r8();
            p[1] = c.g8();
            p[2] = c.b8();
        }
    }
    return out;
}

// Scans row by row and returns "x,y" texts, stopping in both loops as soon as `limit` are found.
std::vector<std::string> NearGreenPixels(const Rgb& picture, size_t limit) {
    std::vector<std::string> found;
    for (int y = 0; y < picture.height && found.size() < limit; ++y)
        for (int x = 0; x < picture.width && found.size() < limit; ++x) {
            const uint8_t* p = picture.at(x, y);
            if (IsNearKeyGreen(p[0], p[1], p[2])) found.push_back(std::to_string(x) + "," + std::to_string(y));
        }
    return found;
}

// Key pixels get index 0 and opaque ones 1 to 255, so transparency survives the palette exactly.
bool Quantise(const Rgb& picture, const std::vector<Colour>& fixed, Indexed& out, std::string& error) {
    const int w = picture.width, h = picture.height;
    std::vector<uint8_t> rgba((size_t)w * h * 4);
    bool anyOpaque = false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = picture.at(x, y);
            uint8_t* q = &rgba[((size_t)y * w + x) * 4];
            bool key = picture.isKey(x, y);
            // Key pixels go in as transparent black, so key green itself does not pull on the
            // choice of colours.
            q[0] = key ? 0 : p[0];
            q[1] = key ? 0 : p[1];
            q[2] = key ? 0 : p[2];
            q[3] = key ? 0 : 255;
            anyOpaque |= !key;
        }
    // Filled before any exit, so a picture made only of key pixels returns here as a complete
    // result with every index 0.
    out.width = w;
    out.height = h;
    out.index.assign((size_t)w * h, 0);
    std::memset(out.palette, 0, sizeof out.palette);
    out.palette[0][0] = kKeyR;
    out.palette[0][1] = kKeyG;
    out.palette[0][2] = kKeyB;
    if (!anyOpaque) return true;

    liq_attr* attr = liq_attr_create();
    liq_set_max_colors(attr, 256);  // at most one of them is the transparent entry
    liq_set_speed(attr, 3);
    // The library keeps a pointer to `rgba` rather than a copy, so the buffer must outlive the
    // image.
    liq_image* image = liq_image_create_rgba(attr, rgba.data(), w, h, 0);
    if (image)
        for (const Colour& c : fixed) liq_image_add_fixed_color(image, liq_color{c.r8(), c.g8(), c.b8(), 255});
    liq_result* result = nullptr;
    bool ok = image && liq_image_quantize(image, attr, &result) == LIQ_OK;
    std::vector<uint8_t> remapped((size_t)w * h);
    if (ok) {
        // Dithering at half strength; it must be set before the remapping that applies it.
        liq_set_dithering_level(result, 0.5f);
        ok = liq_write_remapped_image(result, image, remapped.data(), remapped.size()) == LIQ_OK;
    }
    if (!ok) {
        error = "colour quantisation failed";
    } else {
        // Fetched after remapping, which may still adjust the palette.
        const liq_palette* pal = liq_get_palette(result);
        // The quantiser's opaque entries move to 1..255; its transparent one is dropped.
        int map[256];
        int next = 1;
        // Entries that are opaque, transparent, opaque map to 1, -1, 2. If all 256 come out
        // opaque, the last finds no room, gets -1 too, and its pixels take the nearest kept colour
        // below.
        for (unsigned i = 0; i < pal->count && i < 256; ++i) {
            const liq_color& c = pal->entries[i];
            if (c.a < 128 || next > 255) {
                map[i] = -1;
                continue;
            }
            map[i] = next;
            out.palette[next][0] = c.r;
            out.palette[next][1] = c.g;
            out.palette[next][2] = c.b;
            ++next;
        }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                size_t i = (size_t)y * w + x;
                if (picture.isKey(x, y)) continue;  // index 0
                int m = remapped[i] < pal->count ? map[remapped[i]] : -1;
                if (m < 0) {
                    // An opaque pixel the quantiser sent to transparency: nearest opaque entry.
                    const uint8_t* p = picture.at(x, y);
                    // Squared RGB distance; on a tie the lower index stays.
                    long best = std::numeric_limits<long>::max();
                    for (int k = 1; k < next; ++k) {
                        long dr = p[0] - out.palette[k][0], dg = p[1] - out.palette[k][1], db = p[2] - out.palette[k][2];
                        long d = dr * dr + dg * dg + db * db;
                        if (d < best) best = d, m = k;
                    }
                    if (m < 0) m = 1;
                }
                out.index[i] = (uint8_t)m;
            }
        // An opaque pixel must not be taken for the key, so both near and exact key green are
        // refused. Entry 0 is left out because it is the key.
        for (int k = 1; k < next; ++k)
            if (IsNearKeyGreen(out.palette[k][0], out.palette[k][1], out.palette[k][2]) ||
                (out.palette[k][0] == kKeyR && out.palette[k][1] == kKeyG && out.palette[k][2] == kKeyB)) {
                error = "the palette came out with a colour near key green";
                ok = false;
            }
    }
    // Success and failure both come through here; result and image may still be null.
    if (result) liq_result_destroy(result);
    if (image) liq_image_destroy(image);
    liq_attr_destroy(attr);
    return ok;
}

// Index 0 brings back exact key green, so isKey still holds for those pixels afterwards.
Rgb Expand(const Indexed& picture) {
    Rgb out(picture.width, picture.height);
    for (size_t i = 0; i < picture.index.size(); ++i) std::memcpy(&out.px[i * 3], picture.palette[picture.index[i]], 3);
    return out;
}

namespace {

// These write low byte first, whatever the host's order: 2835 is 0x0B13 and goes out from put32 as
// 13 0B 00 00. The bytes must already exist in `b`.
void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = (uint8_t)v;
    b[at + 1] = (uint8_t)(v >> 8);
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (uint8_t)(v >> (8 * i));
}
// The casts come before the shifts, so a high top byte does not land in the sign bit of an int.
uint32_t get32(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

// File and info headers (54 bytes) of a bottom-up uncompressed bitmap.
std::vector<uint8_t> bmpHeader(int w, int h, int bpp, uint32_t paletteBytes, uint32_t imageBytes) {
    // Zeros already serve for the reserved fields, for "no compression" and for row padding, so
    // only the other fields are set.
    std::vector<uint8_t> b(54 + paletteBytes + imageBytes, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, (uint32_t)b.size());
    // Where the pixels start: 54 for 24-bit, 54 + 1024 = 1078 for 8-bit.
    put32(b, 10, 54 + paletteBytes);
    put32(b, 14, 40);
    put32(b, 18, (uint32_t)w);
    // A positive height is what marks the rows as bottom-up.
    put32(b, 22, (uint32_t)h);
    put16(b, 26, 1);
    put16(b, 28, (uint32_t)bpp);
    put32(b, 34, imageBytes);
    put32(b, 38, 2835);  // 72 dpi
    put32(b, 42, 2835);
    if (bpp == 8) {
        put32(b, 46, 256);
        put32(b, 50, 256);
    }
    return b;
}

}  // namespace

std::vector<uint8_t> EncodeBmp24(const Rgb& p) {
    // Rows are padded to a multiple of four bytes: width 5 gives 15, rounded up to 16.
    uint32_t stride = ((uint32_t)p.width * 3 + 3) & ~3u;
    std::vector<uint8_t> b = bmpHeader(p.width, p.height, 24, 0, stride * p.height);
    for (int y = 0; y < p.height; ++y) {
        // The picture's top row goes last in the file, and each pixel is stored blue, green, red.
        uint8_t* row = &b[54 + (size_t)(p.height - 1 - y) * stride];
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* s = p.at(x, y);
            row[x * 3] = s[2];
            row[x * 3 + 1] = s[1];
            row[x * 3 + 2] = s[0];
        }
    }
    return b;
}

std::vector<uint8_t> EncodeBmp8(const Indexed& p) {
    uint32_t stride = ((uint32_t)p.width + 3) & ~3u;
    std::vector<uint8_t> b = bmpHeader(p.width, p.height, 8, 1024, stride * p.height);
    // Palette entries take four bytes, blue first; the fourth stays zero.
    for (int i = 0; i < 256; ++i) {
        b[54 + i * 4] = p.palette[i][2];
        b[54 + i * 4 + 1] = p.palette[i][1];
        b[54 + i * 4 + 2] = p.palette[i][0];
    }
    for (int y = 0; y < p.height; ++y)
        std::memcpy(&b[54 + 1024 + (size_t)(p.height - 1 - y) * stride], &p.index[(size_t)y * p.width], p.width);
    return b;
}

// Takes 24-bit and 8-bit bottom-up bitmaps up to 8192 on a side. A top-down file has a negative
// height and is refused. `out` is changed only once all checks have passed.
bool DecodeBmp(const std::vector<uint8_t>& d, Rgb& out) {
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return false;
    int32_t w = (int32_t)get32(d, 18), h = (int32_t)get32(d, 22);
    int bpp = d[28] | d[29] << 8;
    uint32_t offset = get32(d, 10);
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192 || (bpp != 24 && bpp != 8)) return false;
    uint32_t stride = bpp == 24 ? ((uint32_t)w * 3 + 3) & ~3u : ((uint32_t)w + 3) & ~3u;
    // The offset is compared first, so the subtraction cannot wrap below zero.
    if (offset > d.size() || (uint64_t)stride * h > d.size() - offset) return false;
    // The palette is read at byte 54 with 256 entries, so the pixels may not start before 1078;
    // this also keeps every index inside the data.
    if (bpp == 8 && (offset < 54 + 1024)) return false;
    out = Rgb(w, h);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = &d[offset + (size_t)(h - 1 - y) * stride];
        for (int x = 0; x < w; ++x) {
            uint8_t* q = out.at(x, y);
            const uint8_t* s = bpp == 24 ? row + x * 3 : &d[54 + row[x] * 4];
            q[0] = s[2];
            q[1] = s[1];
            q[2] = s[0];
        }
    }
    return true;
}

// The caller owns the surface and must destroy it. Opaque pixels need no premultiplying: 200, 100,
// 50 becomes 0xFFC86432.
cairo_surface_t* ToSurface(const Rgb& p) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.width, p.height);
    cairo_surface_flush(s);
    uint8_t* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < p.height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + (size_t)y * stride);
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* c = p.at(x, y);
            row[x] = p.isKey(x, y) ? 0 : 0xFF000000u | (uint32_t)c[0] << 16 | (uint32_t)c[1] << 8 | c[2];
        }
    }
    // Tells cairo that the memory was changed behind its back; without it, cached contents could
    // be used.
    cairo_surface_mark_dirty(s);
    return s;
}

// An empty file is a success with empty `out`; if the file cannot be opened, `out` keeps its old
// contents.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !f.bad();
}

// Creates missing parent folders and replaces an existing file. A folder that could not be made
// shows up as a failed open, so `ec` is not checked.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& data) {
    std::error_code ec;
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(data.data()), (std::streamsize)data.size());
    return (bool)f;
}

// Goes through the binary writer, so line ends are written exactly as given.
bool WriteTextFile(const std::string& path, const std::string& text) {
    return WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace assetgen
