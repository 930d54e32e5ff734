// qm_bellicon OUT.ico [--notice]
// The game's tray icon: a small brass bell; the notice variant swings and carries a dot,
// so the two alternate visibly while news is waiting.
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The images and the directory entries in main both follow this order. A size must fit the single
// byte it gets there.
const int kSizes[] = {16, 32, 48};

// Icon files are little-endian; writing byte by byte keeps the output the same on any host.
void put16(std::string& b, unsigned v) {
    b.push_back(char(v & 0xFF));
    b.push_back(char((v >> 8) & 0xFF));
}
void put32(std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(char((v >> (8 * i)) & 0xFF));
}

void rgb(cairo_t* cr, unsigned hex) {
    cairo_set_source_rgb(cr, ((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0);
}

// The bell in a 32 x 32 design space.
void drawBell(cairo_t* cr, bool notice) {
    cairo_save(cr);
    if (notice) {  // swung to the right around the loop
        // Points pass through these calls in reverse: the pivot (16, 5) goes to the origin, the
        // shape turns by 0.28 radians (16 degrees) and moves back.
        cairo_translate(cr, 16, 5);
        cairo_rotate(cr, 0.28);
        cairo_translate(cr, -16, -5);
    }
    // Loop on top.
    cairo_new_path(cr);
    cairo_arc(cr, 16, 5.5, 2.6, 0, 2 * M_PI);
    cairo_set_line_width(cr, 1.6);
    rgb(cr, 0x8A6420);
    cairo_stroke(cr);
    // Body: shoulders, flared sides, rim.
    cairo_new_path(cr);
    cairo_move_to(cr, 16, 7.5);
    cairo_curve_to(cr, 22, 7.5, 23.5, 12, 23.5, 17);
    cairo_curve_to(cr, 23.5, 21, 25, 23, 27.5, 24.5);
    cairo_line_to(cr, 4.5, 24.5);
    cairo_curve_to(cr, 7, 23, 8.5, 21, 8.5, 17);
    cairo_curve_to(cr, 8.5, 12, 10, 7.5, 16, 7.5);
    cairo_close_path(cr);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, 7, 0, 25);
    cairo_pattern_add_color_stop_rgb(fill, 0, 0xF3 / 255.0, 0xCF / 255.0, 0x7E / 255.0);
    cairo_pattern_add_color_stop_rgb(fill, 1, 0xE3 / 255.0, 0xB0 / 255.0, 0x4B / 255.0);
    cairo_set_source(cr, fill);
    // Keeps the path, so the same outline can be stroked afterwards.
    cairo_fill_preserve(cr);
    // The context holds its own reference to the pattern, so this one can be released.
    cairo_pattern_destroy(fill);
    cairo_set_line_width(cr, 1.4);
    rgb(cr, 0x8A6420);
    cairo_stroke(cr);
    // Rim band.
    cairo_new_path(cr);
    cairo_rectangle(cr, 5, 23, 22, 2.4);
    rgb(cr, 0xB9862F);
    cairo_fill(cr);
    // Clapper.
    cairo_new_path(cr);
    cairo_arc(cr, 16, 27, 2.4, 0, 2 * M_PI);
    rgb(cr, 0x33415E);
    cairo_fill(cr);
    // Highlight.
    cairo_new_path(cr);
    cairo_move_to(cr, 12, 11);
    cairo_curve_to(cr, 10.8, 13.5, 10.6, 17, 10.8, 20);
    cairo_set_line_width(cr, 1.3);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.65);
    cairo_stroke(cr);
    cairo_restore(cr);
    // Drawn after cairo_restore, so the dot does not turn with the bell. With its radius and half
    // the line width it reaches x = 30.6, inside the 32 units.
    if (notice) {
        cairo_new_path(cr);
        cairo_arc(cr, 25.5, 6.5, 4.5, 0, 2 * M_PI);
        rgb(cr, 0xEE8FAE);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1.2);
        rgb(cr, 0xFAF6EC);
        cairo_stroke(cr);
    }
}

