// Device contexts: window, memory and screen DCs, their state, clipping, and the
// drawing target every operation works through.
#include "gdi_internal.h"
#include "qw_seams.h"

#include <algorithm>
#include <cstring>

namespace qwgdi {

namespace {

// Creates, clips, saves and frees device contexts, and opens their pixels for drawing. A drawing
// operation calls acquire to get a Target, limits itself through contains or clipRects, reports
// its writes with touch, and the Target's destructor then publishes the touched box. A DC's
// drawing state holds counted references to its selected objects plus a clip region of its own, so
// saving, restoring and freeing must keep both balanced. Clips and paint regions are kept in
// logical coordinates and shifted to surface coordinates only in acquire.
DC* newDC(DCType type) {
    auto* dc = new DC();
    dc->type = type;
    dc->st.brush = stockBrush(WHITE_BRUSH);
    dc->st.pen = stockPen(BLACK_PEN);
    dc->st.font = stockFont(SYSTEM_FONT);
    dc->st.bitmap = type == DCType::Memory ? defaultBitmap() : nullptr;
    retainState(dc->st);
    registerObject(dc);
    return dc;
}

// Undoes newDC: each saved state holds its own references and clip copy, so these are released as
// well as the current state. The paint region goes later, in the DC destructor.
void freeDC(DC* dc) {
    for (auto& s : dc->saved) releaseState(s);
    dc->saved.clear();
    // SelectObject refuses a bitmap whose selectedInto names another DC, so this link must go
    // before the DC does.
    if (dc->st.bitmap && dc->st.bitmap->selectedInto == dc) dc->st.bitmap->selectedInto = nullptr;
    releaseState(dc->st);
    destroyObject(dc);
}

// Returns a new region the caller must destroy; the DC's own region stays in logical coordinates.
cairo_region_t* translated(const cairo_region_t* r, int dx, int dy) {
    cairo_region_t* c = cairo_region_copy(r);
    cairo_region_translate(c, dx, dy);
    return c;
}

}  // namespace

// The rectangle starts at (0, 0). A window without a surface gives an empty one.
RECT deviceBounds(DC* dc) {
    RECT r{0, 0, 0, 0};
    switch (dc->type) {
    case DCType::Memory:
        r.right = dc->st.bitmap->width;
        r.bottom = dc->st.bitmap->height;
        break;
    case DCType::Window: {
        POINT org;
        SIZE size{0, 0};
        if (qw_window_surface(dc->hwnd, &org, &size)) {
            r.right = size.cx;
            r.bottom = size.cy;
        }
        break;
    }
    case DCType::Screen: {
        int w, h;
        desktopSize(&w, &h);
        r.right = w;
        r.bottom = h;
        break;
    }
    }
    return r;
}

// On failure t.surface stays null, so valid() is false and the destructor has nothing to publish
// or free.
bool acquire(DC* dc, Target& t, bool withClip) {
    t.dc = dc;
    cairo_rectangle_int_t area{0, 0, 0, 0};
    if (dc->type == DCType::Memory) {
        Bitmap* b = dc->st.bitmap;
        // The program may have written to its bits directly since the last operation, so they are
        // copied in first. The destructor does the reverse with pushToDib.
        if (b->dib && !b->sharesSurface) b->pullFromDib();
        t.surface = cairo_surface_reference(b->surface);
        t.bmp = b;
        t.mono = b->mono;
        area = {0, 0, b->width, b->height};
    } else if (dc->type == DCType::Window) {
        POINT org{0, 0};
        SIZE size{0, 0};
        cairo_surface_t* s = qw_window_surface(dc->hwnd, &org, &size);
        // Operations address pixels through px, which only an image surface can provide.
        if (!s || cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) return false;
        t.surface = cairo_surface_reference(s);
        t.ox = org.x;
        t.oy = org.y;
        area = {org.x, org.y, size.cx, size.cy};
    } else {
        return false;  // the screen DC has no pixels of its own
    }
    // Cairo requires a flush before its pixels are accessed directly; the matching mark_dirty call
    // is in the destructor.
    cairo_surface_flush(t.surface);
    t.px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(t.surface));
    t.stride = cairo_image_surface_get_stride(t.surface) / 4;
    t.sw = cairo_image_surface_get_width(t.surface);
    t.sh = cairo_image_surface_get_height(t.surface);
    if (dc->type == DCType::Memory) {
        // 0x0 bitmaps live on a 1x1 surface; nothing of it is drawable.
        t.sw = std::min(t.sw, area.width);
        t.sh = std::min(t.sh, area.height);
    }
    // The client area may reach past the surface, so the box is their overlap. With area.x = -10,
    // width 100 and a surface 50 wide, it runs from 0 to 50.
    const int bx0 = std::max(area.x, 0), by0 = std::max(area.y, 0);
    const int bx1 = std::min(area.x + area.width, t.sw), by1 = std::min(area.y + area.height, t.sh);
    t.box = bx0 < bx1 && by0 < by1 ? cairo_rectangle_int_t{bx0, by0, bx1 - bx0, by1 - by0}
                                   : cairo_rectangle_int_t{0, 0, 0, 0};
    // Without a region, t.clip stays null and the box alone limits drawing. Otherwise the region
    // starts as the box and is only ever cut down, so it never reaches outside it.
    if (withClip && (dc->paintClip || dc->st.clip)) {
        t.clip = cairo_region_create_rectangle(&t.box);
        if (dc->paintClip) {
            cairo_region_t* p = translated(dc->paintClip, t.ox, t.oy);
            cairo_region_intersect(t.clip, p);
            cairo_region_destroy(p);
        }
        if (dc->st.clip) {
            cairo_region_t* c = translated(dc->st.clip, t.ox, t.oy);
            cairo_region_intersect(t.clip, c);
            cairo_region_destroy(c);
        }
    }
    return true;
}

