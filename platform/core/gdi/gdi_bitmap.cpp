// Bitmaps: device-dependent bitmaps, DIB sections, and the conversions between
// device-independent bitmaps and our RGB24 surfaces.
#include "gdi_internal.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif

namespace qwgdi {

namespace {

// One colour channel of a packed pixel: where its bits lie and how many they are. channelOf makes
// it once per row and expand uses it for each pixel.
struct Channel {
    uint32_t mask;
    int shift, width;
};

// Finds the lowest set bit, then counts the unbroken run of ones from there: 0x07E0 gives shift 5
// and width 6. A mask with a gap counts only its lowest run.
Channel channelOf(uint32_t mask) {
    Channel c{mask, 0, 0};
    // A zero mask has no set bit to stop the first loop below, so it leaves here with width 0,
    // which expand turns into 0.
    if (!mask) return c;
    while (!((mask >> c.shift) & 1)) c.shift++;
    while (c.shift + c.width < 32 && ((mask >> (c.shift + c.width)) & 1)) c.width++;
    return c;
}

// Scales a channel of any width to 8 bits, so that full intensity stays full and zero stays zero.
inline uint32_t expand(uint32_t v, const Channel& c) {
    if (c.width == 0) return 0;
    v = (v & c.mask) >> c.shift;
    // Wider channels keep their top 8 bits; a 10-bit 1023 becomes 255.
    if (c.width >= 8) return v >> (c.width - 8);
    uint32_t out = 0;
    int have = 0;
    while (have < 8) {  // repeat the bits, as 5-bit 31 becomes 255
        out = (out << c.width) | v;
        have += c.width;
    }
    // The loop may overshoot 8 bits, so the surplus low bits are dropped. A 3-bit 5 (101) is
    // repeated to 101101101, nine bits, and loses one to give 182.
    return out >> (have - 8);
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define QW_GDI_SSSE3 1
// Blue-green-red pixels to 0x00RRGGBB words, four at a time with one byte shuffle; chosen at
// run time. Each 16-byte load stays inside the n pixels given. Answers how many it did.
__attribute__((target("ssse3"))) int bgrToPixelsSsse3(const uint8_t* p, int n, uint32_t* out) {
    // Each -1 makes the shuffle write a zero byte, which becomes the empty top byte of an output
    // word. The last four of the 16 bytes loaded are not used in that round.
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int i = 0;
    // A round uses 12 bytes but loads 16, which is more than five pixels, hence the demand for
    // six. With n = 10 the rounds start at 0 and 4, and the answer is 8.
    for (; i + 6 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3 * i)), spread));
    // Once n is at least 6, two to five pixels are left over; the caller must finish them.
    return i;
}
#else
#define QW_GDI_SSSE3 0
#endif

// Puts a word loaded from memory into little-endian order, so the shifts in readDibRow mean the
// same on either kind of machine.
inline uint32_t le32(uint32_t v) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return __builtin_bswap32(v);
#else
    return v;
#endif
}

}  // namespace

