// FindResource and friends over the tables the resource compiler links in, and icons.
#include "windows.h"

#include <cairo.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "controls/qw_icon.h"
#include "controls/qw_resource_table.h"

namespace {

// Serves compiled-in resources through the Win32 resource calls and turns icon resources into ARGB
// pixels behind HICON handles. Registered modules form a linked list that find searches, and the
// HRSRC it yields is the address of a table entry. LoadIconA goes from a group entry to its best
// image, decodes that as PNG or DIB, and hands the result to adopt, which stores it under the
// address it came from, so repeated loads give the same handle. The icon containers share one
// lock. Modules must be registered before a lookup can find their entries.
QwResourceModule* g_modules = nullptr;  // constant-initialised: safe before main

// The letter test must come before folding with 0x20, otherwise '[' (0x5B) and '{' (0x7B) would
// compare equal.
bool isAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Case-insensitive as Windows compares resource names; the trail byte of a double-byte
// character is compared exactly so it is never mistaken for a letter.
bool namesEqual(const char* a, const char* b) {
    for (;;) {
        unsigned char x = (unsigned char)*a, y = (unsigned char)*b;
        // A lead byte counts as one only if another byte follows it. If b ends early, its NUL
        // differs from a[1], which is not NUL here, so neither pointer runs past its terminator.
        if (x >= 0x81 && x <= 0xFE && a[1]) {
            if (x != y || a[1] != b[1]) return false;
            a += 2;
            b += 2;
            continue;
        }
        if (isAsciiLetter(x) && isAsciiLetter(y)) {
            if ((x | 0x20) != (y | 0x20)) return false;
        } else if (x != y) {
            return false;
        }
        // Both bytes are equal at this point, so a NUL in x means both strings ended together.
        if (!x) return true;
        ++a;
        ++b;
    }
}

// A name or type argument: an integer resource, "#123", or a string.
struct Key {
    bool isString;
    unsigned id;
    const char* name;
};

// Sorts an argument into id or string. "#123" becomes id 123, while "#12a", a lone "#" and
// "#65536" stay strings, because an id must be all digits and fit in 16 bits. A string key borrows
// the caller's pointer and must not outlive it.
Key keyOf(LPCSTR p) {
    if (IS_INTRESOURCE(p)) return {false, (unsigned)(ULONG_PTR)p, nullptr};
    if (p[0] == '#' && p[1]) {
        unsigned v = 0;
        // Stopping once v passes 0xFFFF keeps a long run of digits from overflowing; v is then too
        // large for an id and the whole text is taken as a name.
        const char* q = p + 1;
        while (*q >= '0' && *q <= '9' && v <= 0xFFFF) v = v * 10 + unsigned(*q++ - '0');
        if (!*q && v <= 0xFFFF) return {false, v, nullptr};
    }
    return {true, 0, p};
}

// An id never matches a named entry, nor a string a numbered one; entryId is ignored whenever
// entryName is set.
bool matches(const Key& k, const char* entryName, unsigned entryId) {
    if (!k.isString) return entryName == nullptr && entryId == k.id;
    return entryName != nullptr && namesEqual(k.name, entryName);
}

// Returns the first match in list order, so an entry in a newer module hides an equal one in an
// older module. The error is written only on failure and tells a missing type from a missing name,
// which is why typeSeen is kept across all modules.
const QwResourceEntry* find(LPCSTR name, LPCSTR type, DWORD* error) {
    if (!name || !type) {
        *error = ERROR_INVALID_PARAMETER;
        return nullptr;
    }
    Key n = keyOf(name), t = keyOf(type);
    bool typeSeen = false;
    for (QwResourceModule* m = g_modules; m; m = m->next) {
        for (unsigned i = 0; i < m->count; ++i) {
            const QwResourceEntry& e = m->entries[i];
            // Entries without data are passed over, so a handle from here has data for
            // LoadResource to return.
            if (!e.data || !matches(t, e.typeName, e.typeId)) continue;
            typeSeen = true;
            if (matches(n, e.name, e.nameId)) return &e;
        }
    }
    *error = typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND;
    return nullptr;
}

// Checks a handle by comparing addresses with the table entries, so an unknown value is rejected
// without being dereferenced.
bool isEntry(HRSRC h) {
    for (QwResourceModule* m = g_modules; m; m = m->next)
        for (unsigned i = 0; i < m->count; ++i)
            if ((HRSRC)&m->entries[i] == h) return true;
    return false;
}

// ---- Icons ----

struct Icon {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
    bool shared = false;  // from LoadIcon: DestroyIcon leaves it alone, as Windows does
};

// Guards g_icons, g_sharedIcons and g_sharedStore. It is not recursive, so adopt must be called
// without it held.
std::mutex g_iconLock;
// The live handles. An HICON is looked up here before it is dereferenced.
std::set<Icon*> g_icons;
// Keyed by address alone: a group's table entry, or one element of kStockKeys for a stock icon.
std::map<const void*, Icon*> g_sharedIcons;
std::vector<std::unique_ptr<Icon>> g_sharedStore;  // shared icons live as long as the process

uint32_t rd32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t rd16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Scales each colour by alpha as cairo's ARGB32 expects: with a = 128, a red of 200 becomes 200 *
// 128 / 255 = 100. An alpha of 0 clears the whole pixel.
uint32_t premultiply(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
}

struct PngReader {
    const unsigned char* data;
    size_t size, pos;
};

cairo_status_t readPng(void* closure, unsigned char* out, unsigned int length) {
    PngReader* r = static_cast<PngReader*>(closure);
    // pos never exceeds size, so the subtraction cannot wrap; a request beyond the data fails
    // whole instead of giving a short read.
    if (length > r->size - r->pos) return CAIRO_STATUS_READ_ERROR;
    memcpy(out, r->data + r->pos, length);
    r->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

// Returns null when cairo cannot read the stream. The reader lives on the stack, which is enough
// because cairo consumes the stream within the create call.
std::unique_ptr<Icon> decodePng(const unsigned char* data, size_t size) {
    PngReader r{data, size, 0};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readPng, &r);
    std::unique_ptr<Icon> icon;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        // The PNG surface may come in another cairo format, so it is repainted on an ARGB32 one to
        // give every icon the same pixel layout.
        cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(argb);
        cairo_set_source_surface(cr, s, 0, 0);
        // SOURCE copies colour and alpha as they are instead of blending them over the target.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(argb);
        icon = std::make_unique<Icon>();
        icon->width = w;
        icon->height = h;
        icon->argb.resize(size_t(w) * h);
        const unsigned char* px = cairo_image_surface_get_data(argb);
        int stride = cairo_image_surface_get_stride(argb);
        // Copied row by row because cairo's stride may be wider than w * 4 bytes.
        for (int y = 0; y < h; ++y) memcpy(&icon->argb[size_t(y) * w], px + size_t(y) * stride, size_t(w) * 4);
        cairo_surface_destroy(argb);
    }
    cairo_surface_destroy(s);
    return icon;
}

