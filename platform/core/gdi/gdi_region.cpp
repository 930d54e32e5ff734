// Regions: rectangles and polygons as pixel sets (cairo regions), combination, hit tests.
#include "gdi_internal.h"
#include "qw_seams.h"

#include <algorithm>
#include <climits>
#include <vector>

using namespace qwgdi;

namespace {

// Keeps each region as a cairo region inside a registered Region object, so combining, hit testing
// and filling become cairo calls on whole pixels. Creation calls build a cairo region and pass it
// through wrap to get a handle; the other calls resolve their handles through regionOf and report
// failure when one does not resolve. Corner pairs go through normalized first, because cairo takes
// an origin and a size. Changes replace or move the cairo region within the same object, so the
// handle stays valid.
Region* regionOf(HRGN h) { return lookupAs<Region>(h, Kind::Region); }

// Takes ownership of r on both paths: the new Region keeps it, or it is destroyed here. Cairo
// signals failed creation through an error status rather than null, hence both tests.
HRGN wrap(cairo_region_t* r) {
    if (!r || cairo_region_status(r) != CAIRO_STATUS_SUCCESS) {
        if (r) cairo_region_destroy(r);
        return nullptr;
    }
    auto* g = new Region();
    g->rgn = r;
    return reinterpret_cast<HRGN>(registerObject(g));
}

// Accepts the corners in any order: (10, 5, 2, 9) gives origin (2, 5) and size 8 x 4. Equal
// coordinates give a zero width or height.
cairo_rectangle_int_t normalized(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    return {x1, y1, x2 - x1, y2 - y1};
}

// Plain division truncates towards zero, which would shift edges at negative coordinates.
// floorDiv(-7, 2) is -((7 + 1) / 2) = -4, and ceilDiv(-7, 2) is -3.
inline long long floorDiv(long long a, long long b) {  // b > 0
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
inline long long ceilDiv(long long a, long long b) { return -floorDiv(-a, b); }

struct Crossing {
    long long x;  // first pixel whose centre lies at or right of the edge
    // +1 when the edge runs towards larger y, -1 when it runs back; summed for the winding rule.
    int dir;
};

// Pixel (x, y) belongs to the polygon when its centre (x + 0.5, y + 0.5) is inside;
// a centre exactly on a left edge is in, on a right edge out, so the right and bottom
// edges of a rectangle are excluded as Windows does. Integer arithmetic throughout.
cairo_region_t* rasterisePolygon(const POINT* pts, int n, int mode) {
    std::vector<cairo_rectangle_int_t> rects;
    long long ymin = LLONG_MAX, ymax = LLONG_MIN;
    for (int i = 0; i < n; i++) ymin = std::min<long long>(ymin, pts[i].y), ymax = std::max<long long>(ymax, pts[i].y);
    std::vector<Crossing> xs;
    for (long long y = ymin; y < ymax; y++) {
        xs.clear();
        for (int i = 0; i < n; i++) {
            const POINT& a = pts[i];
            // The modulo closes the polygon by joining the last point to the first.
            const POINT& b = pts[(i + 1) % n];
            // A horizontal edge never crosses a row centre, and skipping it keeps den above zero.
            if (a.y == b.y) continue;
            long long y0 = a.y, y1 = b.y, x0 = a.x, x1 = b.x;
            int dir = 1;
            // Both ends swap together, so the line is unchanged while den stays positive, as
            // ceilDiv needs.
            if (y0 > y1) std::swap(y0, y1), std::swap(x0, x1), dir = -1;
            // Sample row y at y + 0.5: the edge covers it when y0 <= y + 0.5 < y1.
            if (y < y0 || y >= y1) continue;
            // x at the sample = x0 + (2(y - y0) + 1)(x1 - x0) / (2(y1 - y0)).
            long long num = (2 * (y - y0) + 1) * (x1 - x0);
            // For an edge (0, 0) to (3, 2) at row 0, num is 3 and den 4, so x is 0.75 and first is
            // ceil(2 / 8) = 1.
            long long den = 2 * (y1 - y0);
            // First pixel p with p + 0.5 >= x: p = ceil(x - 0.5) = x0 + ceil((2num - den) / 2den).
            long long first = x0 + ceilDiv(2 * num - den, 2 * den);
            xs.push_back({first, dir});
        }
        std::sort(xs.begin(), xs.end(), [](const Crossing& p, const Crossing& q) { return p.x < q.x; });
        int wind = 0;
        for (size_t k = 0; k + 1 < xs.size(); k++) {
            wind += xs[k].dir;
            // With crossings of direction 1, 1, -1, -1, winding fills all three gaps, while
            // alternate fills only the first and third.
            bool inside = mode == WINDING ? wind != 0 : (k % 2) == 0;
            if (inside && xs[k + 1].x > xs[k].x) {
                // These limits keep r - l within int even for the widest span.
                long long l = std::max<long long>(xs[k].x, INT_MIN / 2), r = std::min<long long>(xs[k + 1].x, INT_MAX / 2);
                rects.push_back({(int)l, (int)y, (int)(r - l), 1});
            }
        }
    }
    // Cairo merges the one-pixel-high spans; with no spans the result is a valid empty region.
    return cairo_region_create_rectangles(rects.data(), static_cast<int>(rects.size()));
}

}  // namespace

cairo_region_t* qw_region_get(HRGN rgn) {
    QW_GDI_LOCK;
    Region* r = regionOf(rgn);
    // The pointer is borrowed: the Region still owns it, and SetRectRgn or CombineRgn on that
    // handle destroys it.
    return r ? r->rgn : nullptr;
}

HRGN qw_region_from_cairo(cairo_region_t* owned) {
    QW_GDI_LOCK;
    return wrap(owned);
}

HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2) {
    QW_GDI_LOCK;
    cairo_rectangle_int_t r = normalized(x1, y1, x2, y2);
    return wrap(cairo_region_create_rectangle(&r));
}