// Right and bottom edges are exclusive. The cheap box test runs before the region lookup.
bool Target::contains(int x, int y) const {
    if (x < box.x || y < box.y || x >= box.x + box.width || y >= box.y + box.height) return false;
    return !clip || cairo_region_contains_point(clip, x, y);
}

// Grows one bounding box over all writes: (0,0)-(10,10) and then (20,5)-(30,15) give
// (0,0)-(30,15). Clamping to the surface matters because the destructor indexes px over this box
// without further checks.
void Target::touch(int x0, int y0, int x1, int y1) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, sw);
    y1 = std::min(y1, sh);
    if (x0 >= x1 || y0 >= y1) return;
    if (!dirty) {
        dx0 = x0, dy0 = y0, dx1 = x1, dy1 = y1;
        dirty = true;
    } else {
        dx0 = std::min(dx0, x0), dy0 = std::min(dy0, y0);
        dx1 = std::max(dx1, x1), dy1 = std::max(dy1, y1);
    }
}

// Publishes the touched box when the target goes out of scope. Monochrome reduction comes first,
// so that cairo and the DIB bits both receive the final black or white pixels. An untouched target
// only drops its references.
Target::~Target() {
    if (surface && dirty) {
        if (mono) {
            for (int y = dy0; y < dy1; y++)
                for (int x = dx0; x < dx1; x++) px[y * stride + x] = monoOf(px[y * stride + x]);
        }
        cairo_surface_mark_dirty_rectangle(surface, dx0, dy0, dx1 - dx0, dy1 - dy0);
        if (bmp && bmp->dib && !bmp->sharesSurface) bmp->pushToDib(dx0, dy0, dx1, dy1);
        if (dc && dc->type == DCType::Window) {
            // Surface coordinates -> the window's own coordinates. The surface belongs to
            // the top-level; its client origin there minus the client's offset inside
            // this window gives the window's place in the surface.
            POINT clientInWindow{0, 0};
            RECT wr{0, 0, 0, 0};
            if (ClientToScreen(dc->hwnd, &clientInWindow) && GetWindowRect(dc->hwnd, &wr)) {
                clientInWindow.x -= wr.left;
                clientInWindow.y -= wr.top;
            } else {
                clientInWindow = {0, 0};
            }
            // With the client origin at (108, 130) on the surface and at (8, 30) inside the
            // window, the window starts at (100, 100), so a touched x of 110 is reported as 10.
            int wx = ox - clientInWindow.x, wy = oy - clientInWindow.y;
            RECT r{dx0 - wx, dy0 - wy, dx1 - wx, dy1 - wy};
            qw_window_pixels_changed(dc->hwnd, &r);
        }
    }
    if (clip) cairo_region_destroy(clip);
    if (surface) cairo_surface_destroy(surface);
}