// An icon image as stored in RT_ICON: a DIB of twice the height (colour, then the AND
// mask), or a PNG stream.
std::unique_ptr<Icon> decodeIconImage(const unsigned char* data, size_t size) {
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (size >= 8 && memcmp(data, kPng, 8) == 0) return decodePng(data, size);
    // The fixed header fields read below lie within the first 40 bytes.
    if (size < 40) return nullptr;
    uint32_t headerSize = rd32(data);
    int32_t w = int32_t(rd32(data + 4)), h2 = int32_t(rd32(data + 8));
    uint16_t bpp = rd16(data + 14);
    uint32_t compression = rd32(data + 16), clrUsed = rd32(data + 32);
    // The limits on width and doubled height also keep the size sums below small enough not to
    // overflow.
    if (headerSize < 40 || headerSize > size || w <= 0 || w > 1024 || h2 <= 0 || h2 > 2048 || compression != 0)
        return nullptr;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return nullptr;
    int h = h2 / 2;
    if (h <= 0) return nullptr;
    // A colour count of zero, or one not below the maximum for the depth, means a full palette: 16
    // entries at 4 bits, 256 at 8. Above 8 bits there is no palette.
    size_t colours = bpp <= 8 ? (clrUsed && clrUsed < (1u << bpp) ? clrUsed : (1u << bpp)) : 0;
    size_t paletteAt = headerSize;
    size_t pixelsAt = paletteAt + colours * 4;
    // Rows are padded to 32 bits: 17 pixels at 4 bits are 68 bits, so (68 + 31) / 32 = 3 words, or
    // 12 bytes.
    size_t stride = ((size_t(w) * bpp + 31) / 32) * 4;
    size_t maskStride = ((size_t(w) + 31) / 32) * 4;
    size_t maskAt = pixelsAt + stride * h;
    // A mask that does not fit in the data is ignored and the image is still decoded; missing
    // colour rows make it fail.
    bool haveMask = maskAt + maskStride * h <= size;
    // The first test must come first, since size - pixelsAt would wrap if the palette ran past the
    // end.
    if (pixelsAt > size || stride * h > size - pixelsAt) return nullptr;

    auto icon = std::make_unique<Icon>();
    icon->width = w;
    icon->height = h;
    icon->argb.resize(size_t(w) * h);
    // A 32-bit image whose alpha bytes are all zero is treated as having no alpha; otherwise it
    // would come out fully transparent. The mask then decides, as at the lower depths.
    bool anyAlpha = false;
    if (bpp == 32)
        for (int y = 0; y < h && !anyAlpha; ++y)
            for (int x = 0; x < w; ++x)
                if (data[pixelsAt + stride * y + x * 4 + 3]) {
                    anyAlpha = true;
                    break;
                }
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = data + pixelsAt + stride * (h - 1 - y);  // rows are stored bottom-up
        const unsigned char* mrow = haveMask ? data + maskAt + maskStride * (h - 1 - y) : nullptr;
        for (int x = 0; x < w; ++x) {
            uint32_t r = 0, g = 0, b = 0, a = 255;
            if (bpp >= 24) {
                const unsigned char* p = row + x * (bpp / 8);
                b = p[0];
                g = p[1];
                r = p[2];
                if (bpp == 32 && anyAlpha) a = p[3];
            } else {
                // The leftmost pixel sits in the highest bits: at 4 bits x = 0 is the high nibble
                // and x = 1 the low one; at 1 bit x = 10 is bit 5 of byte 1.
                unsigned idx;
                if (bpp == 8) idx = row[x];
                else if (bpp == 4) idx = (row[x / 2] >> ((x & 1) ? 0 : 4)) & 0xF;
                else idx = (row[x / 8] >> (7 - (x & 7))) & 1;
                // An index beyond a shortened palette leaves the pixel black, where reading on
                // would take pixel data for colours.
                if (idx < colours) {
                    const unsigned char* c = data + paletteAt + idx * 4;
                    b = c[0];
                    g = c[1];
                    r = c[2];
                }
            }
            // A set mask bit means transparent. Real alpha takes precedence, so the mask is
            // skipped when there is one.
            if (!(bpp == 32 && anyAlpha) && mrow && ((mrow[x / 8] >> (7 - (x & 7))) & 1)) a = 0;
            icon->argb[size_t(y) * w + x] = premultiply(a, r, g, b);
        }
    }
    return icon;
}

