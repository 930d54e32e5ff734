// Window classes and windows: creation, destruction, geometry, z-order, visibility,
// activation, focus, capture, text, window longs, regions.
#include "controls/ctl_internal.h"
#include "wnd_internal.h"
#include "controls/qw_icon.h"

#include <algorithm>
#include <cstring>

namespace qwwnd {

namespace {

// Maps handle values to live windows and is the one test of whether a window still exists. Message
// handlers and driver callbacks can destroy windows, so code here keeps the HWND and calls get(h)
// again after each send instead of trusting an old pointer. The pointers are raw: freeWindow
// removes the entry and deletes the object, while the desktop entry points at a static.
std::map<uintptr_t, Window*> g_windows;
uintptr_t g_nextHandle = 0x10020;
std::vector<std::unique_ptr<WndClass>> g_classes;
ATOM g_nextAtom = 0xC000;
// Z-order of the top-level windows with the front element on top. Windows with the topmost flag
// form a band at the start, and placeTop keeps that band together. Child windows are not listed
// here; they sit in their parent's children list, in the same front-is-top order.
std::vector<Window*> g_topLevels;
// Active, focus and capture windows are kept as handles, not pointers, so a stale value can be
// detected with get(). freeWindow clears them when their window goes.
HWND g_active = nullptr;
HWND g_focus = nullptr;
HWND g_capture = nullptr;
// Counts overlapped windows created with a default position, so that CreateWindowExA can stagger
// them.
int g_defaultPosCount = 0;

// Case is folded for ASCII bytes alone; bytes from 0x80 up must match exactly, so the result for
// them does not depend on the C locale. "Button" equals "BUTTON", and strings of different length
// fail at once.
bool sameNoCase(const std::string& a, const char* b) {
    size_t n = strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; i++) {
        unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
        if (x < 0x80 && y < 0x80) {
            if (tolower(x) != tolower(y)) return false;
        } else if (x != y) {
            return false;
        }
    }
    return true;
}

// Handles rise by 4 from 0x10020, then 0x10024 and so on, and are not handed out again after a
// window dies. A stale handle held by the program therefore fails the lookup instead of reaching a
// newer window.
HWND newHandle() {
    HWND h = (HWND)g_nextHandle;
    g_nextHandle += 4;
    return h;
}

// The desktop is one static Window, registered on first use so that get() finds it like any other.
// It has no class and is in no z-order list, and it must never reach freeWindow, which would
// delete it.
Window* desktopObject() {
    static Window d;
    if (!d.handle) {
        d.handle = newHandle();
        d.style = WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_POPUP;
        d.text = "";
        g_windows[(uintptr_t)d.handle] = &d;
    }
    return &d;
}

// Reads the screen size again on each call, so a changed desktop size is picked up. The 1920 by
// 1080 rectangle stands when there is no driver or it has no desktopRect callback.
Window* makeDesktop() {
    Window* d = desktopObject();
    RECT r{0, 0, 1920, 1080};
    if (qw_driver() && qw_driver()->desktopRect) qw_driver()->desktopRect(&r);
    d->rect = r;
    return d;
}

int clampSize(int v) { return v < 0 ? 0 : v; }

// Takes the window out of whichever list holds it. For a child this goes through w->parent, so the
// parent must still be alive; that is why the destroy paths free children before their parents.
void removeFromZ(Window* w) {
    auto& list = w->isChild() ? w->parent->children : g_topLevels;
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
}

// Top of its band: topmost windows above all others.
void placeTop(Window* w) {
    // Children have no topmost band: the window just goes to the front of its siblings.
    if (w->isChild()) {
        auto& list = w->parent->children;
        list.erase(std::remove(list.begin(), list.end(), w), list.end());
        list.insert(list.begin(), w);
        return;
    }
    removeFromZ(w);
    // Finds the insertion point. With two topmost windows at positions 0 and 1, a normal window
    // goes in at 2, just under the band, while a topmost window goes in at 0.
    size_t at = 0;
    if (!w->topmost())
        while (at < g_topLevels.size() && g_topLevels[at]->topmost()) at++;
    g_topLevels.insert(g_topLevels.begin() + at, w);
    // Owned windows stay above their owner.
    std::vector<Window*> owned;
    for (Window* t : g_topLevels)
        if (t != w && t->owner == w->handle) owned.push_back(t);
    for (Window* o : owned) {
        removeFromZ(o);
        auto it = std::find(g_topLevels.begin(), g_topLevels.end(), w);
        g_topLevels.insert(it, o);
    }
}

void placeBottom(Window* w) {
    auto& list = w->isChild() ? w->parent->children : g_topLevels;
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
    list.push_back(w);
}

// Puts w directly below the given window. When that window is null, is w itself or is not in the
// same list, such as a window with another parent, the z-order is left unchanged.
void placeAfter(Window* w, Window* after) {
    auto& list = w->isChild() ? w->parent->children : g_topLevels;
    if (!after || after == w || std::find(list.begin(), list.end(), after) == list.end()) return;
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
    // The position is looked up again after the erase, since removing w shifts the elements and
    // invalidates iterators.
    auto it = std::find(list.begin(), list.end(), after);
    list.insert(it + 1, w);
}

// Final release of a window, with no messages sent. It drops the z-order entry and the handle,
// lowers the class count that UnregisterClassA checks, and releases the surface, update region and
// window region the window owns. Its children must be freed already, because they reach their list
// through w->parent.
void freeWindow(Window* w) {
    removeFromZ(w);
    g_windows.erase((uintptr_t)w->handle);
    if (w->cls) w->cls->windows--;
    if (w->surface) cairo_surface_destroy(w->surface);
    if (w->update) cairo_region_destroy(w->update);
    if (w->region) DeleteObject(w->region);
    if (g_active == w->handle) g_active = nullptr;
    if (g_focus == w->handle) g_focus = nullptr;
    if (g_capture == w->handle) g_capture = nullptr;
    delete w;
}

// Packs signed coordinates into the two words of an LPARAM. The cast through SHORT keeps negative
// values readable to the receiver: -32000 is stored as 0x8300 and comes back as -32000 when read
// as a SHORT.
LPARAM pointParam(LONG x, LONG y) { return MAKELPARAM((WORD)(SHORT)x, (WORD)(SHORT)y); }

// The rectangles the program sees (a minimized window sits at -32000 with no client area).
RECT publicWindowRect(const Window* w) {
    // w->rect of a minimized window keeps the place it will be restored to, so the iconic position
    // is made up here instead of being stored.
    if (w->minimized() && !w->isChild()) {
        int cx = GetSystemMetrics(SM_CXMINIMIZED), cy = GetSystemMetrics(SM_CYMINIMIZED);
        return RECT{-32000, -32000, -32000 + cx, -32000 + cy};
    }
    return w->rect;
}

// Sends WM_DESTROY from the top down: the window first, then its children, while all handles are
// still valid. Nothing is freed in this pass; ncDestroyTree does that afterwards.
void sendDestroyTree(HWND h) {
    Window* w = get(h);
    if (!w) return;
    send(w, WM_DESTROY, 0, 0);
    w = get(h);
    if (!w) return;
    // Handles are copied because a WM_DESTROY handler may destroy siblings and change the children
    // list. Ones that are gone by their turn fail get() and are skipped.
    std::vector<HWND> kids;
    for (Window* c : w->children) kids.push_back(c->handle);
    for (HWND k : kids) {
        Window* c = get(k);
        // Marking the child first makes a DestroyWindow call on it from its own handler return at
        // once instead of starting a second teardown.
        if (c) c->destroying = true;
        sendDestroyTree(k);
    }
}

// Second pass of destruction, from the bottom up: children get WM_NCDESTROY and are freed before
// their parent, so w->parent is still valid whenever a child is removed from its list.
void ncDestroyTree(HWND h) {
    Window* w = get(h);
    if (!w) return;
    std::vector<HWND> kids;
    for (Window* c : w->children) kids.push_back(c->handle);
    for (HWND k : kids) ncDestroyTree(k);
    w = get(h);
    if (!w) return;
    // Timers and queued messages are dropped before WM_NCDESTROY is sent.
    killWindowTimers(h);
    dropWindowMessages(h);
    if (w->isChild()) notifyChild(w, QW_CHILD_DESTROYED);
    send(w, WM_NCDESTROY, 0, 0);
    // The WM_NCDESTROY handler can itself have removed the window, so it is looked up again before
    // the driver is told and the object is freed.
    w = get(h);
    if (!w) return;
    if (!w->isChild() && qw_driver() && qw_driver()->windowDestroyed) qw_driver()->windowDestroyed(h);
    // The menu bar goes with its window, as on Windows (IsMenu fails afterwards).
    HMENU bar = w->isChild() ? nullptr : w->menu;
    // The menu handle was read after WM_NCDESTROY, so a handler that detached its menu with
    // SetMenu keeps it. The window is freed first so that no live window refers to the menu while
    // it is destroyed, and IsMenu covers a menu the program has already destroyed.
    freeWindow(w);
    if (bar && IsMenu(bar)) DestroyMenu(bar);
}

}  // namespace

HWND g_closePressed = nullptr;