// One RT_ICON image: BITMAPINFOHEADER (double height), BGRA rows bottom-up, AND mask.
std::string iconImage(int n, bool notice) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, n, n);
    cairo_t* cr = cairo_create(s);
    // Scales the design space to the image: 0.5 for 16 pixels, 1.5 for 48.
    cairo_scale(cr, n / 32.0, n / 32.0);
    drawBell(cr, notice);
    cairo_destroy(cr);
    // Cairo must finish pending drawing before the pixels are read directly.
    cairo_surface_flush(s);
    const unsigned char* px = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    // Mask rows hold one bit per pixel, padded to 4 bytes: 4 bytes for 16 pixels, 8 for 48.
    int maskStride = ((n + 31) / 32) * 4;
    std::string b;
    put32(b, 40);
    put32(b, uint32_t(n));
    // The height counts the colour rows and the mask rows together.
    put32(b, uint32_t(2 * n));
    put16(b, 1);
    put16(b, 32);
    put32(b, 0);
    // For 16 pixels: 1024 bytes of colour + 64 of mask = 1088.
    put32(b, uint32_t(n * n * 4 + maskStride * n));
    for (int i = 0; i < 4; ++i) put32(b, 0);
    std::vector<unsigned char> mask(size_t(maskStride) * n, 0);
    for (int y = n - 1; y >= 0; --y) {
        // ARGB32 pixels are 32-bit words in host order, so reading whole words lets the shifts
        // below work on any host.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(px + size_t(y) * stride);
        for (int x = 0; x < n; ++x) {
            uint32_t p = row[x];
            unsigned a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, bl = p & 0xFF;
            if (a) {  // cairo premultiplies; icons store straight alpha
                // Alpha 128 with red 64 gives 127. Zero alpha takes the other branch, which avoids
                // dividing by it.
                r = r * 255 / a;
                g = g * 255 / a;
                bl = bl * 255 / a;
            } else {
                // A set bit means transparent. The leftmost pixel is the top bit, and the row
                // index is flipped to run bottom-up like the colour rows.
                mask[size_t(n - 1 - y) * maskStride + x / 8] |= uint8_t(0x80 >> (x % 8));
            }
            b.push_back(char(bl));
            b.push_back(char(g));
            b.push_back(char(r));
            b.push_back(char(a));
        }
    }
    b.append(reinterpret_cast<const char*>(mask.data()), mask.size());
    cairo_surface_destroy(s);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || (argc == 3 && std::strcmp(argv[2], "--notice") != 0) || argc > 3) {
        std::fprintf(stderr, "usage: qm_bellicon OUT.ico [--notice]\n");
        return 2;
    }
    bool notice = argc == 3;
    const int count = int(sizeof kSizes / sizeof kSizes[0]);
    std::vector<std::string> images;
    for (int n : kSizes) images.push_back(iconImage(n, notice));
    std::string file;
    // File header: reserved 0, type 1 for icons, number of images.
    put16(file, 0);
    put16(file, 1);
    put16(file, unsigned(count));
    // Image data starts after the 6-byte header and the 16-byte entries, at 54 for three images.
    // The offsets hold only if the images are appended in the same order.
    uint32_t offset = 6 + 16 * count;
    for (int i = 0; i < count; ++i) {
        file.push_back(char(kSizes[i]));
        file.push_back(char(kSizes[i]));
        file.push_back(0);
        file.push_back(0);
        put16(file, 1);
        put16(file, 32);
        put32(file, uint32_t(images[i].size()));
        put32(file, offset);
        offset += uint32_t(images[i].size());
    }
    for (const std::string& img : images) file += img;
    FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::fprintf(stderr, "qm_bellicon: cannot write %s\n", argv[1]);
        return 1;
    }
    bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // fclose comes first in the condition so that the file is closed even after a short write. It
    // also flushes, so a full disk may show up here.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "qm_bellicon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