// The stock icon of a system id: a simple picture in the classic colours.
std::unique_ptr<Icon> stockIcon(unsigned id) {
    const int n = 32;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, n, n);
    cairo_t* cr = cairo_create(s);
    auto circle = [&](double r, double g, double b) {
        cairo_arc(cr, 16, 16, 14, 0, 6.2832);
        cairo_set_source_rgb(cr, r, g, b);
        // Preserving the path lets the stroke below outline the same circle.
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    };
    auto glyph = [&](const char* text) {
        cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 20);
        cairo_text_extents_t e;
        cairo_text_extents(cr, text, &e);
        cairo_set_source_rgb(cr, 1, 1, 1);
        // Subtracting the bearings centres the inked box of the glyph on (16, 16), not its origin
        // and baseline.
        cairo_move_to(cr, 16 - e.width / 2 - e.x_bearing, 16 - e.height / 2 - e.y_bearing);
        cairo_show_text(cr, text);
    };
    switch (id) {
    case 32513:  // hand / error
        circle(0.85, 0.1, 0.1);
        glyph("X");
        break;
    case 32514:  // question
        circle(0.1, 0.3, 0.8);
        glyph("?");
        break;
    case 32515:  // exclamation / warning
        cairo_move_to(cr, 16, 2);
        cairo_line_to(cr, 30, 29);
        cairo_line_to(cr, 2, 29);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 1.0, 0.85, 0.1);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_rectangle(cr, 14.5, 10, 3, 11);
        cairo_rectangle(cr, 14.5, 23, 3, 3);
        cairo_fill(cr);
        break;
    case 32516:  // asterisk / information
        circle(0.1, 0.3, 0.8);
        glyph("i");
        break;
    default:  // application: a small window with a title bar
        // The half-pixel offsets put the one-pixel outline exactly on whole pixels: a line centred
        // on x = 2.5 covers 2 to 3.
        cairo_rectangle(cr, 2.5, 4.5, 27, 23);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_rectangle(cr, 3, 5, 26, 5);
        cairo_set_source_rgb(cr, 0, 0, 0.5);
        cairo_fill(cr);
        break;
    }
    cairo_destroy(cr);
    cairo_surface_flush(s);
    auto icon = std::make_unique<Icon>();
    icon->width = n;
    icon->height = n;
    icon->argb.resize(n * n);
    const unsigned char* px = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < n; ++y) memcpy(&icon->argb[size_t(y) * n], px + size_t(y) * stride, n * 4);
    cairo_surface_destroy(s);
    return icon;
}