// Checks a DIB header and fills f with size, direction, palette or masks, and stride. It does not
// set f.bits: a caller that reads pixels must do so before readDibRow. On false, f may be half
// filled and must not be used.
bool parseDib(const BITMAPINFO* bmi, UINT usage, DibFormat& f) {
    if (!bmi) return false;
    const BITMAPINFOHEADER& h = bmi->bmiHeader;
    // INT_MIN is refused because its negation, needed just below for top-down DIBs, does not fit
    // an int.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT_MIN)
        return false;
    if (h.biPlanes != 1 && h.biPlanes != 0) return false;
    f.width = h.biWidth;
    f.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    f.topDown = h.biHeight < 0;
    f.bpp = h.biBitCount;
    // This bound also keeps the stride within an int: 65536 pixels of 4 bytes are 262144 bytes.
    // Stride times height can still exceed an int, so callers multiply as size_t.
    if (f.width > 65536 || f.height > 65536) return false;
    // The palette or the masks start where the header says it ends, not after a fixed 40 bytes, so
    // larger headers work too.
    const uint8_t* tail = reinterpret_cast<const uint8_t*>(bmi) + h.biSize;
    switch (f.bpp) {
    case 1:
    case 4:
    case 8: {
        if (h.biCompression != BI_RGB || usage != DIB_RGB_COLORS) return false;
        int maxColours = 1 << f.bpp;
        // Zero colours used means a full table. At 8 bits, 16 used gives 16 entries, while 0 or
        // 300 gives 256.
        f.paletteSize = h.biClrUsed && (int)h.biClrUsed < maxColours ? (int)h.biClrUsed : maxColours;
        const RGBQUAD* q = reinterpret_cast<const RGBQUAD*>(tail);
        for (int i = 0; i < f.paletteSize; i++)
            f.palette[i] = (uint32_t(q[i].rgbRed) << 16) | (uint32_t(q[i].rgbGreen) << 8) | q[i].rgbBlue;
        break;
    }
    case 16:
    case 32:
        if (h.biCompression == BI_BITFIELDS) {
            // Masks follow a 40-byte header; larger headers carry them inside.
            const uint32_t* m = h.biSize >= 52 ? reinterpret_cast<const uint32_t*>(
                                                     reinterpret_cast<const uint8_t*>(bmi) + 40)
                                               : reinterpret_cast<const uint32_t*>(tail);
            std::memcpy(f.masks, m, sizeof f.masks);
            // A bit-field format lacking any of the three colours is refused.
            if (!f.masks[0] || !f.masks[1] || !f.masks[2]) return false;
        } else if (h.biCompression == BI_RGB) {
            // Without explicit masks, 16-bit pixels are 5-5-5 with the top bit unused, and 32-bit
            // pixels are 8-8-8 with the top byte unused.
            if (f.bpp == 16) {
                f.masks[0] = 0x7C00, f.masks[1] = 0x03E0, f.masks[2] = 0x001F;
            } else {
                f.masks[0] = 0xFF0000, f.masks[1] = 0xFF00, f.masks[2] = 0xFF;
            }
        } else {
            return false;
        }
        break;
    case 24:
        if (h.biCompression != BI_RGB) return false;
        break;
    default:
        return false;
    }
    // Set last, once depth and width are known to be acceptable; row addressing depends on it.
    f.stride = dibStride(f.width, f.bpp);
    return true;
}