// Plain lookup that leaves the last error alone. It returns null for a null, unknown or destroyed
// handle, which makes it the check to use after any call that can run a handler.
Window* get(HWND hwnd) {
    auto it = g_windows.find((uintptr_t)hwnd);
    return it == g_windows.end() ? nullptr : it->second;
}

// Lookup for the public calls, where a bad handle must be reported through SetLastError.
Window* getOrFail(HWND hwnd) {
    Window* w = get(hwnd);
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

Window* desktop() { return makeDesktop(); }
// Compares against the static object directly, so the test does not ask the driver for the screen
// size. A null pointer gives false.
bool isDesktop(const Window* w) { return w == desktopObject(); }
std::vector<Window*>& topLevels() { return g_topLevels; }

// Walks up to the first window that is not a child. A null argument gives null, which activate
// relies on.
Window* toplevelOf(Window* w) {
    while (w && w->isChild()) w = w->parent;
    return w;
}

// A window counts as its own ancestor here; IsChild rules that case out itself. The walk follows
// parents and stops at the top-level window, so an owner is not an ancestor of what it owns.
bool isAncestor(Window* ancestor, Window* w) {
    for (; w; w = w->isChild() ? w->parent : nullptr)
        if (w == ancestor) return true;
    return false;
}

// Accepts either a class name or an atom passed as a pointer, as the Win32 calls do. The form must
// be tested before the name is read, because an atom is a small number and not an address.
WndClass* findClass(LPCSTR name) {
    if (!name) return nullptr;
    for (auto& c : g_classes) {
        if (IS_INTRESOURCE(name)) {
            if (c->atom == (ATOM)(uintptr_t)name) return c.get();
        } else if (sameNoCase(c->name, name)) {
            return c.get();
        }
    }
    return nullptr;
}

// Splits a window into frame, caption, menu bar, scroll bars and client area, in coordinates
// relative to the window's own top-left corner. It is computed on demand from the style, menu and
// rect, so a changed style shows in the next result without any stored layout to refresh.
NcLayout ncLayout(const Window* w) {
    NcLayout l;
    int W = w->rect.right - w->rect.left, H = w->rect.bottom - w->rect.top;
    DWORD s = w->style, ex = w->exStyle;
    if (isDesktop(w)) {
        RECT d = desktop()->rect;  // the screen as the driver has it now
        l.client = RECT{0, 0, d.right - d.left, d.bottom - d.top};
        return l;
    }
    // One frame width is chosen. The dialog frame wins if WS_EX_DLGMODALFRAME is set, or
    // WS_DLGFRAME without WS_THICKFRAME; then comes the sizing frame, then the thin border.
    // WS_CAPTION includes WS_BORDER and WS_DLGFRAME, so a plain captioned window gets the dialog
    // frame.
    int b = 0;
    if ((ex & WS_EX_DLGMODALFRAME) || ((s & WS_DLGFRAME) && !(s & WS_THICKFRAME)))
        b = GetSystemMetrics(SM_CXDLGFRAME);
    else if (s & WS_THICKFRAME)
        b = GetSystemMetrics(SM_CXFRAME);
    else if (s & WS_BORDER)
        b = GetSystemMetrics(SM_CXBORDER);
    l.border = b;
    RECT c{b, b, W - b, H - b};
    // WS_CAPTION is two bits, so both must be set; testing for a nonzero result would take a
    // window with just a border as captioned.
    if ((s & WS_CAPTION) == WS_CAPTION) {
        int cap = GetSystemMetrics(SM_CYCAPTION);
        // The caption rectangle is one pixel shorter than the space it takes from the client area,
        // which leaves a free row under it. The menu bar below is laid out the same way.
        l.caption = RECT{b, b, W - b, b + cap - 1};
        c.top += cap;
        if (s & WS_SYSMENU) {
            // The close box is a square set 2 pixels in from the caption's top and right. With a
            // caption metric of 18 the box is 13 wide and spans from caption.right - 15 to
            // caption.right - 2.
            int box = cap - 5;
            l.closeBox = RECT{l.caption.right - 2 - box, l.caption.top + 2, l.caption.right - 2, l.caption.top + 2 + box};
        }
    }
    // For a child window the menu field holds its control id, so it must not be counted as a menu
    // bar.
    if (!w->isChild() && w->menu) {
        int m = GetSystemMetrics(SM_CYMENU);
        l.menuBar = RECT{c.left, c.top, c.right, c.top + m - 1};
        c.top += m;
    }
    int e = (ex & WS_EX_CLIENTEDGE) ? 2 : (ex & WS_EX_STATICEDGE) ? 1 : 0;
    l.edge = e;
    c.left += e;
    c.top += e;
    c.right -= e;
    c.bottom -= e;
    // A scroll bar that does not fit in the remaining width is left out, and its rectangle then
    // stays as NcLayout initialises it. The horizontal bar below follows the same rule for height.
    if ((s & WS_VSCROLL) && c.right - c.left >= GetSystemMetrics(SM_CXVSCROLL)) {
        l.vscroll = RECT{c.right - GetSystemMetrics(SM_CXVSCROLL), c.top, c.right, c.bottom};
        c.right -= GetSystemMetrics(SM_CXVSCROLL);
    }
    if ((s & WS_HSCROLL) && c.bottom - c.top >= GetSystemMetrics(SM_CYHSCROLL)) {
        l.hscroll = RECT{c.left, c.bottom - GetSystemMetrics(SM_CYHSCROLL), c.right, c.bottom};
        c.bottom -= GetSystemMetrics(SM_CYHSCROLL);
        // With both bars present the vertical one is shortened to the new client bottom, which
        // leaves the corner square to neither bar.
        if (l.vscroll.right > l.vscroll.left) l.vscroll.bottom = c.bottom;
    }
    // A window smaller than its frame would give a negative client size; it becomes an empty
    // rectangle instead.
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    l.client = c;
    return l;
}

void computeClient(Window* w, RECT* out) { *out = ncLayout(w).client; }

// A child's rect is relative to its parent's client area, so this and clientOnScreen call each
// other up to the top-level window. With a top-level at (100,100), its client area starting at
// (4,24) and a child at (10,10), the child's origin on screen is (114,134).
RECT windowOnScreen(const Window* w) {
    if (!w->isChild()) return w->rect;
    RECT pc = clientOnScreen(w->parent);
    RECT r = w->rect;
    OffsetRect(&r, pc.left, pc.top);
    return r;
}

RECT clientOnScreen(const Window* w) {
    RECT win = windowOnScreen(w);
    RECT c = ncLayout(w).client;
    OffsetRect(&c, win.left, win.top);
    return c;
}

// Children have no surface of their own and draw into that of their top-level window. This gives
// the offset of the window's corner, frame included, from the corner of that surface.
POINT windowOriginInSurface(const Window* w) {
    const Window* top = toplevelOf(const_cast<Window*>(w));
    RECT a = windowOnScreen(w), t = windowOnScreen(top);
    return POINT{a.left - t.left, a.top - t.top};
}

// Stricter than IsWindowVisible: a minimized top-level window also counts as not visible, together
// with everything inside it.
bool reallyVisible(const Window* w) {
    for (; w; w = w->isChild() ? w->parent : nullptr) {
        if (!w->visible()) return false;
        if (!w->isChild() && w->minimized()) return false;
    }
    return true;
}

// Gives a top-level window a backing surface of its current size. A surface that already has the
// right size is kept, so calling this again costs little.
void ensureSurface(Window* w) {
    if (w->isChild() || isDesktop(w)) return;
    // Surfaces are capped; windows may be larger than any picture they could show.
    int W = std::clamp((int)(w->rect.right - w->rect.left), 1, 8192);
    int H = std::clamp((int)(w->rect.bottom - w->rect.top), 1, 8192);
    if (w->surface && cairo_image_surface_get_width(w->surface) == W && cairo_image_surface_get_height(w->surface) == H)
        return;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
    cairo_t* cr = cairo_create(s);
    // The new surface starts white and the old picture is copied to its top-left corner, so a
    // resize keeps what was drawn and leaves white in the area gained.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    if (w->surface) {
        cairo_set_source_surface(cr, w->surface, 0, 0);
        cairo_paint(cr);
        cairo_surface_destroy(w->surface);
    }
    cairo_destroy(cr);
    w->surface = s;
}

// Calls the window procedure directly, past any queue, and gives 0 if there is no window or
// procedure. The handler may destroy w, so callers must fetch it again with get() before touching
// it.
LRESULT send(Window* w, UINT msg, WPARAM wp, LPARAM lp) {
    if (!w || !w->proc) return 0;
    return w->proc(w->handle, msg, wp, lp);
}

std::string rectText(const RECT& r) {
    char buf[80];
    snprintf(buf, sizeof buf, "(%d,%d)-(%d,%d)", (int)r.left, (int)r.top, (int)r.right, (int)r.bottom);
    return buf;
}

std::string titleOf(const Window* w) {
    std::string t = "\"" + w->text + "\"";
    if (w->cls) t += " class=" + w->cls->name;
    return t;
}