// Takes ownership of a non-null icon and publishes it as shared. If another caller has stored one
// under the same key first, that handle is returned and the new icon is freed with the parameter.
HICON adopt(std::unique_ptr<Icon> icon, const void* sharedKey) {
    std::lock_guard<std::mutex> lock(g_iconLock);
    auto it = g_sharedIcons.find(sharedKey);
    if (it != g_sharedIcons.end()) return (HICON)it->second;
    Icon* raw = icon.get();
    raw->shared = true;
    g_sharedStore.push_back(std::move(icon));
    g_icons.insert(raw);
    g_sharedIcons[sharedKey] = raw;
    return (HICON)raw;
}

// The image of a group closest to the standard 32 x 32, deepest colour first.
const QwResourceEntry* pickIconImage(const QwResourceEntry* group) {
    const unsigned char* d = group->data;
    if (group->size < 6 || rd16(d + 2) != 1) return nullptr;
    unsigned count = rd16(d + 4);
    // The directory is a 6-byte header and 14 bytes per image, so a group of 3 needs at least 48
    // bytes before its entries are read.
    if (group->size < 6 + 14ull * count) return nullptr;
    const QwResourceEntry* best = nullptr;
    long bestScore = 0;
    for (unsigned i = 0; i < count; ++i) {
        const unsigned char* e = d + 6 + 14 * i;
        // The width is stored in one byte, with 0 standing for 256.
        int w = e[0] ? e[0] : 256;
        int bits = rd16(e + 6);
        unsigned id = rd16(e + 12);
        DWORD err;
        const QwResourceEntry* img = find(MAKEINTRESOURCEA(id), RT_ICON, &err);
        if (!img) continue;
        // The lowest score wins, with size weighing far more than depth: 32 pixels at 32 bits
        // gives -32, 32 at 8 bits gives -8, and 48 at 32 bits gives 15968. On a tie the earlier
        // entry stays.
        long score = labs(long(w) - 32) * 1000 - bits;
        if (!best || score < bestScore) {
            best = img;
            bestScore = score;
        }
    }
    return best;
}

}  // namespace

// Links the caller's module in without copying, so it must stay alive. Register a module only
// once: a second time would overwrite its next and turn the list into a loop.
void qw_register_resources(QwResourceModule* module) {
    module->next = g_modules;
    g_modules = module;
}