// Converts pixels x0 up to but not including x1 of one row to 0x00RRGGBB words. topRow counts from
// the top of the picture for both DIB directions. Nothing is clipped here: the caller keeps the
// range inside the DIB and gives room for x1 - x0 words.
void readDibRow(const DibFormat& f, int topRow, int x0, int x1, uint32_t* out) {
    const uint8_t* row = f.rowPtr(topRow);
    int n = x1 - x0;
    switch (f.bpp) {
    case 1:
        for (int i = 0; i < n; i++) {
            int x = x0 + i;
            // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
            int idx = (row[x >> 3] >> (7 - (x & 7))) & 1;
            // An index beyond a short palette gives black instead of reading an entry that was not
            // filled in.
            out[i] = idx < f.paletteSize ? f.palette[idx] : 0;
        }
        break;
    case 4:
        for (int i = 0; i < n; i++) {
            int x = x0 + i;
            // Two pixels share a byte, the even one in the high half: x = 5 is the low half of
            // byte 2.
            int idx = (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
            out[i] = idx < f.paletteSize ? f.palette[idx] : 0;
        }
        break;
    case 8:
        for (int i = 0; i < n; i++) {
            int idx = row[x0 + i];
            out[i] = idx < f.paletteSize ? f.palette[idx] : 0;
        }
        break;
    case 16:
    case 32: {
        Channel r = channelOf(f.masks[0]), g = channelOf(f.masks[1]), b = channelOf(f.masks[2]);
        // The usual 32-bit layout already matches the output, so it needs only its top byte
        // cleared and skips the three expand calls per pixel.
        bool plain32 = f.bpp == 32 && f.masks[0] == 0xFF0000 && f.masks[1] == 0xFF00 && f.masks[2] == 0xFF;
        for (int i = 0; i < n; i++) {
            int x = x0 + i;
            uint32_t v;
            if (f.bpp == 16) {
                // Built byte by byte, so neither the row's alignment nor the machine's byte order
                // matters.
                v = uint32_t(row[x * 2]) | (uint32_t(row[x * 2 + 1]) << 8);
            } else {
                std::memcpy(&v, row + x * 4, 4);
                if (plain32) {
                    out[i] = v & 0xFFFFFF;
                    continue;
                }
            }
            out[i] = (expand(v, r) << 16) | (expand(v, g) << 8) | expand(v, b);
        }
        break;
    }
    case 24: {
        const uint8_t* p = row + x0 * 3;
        // Four pixels are three little-endian words of blue, green, red bytes; cut apart
        // with shifts. Bytes only as far as the row goes: it may end the buffer.
        int i = 0;
#if QW_GDI_SSSE3
        // The processor is asked once and the answer kept. Rows under six pixels would get nothing
        // from the vector routine, so they go straight to the loops below.
        static const bool ssse3 = __builtin_cpu_supports("ssse3");
        if (ssse3 && n >= 6) {
            i = bgrToPixelsSsse3(p, n, out);
            p += 3 * i;
        }
#endif
        // Takes up where the vector routine stopped, or does the whole row without it. For pixels
        // 0 to 3 the words hold B0 G0 R0 B1, G1 R1 B2 G2 and R2 B3 G3 R3, so pixel 1 takes the top
        // byte of a and the low half of b.
        for (; i + 4 <= n; i += 4, p += 12) {
            uint32_t a, b, c;
            std::memcpy(&a, p, 4);
            std::memcpy(&b, p + 4, 4);
            std::memcpy(&c, p + 8, 4);
            a = le32(a), b = le32(b), c = le32(c);
            out[i] = a & 0xFFFFFF;
            out[i + 1] = (a >> 24) | ((b & 0xFFFF) << 8);
            out[i + 2] = (b >> 16) | ((c & 0xFF) << 16);
            out[i + 3] = c >> 8;
        }
        // The last one to three pixels are read byte by byte, since a word load could pass the end
        // of the row.
        for (; i < n; i++, p += 3) out[i] = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
        break;
    }
    default:
        // An unknown depth yields black. The test on n keeps a negative count from becoming a huge
        // size.
        std::memset(out, 0, sizeof(uint32_t) * (n > 0 ? n : 0));
    }
}

// The reverse of readDibRow for the two depths that can be written; any other depth leaves the row
// alone. It sets just the n pixels from x0 on, so row padding keeps its old bytes.
void writeDibRow(int bpp, uint8_t* row, int x0, const uint32_t* in, int n) {
    if (bpp == 32) {
        uint32_t* p = reinterpret_cast<uint32_t*>(row) + x0;
        // The surface's top byte may hold leftovers, so it is cleared and the program sees a zero
        // fourth byte.
        for (int i = 0; i < n; i++) p[i] = in[i] & 0xFFFFFF;
    } else if (bpp == 24) {
        uint8_t* p = row + x0 * 3;
        for (int i = 0; i < n; i++, p += 3) {
            p[0] = in[i] & 0xFF;
            p[1] = (in[i] >> 8) & 0xFF;
            p[2] = (in[i] >> 16) & 0xFF;
        }
    }
}

// Brings what the program wrote directly into its DIB section over to the separate cairo surface.
// Call it before reading or partly changing that surface. It does nothing for plain bitmaps, or
// where both are the same memory.
void Bitmap::pullFromDib() {
    if (!dib || sharesSurface || !bits) return;
    // Cairo requires a flush before its pixels are touched directly and a mark_dirty afterwards;
    // otherwise it may work from stale data.
    cairo_surface_flush(surface);
    uint32_t* px = pixels();
    int st = stride();
    auto* base = static_cast<const uint8_t*>(bits);
    for (int y = 0; y < height; y++) {
        // The surface runs top-down, so a bottom-up DIB is read in reverse: with height 3, surface
        // row 0 comes from stored row 2.
        const uint8_t* row = base + static_cast<size_t>(dibTopDown ? y : height - 1 - y) * dibStride;
        uint32_t* out = px + static_cast<size_t>(y) * st;
        if (dibBpp == 32) {
            // The fourth byte is copied along unmasked; the RGB24 format ignores it.
            std::memcpy(out, row, static_cast<size_t>(width) * 4);
        } else {
            for (int x = 0; x < width; x++)
                out[x] = (uint32_t(row[x * 3 + 2]) << 16) | (uint32_t(row[x * 3 + 1]) << 8) | row[x * 3];
        }
    }
    cairo_surface_mark_dirty(surface);
}

// Carries a changed rectangle of the surface back to the program's bits, x1 and y1 excluded.
// Coordinates are top-down bitmap pixels and are not clipped, so they must lie inside the bitmap.
// Bits changed by the program since the last pullFromDib are overwritten within the rectangle.
void Bitmap::pushToDib(int x0, int y0, int x1, int y1) {
    if (!dib || sharesSurface || !bits) return;
    const uint32_t* px = pixels();
    int st = stride();
    auto* base = static_cast<uint8_t*>(bits);
    for (int y = y0; y < y1; y++) {
        uint8_t* row = base + static_cast<size_t>(dibTopDown ? y : height - 1 - y) * dibStride;
        writeDibRow(dibBpp, row, x0, px + static_cast<size_t>(y) * st + x0, x1 - x0);
    }
}

}  // namespace qwgdi