// Cuts the given rectangle by each clip rectangle and keeps the non-empty pieces. Cairo's region
// rectangles do not overlap, so an operation that combines with existing pixels meets each one
// once.
ClipRects clipRects(const Target& t, int x0, int y0, int x1, int y1) {
    ClipRects out;
    auto add = [&](const cairo_rectangle_int_t& r) {
        int a0 = std::max(x0, r.x), b0 = std::max(y0, r.y);
        int a1 = std::min(x1, r.x + r.width), b1 = std::min(y1, r.y + r.height);
        if (a0 < a1 && b0 < b1) out.push_back({a0, b0, a1 - a0, b1 - b0});
    };
    if (!t.valid() || x0 >= x1 || y0 >= y1) return out;
    if (!t.clip) {
        add(t.box);
        return out;
    }
    int n = cairo_region_num_rectangles(t.clip);
    for (int i = 0; i < n; i++) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(t.clip, i, &r);
        add(r);
    }
    return out;
}

}  // namespace qwgdi

using namespace qwgdi;

// Gives null for a window that has no surface. A paint DC takes over the window's update region,
// which the DC destructor later destroys.
HDC qw_dc_for_window(HWND hwnd, bool paintDc) {
    QW_GDI_LOCK;
    POINT org;
    SIZE size;
    if (!hwnd || !qw_window_surface(hwnd, &org, &size)) return nullptr;
    DC* dc = newDC(DCType::Window);
    dc->hwnd = hwnd;
    dc->paint = paintDc;
    if (paintDc) {
        dc->paintClip = qw_window_take_update(hwnd);
        // An empty region must stand in here, because a null paintClip means unrestricted drawing
        // to acquire.
        if (!dc->paintClip) dc->paintClip = cairo_region_create();  // nothing invalid: nothing to paint
    }
    return reinterpret_cast<HDC>(dc->handle);
}

// A null window gives a screen DC, which has bounds and state but which acquire refuses to open.
// The lock is recursive, so the nested call may take it again.
HDC WINAPI GetDC(HWND hWnd) {
    QW_GDI_LOCK;
    if (!hWnd) return reinterpret_cast<HDC>(newDC(DCType::Screen)->handle);
    return qw_dc_for_window(hWnd, false);
}

// A null hWnd skips the ownership check; otherwise it must be the window the DC was made for.
// Memory DCs are turned away with 0.
int WINAPI ReleaseDC(HWND hWnd, HDC hDC) {
    QW_GDI_LOCK;
    DC* dc = lookupDC(hDC);
    if (!dc || dc->type == DCType::Memory) return 0;
    if (hWnd && dc->hwnd != hWnd) return 0;
    freeDC(dc);
    return 1;
}

// The argument is only checked for validity; the new DC copies nothing from it and starts with the
// default 1x1 monochrome bitmap.
HDC WINAPI CreateCompatibleDC(HDC hdc) {
    QW_GDI_LOCK;
    if (hdc && !lookupDC(hdc)) return nullptr;
    return reinterpret_cast<HDC>(newDC(DCType::Memory)->handle);
}

BOOL WINAPI DeleteDC(HDC hdc) {
    QW_GDI_LOCK;
    DC* dc = lookupDC(hdc);
    if (!dc) return FALSE;
    freeDC(dc);
    return TRUE;
}

int WINAPI GetDeviceCaps(HDC hdc, int index) {
    QW_GDI_LOCK;
    DC* dc = lookupDC(hdc);
    if (!dc) return 0;
    int w, h;
    desktopSize(&w, &h);
    // A memory DC answers for the screen it is compatible with.
    switch (index) {
    case HORZRES:
    case DESKTOPHORZRES: return w;
    case VERTRES:
    case DESKTOPVERTRES: return h;
    // An inch is 25.4 mm, so w / 96 * 25.4 is w * 254 / 960 in integers: 1920 pixels give 508.
    case HORZSIZE: return w * 254 / 960;  // millimetres at 96 dpi
    case VERTSIZE: return h * 254 / 960;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return 0;
    case COLORRES: return 24;
    case VERTREFRESH: return 60;
    default: return 0;
    }
}

// Returns the new depth of the stack, which is the 1-based level RestoreDC accepts.
int WINAPI SaveDC(HDC hdc) {
    QW_GDI_LOCK;
    DC* dc = lookupDC(hdc);
    if (!dc) return 0;
    DCState s = dc->st;
    // releaseState destroys a state's clip, so the saved state needs its own copy; a shared
    // pointer would be destroyed twice.
    if (s.clip) s.clip = cairo_region_copy(s.clip);
    retainState(s);
    dc->saved.push_back(s);
    return static_cast<int>(dc->saved.size());
}

BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC) {
    QW_GDI_LOCK;
    DC* dc = lookupDC(hdc);
    if (!dc) return FALSE;
    int n = static_cast<int>(dc->saved.size());
    // With three saved states, -1 means level 3 and -3 level 1; -4 gives 0 and is rejected, as is
    // an nSavedDC of 0.
    int target = nSavedDC < 0 ? n + nSavedDC + 1 : nSavedDC;  // negative: relative to the newest
    if (target < 1 || target > n) return FALSE;
    DCState s = dc->saved[target - 1];
    // Levels above the target are discarded and must drop their references. The target's own entry
    // is removed by the resize without a release, because its references move into dc->st.
    for (int i = target; i < n; i++) releaseState(dc->saved[i]);
    dc->saved.resize(target - 1);
    Bitmap* oldBmp = dc->st.bitmap;
    releaseState(dc->st);
    dc->st = s;  // takes over the saved state's references
    if (oldBmp != dc->st.bitmap) {
        if (oldBmp && oldBmp->selectedInto == dc) oldBmp->selectedInto = nullptr;
        // The stock bitmap can be in many DCs at once, so it never records an owner.
        if (dc->st.bitmap && !dc->st.bitmap->stock) dc->st.bitmap->selectedInto = dc;
    }
    return TRUE;
}

// Generates a Set/Get pair for a plain state field. The setter stores the value unchecked and
// returns the previous one; both return fail for an unknown handle.
#define QW_DC_SETTER(ret, name, field, type, fail)  \
    ret WINAPI Set##name(HDC hdc, type value) {     \
        QW_GDI_LOCK;                                \
        DC* dc = lookupDC(hdc);                     \
        if (!dc) return fail;                       \
        ret old = (ret)dc->st.field;                \
        dc->st.field = value;                       \
        return old;                                 \
    }                                               \
    ret WINAPI Get##name(HDC hdc) {                 \
        QW_GDI_LOCK;                                \
        DC* dc = lookupDC(hdc);                     \
        return dc ? (ret)dc->st.field : fail;       \
    }

QW_DC_SETTER(COLORREF, BkColor, bkColour, COLORREF, CLR_INVALID)
QW_DC_SETTER(COLORREF, TextColor, textColour, COLORREF, CLR_INVALID)
QW_DC_SETTER(UINT, TextAlign, textAlign, UINT, GDI_ERROR)

int WINAPI SetBkMode(HDC hdc, int mode) {
    QW_GDI_LOCK;
    DC* dc = lookupDC(hdc);
    // Both valid modes are non-zero, so 0 can signal failure; a rejected mode leaves the old one
    // in place.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int old = dc->st.bkMode;
    dc->st.bkMode = mode;
    return old;
}

int WINAPI GetBkMode(HDC hdc) {
    QW_GDI_LOCK;
    DC* dc = lookupDC(hdc);
    return dc ? dc->st.bkMode : 0;
}

int WINAPI SetStretchBltMode(HDC hdc, int mode) {
    QW_GDI_LOCK;
    DC* dc = lookupDC(hdc);
    if (!dc || mode < BLACKONWHITE || mode > HALFTONE) return 0;
    int old = dc->st.stretchMode;
    dc->st.stretchMode = mode;
    return old;
}

int WINAPI GetStretchBltMode(HDC hdc) {
    QW_GDI_LOCK;
    DC* dc = lookupDC(hdc);
    return dc ? dc->st.stretchMode : 0;
}

// ---- Clipping ----

namespace {

// Type of the clip as it applies to the device.
int effectiveClipType(DC* dc) {
    RECT b = deviceBounds(dc);
    cairo_rectangle_int_t br{b.left, b.top, b.right - b.left, b.bottom - b.top};
    // Everything here is in logical coordinates, so nothing needs shifting. A missing clip counts
    // as the whole device, and the work is done on a copy to leave the DC's clip unchanged.
    cairo_region_t* r = dc->st.clip ? cairo_region_copy(dc->st.clip) : cairo_region_create_rectangle(&br);
    cairo_region_intersect_rectangle(r, &br);
    if (dc->paintClip) cairo_region_intersect(r, dc->paintClip);
    int type = regionType(r);
    cairo_region_destroy(r);
    return type;
}

// The caller owns the result and may modify it or store it as the new clip. The paint region is
// not included.
cairo_region_t* currentClipOrDevice(DC* dc) {
    if (dc->st.clip) return cairo_region_copy(dc->st.clip);
    RECT b = deviceBounds(dc);
    cairo_rectangle_int_t br{b.left, b.top, b.right - b.left, b.bottom - b.top};
    return cairo_region_create_rectangle(&br);
}

// Corners may come in any order, while a cairo rectangle needs non-negative extents: (30, 5, 10,
// 20) becomes x 10, y 5, width 20, height 15.
cairo_rectangle_int_t normRect(int l, int t, int r, int b) {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    return {l, t, r - l, b - t};
}

}  // namespace

