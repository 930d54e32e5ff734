// Internal model of the GDI layer: handle table, objects, device contexts and the
// drawing target an operation works on. Pixels are CAIRO_FORMAT_RGB24 (0x00RRGGBB).
#pragma once

#include "windows.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qwgdi {

enum class Kind { Bitmap, Brush, Pen, Font, Region, DC };

struct Object {
    Kind kind;
    uintptr_t handle = 0;
    bool stock = false;
    bool deletePending = false;  // deleted by the program while still selected
    int selectCount = 0;         // selections in DCs (and their saved states)
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
};

struct DC;

struct Bitmap : Object {
    Bitmap() : Object(Kind::Bitmap) {}
    ~Bitmap() override;
    int width = 0, height = 0;
    bool mono = false;
    cairo_surface_t* surface = nullptr;  // RGB24, always present (even 0x0 is 1x1 internally)
    DC* selectedInto = nullptr;

    // DIB section: the program's view of the pixels lives in `bits`, kept in step with
    // the surface around every GDI operation.
    bool dib = false;
    bool ownsBits = false;
    bool sharesSurface = false;  // 32-bit top-down: the surface wraps the bits directly
    void* bits = nullptr;
    int dibBpp = 0;
    int dibStride = 0;
    bool dibTopDown = false;
    BITMAPINFOHEADER dibHeader{};

    uint32_t* pixels() const { return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface)); }
    int stride() const { return cairo_image_surface_get_stride(surface) / 4; }
    void pullFromDib();  // bits -> surface
    void pushToDib(int x0, int y0, int x1, int y1);  // surface -> bits
};

struct Brush : Object {
    Brush() : Object(Kind::Brush) {}
    bool null = false;
    COLORREF colour = 0;
};

struct Pen : Object {
    Pen() : Object(Kind::Pen) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF colour = 0;
};

// What a LOGFONT turns into through fontconfig and Pango: shared by every font made with
// the same values, so creating a font again (once a frame) does no font matching.
struct FontFace {
    FontFace() = default;
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;
    ~FontFace();
    PangoFontDescription* desc = nullptr;
    PangoContext* ctx = nullptr;
    double scaleX = 1.0;
    double em = 16.0;
    int height = 16, ascent = 13, descent = 3, internalLeading = 0, aveCharWidth = 8, maxCharWidth = 16;
};

struct Font : Object {
    Font() : Object(Kind::Font) {}
    LOGFONTA lf{};
    std::shared_ptr<const FontFace> face;  // set on first use
};

struct Region : Object {
    Region() : Object(Kind::Region) {}
    ~Region() override;
    cairo_region_t* rgn = nullptr;
};

struct DCState {
    Bitmap* bitmap = nullptr;
    Brush* brush = nullptr;
    Pen* pen = nullptr;
    Font* font = nullptr;
    COLORREF textColour = 0x000000;
    COLORREF bkColour = 0xFFFFFF;
    int bkMode = OPAQUE;
    UINT textAlign = 0;
    int stretchMode = BLACKONWHITE;
    POINT pos{0, 0};
    cairo_region_t* clip = nullptr;  // logical coordinates; null = none
};

enum class DCType { Memory, Window, Screen };

struct DC : Object {
    DC() : Object(Kind::DC) {}
    ~DC() override;
    DCType type = DCType::Memory;
    HWND hwnd = nullptr;
    bool paint = false;
    cairo_region_t* paintClip = nullptr;  // client coordinates, paint DCs only
    DCState st;
    std::vector<DCState> saved;
};

// Every entry point holds this lock: GDI objects are process-wide.
std::recursive_mutex& lock();
#define QW_GDI_LOCK std::lock_guard<std::recursive_mutex> qwGdiGuard_(::qwgdi::lock())

uintptr_t registerObject(Object* obj);
Object* lookup(const void* handle);
template <class T>
T* lookupAs(const void* handle, Kind kind) {
    Object* o = lookup(handle);
    return (o && o->kind == kind) ? static_cast<T*>(o) : nullptr;
}
inline DC* lookupDC(HDC h) { return lookupAs<DC>(h, Kind::DC); }
void destroyObject(Object* obj);

// Selection bookkeeping: counts, deferred deletion.
void retain(Object* obj);
void release(Object* obj);
void retainState(DCState& st);
void releaseState(DCState& st);

Bitmap* defaultBitmap();  // the 1x1 monochrome bitmap of a new memory DC
Brush* stockBrush(int index);
Pen* stockPen(int index);
Font* stockFont(int index);

// Registered; cleared to black unless clear is false (the caller then writes every pixel).
Bitmap* newBitmap(int w, int h, bool mono, bool clear = true);