using namespace qwgdi;

namespace {

bool monoFor(HDC hdc) {
    // A memory DC makes bitmaps like the one selected into it: a fresh memory DC holds
    // the 1x1 monochrome bitmap, so its compatible bitmaps are monochrome (as on Windows).
    DC* dc = lookupDC(hdc);
    // A DC of another type, or a handle that lookupDC does not find, gives a colour bitmap.
    return dc && dc->type == DCType::Memory && dc->st.bitmap->mono;
}

// Copies DIB rows into a bitmap; scan lines are counted in DIB order (bottom-up DIBs
// from the bottom). Answers the number of lines set.
int setBitmapRows(Bitmap* b, UINT start, UINT lines, const void* bits, const BITMAPINFO* bmi, UINT usage) {
    DibFormat f;
    if (!bits || !parseDib(bmi, usage, f)) return 0;
    if (start >= (UINT)f.height) return 0;
    // Limiting lines first keeps the sum from wrapping when a program passes a huge count. With
    // height 100, start 90 and 20 lines, end is 100.
    UINT end = std::min<UINT>(start + std::min<UINT>(lines, (UINT)f.height), (UINT)f.height);
    // Needed before a partial update: the push at the end writes the whole bitmap back, and would
    // otherwise undo what the program drew itself in the rows not set here.
    if (b->dib && !b->sharesSurface) b->pullFromDib();
    cairo_surface_flush(b->surface);
    // The program's buffer holds only lines start..end; view it as a DIB of that height.
    DibFormat part = f;
    part.height = static_cast<int>(end - start);
    part.bits = static_cast<const uint8_t*>(bits);
    uint32_t* px = b->pixels();
    int st = b->stride();
    // A DIB narrower than the bitmap leaves the columns to its right unchanged; a wider one is cut
    // off.
    int w = std::min(b->width, f.width);
    int done = 0;
    for (UINT s = start; s < end; s++) {
        // Scan s: DIB row from the top, and the bitmap row it lands on.
        int dibTop = f.topDown ? static_cast<int>(s) : f.height - 1 - static_cast<int>(s);
        int partTop = f.topDown ? static_cast<int>(s - start) : part.height - 1 - static_cast<int>(s - start);
        // Pictures are aligned at the top, so scans that fall below the bitmap are passed over and
        // not counted. In a bottom-up DIB these come first, hence continue and not break.
        if (dibTop >= b->height) continue;
        uint32_t* out = px + static_cast<size_t>(dibTop) * st;
        readDibRow(part, partTop, 0, w, out);
        // Monochrome bitmaps also keep a full word per pixel, so the colours just read are reduced
        // in place by monoOf.
        if (b->mono)
            for (int x = 0; x < w; x++) out[x] = monoOf(out[x]);
        done++;
    }
    cairo_surface_mark_dirty(b->surface);
    // The program's own view of a DIB section must show the new rows as well.
    if (b->dib && !b->sharesSurface) b->pushToDib(0, 0, b->width, b->height);
    return done;
}

}  // namespace

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
    QW_GDI_LOCK;
    if (!hdc || !lookupDC(hdc) || cx < 0 || cy < 0 || cx > 32767 || cy > 32767) return nullptr;
    // Windows gives back the stock 1x1 monochrome bitmap for a zero size.
    if (cx == 0 || cy == 0) return reinterpret_cast<HBITMAP>(defaultBitmap()->handle);
    // The kind follows the DC: monochrome if monoFor says so, colour otherwise.
    Bitmap* b = newBitmap(cx, cy, monoFor(hdc));
    return b ? reinterpret_cast<HBITMAP>(b->handle) : nullptr;
}

