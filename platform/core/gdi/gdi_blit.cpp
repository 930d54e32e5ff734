// Raster operations: BitBlt, StretchBlt, PatBlt, rectangle fills, lines and pixels.
// Exact pixel copies: nearest-neighbour stretching, no filtering unless HALFTONE.
#include "gdi_internal.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace qwgdi {

// Combines target d, source s and pattern p bit by bit under the operation code r, and answers a
// 24-bit colour. The cases are shortcuts for common codes and give what the general loop would.
uint32_t applyRop(uint8_t r, uint32_t d, uint32_t s, uint32_t p) {
    switch (r) {
    case 0xCC: return s & 0xFFFFFF;
    case 0xF0: return p & 0xFFFFFF;
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFF;
    case 0x55: return ~d & 0xFFFFFF;
    case 0x66: return (s ^ d) & 0xFFFFFF;
    case 0x88: return s & d & 0xFFFFFF;
    case 0xEE: return (s | d) & 0xFFFFFF;
    case 0x5A: return (p ^ d) & 0xFFFFFF;
    default: break;
    }
    // Any ternary op: bit idx of the code says what P/S/D = idx's bits give.
    uint32_t out = 0;
    // Each idx is one combination of P, S and D, worth 4, 2 and 1. Code 0xE2 has bits 1, 5, 6 and
    // 7 set, which comes to the pattern where the source bit is 1 and the old target where it is
    // 0.
    for (int idx = 0; idx < 8; idx++)
        if ((r >> idx) & 1) out |= ((idx & 4) ? p : ~p) & ((idx & 2) ? s : ~s) & ((idx & 1) ? d : ~d);
    return out & 0xFFFFFF;
}

void fillRect(Target& t, int x0, int y0, int x1, int y1, uint32_t pattern, uint8_t rop3) {
    if (t.mono) pattern = monoOf(pattern);
    for (const auto& r : clipRects(t, x0, y0, x1, y1)) {
        for (int y = r.y; y < r.y + r.height; y++) {
            uint32_t* row = t.px + static_cast<size_t>(y) * t.stride + r.x;
            // A plain pattern copy does not depend on the old pixels, so the row is filled without
            // reading it.
            if (rop3 == 0xF0) {
                std::fill_n(row, r.width, pattern);
            } else {
                for (int i = 0; i < r.width; i++) row[i] = applyRop(rop3, row[i], 0, pattern);
            }
        }
        // Reports each filled piece as changed; pixels written without touch would go unnoticed by
        // whoever relies on it.
        t.touch(r.x, r.y, r.x + r.width, r.y + r.height);
    }
}