// Colours
inline uint32_t toPixel(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF toColour(uint32_t p) {
    return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}
inline uint32_t monoOf(uint32_t p) {
    unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return (r * 30 + g * 59 + b * 11) >= 128 * 100 ? 0xFFFFFFu : 0u;
}

// An operation's view of its DC's pixels.
struct Target {
    DC* dc = nullptr;
    cairo_surface_t* surface = nullptr;  // referenced while the target lives
    uint32_t* px = nullptr;
    int stride = 0;  // in pixels
    int sw = 0, sh = 0;
    int ox = 0, oy = 0;  // logical (0, 0) in surface coordinates
    // Where drawing may go, surface coordinates: the box, cut further by the region when the
    // DC has a clip or a paint region (most operations have neither, and need no region).
    cairo_rectangle_int_t box{0, 0, 0, 0};
    cairo_region_t* clip = nullptr;
    Bitmap* bmp = nullptr;
    bool mono = false;
    bool dirty = false;
    int dx0 = 0, dy0 = 0, dx1 = 0, dy1 = 0;  // touched box, surface coordinates

    Target() = default;
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    ~Target();
    bool valid() const { return surface != nullptr; }
    void touch(int x0, int y0, int x1, int y1);
    bool contains(int x, int y) const;  // a surface pixel inside the clip
};

// Rectangles of a clip: a few inline (the usual clip is one rectangle), more on the heap.
class ClipRects {
public:
    void push_back(const cairo_rectangle_int_t& r) {
        if (n_ < kInline) {
            inline_[n_++] = r;
            return;
        }
        if (more_.empty()) more_.assign(inline_, inline_ + kInline);
        more_.push_back(r);
        ++n_;
    }
    const cairo_rectangle_int_t* begin() const { return n_ <= kInline ? inline_ : more_.data(); }
    const cairo_rectangle_int_t* end() const { return begin() + n_; }
    bool empty() const { return n_ == 0; }
    size_t size() const { return n_; }

private:
    static constexpr size_t kInline = 4;
    cairo_rectangle_int_t inline_[kInline];
    std::vector<cairo_rectangle_int_t> more_;
    size_t n_ = 0;
};

// Opens the target of a DC. withClip false: the whole surface (reading sources).
bool acquire(DC* dc, Target& t, bool withClip = true);
// Surface-coordinate rectangles of the clip that meet r (also surface coordinates).
ClipRects clipRects(const Target& t, int x0, int y0, int x1, int y1);
// Fills a surface rectangle (clipped) with a pixel value using a raster op on the pattern.
void fillRect(Target& t, int x0, int y0, int x1, int y1, uint32_t pattern, uint8_t rop3);
uint32_t applyRop(uint8_t rop3, uint32_t d, uint32_t s, uint32_t p);

// A device-independent bitmap as the program describes it.
struct DibFormat {
    int width = 0, height = 0;  // height as a count of rows
    bool topDown = false;
    int bpp = 0;
    int stride = 0;  // bytes, rows padded to 4
    uint32_t masks[3] = {0, 0, 0};  // 16 and 32 bits: red, green, blue
    uint32_t palette[256] = {};
    int paletteSize = 0;
    const uint8_t* bits = nullptr;
    const uint8_t* rowPtr(int topRow) const {
        return bits + static_cast<size_t>(topDown ? topRow : height - 1 - topRow) * stride;
    }
};
// Checks and decodes a BITMAPINFO (BI_RGB 1/4/8/16/24/32 bits, BI_BITFIELDS 16/32).
bool parseDib(const BITMAPINFO* bmi, UINT usage, DibFormat& f);
inline int dibStride(int width, int bpp) { return ((width * bpp + 31) / 32) * 4; }
void readDibRow(const DibFormat& f, int topRow, int x0, int x1, uint32_t* out);
// Only 24 and 32 bits are written.
void writeDibRow(int bpp, uint8_t* row, int x0, const uint32_t* in, int n);

// Pixels a blit reads: a surface or a DIB in memory.
struct Source {
    int w = 0, h = 0;
    const uint32_t* px = nullptr;
    int stride = 0;
    const DibFormat* dib = nullptr;
    bool mono = false;
    uint32_t bkPixel = 0xFFFFFF;  // source DC background, for colour -> monochrome
};
// Logical coordinates on the target; the source rectangle in source pixels (top-down).
// Negative extents mirror. Source pixels outside the source leave the target alone.
bool stretchBlt(Target& dst, int dx, int dy, int dw, int dh, const Source* src, int sx, int sy, int sw, int sh,
                DWORD rop);
inline bool ropUsesSource(uint8_t r) { return ((r >> 2) ^ r) & 0x33; }
inline bool ropUsesPattern(uint8_t r) { return ((r >> 4) ^ r) & 0x0F; }

// Device bounds of a DC in logical coordinates (client size, bitmap size or screen).
RECT deviceBounds(DC* dc);

int regionType(const cairo_region_t* r);

// GBK text -> UTF-8; an incomplete character at the end is dropped, invalid bytes become '?'.
std::string gbkToUtf8(const char* s, size_t len);

// Desktop size for device caps.
void desktopSize(int* w, int* h);

}  // namespace qwgdi