// Makes a bitmap and, if bits are given, converts them to surface words. Only depths of 1, 24 and
// 32 with one plane are accepted; others give null.
HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits) {
    QW_GDI_LOCK;
    if (nWidth < 0 || nHeight < 0 || nWidth > 32767 || nHeight > 32767 || nPlanes != 1) return nullptr;
    if (nBitCount != 1 && nBitCount != 24 && nBitCount != 32) return nullptr;
    if (nWidth == 0 || nHeight == 0) return reinterpret_cast<HBITMAP>(defaultBitmap()->handle);
    Bitmap* b = newBitmap(nWidth, nHeight, nBitCount == 1);
    if (!b) return nullptr;
    if (lpBits) {
        // Device-dependent rows, top-down, padded to 16 bits; 1 bit = white.
        const auto* src = static_cast<const uint8_t*>(lpBits);
        // Rounds the row up to whole 16-bit units: 17 pixels of 1 bit take 4 bytes, and 3 pixels
        // of 24 bits take 10 instead of 9.
        int rowBytes = ((nWidth * (int)nBitCount + 15) / 16) * 2;
        uint32_t* px = b->pixels();
        int st = b->stride();
        for (int y = 0; y < nHeight; y++) {
            const uint8_t* row = src + static_cast<size_t>(y) * rowBytes;
            for (int x = 0; x < nWidth; x++) {
                uint32_t v;
                if (nBitCount == 1)
                    v = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 0xFFFFFF : 0;
                else if (nBitCount == 24)
                    v = (uint32_t(row[x * 3 + 2]) << 16) | (uint32_t(row[x * 3 + 1]) << 8) | row[x * 3];
                else
                    std::memcpy(&v, row + x * 4, 4), v &= 0xFFFFFF;
                px[static_cast<size_t>(y) * st + x] = v;
            }
        }
        // The pixels were written behind cairo's back, so it has to be told before it next uses
        // the surface.
        cairo_surface_mark_dirty(b->surface);
    }
    return reinterpret_cast<HBITMAP>(b->handle);
}