HRGN WINAPI CreateRectRgnIndirect(const RECT* lprect) {
    if (!lprect) return nullptr;
    return CreateRectRgn(lprect->left, lprect->top, lprect->right, lprect->bottom);
}

HRGN WINAPI CreatePolygonRgn(const POINT* pptl, int cPoint, int iMode) {
    QW_GDI_LOCK;
    if (!pptl || cPoint < 0 || (iMode != ALTERNATE && iMode != WINDING)) return nullptr;
    if (cPoint < 3) return wrap(cairo_region_create());  // no area
    // Keep the arithmetic far from overflow: GDI coordinates are 27-bit at most.
    for (int i = 0; i < cPoint; i++)
        if (pptl[i].x < -(1 << 27) || pptl[i].x > (1 << 27) || pptl[i].y < -(1 << 27) || pptl[i].y > (1 << 27))
            return nullptr;
    return wrap(rasterisePolygon(pptl, cPoint, iMode));
}

BOOL WINAPI SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom) {
    QW_GDI_LOCK;
    Region* g = regionOf(hrgn);
    if (!g) return FALSE;
    cairo_rectangle_int_t r = normalized(left, top, right, bottom);
    cairo_region_destroy(g->rgn);
    g->rgn = cairo_region_create_rectangle(&r);
    return TRUE;
}