// A plain copy at the same size: each row's part that exists in the source, straight across,
// with no tables and nothing allocated, at a cost in proportion to the rectangle.
void copyOneToOne(Target& t, const ClipRects& rects, int X0, int Y0, const Source& local, int sx, int sy) {
    // A window is told only of the pixels that really changed: programs copy their whole
    // frame when a few pixels differ, and every changed pixel goes on to the display.
    const bool onlyChanges = local.px && t.dc->type == DCType::Window;
    // Starts inside out, so the first changed pixel sets all four sides and an untouched box is
    // recognised by cx0 not being below cx1.
    int cx0 = INT32_MAX, cy0 = INT32_MAX, cx1 = INT32_MIN, cy1 = INT32_MIN;  // the changed pixels' box
    for (const auto& r : rects) {
        for (int y = r.y; y < r.y + r.height; y++) {
            int j = y - Y0;
            uint32_t* out = t.px + static_cast<size_t>(y) * t.stride;
            // Straight copy of the part of the row that exists in the source.
            int syy = sy + j;
            // Rows outside the source leave the target as it was.
            if (syy < 0 || syy >= local.h) continue;
            int xa = r.x, xb = r.x + r.width;
            int sxa = sx + (xa - X0);
            // Moves the left edge to where the source begins: a source column of -3 skips three
            // target pixels and starts at column 0.
            if (sxa < 0) xa -= sxa, sxa = 0;
            // Cuts the right edge where the source ends: with X0 10, sx 0 and a source 50 wide, xb
            // is at most 60.
            if (sx + (xb - X0) > local.w) xb = X0 + local.w - sx;
            if (xa >= xb) continue;
            if (onlyChanges) {
                const uint32_t* in = local.px + static_cast<size_t>(syy) * local.stride + sxa;
                uint32_t* o = out + xa;
                int n = xb - xa;
                // A quick test that settles rows equal in all bytes before any pixel is looked at.
                if (std::memcmp(o, in, sizeof(uint32_t) * n) == 0) continue;
                // The surface's unused top byte is no pixel: compare colours only.
                int first = 0, last = n - 1;
                while (first < n && ((o[first] ^ in[first]) & 0xFFFFFF) == 0) first++;
                // Here the row differed only in unused top bytes, so nothing visible changed. Past
                // this point a differing pixel exists, which is what stops the backward search.
                if (first == n) continue;
                while (((o[last] ^ in[last]) & 0xFFFFFF) == 0) last--;
                // Copies from the first to the last difference, including equal pixels in between.
                std::memcpy(o + first, in + first, sizeof(uint32_t) * (last + 1 - first));
                cx0 = std::min(cx0, xa + first), cx1 = std::max(cx1, xa + last + 1);
                cy0 = std::min(cy0, y), cy1 = y + 1;
                continue;
            }
            // Surface rows are copied as they are; a DIB row is converted straight into the
            // target, with no buffer between.
            if (local.px)
                std::memcpy(out + xa, local.px + static_cast<size_t>(syy) * local.stride + sxa,
                            sizeof(uint32_t) * (xb - xa));
            else
                readDibRow(*local.dib, syy, sxa, sxa + (xb - xa), out + xa);
        }
        // Without the comparison the whole clipped piece counts as changed, even where the source
        // did not reach.
        if (!onlyChanges) t.touch(r.x, r.y, r.x + r.width, r.y + r.height);
    }
    if (cx0 < cx1) t.touch(cx0, cy0, cx1, cy1);
}