// The first header gives the size of the new bitmap, while pbmi describes the pixels supplied; the
// two may differ. The result is a device bitmap of the kind monoFor picks, not a DIB section.
HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit, const void* pjBits,
                              const BITMAPINFO* pbmi, UINT iUsage) {
    QW_GDI_LOCK;
    if (!pbmih || pbmih->biSize < sizeof(BITMAPINFOHEADER) || pbmih->biWidth < 0) return nullptr;
    if (hdc && !lookupDC(hdc)) return nullptr;
    LONG w = pbmih->biWidth;
    LONG h = pbmih->biHeight < 0 ? -pbmih->biHeight : pbmih->biHeight;
    if (w > 32767 || h > 32767 || pbmih->biHeight == INT_MIN) return nullptr;
    bool covered = false;  // the rows given set every pixel of the new bitmap
    if ((flInit & CBM_INIT) && pjBits) {
        DibFormat f;
        // A bad pixel format is found before anything is created, so no half-made bitmap has to be
        // taken back.
        if (!parseDib(pbmi, iUsage, f)) return nullptr;
        // Rows are placed from the top left corner, so both extents must reach. A 100x80 DIB
        // leaves 20 rows of a 100x100 bitmap unset, and newBitmap is then told that the pixels are
        // not all covered.
        covered = f.width >= w && f.height >= h;
    }
    if (w == 0 || h == 0) return reinterpret_cast<HBITMAP>(defaultBitmap()->handle);
    Bitmap* b = newBitmap(w, h, monoFor(hdc), !covered);
    if (!b) return nullptr;
    if ((flInit & CBM_INIT) && pjBits) {
        // The whole DIB is handed over, whatever the new bitmap's height; setBitmapRows leaves out
        // what does not fit.
        int lines = pbmi->bmiHeader.biHeight < 0 ? -pbmi->bmiHeader.biHeight : pbmi->bmiHeader.biHeight;
        setBitmapRows(b, 0, static_cast<UINT>(lines), pjBits, pbmi, iUsage);
    }
    return reinterpret_cast<HBITMAP>(b->handle);
}

// Makes a bitmap whose bits the program can reach through a pointer. Depending on the layout,
// those bits are the cairo surface itself or a second copy kept in step by pullFromDib and
// pushToDib.
HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection,
                                DWORD offset) {
    QW_GDI_LOCK;
    (void)offset;
    // Cleared before the first check, so each failing return leaves the program a null pointer and
    // not an old one.
    if (ppvBits) *ppvBits = nullptr;
    if (hSection) return nullptr;  // file-mapping sections are not offered
    if (hdc && !lookupDC(hdc)) return nullptr;
    DibFormat f;
    if (!parseDib(pbmi, usage, f)) return nullptr;
    // The copying between bits and surface knows only these two depths in their standard byte
    // order, so palettes and bit masks are refused although parseDib accepts them.
    if ((f.bpp != 24 && f.bpp != 32) || pbmi->bmiHeader.biCompression != BI_RGB) return nullptr;
    // Widened before multiplying: 30000 x 30000 pixels of 4 bytes are 3.6 billion bytes, more than
    // an int holds.
    size_t size = static_cast<size_t>(f.stride) * f.height;
    // Zeroed memory makes a new section start out black, and the surface has nothing to copy at
    // first.
    void* bits = std::calloc(size ? size : 1, 1);
    if (!bits) return nullptr;
    auto* b = new Bitmap();
    b->width = f.width;
    b->height = f.height;
    b->dib = true;
    b->ownsBits = true;
    b->bits = bits;
    b->dibBpp = f.bpp;
    b->dibStride = f.stride;
    b->dibTopDown = f.topDown;
    b->dibHeader = pbmi->bmiHeader;
    // Only the basic header is kept, so its size field must say so even when the program passed a
    // larger one.
    b->dibHeader.biSize = sizeof(BITMAPINFOHEADER);
    b->dibHeader.biSizeImage = static_cast<DWORD>(size);
    // A top-down 32-bit DIB has the same layout as an RGB24 surface, so cairo draws straight into
    // the program's memory and no copying is needed. A bottom-up or 24-bit DIB gets its own
    // surface.
    if (f.bpp == 32 && f.topDown) {
        b->sharesSurface = true;
        b->surface = cairo_image_surface_create_for_data(static_cast<unsigned char*>(bits), CAIRO_FORMAT_RGB24,
                                                         f.width, f.height, f.stride);
    } else {
        b->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, f.width, f.height);
    }
    if (cairo_surface_status(b->surface) != CAIRO_STATUS_SUCCESS) {
        delete b;
        return nullptr;
    }
    // Registered only after the last check that can fail, and before the handle is read below.
    registerObject(b);
    if (ppvBits) *ppvBits = bits;
    return reinterpret_cast<HBITMAP>(b->handle);
}