int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn) {
    QW_GDI_LOCK;
    DC* dc = lookupDC(hdc);
    if (!dc) return ERROR;
    if (!hrgn) {
        if (dc->st.clip) cairo_region_destroy(dc->st.clip);
        dc->st.clip = nullptr;
        return effectiveClipType(dc);
    }
    cairo_region_t* r = qw_region_get(hrgn);
    // Checked before the old clip is destroyed, so a bad region handle leaves the DC's clip as it
    // was.
    if (!r) return ERROR;
    if (dc->st.clip) cairo_region_destroy(dc->st.clip);
    dc->st.clip = cairo_region_copy(r);  // the DC keeps a copy; the program keeps its region
    return effectiveClipType(dc);
}

// Without a clip, the device bounds at this moment become the starting region: on a 100x100
// bitmap, (50, 50, 200, 200) leaves a 50x50 clip at (50, 50).
int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    QW_GDI_LOCK;
    DC* dc = lookupDC(hdc);
    if (!dc) return ERROR;
    cairo_region_t* r = currentClipOrDevice(dc);
    cairo_rectangle_int_t rc = normRect(left, top, right, bottom);
    cairo_region_intersect_rectangle(r, &rc);
    if (dc->st.clip) cairo_region_destroy(dc->st.clip);
    dc->st.clip = r;
    return effectiveClipType(dc);
}

// Cutting a hole can split the clip: removing the middle of a single rectangle leaves four pieces,
// reported as COMPLEXREGION.
int WINAPI ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    QW_GDI_LOCK;
    DC* dc = lookupDC(hdc);
    if (!dc) return ERROR;
    cairo_region_t* r = currentClipOrDevice(dc);
    cairo_rectangle_int_t rc = normRect(left, top, right, bottom);
    cairo_region_subtract_rectangle(r, &rc);
    if (dc->st.clip) cairo_region_destroy(dc->st.clip);
    // Ownership of r passes to the DC, so it is not destroyed here.
    dc->st.clip = r;
    return effectiveClipType(dc);
}

// Measures what can really be drawn: the clip cut by the device bounds and the paint region. An
// empty result gives an all-zero rectangle and NULLREGION.
int WINAPI GetClipBox(HDC hdc, LPRECT lprect) {
    QW_GDI_LOCK;
    DC* dc = lookupDC(hdc);
    if (!dc || !lprect) return ERROR;
    cairo_region_t* r = currentClipOrDevice(dc);
    RECT b = deviceBounds(dc);
    cairo_rectangle_int_t br{b.left, b.top, b.right - b.left, b.bottom - b.top};
    cairo_region_intersect_rectangle(r, &br);
    if (dc->paintClip) cairo_region_intersect(r, dc->paintClip);
    int type = regionType(r);
    cairo_rectangle_int_t e{0, 0, 0, 0};
    if (type != NULLREGION) cairo_region_get_extents(r, &e);
    *lprect = {e.x, e.y, e.x + e.width, e.y + e.height};
    cairo_region_destroy(r);
    return type;
}

// Reports only the clip set by the program, not the paint region. With no clip it returns 0 and
// leaves hrgn's contents alone; -1 means a bad handle.
int WINAPI GetClipRgn(HDC hdc, HRGN hrgn) {
    QW_GDI_LOCK;
    DC* dc = lookupDC(hdc);
    cairo_region_t* dst = qw_region_get(hrgn);
    if (!dc || !dst) return -1;
    if (!dc->st.clip) return 0;
    cairo_region_t* empty = cairo_region_create();
    // The region is rewritten in place because the program's handle refers to this very object.
    cairo_region_intersect(dst, empty);  // empty it, then copy
    cairo_region_destroy(empty);
    cairo_region_union(dst, dc->st.clip);
    return 1;
}