// The general path behind the blits: settle mirroring, clip, then take the cheapest way that gives
// the right result, namely fill, straight copy, nearest pixel or combined pixels. Positions are
// relative to the DC's origin. True also covers having nothing to draw; false means a needed
// source is missing or the target extents are too large.
bool stretchBlt(Target& t, int dx, int dy, int dw, int dh, const Source* src, int sx, int sy, int sw, int sh,
                DWORD rop) {
    uint8_t r3 = (rop >> 16) & 0xFF;
    bool useSrc = ropUsesSource(r3);
    bool usePat = ropUsesPattern(r3);
    if (useSrc && !src) return false;
    // Without a source its extents follow the target, so the zero test below depends on the target
    // alone.
    if (!useSrc) sw = dw, sh = dh;
    bool flipX = false, flipY = false;
    // A negative extent runs from x + w up to x: the picture is mirrored.
    if (dw < 0) dx += dw, dw = -dw, flipX = !flipX;
    if (dh < 0) dy += dh, dh = -dh, flipY = !flipY;
    if (sw < 0) sx += sw, sw = -sw, flipX = !flipX;
    if (sh < 0) sy += sh, sh = -sh, flipY = !flipY;
    // Must precede the mapping, which divides by the target extents.
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return true;

    uint32_t pat = 0;
    if (usePat) {
        Brush* b = t.dc->st.brush;
        if (!b || b->null) return true;  // a hollow brush paints nothing
        pat = toPixel(b->colour);
        // Reduced here as well as in fillRect, because the source loops below use pat directly.
        if (t.mono) pat = monoOf(pat);
    }
    const int kLimit = 1 << 30;  // keeps the sums below from overflowing
    if (dx > kLimit || dx < -kLimit || dy > kLimit || dy < -kLimit || dw > kLimit || dh > kLimit) return false;
    int X0 = dx + t.ox, Y0 = dy + t.oy;
    // The far edges are summed in 64 bits and cut to the surface before they return to int.
    long long X1l = (long long)X0 + dw, Y1l = (long long)Y0 + dh;
    int X1 = (int)std::min<long long>(X1l, t.sw), Y1 = (int)std::min<long long>(Y1l, t.sh);
    auto rects = clipRects(t, std::max(X0, 0), std::max(Y0, 0), X1, Y1);
    if (rects.empty()) return true;
    // Operations without a source end here, so src may be dereferenced from this point on.
    if (!useSrc) {
        for (const auto& r : rects) fillRect(t, r.x, r.y, r.x + r.width, r.y + r.height, pat, r3);
        return true;
    }

    const uint32_t* surfEnd = t.px + static_cast<size_t>(t.stride) * t.sh;
    // The source pointer may have been moved to a window's origin, so it is tested against the
    // whole pixel range and not just for equality with t.px.
    const bool sameSurface = src->px && src->px >= t.px && src->px < surfEnd;
    // The straight copy is right only if no pixel needs scaling, mirroring, mixing or colour
    // conversion. Overlap is excluded too, since it would overwrite source rows before they are
    // read.
    if (!flipX && !flipY && sw == dw && sh == dh && r3 == 0xCC && src->mono == t.mono && !sameSurface) {
        copyOneToOne(t, rects, X0, Y0, *src, sx, sy);
        return true;
    }

    // Reading and writing the same surface: read from a snapshot.
    std::vector<uint32_t> snapshot;
    Source local = *src;
    int mode = t.dc->st.stretchMode;
    // Pixels are merged once either axis shrinks. COLORONCOLOR drops the surplus instead, and
    // enlarging only repeats pixels.
    bool combine = mode != COLORONCOLOR && (sw > dw || sh > dh);
    if (sameSurface) {
        // The whole source is copied, so a scroll within one bitmap reads old pixels whatever its
        // direction.
        snapshot.resize(static_cast<size_t>(src->w) * src->h);
        for (int y = 0; y < src->h; y++)
            std::memcpy(snapshot.data() + static_cast<size_t>(y) * src->w,
                        src->px + static_cast<size_t>(y) * src->stride, sizeof(uint32_t) * src->w);
        local.px = snapshot.data();
        local.stride = src->w;
    } else if (src->dib && combine) {
        // Merging goes over several source rows for each target row, while fetchRow keeps just
        // one, so the DIB is converted whole beforehand.
        snapshot.resize(static_cast<size_t>(src->w) * src->h);
        for (int y = 0; y < src->h; y++) readDibRow(*src->dib, y, 0, src->w, snapshot.data() + (size_t)y * src->w);
        local.px = snapshot.data();
        local.stride = src->w;
        local.dib = nullptr;
    }

    // Monochrome <-> colour conversions, as Windows does between such DCs.
    uint32_t textPx = toPixel(t.dc->st.textColour), bkPx = toPixel(t.dc->st.bkColour);
    // 1 turns monochrome into colour, 2 colour into monochrome, and 0 leaves pixels alone.
    int conv = (local.mono && !t.mono) ? 1 : (!local.mono && t.mono) ? 2 : 0;
    auto convert = [&](uint32_t s) -> uint32_t {
        // White source pixels take the target DC's background colour and black ones its text
        // colour.
        if (conv == 1) return (s & 0xFFFFFF) == 0xFFFFFF ? bkPx : textPx;
        // Only pixels equal to the source DC's background colour become white.
        if (conv == 2) return (s & 0xFFFFFF) == (local.bkPixel & 0xFFFFFF) ? 0xFFFFFF : 0;
        return s;
    };

    // Source column and row of every target column and row (pixel centres).
    // Only the visible part of the target is mapped, so huge extents cost nothing.
    int visX0 = INT32_MAX, visY0 = INT32_MAX, visX1 = INT32_MIN, visY1 = INT32_MIN;
    // The box around all clip pieces; one set of tables then serves every piece.
    for (const auto& r : rects) {
        visX0 = std::min(visX0, r.x), visY0 = std::min(visY0, r.y);
        visX1 = std::max(visX1, r.x + r.width), visY1 = std::max(visY1, r.y + r.height);
    }
    // Maps target positions to source positions along one axis: nearest gets a single index, a and
    // b the half-open range to merge. For 4 source pixels on 2 target pixels, nearest is 1 and 3
    // and the ranges are 0-2 and 2-4. Entries start at from, so lookups subtract it.
    auto mapAxis = [](int from, int to, int n, int sn, int s0, int limit, bool flip, std::vector<int>& nearest,
                      std::vector<int>& a, std::vector<int>& b) {
        nearest.resize(to - from);
        a.resize(to - from);
        b.resize(to - from);
        for (int i = from; i < to; i++) {
            int k = static_cast<int>(((2LL * i + 1) * sn) / (2LL * n));
            long long lo = (1LL * i * sn) / n;
            long long hi = (1LL * (i + 1) * sn) / n;
            // When this axis is enlarged a range can come out empty; each target pixel still needs
            // one source pixel.
            if (hi <= lo) hi = lo + 1;
            if (flip) {
                // Mirrors within the source extent: of 4 pixels, index 1 becomes 2 and range 0-2
                // becomes 2-4.
                k = sn - 1 - k;
                long long l2 = sn - hi, h2 = sn - lo;
                lo = l2, hi = h2;
            }
            long long v = (long long)s0 + k;
            // -1 marks a position outside the source, which the loops skip. The ranges are cut to
            // the source instead, and count as outside when nothing remains.
            nearest[i - from] = (v >= 0 && v < limit) ? static_cast<int>(v) : -1;
            a[i - from] = static_cast<int>(std::max<long long>(s0 + lo, 0));
            b[i - from] = static_cast<int>(std::min<long long>(s0 + hi, limit));
        }
    };
    std::vector<int> colN, colA, colB, rowN, rowA, rowB;
    const int offX = visX0 - X0, offY = visY0 - Y0;  // target columns/rows before the visible part
    mapAxis(offX, visX1 - X0, dw, sw, sx, local.w, flipX, colN, colA, colB);
    mapAxis(offY, visY1 - Y0, dh, sh, sy, local.h, flipY, rowN, rowA, rowB);

    std::vector<uint32_t> rowBuf;
    int cachedRow = -1;
    auto fetchRow = [&](int y) -> const uint32_t* {
        if (local.px) return local.px + static_cast<size_t>(y) * local.stride;
        // Enlarging asks for the same source row several times running; keeping the last one
        // avoids converting it again. The pointer is good only until the next call.
        if (cachedRow != y) {
            rowBuf.resize(local.w);
            readDibRow(*local.dib, y, 0, local.w, rowBuf.data());
            cachedRow = y;
        }
        return rowBuf.data();
    };

    for (const auto& r : rects) {
        for (int y = r.y; y < r.y + r.height; y++) {
            int j = y - Y0;
            uint32_t* out = t.px + static_cast<size_t>(y) * t.stride;
            if (!combine) {
                int syy = rowN[j - offY];
                if (syy < 0) continue;
                const uint32_t* in = fetchRow(syy);
                // Plain copies with no conversion need neither applyRop nor convert, so they get a
                // tighter loop.
                if (r3 == 0xCC && conv == 0) {
                    const int* map = colN.data() + (r.x - X0 - offX);
                    for (int i = 0; i < r.width; i++)
                        if (map[i] >= 0) out[r.x + i] = in[map[i]];
                    continue;
                }
                for (int x = r.x; x < r.x + r.width; x++) {
                    int sxx = colN[x - X0 - offX];
                    if (sxx < 0) continue;
                    out[x] = applyRop(r3, out[x], convert(in[sxx]), pat);
                }
                continue;
            }
            // Shrinking in BLACKONWHITE / WHITEONBLACK / HALFTONE: the pixels that
            // fall together are ANDed, ORed or averaged.
            int ya = rowA[j - offY], yb = rowB[j - offY];
            // Nothing of the source falls on this row, so the target keeps its pixels.
            if (ya >= yb) continue;
            for (int x = r.x; x < r.x + r.width; x++) {
                int i = x - X0;
                int xa = colA[i - offX], xb = colB[i - offX];
                if (xa >= xb) continue;
                // The neutral start for each mode: all ones for AND, zero for OR.
                uint32_t acc = mode == BLACKONWHITE ? 0xFFFFFF : 0;
                unsigned sr = 0, sg = 0, sb = 0, n = 0;
                for (int yy = ya; yy < yb; yy++) {
                    const uint32_t* in = local.px + static_cast<size_t>(yy) * local.stride;
                    for (int xx = xa; xx < xb; xx++) {
                        // Converted before merging, so the ANDing, ORing or averaging works on the
                        // colours that will be drawn.
                        uint32_t s = convert(in[xx]);
                        if (mode == BLACKONWHITE)
                            acc &= s;
                        else if (mode == WHITEONBLACK)
                            acc |= s;
                        else
                            sr += (s >> 16) & 0xFF, sg += (s >> 8) & 0xFF, sb += s & 0xFF, n++;
                    }
                }
                // Each channel is averaged on its own and rounded down: 0 and 255 give 127. n is
                // at least 1, because empty ranges were skipped above.
                if (mode == HALFTONE) acc = ((sr / n) << 16) | ((sg / n) << 8) | (sb / n);
                out[x] = applyRop(r3, out[x], acc, pat);
            }
        }
        t.touch(r.x, r.y, r.x + r.width, r.y + r.height);
    }
    return true;
}

}  // namespace qwgdi

