// Update regions, BeginPaint/EndPaint, the window surfaces and the non-client frame.
#include "wnd_internal.h"

#include "qw_hooks.h"

#include <pango/pangocairo.h>

#include <algorithm>

namespace qwwnd {

namespace {

// Collects damage for each window as a region in client coordinates and turns it into painting on
// one cairo surface per top-level window, which its children share. Invalidation runs down through
// the visible children, and updating sends the paint messages parent first, so children draw over
// what the parent repainted. BeginPaint and EndPaint bracket the client painting, while the frame
// is drawn separately, clipped away from the client area. Finished pixels are reported to the
// driver in surface coordinates. A handler may destroy its window, so the handle is looked up
// again after a message is sent.
cairo_rectangle_int_t toCairo(const RECT& r) {
    return cairo_rectangle_int_t{r.left, r.top, std::max<int>(0, r.right - r.left), std::max<int>(0, r.bottom - r.top)};
}

RECT clientSize(const Window* w) {
    RECT c = ncLayout(w).client;
    return RECT{0, 0, c.right - c.left, c.bottom - c.top};
}

// False when the client area covers the whole window; such windows have no frame to mark or paint.
bool hasNonClient(const Window* w) {
    RECT c = ncLayout(w).client;
    return c.left > 0 || c.top > 0 || c.right < w->rect.right - w->rect.left || c.bottom < w->rect.bottom - w->rect.top;
}

void setColour(cairo_t* cr, int sysColour) {
    DWORD c = GetSysColor(sysColour);
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

void fill(cairo_t* cr, const RECT& r, int sysColour) {
    // Skips empty and inverted rectangles; cairo would still paint one with a negative width,
    // mirrored.
    if (r.right <= r.left || r.bottom <= r.top) return;
    setColour(cr, sysColour);
    cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_fill(cr);
}

// Draws a one-pixel bevel inside the rectangle. The top and left lines stop a pixel short, so the
// bottom-left and top-right corners take the bottomRight colour.
void frame(cairo_t* cr, const RECT& r, int topLeft, int bottomRight) {
    if (r.right - r.left < 2 || r.bottom - r.top < 2) return;
    fill(cr, RECT{r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    fill(cr, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
    fill(cr, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    fill(cr, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

void arrow(cairo_t* cr, const RECT& r, int dir) {  // 0 up, 1 down, 2 left, 3 right
    fill(cr, r, COLOR_BTNFACE);
    frame(cr, r, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
    double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    setColour(cr, COLOR_BTNTEXT);
    switch (dir) {
        case 0: cairo_move_to(cr, cx - 3.5, cy + 2); cairo_line_to(cr, cx + 3.5, cy + 2); cairo_line_to(cr, cx, cy - 2); break;
        case 1: cairo_move_to(cr, cx - 3.5, cy - 2); cairo_line_to(cr, cx + 3.5, cy - 2); cairo_line_to(cr, cx, cy + 2); break;
        case 2: cairo_move_to(cr, cx + 2, cy - 3.5); cairo_line_to(cr, cx + 2, cy + 3.5); cairo_line_to(cr, cx - 2, cy); break;
        default: cairo_move_to(cr, cx - 2, cy - 3.5); cairo_line_to(cr, cx - 2, cy + 3.5); cairo_line_to(cr, cx + 2, cy); break;
    }
    cairo_close_path(cr);
    cairo_fill(cr);
}

void scrollBar(cairo_t* cr, const RECT& r, bool vertical) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    fill(cr, r, COLOR_SCROLLBAR);
    if (vertical) {
        // Buttons are square unless the bar is too short for two: 16 wide and 200 high gives 16,
        // but 20 high gives 10, so they never overlap.
        int s = std::min<int>(r.right - r.left, (r.bottom - r.top) / 2);
        arrow(cr, RECT{r.left, r.top, r.right, r.top + s}, 0);
        arrow(cr, RECT{r.left, r.bottom - s, r.right, r.bottom}, 1);
    } else {
        int s = std::min<int>(r.bottom - r.top, (r.right - r.left) / 2);
        arrow(cr, RECT{r.left, r.top, r.left + s, r.bottom}, 2);
        arrow(cr, RECT{r.right - s, r.top, r.right, r.bottom}, 3);
    }
}

}  // namespace

// Adds a client rectangle, or the whole client area for null, to the update region. The erase mark
// is only ever set here, so a later call without erase doesn't cancel an earlier one.
void invalidate(Window* w, const RECT* rect, bool erase, bool children) {
    RECT client = clientSize(w);
    RECT r = client;
    // Damage wholly outside the client area is dropped here, before the children are looked at.
    if (rect && !IntersectRect(&r, rect, &client)) return;
    if (!w->update) w->update = cairo_region_create();
    cairo_rectangle_int_t cr = toCairo(r);
    cairo_region_union_rectangle(w->update, &cr);
    if (erase) w->erasePending = true;
    if (!children) return;
    // Children share the surface: what the parent repaints, they paint again over it.
    for (Window* c : w->children) {
        if (!c->visible()) continue;
        RECT inter;
        if (!IntersectRect(&inter, &r, &c->rect)) continue;
        RECT cc = ncLayout(c).client;
        // Moves the area from the parent's client to the child's. With the child at (30, 20) and
        // its client at (2, 2) inside it, (40, 30, 60, 50) becomes (8, 8, 28, 28).
        OffsetRect(&inter, -c->rect.left - cc.left, -c->rect.top - cc.top);
        // Marked before the recursive call, which returns early when just the child's frame was
        // hit.
        if (hasNonClient(c)) c->ncPaintPending = true;
        invalidate(c, &inter, erase, true);
    }
}

void invalidateWindowArea(Window* parent, const RECT& rectInParentClient) {
    invalidate(parent, &rectInParentClient, true, true);
}

void invalidateAll(Window* w) {
    if (hasNonClient(w)) w->ncPaintPending = true;
    // Children are left out here because the loop below marks each visible one in full, frame
    // included.
    invalidate(w, nullptr, true, false);
    for (Window* c : w->children)
        if (c->visible()) invalidateAll(c);
}

void paintNonClient(Window* w) {
    if (!hasNonClient(w)) return;
    Window* top = toplevelOf(w);
    ensureSurface(top);
    NcLayout l = ncLayout(w);
    POINT o = windowOriginInSurface(w);
    int W = w->rect.right - w->rect.left, H = w->rect.bottom - w->rect.top;
    cairo_t* cr = cairo_create(top->surface);
    cairo_translate(cr, o.x, o.y);
    cairo_rectangle(cr, 0, 0, W, H);
    cairo_rectangle(cr, l.client.left, l.client.top, l.client.right - l.client.left, l.client.bottom - l.client.top);
    // The client rectangle lies inside the window rectangle, so under the even-odd rule it becomes
    // a hole in the clip. The fills below can then cover the full window without touching client
    // pixels.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr);
    // Back to the default rule for the shapes drawn from here on.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    RECT all{0, 0, W, H};
    int b = l.border;
    if (b > 0) {
        // A frame one pixel thick is a plain line; a thicker one gets a raised bevel of two nested
        // frames.
        if (b == 1) {
            fill(cr, all, COLOR_WINDOWFRAME);
        } else {
            fill(cr, all, COLOR_BTNFACE);
            frame(cr, all, COLOR_3DLIGHT, COLOR_3DDKSHADOW);
            RECT in{1, 1, W - 1, H - 1};
            frame(cr, in, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
        }
    }
    bool active = GetActiveWindow() == toplevelOf(w)->handle;
    if (l.caption.right > l.caption.left) {
        fill(cr, l.caption, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        // Window text is held as GBK, while Pango takes UTF-8.
        std::string utf8 = qw_gbk_to_utf8(w->text.c_str(), w->text.size());
        PangoLayout* layout = pango_cairo_create_layout(cr);
        PangoFontDescription* fd = pango_font_description_from_string("Sans 9");
        pango_layout_set_font_description(layout, fd);
        pango_layout_set_text(layout, utf8.c_str(), (int)utf8.size());
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        int textRight = l.closeBox.right > l.closeBox.left ? l.closeBox.left - 2 : l.caption.right - 2;
        // Clamped because Pango takes a width of -1 as unlimited, which would turn the ellipsis
        // off. With the caption starting at 3 and the close box at 180, the text gets 178 - 3 - 4
        // = 171 pixels.
        pango_layout_set_width(layout, std::max(0, (int)(textRight - l.caption.left - 4)) * PANGO_SCALE);
        int tw, th;
        pango_layout_get_pixel_size(layout, &tw, &th);
        setColour(cr, active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT);
        cairo_move_to(cr, l.caption.left + 4, l.caption.top + (l.caption.bottom - l.caption.top - th) / 2.0);
        pango_cairo_show_layout(cr, layout);
        pango_font_description_free(fd);
        g_object_unref(layout);
        if (l.closeBox.right > l.closeBox.left) {
            RECT c = l.closeBox;
            fill(cr, c, COLOR_BTNFACE);
            frame(cr, c, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW);
            // A class with CS_NOCLOSE still shows the box, but with a grey cross.
            setColour(cr, (w->cls && (w->cls->style & CS_NOCLOSE)) ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
            cairo_set_line_width(cr, 1.5);
            double m = 4;
            cairo_move_to(cr, c.left + m, c.top + m);
            cairo_line_to(cr, c.right - m, c.bottom - m);
            cairo_move_to(cr, c.right - m, c.top + m);
            cairo_line_to(cr, c.left + m, c.bottom - m);
            cairo_stroke(cr);
        }
    }
    if (l.menuBar.right > l.menuBar.left) {
        // The background goes one row below the menu bar, while the hook is given the bar's own
        // rectangle.
        RECT bar{l.menuBar.left, l.menuBar.top, l.menuBar.right, l.menuBar.bottom + 1};
        fill(cr, bar, COLOR_MENU);
        if (g_menuHooks && g_menuHooks->paintBar) g_menuHooks->paintBar(w->handle, w->menu, cr, &l.menuBar);
    }
    if (l.edge == 2) {
        RECT e{l.client.left - 2, l.client.top - 2, l.client.right + 2, l.client.bottom + 2};
        // The sunken edge encloses the scroll bars too: a client ending at 184 with a bar from 184
        // to 200 puts the right side of the edge at 202.
        if (l.vscroll.right > l.vscroll.left) e.right = l.vscroll.right + 2;
        if (l.hscroll.bottom > l.hscroll.top) e.bottom = l.hscroll.bottom + 2;
        frame(cr, e, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
        RECT i{e.left + 1, e.top + 1, e.right - 1, e.bottom - 1};
        frame(cr, i, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
    } else if (l.edge == 1) {
        RECT e{l.client.left - 1, l.client.top - 1, l.client.right + 1, l.client.bottom + 1};
        frame(cr, e, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
    }
    // Absent bars have empty rectangles, which scrollBar ignores.
    scrollBar(cr, l.vscroll, true);
    scrollBar(cr, l.hscroll, false);
    // With both bars present, the square between their ends belongs to neither and is filled here.
    if (l.vscroll.right > l.vscroll.left && l.hscroll.right > l.hscroll.left)
        fill(cr, RECT{l.vscroll.left, l.hscroll.top, l.vscroll.right, l.hscroll.bottom}, COLOR_BTNFACE);
    cairo_destroy(cr);
    cairo_surface_flush(top->surface);
    RECT whole{0, 0, W, H};
    qw_window_pixels_changed(w->handle, &whole);
}

// While null, a menu bar gets its background but no items.
const QwMenuHooks* g_menuHooks = nullptr;

}  // namespace qwwnd

using namespace qwwnd;

void qw_set_menu_hooks(const QwMenuHooks* hooks) {
    static QwMenuHooks copy;
    if (hooks) {
        copy = *hooks;
        g_menuHooks = &copy;
    } else {
        g_menuHooks = nullptr;
    }
}

// Returns the surface of the top-level window, shared with its other children, and the place of
// this window's client area in it. The caller must keep its drawing within origin and size, and
// must not destroy the surface, which the window still holds.
cairo_surface_t* qw_window_surface(HWND hwnd, POINT* origin, SIZE* size) {
    Window* w = get(hwnd);
    if (!w || isDesktop(w)) return nullptr;
    Window* top = toplevelOf(w);
    ensureSurface(top);
    POINT o = windowOriginInSurface(w);
    RECT c = ncLayout(w).client;
    // A window at (10, 20) in the surface with its client at (4, 23) gives (14, 43).
    if (origin) *origin = POINT{o.x + c.left, o.y + c.top};
    if (size) *size = SIZE{c.right - c.left, c.bottom - c.top};
    return top->surface;
}

// The rectangle is in window coordinates, not client ones; null means the whole window.
void qw_window_pixels_changed(HWND hwnd, const RECT* rect) {
    Window* w = get(hwnd);
    if (!w || isDesktop(w)) return;
    Window* top = toplevelOf(w);
    POINT o = windowOriginInSurface(w);
    RECT r = rect ? *rect : RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    OffsetRect(&r, o.x, o.y);
    const QwDriver* d = qw_driver();
    // The driver knows top-level windows, so it gets that handle with the rectangle in surface
    // coordinates. Nothing is reported while the top-level is hidden.
    if (d && d->pixelsChanged && top->visible()) d->pixelsChanged(top->handle, &r);
}

// Hands the region over: the window forgets it and the caller must destroy it. An empty region is
// freed here, so a non-null result has something to paint.
cairo_region_t* qw_window_take_update(HWND hwnd) {
    Window* w = get(hwnd);
    if (!w) return nullptr;
    cairo_region_t* r = w->update;
    w->update = nullptr;
    if (r && cairo_region_is_empty(r)) {
        cairo_region_destroy(r);
        r = nullptr;
    }
    return r;
}

BOOL WINAPI InvalidateRect(HWND h, const RECT* r, BOOL erase) {
    if (!h) {
        // A null handle marks every top-level window with its frame and visible children, and
        // erases whatever the erase argument says.
        for (Window* t : topLevels()) invalidateAll(t);
        return TRUE;
    }
    Window* w = getOrFail(h);
    if (!w) return FALSE;
    invalidate(w, r, erase != 0, true);
    return TRUE;
}

BOOL WINAPI InvalidateRgn(HWND h, HRGN rgn, BOOL erase) {
    Window* w = getOrFail(h);
    if (!w) return FALSE;
    if (!rgn) return InvalidateRect(h, nullptr, erase);
    cairo_region_t* src = qw_region_get(rgn);
    if (!src) return FALSE;
    // Added piece by piece, so gaps in the region don't become damage as its bounding box would.
    for (int i = 0, n = cairo_region_num_rectangles(src); i < n; i++) {
        cairo_rectangle_int_t c;
        cairo_region_get_rectangle(src, i, &c);
        RECT r{c.x, c.y, c.x + c.width, c.y + c.height};
        invalidate(w, &r, erase != 0, true);
    }
    return TRUE;
}

// Removes damage from this window alone; children keep their own regions.
BOOL WINAPI ValidateRect(HWND h, const RECT* r) {
    Window* w = getOrFail(h);
    if (!w) return FALSE;
    if (!w->update) return TRUE;
    if (!r) {
        cairo_region_destroy(w->update);
        w->update = nullptr;
        w->erasePending = false;
        return TRUE;
    }
    cairo_rectangle_int_t c = toCairo(*r);
    cairo_region_subtract_rectangle(w->update, &c);
    // The erase mark goes once no damage is left, otherwise the next unrelated damage would
    // inherit it.
    if (cairo_region_is_empty(w->update)) w->erasePending = false;
    return TRUE;
}

BOOL WINAPI ValidateRgn(HWND h, HRGN rgn) {
    Window* w = getOrFail(h);
    if (!w) return FALSE;
    if (!rgn) return ValidateRect(h, nullptr);
    cairo_region_t* src = qw_region_get(rgn);
    if (!src) return FALSE;
    if (w->update) {
        cairo_region_subtract(w->update, src);
        if (cairo_region_is_empty(w->update)) w->erasePending = false;
    }
    return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND h, LPRECT r, BOOL) {
    Window* w = getOrFail(h);
    if (!w) return FALSE;
    RECT box{0, 0, 0, 0};
    if (w->update && !cairo_region_is_empty(w->update)) {
        cairo_rectangle_int_t e;
        // The bounding box, not the exact shape: squares of 10 at (0, 0) and (90, 90) give (0, 0,
        // 100, 100). The region itself stays in place.
        cairo_region_get_extents(w->update, &e);
        box = RECT{e.x, e.y, e.x + e.width, e.y + e.height};
    }
    if (r) *r = box;
    return !IsRectEmpty(&box);
}

HDC WINAPI BeginPaint(HWND h, LPPAINTSTRUCT ps) {
    Window* w = getOrFail(h);
    if (!w || !ps) return nullptr;
    memset(ps, 0, sizeof *ps);
    if (w->ncPaintPending) {
        // Cleared before sending, so a request made while the frame is being painted isn't lost.
        w->ncPaintPending = false;
        send(w, WM_NCPAINT, 1, 0);
        if (!(w = get(h))) return nullptr;
    }
    RECT box{0, 0, 0, 0};
    // Read before the DC is made, since the DC may take the region over and leave none to measure.
    if (w->update && !cairo_region_is_empty(w->update)) {
        cairo_rectangle_int_t e;
        cairo_region_get_extents(w->update, &e);
        box = RECT{e.x, e.y, e.x + e.width, e.y + e.height};
    }
    bool erase = w->erasePending;
    w->erasePending = false;
    HDC dc = qw_dc_for_window(h, true);
    if (!(w = get(h))) return dc;
    if (w->update) {  // the DC did not take it over
        // Left in place, this damage would make the next update send WM_PAINT again.
        cairo_region_destroy(w->update);
        w->update = nullptr;
    }
    ps->hdc = dc;
    ps->rcPaint = box;
    ps->fErase = FALSE;
    // A zero answer means nobody erased the background, so fErase tells the program to do it.
    if (erase && dc) ps->fErase = send(w, WM_ERASEBKGND, (WPARAM)dc, 0) ? FALSE : TRUE;
    if ((w = get(h))) w->inPaint = true;
    return dc;
}

BOOL WINAPI EndPaint(HWND h, const PAINTSTRUCT* ps) {
    if (!ps) return FALSE;
    Window* w = get(h);
    // Done even when the window is gone, so the DC is still released.
    if (ps->hdc) ReleaseDC(h, ps->hdc);
    if (!w) return TRUE;
    w->inPaint = false;
    RECT c = ncLayout(w).client;
    RECT r = ps->rcPaint;
    // rcPaint is in client coordinates, while the report expects window coordinates.
    OffsetRect(&r, c.left, c.top);
    if (!IsRectEmpty(&r)) qw_window_pixels_changed(h, &r);
    return TRUE;
}

static void updateTree(HWND h) {
    Window* w = get(h);
    if (!w || !reallyVisible(w)) return;
    // Handles damage to the frame alone. If the client is damaged too, the mark is left for
    // BeginPaint, which sends WM_NCPAINT itself.
    if (w->ncPaintPending && !(w->update && !cairo_region_is_empty(w->update))) {
        w->ncPaintPending = false;
        send(w, WM_NCPAINT, 1, 0);
        if (!(w = get(h))) return;
    }
    if (w->update && !cairo_region_is_empty(w->update)) {
        send(w, WM_PAINT, 0, 0);
        if (!(w = get(h))) return;
    }
    // Handles are collected first because a paint handler may create, destroy or reorder children;
    // a handle that has died is skipped by the lookup on entry. The order is bottom to top, so
    // upper siblings end up over lower ones on the shared surface.
    std::vector<HWND> kids;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) kids.push_back((*it)->handle);
    for (HWND k : kids) updateTree(k);
}

// TRUE says just that the handle was valid; a hidden window or one without damage gives it too.
BOOL WINAPI UpdateWindow(HWND h) {
    if (!getOrFail(h)) return FALSE;
    updateTree(h);
    return TRUE;
}