int WINAPI SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits, const BITMAPINFO* lpbmi,
                     UINT ColorUse) {
    QW_GDI_LOCK;
    (void)hdc;
    Bitmap* b = lookupAs<Bitmap>(hbm, Kind::Bitmap);
    // Stock bitmaps are shared, so a program may not change their pixels.
    if (!b || b->stock) return 0;
    return setBitmapRows(b, start, cLines, lpBits, lpbmi, ColorUse);
}

// Works in two ways: without a buffer it reports the format or the size needed, and with one it
// converts rows of the surface to 24 or 32 bits. The program's header is updated in both.
int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT usage) {
    QW_GDI_LOCK;
    Bitmap* b = lookupAs<Bitmap>(hbm, Kind::Bitmap);
    if (!b || !lpbmi || (hdc && !lookupDC(hdc))) return 0;
    BITMAPINFOHEADER& h = lpbmi->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER)) return 0;
    if (!lpvBits) {
        // Only the format is asked for.
        if (h.biBitCount == 0) {
            // A bit count of zero asks for the bitmap's own format. With another count the
            // program's header stands, and only the image size is worked out from it.
            h.biWidth = b->width;
            h.biHeight = b->height;
            h.biPlanes = 1;
            h.biBitCount = static_cast<WORD>(b->dib ? b->dibBpp : (b->mono ? 1 : 32));
            h.biCompression = BI_RGB;
            h.biXPelsPerMeter = h.biYPelsPerMeter = 0;
            h.biClrUsed = h.biClrImportant = 0;
        }
        LONG hh = h.biHeight < 0 ? -h.biHeight : h.biHeight;
        // For 100x50 at 24 bits the stride is 300, so the answer is 15000 bytes.
        h.biSizeImage = static_cast<DWORD>(dibStride(h.biWidth, h.biBitCount) * hh);
        // Zero would mean failure, so success answers at least 1.
        return b->height > 0 ? b->height : 1;
    }
    if (usage != DIB_RGB_COLORS || h.biCompression != BI_RGB || (h.biBitCount != 24 && h.biBitCount != 32) ||
        h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT_MIN)
        return 0;
    // The program may have drawn into its section since the last call, so the surface is refreshed
    // before it is read.
    if (b->dib && !b->sharesSurface) b->pullFromDib();
    cairo_surface_flush(b->surface);
    int dibH = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    bool topDown = h.biHeight < 0;
    int stride = dibStride(h.biWidth, h.biBitCount);
    // Columns beyond the bitmap's width are not written and keep what the buffer held.
    int w = std::min<int>(b->width, h.biWidth);
    const uint32_t* px = b->pixels();
    int st = b->stride();
    auto* out = static_cast<uint8_t*>(lpvBits);
    int done = 0;
    for (UINT i = 0; i < cLines; i++) {
        UINT s = start + i;
        if (s >= (UINT)dibH) break;
        // Scan s of the DIB (from the bottom for bottom-up), against the bitmap's rows.
        int fromTop = topDown ? static_cast<int>(s) : dibH - 1 - static_cast<int>(s);
        // A DIB taller than the bitmap has scans with nothing behind them: with heights 12 and 10,
        // bottom-up scans 0 and 1 are passed over. Their place in the buffer stays reserved, as
        // the output row follows i and not done.
        if (fromTop >= b->height) continue;
        writeDibRow(h.biBitCount, out + static_cast<size_t>(i) * stride, 0, px + static_cast<size_t>(fromTop) * st,
                    w);
        done++;
    }
    h.biSizeImage = static_cast<DWORD>(stride * dibH);
    return done;
}