// Tells the driver and the event log about a new position or size. Children are reported through
// notifyChild; top-levels pass window and client rectangles in screen coordinates. When both flags
// are set, a single size event is logged.
void notifyPlacement(Window* w, bool moved, bool sized) {
    if (w->isChild()) {
        if (moved || sized) notifyChild(w, QW_CHILD_MOVED);
        return;
    }
    RECT wr = publicWindowRect(w), cr = clientOnScreen(w);
    // The client area reported for a minimized window is empty and sits at the corner of its
    // iconic rectangle.
    if (w->minimized()) cr = RECT{wr.left, wr.top, wr.left, wr.top};
    const QwDriver* d = qw_driver();
    if (d && d->windowMoved) d->windowMoved(w->handle, &wr, &cr);
    if (sized) qw_log_event("window size %s window=%s client=%s", titleOf(w).c_str(), rectText(wr).c_str(), rectText(cr).c_str());
    else if (moved) qw_log_event("window move %s window=%s client=%s", titleOf(w).c_str(), rectText(wr).c_str(), rectText(cr).c_str());
}

void notifyShown(Window* w, bool visible) {
    if (w->isChild()) {
        notifyChild(w, QW_CHILD_SHOWN);
        return;
    }
    const QwDriver* d = qw_driver();
    if (d && d->windowShown) d->windowShown(w->handle, visible);
    RECT wr = w->rect, cr = clientOnScreen(w);
    qw_log_event("window %s %s window=%s client=%s", visible ? "show" : "hide", titleOf(w).c_str(), rectText(wr).c_str(),
                 rectText(cr).c_str());
}

// Passes the driver a null region when the window has none, which is how removing a shape is
// reported. Region bounds are relative to the window, while the window and client rectangles in
// the log are on screen.
void notifyRegion(Window* w) {
    if (w->isChild()) return;
    cairo_region_t* r = w->region ? qw_region_get(w->region) : nullptr;
    const QwDriver* d = qw_driver();
    if (d && d->windowRegionChanged) d->windowRegionChanged(w->handle, r);
    if (r) {
        cairo_rectangle_int_t e;
        cairo_region_get_extents(r, &e);
        RECT b{e.x, e.y, e.x + e.width, e.y + e.height};
        qw_log_event("window region %s bounds=%s rects=%d window=%s client=%s", titleOf(w).c_str(), rectText(b).c_str(),
                     cairo_region_num_rectangles(r), rectText(w->rect).c_str(), rectText(clientOnScreen(w)).c_str());
    } else {
        qw_log_event("window region %s none window=%s client=%s", titleOf(w).c_str(), rectText(w->rect).c_str(),
                     rectText(clientOnScreen(w)).c_str());
    }
}

void notifyChild(Window* w, QwChildChange change) {
    const QwDriver* d = qw_driver();
    if (d && d->childChanged) d->childChanged(w->handle, change);
}

// ---- activation and focus ----

void activate(Window* w, WORD how) {
    w = toplevelOf(w);
    if (isDesktop(w)) w = nullptr;
    HWND newH = w ? w->handle : nullptr;
    HWND oldH = g_active;
    if (oldH == newH) return;
    if (w) {
        placeTop(w);
        const QwDriver* d = qw_driver();
        if (d && d->windowZOrderChanged) d->windowZOrderChanged(newH);
    }
    // Set before any message goes out, so handlers that call GetActiveWindow see the new window.
    // It also lets the code below notice that a handler has activated something else.
    g_active = newH;
    if (Window* old = get(oldH)) {
        old->ncPaintPending = true;
        send(old, WM_NCACTIVATE, FALSE, 0);
        if ((old = get(oldH))) send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, old->minimized() ? 1 : 0), (LPARAM)newH);
    }
    // Focus does not stay in a window that lost activation.
    Window* f = get(g_focus);
    if (f && toplevelOf(f)->handle != newH) SetFocus(nullptr);
    // The activation messages are skipped if the new window died or a handler of the old one moved
    // activation elsewhere; a late WM_ACTIVATE would otherwise contradict g_active.
    if ((w = get(newH)) && g_active == newH) {
        w->ncPaintPending = true;
        send(w, WM_NCACTIVATE, TRUE, 0);
        if ((w = get(newH)) && g_active == newH)
            send(w, WM_ACTIVATE, MAKEWPARAM(how, w->minimized() ? 1 : 0), (LPARAM)oldH);
    }
}

// Picks a successor when a window is hidden, minimized or destroyed while active. The owner is
// preferred, as with a closing dialog, then the highest usable window in z-order. Disabled,
// minimized, hidden and dying windows are passed over.
void activateOther(Window* leaving) {
    Window* next = nullptr;
    auto usable = [&](Window* t) {
        return t && t != leaving && !t->destroying && t->visible() && !t->minimized() && t->enabled() &&
               !t->isChild() && !isDesktop(t);
    };
    Window* owner = get(leaving->owner);
    if (usable(owner)) next = owner;
    if (!next)
        for (Window* t : g_topLevels)
            if (usable(t)) {
                next = t;
                break;
            }
    if (next)
        activate(next, WA_ACTIVE);
    else if (g_active == leaving->handle) {
        // With no successor nothing is active, so the leaving window gets its deactivation
        // messages here instead of through activate.
        g_active = nullptr;
        send(leaving, WM_NCACTIVATE, FALSE, 0);
        if (get(leaving->handle)) send(leaving, WM_ACTIVATE, WA_INACTIVE, 0);
        if (Window* f = get(g_focus); f && isAncestor(leaving, f)) SetFocus(nullptr);
    }
}

// Called when a window is hidden, minimized or destroyed, to take capture and focus out of it and
// its descendants. If the subtree is only part of an active, visible top-level, focus goes to that
// top-level; otherwise it is cleared.
void focusLost(Window* subtree) {
    if (Window* c = get(g_capture); c && isAncestor(subtree, c)) ReleaseCapture();
    if (Window* f = get(g_focus); f && isAncestor(subtree, f)) {
        Window* top = toplevelOf(subtree);
        if (subtree != top && reallyVisible(top) && g_active == top->handle)
            SetFocus(top->handle);
        else
            SetFocus(nullptr);
    }
}

// ---- placement ----