int WINAPI CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode) {
    QW_GDI_LOCK;
    Region* d = regionOf(hrgnDst);
    Region* a = regionOf(hrgnSrc1);
    if (!d || !a || iMode < RGN_AND || iMode > RGN_COPY) return ERROR;
    Region* b = nullptr;
    // RGN_COPY ignores hrgnSrc2, so that handle need not be valid.
    if (iMode != RGN_COPY) {
        b = regionOf(hrgnSrc2);
        if (!b) return ERROR;
    }
    // Work on a copy: the destination may also be a source.
    cairo_region_t* out = cairo_region_copy(a->rgn);
    cairo_status_t st = CAIRO_STATUS_SUCCESS;
    switch (iMode) {
    case RGN_AND: st = cairo_region_intersect(out, b->rgn); break;
    case RGN_OR: st = cairo_region_union(out, b->rgn); break;
    case RGN_XOR: st = cairo_region_xor(out, b->rgn); break;
    case RGN_DIFF: st = cairo_region_subtract(out, b->rgn); break;
    // RGN_COPY lands here: the copy of the first source is already the result.
    default: break;
    }
    if (st != CAIRO_STATUS_SUCCESS) {
        cairo_region_destroy(out);
        return ERROR;
    }
    // Released only after the operation has succeeded, so a failure leaves the destination as it
    // was.
    cairo_region_destroy(d->rgn);
    d->rgn = out;
    return regionType(out);
}

int WINAPI OffsetRgn(HRGN hrgn, int x, int y) {
    QW_GDI_LOCK;
    Region* g = regionOf(hrgn);
    if (!g) return ERROR;
    cairo_region_translate(g->rgn, x, y);
    return regionType(g->rgn);
}

BOOL WINAPI PtInRegion(HRGN hrgn, int x, int y) {
    QW_GDI_LOCK;
    Region* g = regionOf(hrgn);
    return g && cairo_region_contains_point(g->rgn, x, y);
}

BOOL WINAPI RectInRegion(HRGN hrgn, const RECT* lprect) {
    QW_GDI_LOCK;
    Region* g = regionOf(hrgn);
    if (!g || !lprect) return FALSE;
    cairo_rectangle_int_t r = normalized(lprect->left, lprect->top, lprect->right, lprect->bottom);
    if (r.width == 0 || r.height == 0) return FALSE;
    // Partial overlap counts as a hit, as well as full containment.
    return cairo_region_contains_rectangle(g->rgn, &r) != CAIRO_REGION_OVERLAP_OUT;
}

int WINAPI GetRgnBox(HRGN hrgn, LPRECT lprc) {
    QW_GDI_LOCK;
    Region* g = regionOf(hrgn);
    if (!g || !lprc) return ERROR;
    int type = regionType(g->rgn);
    // An empty region reports an all-zero box.
    cairo_rectangle_int_t e{0, 0, 0, 0};
    if (type != NULLREGION) cairo_region_get_extents(g->rgn, &e);
    *lprc = {e.x, e.y, e.x + e.width, e.y + e.height};
    return type;
}

BOOL WINAPI EqualRgn(HRGN hrgn1, HRGN hrgn2) {
    QW_GDI_LOCK;
    Region* a = regionOf(hrgn1);
    Region* b = regionOf(hrgn2);
    if (!a || !b) return ERROR;
    return cairo_region_equal(a->rgn, b->rgn) ? TRUE : FALSE;
}

BOOL WINAPI FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr) {
    QW_GDI_LOCK;
    DC* dc = lookupDC(hdc);
    Region* g = regionOf(hrgn);
    Brush* b = lookupAs<Brush>(hbr, Kind::Brush);
    if (!dc || !g || !b) return FALSE;
    // A null brush paints nothing yet counts as success.
    if (b->null) return TRUE;
    Target t;
    if (!acquire(dc, t)) return dc->type == DCType::Screen;
    int n = cairo_region_num_rectangles(g->rgn);
    for (int i = 0; i < n; i++) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(g->rgn, i, &r);
        // The offsets move region coordinates onto the target surface. Cairo's rectangles do not
        // overlap, so no pixel is filled twice.
        fillRect(t, r.x + t.ox, r.y + t.oy, r.x + r.width + t.ox, r.y + r.height + t.oy, toPixel(b->colour), 0xF0);
    }
    return TRUE;
}