// Draws a picture that may arrive in bands: each call holds some scans of a larger DIB and paints
// only the part of the wanted rectangle they cover.
int WINAPI SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT StartScan,
                             UINT cLines, const void* lpvBits, const BITMAPINFO* lpbmi, UINT ColorUse) {
    QW_GDI_LOCK;
    DC* dc = lookupDC(hdc);
    DibFormat f;
    if (!dc || !lpvBits || !parseDib(lpbmi, ColorUse, f) || w > 65536 || h > 65536) return 0;
    // Limited while f.height is still that of the whole DIB; through part it is overwritten just
    // below.
    if (cLines > (UINT)f.height) cLines = f.height;
    // The buffer holds scans StartScan .. StartScan + cLines only: read it as a DIB of that
    // height (the format keeps its palette, so it is changed in place rather than copied).
    DibFormat& part = f;
    part.height = static_cast<int>(cLines);
    part.bits = static_cast<const uint8_t*>(lpvBits);
    // The scans drawn are those both wanted and present. With ySrc 0, h 100 and a band of 10 scans
    // from 20, lo is 20 and hi is 30.
    long lo = std::max<long>(ySrc, StartScan), hi = std::min<long>((long)ySrc + (long)h, (long)StartScan + cLines);
    if (lo >= hi || cLines == 0) return 0;
    int partTop, destTop;
    if (f.topDown) {
        partTop = static_cast<int>(lo - StartScan);
        destTop = yDest + static_cast<int>(lo - ySrc);
    } else {
        // Bottom-up: ySrc is the lower-left corner; scan hi - 1 is the top row drawn.
        partTop = static_cast<int>(cLines - (hi - StartScan));
        // In that example a bottom-up band lands 70 rows below yDest, for 100 - 30 rows lie above
        // it; a top-down band lands 20 below.
        destTop = yDest + static_cast<int>((long)ySrc + (long)h - hi);
    }
    int rows = static_cast<int>(hi - lo);
    Source src;
    src.w = f.width;
    src.h = part.height;
    src.dib = &part;
    Target t;
    // With nothing to draw on, the scans still count as handled, so a program sending bands goes
    // on normally.
    if (!acquire(dc, t)) return static_cast<int>(cLines);
    // Source and target extents are equal, so the picture is never scaled here.
    stretchBlt(t, xDest, destTop, (int)w, rows, &src, xSrc, partTop, (int)w, rows, SRCCOPY);
    return static_cast<int>(cLines);
}

// Draws a whole DIB, scaled and combined by any raster operation. The DIB is wrapped as a Source
// and stretchBlt does the rest, converting rows as it needs them.
int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc,
                         int SrcWidth, int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage,
                         DWORD rop) {
    QW_GDI_LOCK;
    DC* dc = lookupDC(hdc);
    DibFormat f;
    if (!dc) return 0;
    uint8_t r3 = (rop >> 16) & 0xFF;
    bool needSrc = ropUsesSource(r3);
    // Bits and header are examined only if the operation reads a source; otherwise a program may
    // pass null for both.
    if (needSrc && (!lpBits || !parseDib(lpbmi, iUsage, f))) return 0;
    Source src;
    // Becomes the first source row counted from the top, as stretchBlt expects. In a bottom-up DIB
    // of height 100, ySrc 10 with SrcHeight 20 gives 100 - 10 - 20 = 70.
    int top = ySrc;
    if (needSrc) {
        f.bits = static_cast<const uint8_t*>(lpBits);
        src.w = f.width;
        src.h = f.height;
        src.dib = &f;
        // Bottom-up DIBs measure ySrc from the bottom.
        if (!f.topDown) top = f.height - ySrc - SrcHeight;
    }
    Target t;
    // The answer is the target height without its sign, even when there is no surface to draw on.
    if (!acquire(dc, t)) return DestHeight < 0 ? -DestHeight : DestHeight;
    if (!stretchBlt(t, xDest, yDest, DestWidth, DestHeight, needSrc ? &src : nullptr, xSrc, top, SrcWidth,
                    SrcHeight, rop))
        return 0;
    return DestHeight < 0 ? -DestHeight : DestHeight;
}