// SetWindowPos without argument checks; used by every placement path. clientBefore: the
// client area (window coordinates) before a change of the frame the caller already made.
BOOL setPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags, const RECT* clientBefore) {
    Window* w = get(h);
    if (!w) return FALSE;
    WINDOWPOS wp{h, after, x, y, clampSize(cx), clampSize(cy), flags};
    RECT old = w->rect;
    if (flags & SWP_NOMOVE) {
        wp.x = old.left;
        wp.y = old.top;
    }
    if (flags & SWP_NOSIZE) {
        wp.cx = old.right - old.left;
        wp.cy = old.bottom - old.top;
    }
    bool wasVisible = w->visible();
    // A request to show a visible window or hide a hidden one is dropped, so showing and hiding
    // below mean a real change of state.
    if (wasVisible) wp.flags &= ~SWP_SHOWWINDOW;
    if (!wasVisible) wp.flags &= ~SWP_HIDEWINDOW;
    if (!(wp.flags & SWP_NOSENDCHANGING)) {
        send(w, WM_WINDOWPOSCHANGING, 0, (LPARAM)&wp);
        if (!(w = get(h))) return FALSE;
        // The handler may have written any size into wp, so it is clamped again.
        wp.cx = clampSize(wp.cx);
        wp.cy = clampSize(wp.cy);
    }
    // A move or resize to the present values is turned into none, so a repeated call with the same
    // rectangle causes no repaint or placement event for it.
    if (wp.x == old.left && wp.y == old.top) wp.flags |= SWP_NOMOVE;
    if (wp.cx == old.right - old.left && wp.cy == old.bottom - old.top) wp.flags |= SWP_NOSIZE;
    bool moved = !(wp.flags & SWP_NOMOVE), sized = !(wp.flags & SWP_NOSIZE);
    bool showing = (wp.flags & SWP_SHOWWINDOW) != 0, hiding = (wp.flags & SWP_HIDEWINDOW) != 0;
    RECT oldScreen = windowOnScreen(w);
    RECT oldClient = clientBefore ? *clientBefore : ncLayout(w).client;
    if (moved || sized) w->rect = RECT{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
    // The frame is recomputed from the style and the menu as they are now.
    RECT newClient = ncLayout(w).client;
    // The client area can change while the window rectangle does not. If SetMenu adds a 20-pixel
    // bar, the client top moves down 20 and its height falls by 20, so both client tests are true
    // with moved and sized false.
    bool clientSized = newClient.right - newClient.left != oldClient.right - oldClient.left ||
                       newClient.bottom - newClient.top != oldClient.bottom - oldClient.top;
    bool clientMoved = newClient.left != oldClient.left || newClient.top != oldClient.top;
    // These extra flag bits travel in wp.flags to the WM_WINDOWPOSCHANGED handler and tell it that
    // the client size or position stayed the same.
    if (!clientSized) wp.flags |= kSwpNoClientSize;
    if (!clientMoved && !moved) wp.flags |= kSwpNoClientMove;
    if (!(wp.flags & SWP_NOZORDER)) {
        HWND a = wp.hwndInsertAfter;
        // The topmost flag must be changed before placeTop, which reads it to choose the band.
        // Children have no band, so for them both values simply mean the top.
        if (!w->isChild() && a == HWND_TOPMOST) {
            w->exStyle |= WS_EX_TOPMOST;
            placeTop(w);
        } else if (!w->isChild() && a == HWND_NOTOPMOST) {
            w->exStyle &= ~WS_EX_TOPMOST;
            placeTop(w);
        } else if (a == HWND_TOP || a == HWND_TOPMOST || a == HWND_NOTOPMOST) {
            placeTop(w);
        } else if (a == HWND_BOTTOM) {
            // A window sent to the bottom loses its topmost flag; otherwise a topmost window would
            // lie below normal ones and break the band.
            w->exStyle &= ~WS_EX_TOPMOST;
            placeBottom(w);
        } else {
            placeAfter(w, get(a));
        }
        if (!w->isChild() && qw_driver() && qw_driver()->windowZOrderChanged) qw_driver()->windowZOrderChanged(h);
    }
    if (showing) w->style |= WS_VISIBLE;
    if (hiding) w->style &= ~WS_VISIBLE;
    if (wp.flags & SWP_FRAMECHANGED) w->ncPaintPending = true;

    if (w->isChild()) {
        RECT oldInParent = old;
        // The area the child used to cover belongs to the parent and must be repainted there. The
        // old rect can be used as it is, since a child's rect is already in the parent's client
        // coordinates.
        if (wasVisible && (moved || sized || hiding)) invalidateWindowArea(w->parent, oldInParent);
        if (w->visible() && (moved || sized || showing || (wp.flags & SWP_FRAMECHANGED))) invalidateAll(w);
    } else {
        // The surface must have the new size before the window is invalidated and painted.
        if (sized) ensureSurface(w);
        if (w->visible() && (sized || showing || (wp.flags & SWP_FRAMECHANGED))) invalidateAll(w);
    }
    (void)oldScreen;

    if (!w->isChild()) {
        // Without SWP_NOACTIVATE, placing a visible, enabled top-level window also activates it,
        // even for a plain move. Callers that just move or hide must pass that flag.
        if (w->visible() && !w->minimized() && !(wp.flags & SWP_NOACTIVATE) && w->enabled())
            activate(w, WA_ACTIVE);
        else if (hiding && g_active == h)
            activateOther(w);
    }
    if (!(w = get(h))) return TRUE;
    if (hiding) focusLost(w);
    if (!(w = get(h))) return TRUE;

    send(w, WM_WINDOWPOSCHANGED, 0, (LPARAM)&wp);
    if (!(w = get(h))) return TRUE;
    if (showing || hiding) notifyShown(w, w->visible());
    if (moved || sized || clientMoved || clientSized) notifyPlacement(w, moved || clientMoved, sized || clientSized);
    return TRUE;
}

// Sends WM_SIZE and then WM_MOVE for the client area, leaving out whichever the SWP flags exclude;
// flags of 0, as at creation, sends both. Children report a position in the parent's client area
// and top-levels one on screen. A minimized top-level reports size 0 by 0.
void sendMoveSize(Window* w, UINT flags) {
    HWND h = w->handle;
    RECT c = ncLayout(w).client;
    if (!(flags & SWP_NOSIZE)) {
        WPARAM kind = (!w->isChild() && w->minimized()) ? SIZE_MINIMIZED : SIZE_RESTORED;
        LONG cw = c.right - c.left, ch = c.bottom - c.top;
        if (kind == SIZE_MINIMIZED) cw = ch = 0;
        send(w, WM_SIZE, kind, MAKELPARAM((WORD)cw, (WORD)ch));
        if (!(w = get(h))) return;
    }
    if (!(flags & SWP_NOMOVE)) {
        POINT p;
        if (w->isChild()) {
            p = POINT{w->rect.left + c.left, w->rect.top + c.top};
        } else {
            RECT pr = publicWindowRect(w);
            p = POINT{pr.left + (w->minimized() ? 0 : c.left), pr.top + (w->minimized() ? 0 : c.top)};
        }
        send(w, WM_MOVE, 0, pointParam(p.x, p.y));
    }
}

// Minimizes a top-level window and makes it visible in the iconic sense. The driver is told it is
// hidden, because there is nothing left of it to draw.
void minimize(HWND h, bool activateNext) {
    Window* w = get(h);
    if (!w || w->isChild()) return;
    bool wasVisible = w->visible();
    if (!wasVisible) {
        send(w, WM_SHOWWINDOW, TRUE, 0);
        if (!(w = get(h))) return;
    }
    // A window that is already minimized but hidden just becomes visible; its saved rectangles
    // must not be overwritten.
    if (w->minimized()) {
        if (!wasVisible) setPos(h, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    RECT ir{-32000, -32000, -32000 + GetSystemMetrics(SM_CXMINIMIZED), -32000 + GetSystemMetrics(SM_CYMINIMIZED)};
    WINDOWPOS wp{h, nullptr, ir.left, ir.top, ir.right - ir.left, ir.bottom - ir.top, SWP_NOZORDER | SWP_NOACTIVATE};
    send(w, WM_WINDOWPOSCHANGING, 0, (LPARAM)&wp);
    if (!(w = get(h))) return;
    // w->rect itself is not moved to -32000. It stays the place restore returns to, and
    // publicWindowRect supplies the iconic rectangle.
    w->normalRect = w->rect;
    // The minimize bit is set before activateOther and focusLost, so the code they run already
    // sees the window as minimized.
    w->style |= WS_MINIMIZE | WS_VISIBLE;
    if (g_active == h && activateNext) activateOther(w);
    if (!(w = get(h))) return;
    focusLost(w);
    if (!(w = get(h))) return;
    send(w, WM_WINDOWPOSCHANGED, 0, (LPARAM)&wp);
    if (!(w = get(h))) return;
    const QwDriver* d = qw_driver();
    if (d && d->windowShown) d->windowShown(h, false);
    qw_log_event("window minimize %s window=%s", titleOf(w).c_str(), rectText(ir).c_str());
}

// Reverses minimize using w->rect, which SetWindowPos may have changed in the meantime. The
// WM_WINDOWPOSCHANGING handler sees that rectangle first and can adjust it. A window that is not
// minimized is left alone.
void restore(HWND h, bool activateIt) {
    Window* w = get(h);
    if (!w || !w->minimized()) return;
    WINDOWPOS wp{h, nullptr, (int)w->rect.left, (int)w->rect.top, (int)(w->rect.right - w->rect.left),
                 (int)(w->rect.bottom - w->rect.top), SWP_NOZORDER};
    send(w, WM_WINDOWPOSCHANGING, 0, (LPARAM)&wp);
    if (!(w = get(h))) return;
    w->style &= ~WS_MINIMIZE;
    w->rect = RECT{wp.x, wp.y, wp.x + clampSize(wp.cx), wp.y + clampSize(wp.cy)};
    // The size may have changed while minimized without a new surface being made, so it is checked
    // before repainting.
    ensureSurface(w);
    if (w->visible()) invalidateAll(w);
    if (activateIt && w->visible() && w->enabled()) activate(w, WA_ACTIVE);
    if (!(w = get(h))) return;
    send(w, WM_WINDOWPOSCHANGED, 0, (LPARAM)&wp);
    if (!(w = get(h))) return;
    if (w->visible()) {
        const QwDriver* d = qw_driver();
        if (d && d->windowShown) d->windowShown(h, true);
        qw_log_event("window restore %s window=%s client=%s", titleOf(w).c_str(), rectText(w->rect).c_str(),
                     rectText(clientOnScreen(w)).c_str());
    }
}

}  // namespace qwwnd

using namespace qwwnd;

// ---- classes ----

static ATOM registerClass(UINT style, WNDPROC proc, int clsExtra, int wndExtra, HINSTANCE inst, HICON icon,
                          HCURSOR cursor, HBRUSH bg, LPCSTR menuName, LPCSTR className, HICON iconSm) {
    if (!className || !proc || clsExtra < 0 || wndExtra < 0 || clsExtra > 40000 || wndExtra > 40000) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (IS_INTRESOURCE(className) || findClass(className)) {
        SetLastError(IS_INTRESOURCE(className) ? ERROR_INVALID_PARAMETER : ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto c = std::make_unique<WndClass>();
    c->name = className;
    c->atom = g_nextAtom++;
    c->style = style;
    c->proc = proc;
    c->clsExtra = clsExtra;
    c->wndExtra = wndExtra;
    c->instance = inst;
    c->icon = icon;
    c->iconSm = iconSm;
    c->cursor = cursor;
    c->background = bg;
    if (menuName && !IS_INTRESOURCE(menuName)) c->menuName = menuName;
    c->extra.assign((size_t)clsExtra, 0);
    ATOM a = c->atom;
    g_classes.push_back(std::move(c));
    return a;
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return registerClass(wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance, wc->hIcon,
                         wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr);
}

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
    // The size field must match exactly; a structure whose cbSize was left unset is rejected
    // before the rest is used.
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return registerClass(wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance, wc->hIcon,
                         wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, wc->hIconSm);
}

BOOL WINAPI UnregisterClassA(LPCSTR name, HINSTANCE) {
    WndClass* c = findClass(name);
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // Windows hold a raw pointer to their class, so removing one in use would leave them dangling.
    // The count goes up in CreateWindowExA and down in freeWindow.
    if (c->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    g_classes.erase(std::remove_if(g_classes.begin(), g_classes.end(), [&](auto& p) { return p.get() == c; }),
                    g_classes.end());
    return TRUE;
}

BOOL WINAPI GetClassInfoA(HINSTANCE, LPCSTR name, LPWNDCLASSA out) {
    WndClass* c = findClass(name);
    if (!c || !out) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    out->style = c->style;
    out->lpfnWndProc = c->proc;
    out->cbClsExtra = c->clsExtra;
    out->cbWndExtra = c->wndExtra;
    out->hInstance = c->instance;
    out->hIcon = c->icon;
    out->hCursor = c->cursor;
    out->hbrBackground = c->background;
    // The name pointers refer to the class's own strings and are not copies. They stay valid until
    // the class is unregistered.
    out->lpszMenuName = c->menuName.empty() ? nullptr : c->menuName.c_str();
    out->lpszClassName = c->name.c_str();
    return TRUE;
}

int WINAPI GetClassNameA(HWND h, LPSTR buf, int n) {
    Window* w = getOrFail(h);
    if (!w || !buf || n <= 0) return 0;
    // The desktop has no class object, so it reports the name Windows uses for the desktop class.
    std::string name = w->cls ? w->cls->name : "#32769";
    // One byte is kept for the terminator: "Button" with a buffer of 4 is stored as "But" and the
    // result is 3.
    int len = std::min((int)name.size(), n - 1);
    memcpy(buf, name.data(), (size_t)len);
    buf[len] = 0;
    return len;
}

ULONG_PTR WINAPI GetClassLongPtrA(HWND h, int idx) {
    Window* w = getOrFail(h);
    if (!w || !w->cls) return 0;
    WndClass* c = w->cls;
    switch (idx) {
        case GCL_STYLE: return c->style;
        case GCLP_HBRBACKGROUND: return (ULONG_PTR)c->background;
        case GCLP_HCURSOR: return (ULONG_PTR)c->cursor;
        case GCLP_HICON: return (ULONG_PTR)c->icon;
        case GCLP_HICONSM: return (ULONG_PTR)c->iconSm;
        case GCLP_WNDPROC: return (ULONG_PTR)c->proc;
        case GCW_ATOM: return c->atom;
    }
    // Non-negative indexes are byte offsets into the class extra bytes, and the whole
    // pointer-sized value must fit. With 8 extra bytes on a 64-bit build, offset 0 works and
    // offset 1 fails. memcpy is used because the offset need not be aligned.
    if (idx >= 0 && (size_t)idx + sizeof(ULONG_PTR) <= c->extra.size()) {
        ULONG_PTR v;
        memcpy(&v, &c->extra[(size_t)idx], sizeof v);
        return v;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

ULONG_PTR WINAPI SetClassLongPtrA(HWND h, int idx, LONG_PTR v) {
    Window* w = getOrFail(h);
    if (!w || !w->cls) return 0;
    WndClass* c = w->cls;
    ULONG_PTR old = GetClassLongPtrA(h, idx);
    switch (idx) {
        case GCL_STYLE: c->style = (UINT)v; return old;
        case GCLP_HBRBACKGROUND: c->background = (HBRUSH)v; return old;
        case GCLP_HCURSOR: c->cursor = (HCURSOR)v; return old;
        case GCLP_HICON: c->icon = (HICON)v; return old;
        case GCLP_HICONSM: c->iconSm = (HICON)v; return old;
        // Affects windows created later. Existing ones copied the procedure into w->proc at
        // creation, and send uses that copy.
        case GCLP_WNDPROC: c->proc = (WNDPROC)v; return old;
    }
    if (idx >= 0 && (size_t)idx + sizeof(ULONG_PTR) <= c->extra.size()) {
        memcpy(&c->extra[(size_t)idx], &v, sizeof v);
        return old;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

// ---- creation and destruction ----

HWND WINAPI CreateWindowExA(DWORD ex, LPCSTR className, LPCSTR name, DWORD style, int x, int y, int cx, int cy,
                            HWND parent, HMENU menu, HINSTANCE inst, LPVOID param) {
    // The system's control classes exist in every process, before any call that would register them.
    qw_register_control_classes();
    WndClass* cls = findClass(className);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    Window* p = nullptr;
    if (parent && parent != HWND_MESSAGE) {
        p = get(parent);
        if (!p) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // The desktop as parent means no parent, so such a window becomes an ordinary top-level
        // without an owner.
        if (isDesktop(p)) p = nullptr;
    }
    if ((style & WS_CHILD) && !p) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    // Overlapped windows always have a caption, as on Windows.
    if (!(style & (WS_CHILD | WS_POPUP))) style |= WS_CLIPSIBLINGS | WS_CAPTION;
    if (!(style & WS_CHILD)) {
        if (x == CW_USEDEFAULT) {
            bool overlapped = !(style & WS_POPUP);
            // Default positions step diagonally by 26 pixels and start over after eight windows: k
            // runs 0 to 7, giving (26,26), (52,52) up to (208,208). For overlapped windows a
            // default x also replaces the given y; popups get 0.
            int k = overlapped ? (g_defaultPosCount++ % 8) : 0;
            x = overlapped ? 26 * (k + 1) : 0;
            if (y == CW_USEDEFAULT || overlapped) y = overlapped ? 26 * (k + 1) : 0;
        }
        if (cx == CW_USEDEFAULT) {
            bool overlapped = !(style & WS_POPUP);
            RECT d = desktop()->rect;
            // A default width also sets the height for overlapped windows, to three quarters of
            // the screen: 1440 by 810 on a 1920 by 1080 desktop. Popups get an empty size.
            cx = overlapped ? (d.right - d.left) * 3 / 4 : 0;
            cy = overlapped ? (d.bottom - d.top) * 3 / 4 : 0;
        }
    } else {
        if (x == CW_USEDEFAULT) x = y = 0;
        if (cx == CW_USEDEFAULT) cx = cy = 0;
    }
    if (y == CW_USEDEFAULT) y = 0;
    if (cy == CW_USEDEFAULT) cy = 0;
    cx = clampSize(cx);
    cy = clampSize(cy);

    Window* w = new Window;
    w->handle = newHandle();
    w->cls = cls;
    w->proc = cls->proc;
    // WS_VISIBLE is held back so that the window stays hidden during creation; ShowWindow at the
    // end sets it through the normal path, with its messages and activation. The CREATESTRUCT
    // still carries the requested bit.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = ex;
    w->instance = inst;
    w->extra.assign((size_t)cls->wndExtra, 0);
    w->rect = RECT{x, y, x + cx, y + cy};
    w->normalRect = w->rect;
    w->menu = menu;
    HWND h = w->handle;
    // Registered before the first message, because handlers call back with this handle and get()
    // must find it.
    g_windows[(uintptr_t)h] = w;
    cls->windows++;
    if (style & WS_CHILD) {
        w->parent = p;
        p->children.push_back(w);  // new children go to the bottom, as on Windows
    } else {
        // The owner is stored as a top-level handle: naming a button as parent makes the dialog
        // around it the owner.
        w->owner = p ? toplevelOf(p)->handle : nullptr;
        g_topLevels.push_back(w);
        placeTop(w);
        ensureSurface(w);
        if (qw_driver() && qw_driver()->windowCreated) qw_driver()->windowCreated(h);
    }

    CREATESTRUCTA cs{param, inst, menu, parent, cy, cx, y, x, (LONG)style, name, className, ex};
    // A zero result from WM_NCCREATE refuses the window. It then gets WM_NCDESTROY but no
    // WM_DESTROY, since WM_CREATE was never sent, and is freed here.
    if (!send(w, WM_NCCREATE, 0, (LPARAM)&cs)) {
        if ((w = get(h))) {
            send(w, WM_NCDESTROY, 0, 0);
            if ((w = get(h))) {
                if (!w->isChild() && qw_driver() && qw_driver()->windowDestroyed) qw_driver()->windowDestroyed(h);
                freeWindow(w);
            }
        }
        return nullptr;
    }
    if (!(w = get(h))) return nullptr;
    // The caption is stored by WM_NCCREATE, after the driver made the window.
    if (!w->isChild() && qw_driver() && qw_driver()->windowTextChanged) qw_driver()->windowTextChanged(h, w->text.c_str());
    w->created = true;
    // A result of -1 rejects the window after it was set up, so it goes through the full
    // DestroyWindow path.
    if (send(w, WM_CREATE, 0, (LPARAM)&cs) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    if (!(w = get(h))) return nullptr;
    sendMoveSize(w, 0);
    if (!(w = get(h))) return nullptr;
    if (w->isChild()) {
        if (!(ex & WS_EX_NOPARENTNOTIFY))
            send(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, (WORD)(uintptr_t)w->menu), (LPARAM)h);
        if (!(w = get(h))) return nullptr;
        notifyChild(w, QW_CHILD_CREATED);
    }
    if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
    // Showing the window runs handlers too, so the handle is returned only if it still exists.
    return get(h) ? h : nullptr;
}

// Tears down in a fixed order: owned windows, hiding, capture and focus, activation, notice to the
// parent, WM_DESTROY from the top down, then WM_NCDESTROY and freeing from the bottom up. If a
// handler finishes the job early, the remaining steps are skipped and the result is still TRUE.
BOOL WINAPI DestroyWindow(HWND h) {
    Window* w = getOrFail(h);
    if (!w) return FALSE;
    if (isDesktop(w)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A nested call from a handler of the same window, such as one made in WM_DESTROY, ends here.
    // The outer call completes the work.
    if (w->destroying) return TRUE;
    w->destroying = true;
    // Owned windows go first.
    if (!w->isChild()) {
        // Handles are collected first because each DestroyWindow call changes g_topLevels.
        std::vector<HWND> owned;
        for (Window* t : g_topLevels)
            if (t->owner == h) owned.push_back(t->handle);
        for (HWND o : owned) DestroyWindow(o);
    }
    if (!(w = get(h))) return TRUE;
    if (w->visible())
        setPos(h, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!(w = get(h))) return TRUE;
    focusLost(w);
    if (!(w = get(h))) return TRUE;
    if (g_active == h) activateOther(w);
    if (!(w = get(h))) return TRUE;
    if (w->isChild() && !(w->exStyle & WS_EX_NOPARENTNOTIFY))
        send(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, (WORD)(uintptr_t)w->menu), (LPARAM)h);
    if (g_closePressed == h) g_closePressed = nullptr;
    sendDestroyTree(h);
    ncDestroyTree(h);
    return TRUE;
}

// ---- visibility and placement ----

BOOL WINAPI ShowWindow(HWND h, int cmd) {
    Window* w = getOrFail(h);
    if (!w) return FALSE;
    BOOL was = w->visible() ? TRUE : FALSE;
    switch (cmd) {
        case SW_HIDE:
            if (!was) return FALSE;
            send(w, WM_SHOWWINDOW, FALSE, 0);
            setPos(h, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return was;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
        case SW_FORCEMINIMIZE:
            // Child windows are not minimized here; they drop out of the switch and are just shown
            // without activation.
            if (w->isChild()) break;
            minimize(h, true);
            return was;
        default:
            break;
    }
    bool noActivate = cmd == SW_SHOWNA || cmd == SW_SHOWNOACTIVATE || cmd == SW_SHOWMINNOACTIVE || w->isChild();
    bool restoring = cmd == SW_RESTORE || cmd == SW_SHOWNORMAL || cmd == SW_SHOWDEFAULT || cmd == SW_SHOWMAXIMIZED ||
                     cmd == SW_SHOWNOACTIVATE;
    // A hidden window gets WM_SHOWWINDOW before the position change that makes it visible.
    // Children are shown with SWP_NOACTIVATE.
    if (!was) {
        send(w, WM_SHOWWINDOW, TRUE, 0);
        if (!(w = get(h))) return was;
        setPos(h, nullptr, 0, 0, 0, 0,
               SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (noActivate ? SWP_NOACTIVATE : 0));
        if (!(w = get(h))) return was;
    }
    if (restoring && w->minimized()) {
        restore(h, !noActivate);
    } else if (was && !noActivate && !w->minimized()) {
        activate(w, WA_ACTIVE);
    }
    return was;
}

BOOL WINAPI SetWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags) {
    Window* w = getOrFail(h);
    if (!w || isDesktop(w)) return FALSE;
    if (w->minimized() && !w->isChild() && !(flags & (SWP_NOMOVE | SWP_NOSIZE))) {
        // Placing a minimized window sets where it comes back.
        w->rect = RECT{x, y, x + clampSize(cx), y + clampSize(cy)};
        flags |= SWP_NOMOVE | SWP_NOSIZE;
    }
    return setPos(h, after, x, y, cx, cy, flags);
}

BOOL WINAPI MoveWindow(HWND h, int x, int y, int cx, int cy, BOOL repaint) {
    return SetWindowPos(h, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL WINAPI BringWindowToTop(HWND h) { return SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL WINAPI GetWindowRect(HWND h, LPRECT r) {
    Window* w = getOrFail(h);
    if (!w || !r) return FALSE;
    if (isDesktop(w)) w = desktop();  // the screen as it is now
    *r = w->minimized() && !w->isChild() ? publicWindowRect(w) : windowOnScreen(w);
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND h, LPRECT r) {
    Window* w = getOrFail(h);
    if (!w || !r) return FALSE;
    if (w->minimized() && !w->isChild()) {
        *r = RECT{0, 0, 0, 0};
        return TRUE;
    }
    RECT c = ncLayout(w).client;
    *r = RECT{0, 0, c.right - c.left, c.bottom - c.top};
    return TRUE;
}

BOOL WINAPI AdjustWindowRectEx(LPRECT r, DWORD style, BOOL menu, DWORD ex) {
    if (!r) return FALSE;
    Window probe;
    probe.style = style;
    if (!(style & (WS_CHILD | WS_POPUP))) probe.style |= WS_CAPTION;
    probe.exStyle = ex;
    // Any non-null value will do as the menu, because ncLayout tests it only for being set.
    probe.menu = menu ? (HMENU)1 : nullptr;
    probe.rect = RECT{0, 0, 10000, 10000};
    // Scroll bars are part of the client area for this calculation, as on Windows.
    probe.style &= ~(WS_VSCROLL | WS_HSCROLL);
    NcLayout l = ncLayout(&probe);
    r->left -= l.client.left;
    r->top -= l.client.top;
    r->right += 10000 - l.client.right;
    r->bottom += 10000 - l.client.bottom;
    return TRUE;
}

BOOL WINAPI AdjustWindowRect(LPRECT r, DWORD style, BOOL menu) { return AdjustWindowRectEx(r, style, menu, 0); }

HWND WINAPI GetDesktopWindow(void) { return desktop()->handle; }

BOOL WINAPI IsWindow(HWND h) { return get(h) ? TRUE : FALSE; }

// Needs the visible bit on the window and on all its parents. A minimized window still counts as
// visible, unlike in reallyVisible.
BOOL WINAPI IsWindowVisible(HWND h) {
    Window* w = get(h);
    if (!w) return FALSE;
    for (; w; w = w->isChild() ? w->parent : nullptr)
        if (!w->visible()) return FALSE;
    return TRUE;
}

BOOL WINAPI IsWindowEnabled(HWND h) {
    Window* w = get(h);
    return w && w->enabled() ? TRUE : FALSE;
}

BOOL WINAPI IsIconic(HWND h) {
    Window* w = get(h);
    return w && !w->isChild() && w->minimized() ? TRUE : FALSE;
}

BOOL WINAPI IsChild(HWND parent, HWND h) {
    Window* p = get(parent);
    Window* w = get(h);
    if (!p || !w || p == w) return FALSE;
    return isAncestor(p, w) ? TRUE : FALSE;
}

BOOL WINAPI EnableWindow(HWND h, BOOL enable) {
    Window* w = getOrFail(h);
    if (!w) return FALSE;
    BOOL wasDisabled = w->enabled() ? FALSE : TRUE;
    // Returns early when the state already matches, so no messages are sent: enabling an enabled
    // window compares true with true and gives FALSE, meaning it was not disabled.
    if ((enable != 0) == (wasDisabled == FALSE)) return wasDisabled;
    if (!enable) {
        // WM_CANCELMODE goes out while the window is still enabled, so it can end a drag or
        // similar mode. Then the style changes, and capture and focus are given up if it holds
        // them.
        send(w, WM_CANCELMODE, 0, 0);
        if (!(w = get(h))) return wasDisabled;
        w->style |= WS_DISABLED;
        if (g_capture == h) ReleaseCapture();
        if (g_focus == h) SetFocus(nullptr);
    } else {
        w->style &= ~WS_DISABLED;
    }
    if (!(w = get(h))) return wasDisabled;
    send(w, WM_ENABLE, enable ? TRUE : FALSE, 0);
    // Top-levels too: a desktop driver greys the native controls of a disabled owner.
    if ((w = get(h))) notifyChild(w, QW_CHILD_ENABLED);
    return wasDisabled;
}

HWND WINAPI GetParent(HWND h) {
    Window* w = getOrFail(h);
    if (!w) return nullptr;
    if (w->isChild()) return w->parent->handle;
    // The owner is reported for popups alone; an overlapped window gives null even if it has one,
    // and GW_OWNER must be used for that.
    if (w->style & WS_POPUP) return w->owner;
    return nullptr;
}

HWND WINAPI GetWindow(HWND h, UINT cmd) {
    Window* w = getOrFail(h);
    if (!w) return nullptr;
    if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front()->handle;
    if (cmd == GW_OWNER) return w->isChild() ? nullptr : w->owner;
    if (cmd == GW_ENABLEDPOPUP) return nullptr;
    if (isDesktop(w)) return nullptr;
    // First, last, next and previous move within one list: the siblings of a child, or all
    // top-levels. Next means lower in z-order, and stepping past either end gives null.
    auto& list = w->isChild() ? w->parent->children : g_topLevels;
    auto it = std::find(list.begin(), list.end(), w);
    if (it == list.end()) return nullptr;
    switch (cmd) {
        case GW_HWNDFIRST: return list.front()->handle;
        case GW_HWNDLAST: return list.back()->handle;
        case GW_HWNDNEXT: return it + 1 == list.end() ? nullptr : (*(it + 1))->handle;
        case GW_HWNDPREV: return it == list.begin() ? nullptr : (*(it - 1))->handle;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

HWND WINAPI GetTopWindow(HWND h) {
    if (!h || isDesktop(get(h))) return g_topLevels.empty() ? nullptr : g_topLevels.front()->handle;
    return GetWindow(h, GW_CHILD);
}

// Collects a subtree depth first, each child directly followed by its own descendants.
static void collectDescendants(Window* w, std::vector<HWND>& out) {
    for (Window* c : w->children) {
        out.push_back(c->handle);
        collectDescendants(c, out);
    }
}

BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lp) {
    Window* p = parent ? get(parent) : desktop();
    if (!p || !proc) return FALSE;
    // Handles are gathered before the first callback, since the callback may create, move or
    // destroy windows. Windows that are gone by their turn are skipped, and new ones are not
    // visited.
    std::vector<HWND> all;
    if (isDesktop(p)) {
        for (Window* t : g_topLevels) {
            all.push_back(t->handle);
            collectDescendants(t, all);
        }
    } else {
        collectDescendants(p, all);
    }
    for (HWND h : all)
        if (get(h) && !proc(h, lp)) break;
    return TRUE;
}

HWND WINAPI FindWindowA(LPCSTR className, LPCSTR title) {
    for (Window* t : g_topLevels) {
        if (className) {
            WndClass* c = findClass(className);
            if (!c || t->cls != c) continue;
        }
        if (title && t->text != title) continue;
        return t->handle;
    }
    return nullptr;
}

HWND WINAPI GetDlgItem(HWND dlg, int id) {
    Window* w = getOrFail(dlg);
    if (!w) return nullptr;
    // Searches direct children alone, from the top of the z-order, so the uppermost child wins if
    // two share an id.
    for (Window* c : w->children)
        if ((int)(intptr_t)c->menu == id) return c->handle;
    SetLastError(1421);  // ERROR_CONTROL_ID_NOT_FOUND
    return nullptr;
}

int WINAPI GetDlgCtrlID(HWND h) {
    Window* w = getOrFail(h);
    if (!w || !w->isChild()) return 0;
    return (int)(intptr_t)w->menu;
}

int WINAPI GetWindowTextA(HWND h, LPSTR buf, int n) {
    if (!buf || n <= 0) return 0;
    buf[0] = 0;
    Window* w = getOrFail(h);
    if (!w) return 0;
    // The text comes from the window procedure, so a control can supply its own. The buffer is
    // terminated before and after the call and the result is held to 0 through n - 1, whatever the
    // handler returns.
    LRESULT r = send(w, WM_GETTEXT, (WPARAM)n, (LPARAM)buf);
    buf[n - 1] = 0;
    if (r < 0) r = 0;
    if (r > n - 1) r = n - 1;
    return (int)r;
}

int WINAPI GetWindowTextLengthA(HWND h) {
    Window* w = getOrFail(h);
    return w ? (int)send(w, WM_GETTEXTLENGTH, 0, 0) : 0;
}

BOOL WINAPI SetWindowTextA(HWND h, LPCSTR text) {
    Window* w = getOrFail(h);
    if (!w) return FALSE;
    return send(w, WM_SETTEXT, 0, (LPARAM)text) ? TRUE : FALSE;
}

LONG_PTR WINAPI GetWindowLongPtrA(HWND h, int idx) {
    Window* w = getOrFail(h);
    if (!w) return 0;
    switch (idx) {
        case GWLP_WNDPROC: return (LONG_PTR)w->proc;
        case GWLP_HINSTANCE: return (LONG_PTR)w->instance;
        case GWLP_HWNDPARENT: return (LONG_PTR)(w->isChild() ? w->parent->handle : w->owner);
        case GWLP_ID: return w->isChild() ? (LONG_PTR)w->menu : 0;
        case GWL_STYLE: return (LONG_PTR)(LONG)w->style;
        case GWL_EXSTYLE: return (LONG_PTR)(LONG)w->exStyle;
        case GWLP_USERDATA: return w->userData;
    }
    if (idx >= 0 && (size_t)idx + sizeof(LONG_PTR) <= w->extra.size()) {
        LONG_PTR v;
        memcpy(&v, &w->extra[(size_t)idx], sizeof v);
        return v;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND h, int idx, LONG_PTR v) {
    Window* w = getOrFail(h);
    if (!w) return 0;
    LONG_PTR old;
    switch (idx) {
        case GWLP_WNDPROC:
            old = (LONG_PTR)w->proc;
            w->proc = (WNDPROC)v;
            return old;
        case GWLP_HINSTANCE:
            old = (LONG_PTR)w->instance;
            w->instance = (HINSTANCE)v;
            return old;
        // For a top-level window this index changes the owner, not the parent. The z-order is not
        // rearranged until the window is next raised.
        case GWLP_HWNDPARENT:
            if (w->isChild()) return 0;
            old = (LONG_PTR)w->owner;
            w->owner = (HWND)v;
            return old;
        case GWLP_ID:
            old = (LONG_PTR)w->menu;
            if (w->isChild()) w->menu = (HMENU)v;
            return old;
        case GWL_STYLE:
            old = (LONG_PTR)(LONG)w->style;
            // Child-ness and the parent link are fixed at creation.
            w->style = ((DWORD)v & ~WS_CHILD) | (w->style & WS_CHILD);
            w->ncPaintPending = true;
            return old;
        case GWL_EXSTYLE:
            old = (LONG_PTR)(LONG)w->exStyle;
            // The topmost bit keeps its old value because it must agree with the window's place in
            // g_topLevels; SetWindowPos changes both together.
            w->exStyle = ((DWORD)v & ~WS_EX_TOPMOST) | (w->exStyle & WS_EX_TOPMOST);
            w->ncPaintPending = true;
            return old;
        case GWLP_USERDATA:
            old = w->userData;
            w->userData = v;
            return old;
    }
    if (idx >= 0 && (size_t)idx + sizeof(LONG_PTR) <= w->extra.size()) {
        memcpy(&old, &w->extra[(size_t)idx], sizeof old);
        memcpy(&w->extra[(size_t)idx], &v, sizeof v);
        return old;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

LONG WINAPI GetWindowLongA(HWND h, int idx) {
    Window* w = getOrFail(h);
    if (!w) return 0;
    if (idx >= 0) {
        // Checks for 4 bytes instead of the pointer size used above, so on a 64-bit build offset 4
        // in 8 extra bytes is accepted here but refused by GetWindowLongPtrA.
        if ((size_t)idx + sizeof(LONG) > w->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG v;
        memcpy(&v, &w->extra[(size_t)idx], sizeof v);
        return v;
    }
    return (LONG)GetWindowLongPtrA(h, idx);
}

LONG WINAPI SetWindowLongA(HWND h, int idx, LONG v) {
    Window* w = getOrFail(h);
    if (!w) return 0;
    if (idx >= 0) {
        if ((size_t)idx + sizeof(LONG) > w->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG old;
        memcpy(&old, &w->extra[(size_t)idx], sizeof old);
        memcpy(&w->extra[(size_t)idx], &v, sizeof v);
        return old;
    }
    return (LONG)SetWindowLongPtrA(h, idx, v);
}

HMENU WINAPI GetMenu(HWND h) {
    Window* w = getOrFail(h);
    return w && !w->isChild() ? w->menu : nullptr;
}

// The previous menu is not destroyed; it goes back to the caller's care. Only the menu attached
// when the window dies is destroyed with it.
BOOL WINAPI SetMenu(HWND h, HMENU menu) {
    Window* w = getOrFail(h);
    if (!w || w->isChild()) return FALSE;
    if (w->menu == menu) return TRUE;
    // The old client area must be measured before the menu is replaced. setPos lays out from the
    // current menu and could not see the difference without it.
    RECT before = ncLayout(w).client;
    w->menu = menu;
    // The client area shrinks or grows by the menu bar: a new frame, placed as any other
    // (WM_WINDOWPOSCHANGED, WM_SIZE and WM_MOVE of the client, the driver told).
    setPos(h, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE, &before);
    if ((w = get(h))) notifyChild(w, QW_CHILD_MENU);
    return TRUE;
}

BOOL WINAPI DrawMenuBar(HWND h) {
    Window* w = getOrFail(h);
    if (!w || w->isChild()) return FALSE;
    w->ncPaintPending = true;
    return TRUE;
}

// Repaints the menu bar of each top-level window whose menu is, or contains, the changed one as
// judged by qw_menu_holds. Matching handles are collected first because the notices reach driver
// code, which may alter the window list.
void qw_menu_changed(HMENU menu) {
    if (!menu) return;
    std::vector<HWND> hit;
    for (Window* t : g_topLevels)
        if (t->menu && qw_menu_holds(t->menu, menu)) hit.push_back(t->handle);
    for (HWND t : hit)
        if (Window* w = get(t)) {
            w->ncPaintPending = true;
            notifyChild(w, QW_CHILD_MENU);
        }
}

// ---- coordinates ----

BOOL WINAPI ClientToScreen(HWND h, LPPOINT p) {
    Window* w = getOrFail(h);
    if (!w || !p) return FALSE;
    RECT c = clientOnScreen(w);
    p->x += c.left;
    p->y += c.top;
    return TRUE;
}

BOOL WINAPI ScreenToClient(HWND h, LPPOINT p) {
    Window* w = getOrFail(h);
    if (!w || !p) return FALSE;
    RECT c = clientOnScreen(w);
    p->x -= c.left;
    p->y -= c.top;
    return TRUE;
}

// Adds the source client origin and subtracts the target's; a null or desktop handle stands for
// the screen. From a client area at (100,50) to one at (30,20) each point moves by (70,30), and
// that offset is returned in the low and high words.
int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT n) {
    POINT o{0, 0};
    if (from && !isDesktop(get(from))) {
        Window* f = getOrFail(from);
        if (!f) return 0;
        RECT c = clientOnScreen(f);
        o.x += c.left;
        o.y += c.top;
    }
    if (to && !isDesktop(get(to))) {
        Window* t = getOrFail(to);
        if (!t) return 0;
        RECT c = clientOnScreen(t);
        o.x -= c.left;
        o.y -= c.top;
    }
    for (UINT i = 0; pts && i < n; i++) {
        pts[i].x += o.x;
        pts[i].y += o.y;
    }
    return MAKELONG((WORD)(SHORT)o.x, (WORD)(SHORT)o.y);
}

namespace qwwnd {
// Edges on the right and bottom are outside. The window region is relative to the window's corner,
// frame included, so the screen point is shifted before the test.
bool inShape(const Window* w, POINT screen) {
    RECT r = windowOnScreen(w);
    if (screen.x < r.left || screen.x >= r.right || screen.y < r.top || screen.y >= r.bottom) return false;
    if (!w->region) return true;
    cairo_region_t* rg = qw_region_get(w->region);
    return !rg || cairo_region_contains_point(rg, screen.x - r.left, screen.y - r.top);
}

// Deepest visible, enabled window under the point, below the given one.
Window* deepestAt(Window* w, POINT screen) {
    for (Window* c : w->children)
        if (c->visible() && c->enabled() && inShape(c, screen)) return deepestAt(c, screen);
    return w;
}

Window* toplevelAt(POINT screen) {
    for (Window* t : g_topLevels)
        if (t->visible() && !t->minimized() && inShape(t, screen)) return t;
    return nullptr;
}
}  // namespace qwwnd

HWND WINAPI WindowFromPoint(POINT pt) {
    Window* t = toplevelAt(pt);
    if (!t) return desktop()->handle;
    return deepestAt(t, pt)->handle;
}

// The point is in the parent's client coordinates. Only direct children are tested, hidden and
// disabled ones included, and the parent itself is returned when none is hit.
HWND WINAPI ChildWindowFromPoint(HWND parent, POINT pt) {
    Window* p = getOrFail(parent);
    if (!p) return nullptr;
    RECT c = clientOnScreen(p);
    POINT s{pt.x + c.left, pt.y + c.top};
    RECT wr = windowOnScreen(p);
    if (s.x < wr.left || s.x >= wr.right || s.y < wr.top || s.y >= wr.bottom) return nullptr;
    for (Window* ch : p->children)
        if (inShape(ch, s)) return ch->handle;
    return parent;
}

// ---- regions ----

int WINAPI SetWindowRgn(HWND h, HRGN rgn, BOOL redraw) {
    Window* w = getOrFail(h);
    if (!w) return 0;
    if (rgn && !qw_region_get(rgn)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (w->region && w->region != rgn) DeleteObject(w->region);
    w->region = rgn;
    if (redraw && w->visible()) invalidateAll(w);
    notifyRegion(w);
    return 1;
}

int WINAPI GetWindowRgn(HWND h, HRGN dest) {
    Window* w = getOrFail(h);
    if (!w || !w->region) return ERROR;
    cairo_region_t* src = qw_region_get(w->region);
    cairo_region_t* dst = qw_region_get(dest);
    if (!src || !dst) return ERROR;
    cairo_rectangle_int_t none{0, 0, 0, 0};
    // cairo has no call to copy into an existing region, so the target is emptied by intersecting
    // it with an empty rectangle and then united with the source.
    cairo_region_intersect_rectangle(dst, &none);
    cairo_region_union(dst, src);
    int n = cairo_region_num_rectangles(dst);
    return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// ---- focus, activation, capture ----

HWND WINAPI SetFocus(HWND h) {
    HWND old = g_focus;
    if (!get(old)) old = nullptr;
    if (!h) {
        g_focus = nullptr;
        if (Window* o = get(old)) send(o, WM_KILLFOCUS, 0, 0);
        return old;
    }
    Window* w = getOrFail(h);
    if (!w) return nullptr;
    if (w->destroying) return nullptr;
    Window* top = toplevelOf(w);
    if (top->handle != g_active) {
        activate(top, WA_ACTIVE);
        if (!(w = get(h))) return nullptr;
        // Handlers run during activation may have moved the focus, so the previous owner is read
        // again; if they already focused h, nothing more is sent.
        old = get(g_focus) ? g_focus : nullptr;
    }
    if (old == h) return old;
    g_focus = h;
    if (Window* o = get(old)) send(o, WM_KILLFOCUS, (WPARAM)h, 0);
    // The WM_KILLFOCUS handler may have destroyed h or set focus elsewhere, in which case
    // WM_SETFOCUS would be wrong and is not sent.
    if ((w = get(h)) && g_focus == h) send(w, WM_SETFOCUS, (WPARAM)old, 0);
    // A desktop driver moves its own keyboard focus along (native entries, the surface).
    if ((w = get(h)) && g_focus == h) notifyChild(w, QW_CHILD_FOCUS);
    return old;
}

HWND WINAPI GetFocus(void) { return get(g_focus) ? g_focus : nullptr; }

HWND WINAPI SetActiveWindow(HWND h) {
    HWND old = get(g_active) ? g_active : nullptr;
    Window* w = getOrFail(h);
    if (!w) return nullptr;
    activate(w, WA_ACTIVE);
    return old;
}

HWND WINAPI GetActiveWindow(void) { return get(g_active) ? g_active : nullptr; }
// SetActiveWindow returns the previously active window, which is null when there was none, so the
// second test is needed to recognise success in that case.
BOOL WINAPI SetForegroundWindow(HWND h) { return SetActiveWindow(h) || GetActiveWindow() == h; }
HWND WINAPI GetForegroundWindow(void) { return GetActiveWindow(); }

HWND WINAPI SetCapture(HWND h) {
    HWND old = get(g_capture) ? g_capture : nullptr;
    if (!get(h)) return old;
    // Set before WM_CAPTURECHANGED goes to the old holder, so its handler already sees the new one
    // from GetCapture. An invalid handle leaves the capture as it was.
    g_capture = h;
    if (old && old != h) send(get(old), WM_CAPTURECHANGED, 0, (LPARAM)h);
    if (qw_driver() && qw_driver()->captureChanged) qw_driver()->captureChanged(h);
    return old;
}

BOOL WINAPI ReleaseCapture(void) {
    HWND old = g_capture;
    g_capture = nullptr;
    if (Window* o = get(old)) {
        send(o, WM_CAPTURECHANGED, 0, 0);
        if (qw_driver() && qw_driver()->captureChanged) qw_driver()->captureChanged(nullptr);
    }
    return TRUE;
}

HWND WINAPI GetCapture(void) { return get(g_capture) ? g_capture : nullptr; }

HWND qw_active_toplevel() { return GetActiveWindow(); }

// Frees all remaining windows without sending any messages, so no window procedure runs. Each
// round frees one whole top-level tree, and freeing its root shortens g_topLevels until the loop
// ends.
void qw_release_windows() {
    while (!g_topLevels.empty()) {
        std::vector<Window*> stack{g_topLevels.back()};
        std::vector<Window*> order;
        while (!stack.empty()) {
            Window* w = stack.back();
            stack.pop_back();
            order.push_back(w);
            for (Window* c : w->children) stack.push_back(c);
        }
        // The list holds parents before their children, so walking it backwards frees children
        // first, as freeWindow requires. For A with children B and C, where B holds D, the order
        // is A, C, B, D and they are freed as D, B, C, A.
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            killWindowTimers((*it)->handle);
            dropWindowMessages((*it)->handle);
            freeWindow(*it);
        }
    }
}

// Looks for an icon in the window, then its class, then the program. Within the window and the
// class the other size is used before moving on, so a window with just a big icon uses that as its
// small one too.
HICON qw_window_icon(HWND h, bool small) {
    Window* w = get(h);
    if (!w) return nullptr;
    HICON own = small ? (w->iconSmall ? w->iconSmall : w->iconBig) : (w->iconBig ? w->iconBig : w->iconSmall);
    if (own) return own;
    if (w->cls) {
        HICON cls = small ? (w->cls->iconSm ? w->cls->iconSm : w->cls->icon) : (w->cls->icon ? w->cls->icon : w->cls->iconSm);
        if (cls) return cls;
    }
    return qw_program_icon();
}