// Null output pointers are skipped. The pixels are not copied; the pointer is used after the lock
// is released and relies on the icon staying alive.
bool qw_icon_pixels(HICON icon, int* width, int* height, const uint32_t** argb) {
    std::lock_guard<std::mutex> lock(g_iconLock);
    Icon* i = (Icon*)icon;
    if (!icon || !g_icons.count(i)) return false;
    if (width) *width = i->width;
    if (height) *height = i->height;
    if (argb) *argb = i->argb.data();
    return true;
}

HRSRC WINAPI FindResourceA(HMODULE, LPCSTR lpName, LPCSTR lpType) {
    DWORD error = 0;
    const QwResourceEntry* e = find(lpName, lpType, &error);
    if (!e) SetLastError(error);
    return (HRSRC)e;
}

HGLOBAL WINAPI LoadResource(HMODULE, HRSRC hResInfo) {
    if (!hResInfo || !isEntry(hResInfo)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    // Resource data is part of the program image: the handle is the data itself.
    return (HGLOBAL)((const QwResourceEntry*)hResInfo)->data;
}

// The handle from LoadResource is already the data's address, so there is nothing to lock.
LPVOID WINAPI LockResource(HGLOBAL hResData) { return hResData; }

DWORD WINAPI SizeofResource(HMODULE, HRSRC hResInfo) {
    if (!hResInfo || !isEntry(hResInfo)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    return ((const QwResourceEntry*)hResInfo)->size;
}

// FALSE is the Win32 result for success here, and the data stays in the program image.
BOOL WINAPI FreeResource(HGLOBAL) { return FALSE; }

HICON qw_program_icon() {
    const QwResourceEntry* best = nullptr;
    for (QwResourceModule* m = g_modules; m; m = m->next)
        for (unsigned i = 0; i < m->count; ++i) {
            const QwResourceEntry& e = m->entries[i];
            if (!e.data || !matches(keyOf(RT_GROUP_ICON), e.typeName, e.typeId)) continue;
            // The comparisons are strict, so among equal names the first one met, from the newest
            // module, is kept; find would pick the same one.
            bool before = !best || (e.name && !best->name) ||
                          (e.name && best->name && strcasecmp(e.name, best->name) < 0) ||
                          (!e.name && !best->name && e.nameId < best->nameId);
            if (before) best = &e;
        }
    if (!best) return nullptr;
    // The module handle matters: with a null instance LoadIconA would look for a stock icon
    // instead.
    return LoadIconA(GetModuleHandleA(nullptr), best->name ? best->name : MAKEINTRESOURCEA(best->nameId));
}

HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName) {
    if (!lpIconName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!hInstance) {
        // A string name becomes 0, which falls outside the stock range and is refused below.
        unsigned id = IS_INTRESOURCE(lpIconName) ? (unsigned)(ULONG_PTR)lpIconName : 0;
        if (id < 32512 || id > 32517) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        // Only the addresses of these elements are used, one distinct cache key for each stock id:
        // 32512 maps to index 0 and 32517 to index 5.
        static const char kStockKeys[6] = {};
        return adopt(stockIcon(id), &kStockKeys[id - 32512]);
    }
    DWORD error = 0;
    const QwResourceEntry* group = find(lpIconName, RT_GROUP_ICON, &error);
    if (!group) {
        SetLastError(error);
        return nullptr;
    }
    {
        // The lock ends with this block because adopt takes it again. Decoding runs unlocked, so
        // two threads may decode the same group; adopt then keeps the first.
        std::lock_guard<std::mutex> lock(g_iconLock);
        auto it = g_sharedIcons.find(group);
        if (it != g_sharedIcons.end()) return (HICON)it->second;
    }
    const QwResourceEntry* img = pickIconImage(group);
    std::unique_ptr<Icon> icon = img ? decodeIconImage(img->data, img->size) : nullptr;
    if (!icon) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    return adopt(std::move(icon), group);
}

BOOL WINAPI DestroyIcon(HICON hIcon) {
    std::lock_guard<std::mutex> lock(g_iconLock);
    Icon* i = (Icon*)hIcon;
    if (!hIcon || !g_icons.count(i)) {
        SetLastError(ERROR_INVALID_ICON_HANDLE);
        return FALSE;
    }
    if (i->shared) return TRUE;
    g_icons.erase(i);
    delete i;
    return TRUE;
}