using namespace qwgdi;

namespace {

// Describes a DC's pixels as a blit source with its origin at s.px. st is filled on the way; s
// borrows its pixel memory and owns none.
bool sourceOf(DC* dc, Target& st, Source& s) {
    if (!acquire(dc, st, false)) return false;
    s.px = st.px;
    s.stride = st.stride;
    s.mono = st.mono;
    s.bkPixel = toPixel(dc->st.bkColour);
    // A window DC reads its own client area; logical coordinates start at its origin.
    s.px += static_cast<size_t>(st.oy) * st.stride + st.ox;
    if (dc->type == DCType::Window) {
        RECT b = deviceBounds(dc);
        // The pointer now starts at the window's origin, so only the rest of the surface may be
        // read: with a surface 800 wide, an origin at 100 and a right bound of 750, s.w is 700.
        s.w = std::min<int>(b.right, st.sw - st.ox);
        s.h = std::min<int>(b.bottom, st.sh - st.oy);
    } else {
        s.w = st.sw;
        s.h = st.sh;
    }
    return true;
}

// Shared by BitBlt, StretchBlt and PatBlt: resolves the handles, acquires the surfaces and lets
// stretchBlt draw. The callers hold the lock.
BOOL blitBetween(HDC hdcDest, int x, int y, int w, int h, HDC hdcSrc, int sx, int sy, int sw, int sh, DWORD rop) {
    DC* dst = lookupDC(hdcDest);
    if (!dst) return FALSE;
    uint8_t r3 = (rop >> 16) & 0xFF;
    Target t;
    if (!ropUsesSource(r3)) {
        // The source handle is not used by such an operation, but one that is given must still be
        // valid.
        if (hdcSrc && !lookupDC(hdcSrc)) return FALSE;
        // A screen DC with no surface to draw on reports success; any other DC reports failure.
        if (!acquire(dst, t)) return dst->type == DCType::Screen;
        return stretchBlt(t, x, y, w, h, nullptr, 0, 0, 0, 0, rop) ? TRUE : FALSE;
    }
    DC* src = lookupDC(hdcSrc);
    if (!src) return FALSE;
    if (!acquire(dst, t)) return dst->type == DCType::Screen;
    Target st;
    Source s;
    if (!sourceOf(src, st, s)) return FALSE;
    return stretchBlt(t, x, y, w, h, &s, sx, sy, sw, sh, rop) ? TRUE : FALSE;
}

// Answers the brush for a handle, or scratch filled with a system colour. The result may point at
// the caller's scratch, which must live as long as it is used.
Brush* brushFor(HBRUSH hbr, Brush& scratch) {
    // FillRect also takes a system colour index + 1 in place of a brush.
    uintptr_t v = reinterpret_cast<uintptr_t>(hbr);
    // Values 1 to 31 stand for colour indexes 0 to 30, so 6 asks for index 5.
    if (v >= 1 && v <= 31) {
        scratch.null = false;
        scratch.colour = GetSysColor(static_cast<int>(v - 1));
        return &scratch;
    }
    return lookupAs<Brush>(hbr, Kind::Brush);
}

// Paints one pen-sized square around a point given relative to the DC's origin. Width 3 at x = 10
// covers 9 to 11; width 1 covers the point alone.
void plot(Target& t, int x, int y, int width, uint32_t p) {
    int x0 = x + t.ox - width / 2, y0 = y + t.oy - width / 2;
    fillRect(t, x0, y0, x0 + width, y0 + width, p, 0xF0);
}

// Bresenham from (x0, y0) towards (x1, y1); the end point is not drawn.
void line(Target& t, int x0, int y0, int x1, int y1, const Pen* pen) {
    if (!pen || pen->style == PS_NULL) return;
    uint32_t p = toPixel(pen->colour);
    // ddy is kept negative, so one error term serves all eight directions.
    int ddx = std::abs(x1 - x0), ddy = -std::abs(y1 - y0);
    int stepX = x0 < x1 ? 1 : -1, stepY = y0 < y1 ? 1 : -1;
    int err = ddx + ddy;
    // From (0, 0) to (3, 1) this plots (0, 0), (1, 0) and (2, 1) and stops on reaching (3, 1).
    // Equal ends plot nothing.
    while (!(x0 == x1 && y0 == y1)) {
        plot(t, x0, y0, pen->width, p);
        // Taken once before both tests, because the first may change err; both can hold, which
        // makes a diagonal step.
        int e2 = 2 * err;
        if (e2 >= ddy) err += ddy, x0 += stepX;
        if (e2 <= ddx) err += ddx, y0 += stepY;
    }
}

}  // namespace

BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    QW_GDI_LOCK;
    // The source gets the target's extents, so BitBlt never scales.
    return blitBetween(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop);
}

BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                       int wSrc, int hSrc, DWORD rop) {
    QW_GDI_LOCK;
    return blitBetween(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc, rop);
}

BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
    QW_GDI_LOCK;
    // A pattern blit has no source DC to read from, so operations that need one fail at once.
    if (ropUsesSource((rop >> 16) & 0xFF)) return FALSE;
    return blitBetween(hdc, x, y, w, h, nullptr, 0, 0, 0, 0, rop);
}

// Answers 1 on success, also for a hollow brush that paints nothing, and 0 for a bad DC, rectangle
// or brush.
int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
    QW_GDI_LOCK;
    DC* dc = lookupDC(hDC);
    Brush scratch;
    Brush* b = brushFor(hbr, scratch);
    if (!dc || !lprc || !b) return 0;
    if (b->null) return 1;
    Target t;
    if (!acquire(dc, t)) return dc->type == DCType::Screen;
    // The right and bottom edges are not painted, so rectangles sharing an edge do not overlap.
    fillRect(t, lprc->left + t.ox, lprc->top + t.oy, lprc->right + t.ox, lprc->bottom + t.oy, toPixel(b->colour),
             0xF0);
    return 1;
}

int WINAPI FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
    QW_GDI_LOCK;
    DC* dc = lookupDC(hDC);
    Brush scratch;
    Brush* b = brushFor(hbr, scratch);
    if (!dc || !lprc || !b) return 0;
    // An empty rectangle has no border; without this test the strips below would paint outside it.
    if (b->null || lprc->right <= lprc->left || lprc->bottom <= lprc->top) return 1;
    Target t;
    if (!acquire(dc, t)) return dc->type == DCType::Screen;
    uint32_t p = toPixel(b->colour);
    int l = lprc->left + t.ox, tp = lprc->top + t.oy, r = lprc->right + t.ox, bt = lprc->bottom + t.oy;
    // Four strips one pixel thick, inside the rectangle. The corners are painted twice, which does
    // no harm as 0xF0 just stores the colour.
    fillRect(t, l, tp, r, tp + 1, p, 0xF0);
    fillRect(t, l, bt - 1, r, bt, p, 0xF0);
    fillRect(t, l, tp, l + 1, bt, p, 0xF0);
    fillRect(t, r - 1, tp, r, bt, p, 0xF0);
    return 1;
}

BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    QW_GDI_LOCK;
    DC* dc = lookupDC(hdc);
    if (!dc) return FALSE;
    // Corners may come in either order; the code below counts on left and top being the smaller.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    Target t;
    if (!acquire(dc, t)) return dc->type == DCType::Screen;
    int l = left + t.ox, tp = top + t.oy, r = right + t.ox, b = bottom + t.oy;
    Pen* pen = dc->st.pen;
    Brush* br = dc->st.brush;
    if (!pen || pen->style == PS_NULL) {
        // Without an outline the interior is one pixel smaller, as on Windows.
        if (br && !br->null) fillRect(t, l, tp, r - 1, b - 1, toPixel(br->colour), 0xF0);
        return TRUE;
    }
    int w = pen->width;
    // The interior begins inside the outline: for 0 to 10 with a pen of width 1 it covers 1 to 8,
    // and the outline lies on 0 and 9.
    if (br && !br->null) fillRect(t, l + w, tp + w, r - w, b - w, toPixel(br->colour), 0xF0);
    uint32_t p = toPixel(pen->colour);
    // The outline grows inward from the edges, unlike line, which centres the pen on its path.
    fillRect(t, l, tp, r, tp + w, p, 0xF0);
    fillRect(t, l, b - w, r, b, p, 0xF0);
    fillRect(t, l, tp, l + w, b, p, 0xF0);
    fillRect(t, r - w, tp, r, b, p, 0xF0);
    return TRUE;
}

BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
    QW_GDI_LOCK;
    DC* dc = lookupDC(hdc);
    if (!dc) return FALSE;
    // The old position is handed out before the new one replaces it.
    if (lppt) *lppt = dc->st.pos;
    dc->st.pos = {x, y};
    return TRUE;
}

BOOL WINAPI LineTo(HDC hdc, int x, int y) {
    QW_GDI_LOCK;
    DC* dc = lookupDC(hdc);
    if (!dc) return FALSE;
    Target t;
    // If there is no surface the line is skipped, but the position still moves, so later calls
    // start from the right place.
    if (acquire(dc, t)) line(t, dc->st.pos.x, dc->st.pos.y, x, y, dc->st.pen);
    dc->st.pos = {x, y};
    return TRUE;
}

// Joins the points with separate lines, taking no notice of the DC's current position and leaving
// it unchanged. Each line omits its end, which the next one draws as its start; the very last
// point stays undrawn.
BOOL WINAPI Polyline(HDC hdc, const POINT* apt, int cpt) {
    QW_GDI_LOCK;
    DC* dc = lookupDC(hdc);
    if (!dc || !apt || cpt < 2) return FALSE;
    Target t;
    if (!acquire(dc, t)) return dc->type == DCType::Screen;
    for (int i = 0; i + 1 < cpt; i++) line(t, apt[i].x, apt[i].y, apt[i + 1].x, apt[i + 1].y, dc->st.pen);
    return TRUE;
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
    QW_GDI_LOCK;
    DC* dc = lookupDC(hdc);
    if (!dc) return CLR_INVALID;
    Target t;
    if (!acquire(dc, t)) return CLR_INVALID;
    int sx = x + t.ox, sy = y + t.oy;
    // A point that the target does not contain is reported as CLR_INVALID instead of being read
    // from memory outside it.
    if (!t.contains(sx, sy)) return CLR_INVALID;
    return toColour(t.px[static_cast<size_t>(sy) * t.stride + sx] & 0xFFFFFF);
}

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
    QW_GDI_LOCK;
    DC* dc = lookupDC(hdc);
    if (!dc) return CLR_INVALID;
    Target t;
    if (!acquire(dc, t)) return CLR_INVALID;
    int sx = x + t.ox, sy = y + t.oy;
    if (!t.contains(sx, sy)) return CLR_INVALID;
    // Drops the top byte of the colour value, leaving red, green and blue.
    uint32_t p = toPixel(color & 0xFFFFFF);
    if (t.mono) p = monoOf(p);
    t.px[static_cast<size_t>(sy) * t.stride + sx] = p;
    t.touch(sx, sy, sx + 1, sy + 1);
    // Answers the colour really stored, which on a monochrome bitmap may differ from the one asked
    // for.
    return toColour(p);
}

BOOL WINAPI SetPixelV(HDC hdc, int x, int y, COLORREF color) {
    // SetPixel takes the lock itself, so none is taken here; only its failure value counts as
    // false.
    return SetPixel(hdc, x, y, color) != CLR_INVALID;
}
