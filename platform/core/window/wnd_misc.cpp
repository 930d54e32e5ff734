// System metrics and colours, rectangles, cursors, the tray icon, the logs, the driver
// table and the composed screen.
#include "wnd_internal.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

using namespace qwwnd;

namespace qwwnd {
// Keeps the state of the window layer that belongs to no single window: the driver table, the list
// hooks, the current cursor and the tray entries. Cursor and tray calls store the new state first
// and then tell the driver, testing each callback for null, so the layer also works with no driver
// set. Tray entries feed input back, since a mouse message for the tray is posted to the window
// that registered the icon. The metrics and colours are mostly fixed values, and the rectangle
// helpers are plain arithmetic that the painting code relies on, including their return values for
// empty results.
const QwListHooks* g_listHooks = nullptr;
}

namespace {
// Borrowed, not copied: the table must stay alive as long as it is set. Null means no driver, and
// each use tests for it.
const QwDriver* g_driver = nullptr;
HCURSOR g_cursorHandle = nullptr;
int g_cursorShow = 0;

struct TrayIcon {
    HWND hwnd;
    UINT id;
    // Union of the flags of every add and modify call, so NIF_MESSAGE stays set once a callback
    // has been given; qw_input_tray depends on that.
    UINT flags;
    UINT callback;
    HICON icon;
    std::string tip;
};
// In order of adding. The pair of hwnd and id is the key, and NIM_ADD keeps it unique.
std::vector<TrayIcon> g_tray;
}  // namespace

void qw_set_driver(const QwDriver* d) { g_driver = d; }
const QwDriver* qw_driver() { return g_driver; }

void qw_set_list_hooks(const QwListHooks* hooks) {
    // The hooks are copied into static storage, so the caller's table may be temporary. A second
    // call overwrites the same copy, and a pointer obtained earlier from qw_list_hooks then sees
    // the new functions.
    static QwListHooks copy;
    if (hooks) {
        copy = *hooks;
        g_listHooks = &copy;
    } else {
        g_listHooks = nullptr;
    }
}

const QwListHooks* qw_list_hooks() { return g_listHooks; }
const QwMenuHooks* qw_menu_hooks() { return g_menuHooks; }

// True only when the driver reports success and leaves a non-empty name in the buffer.
bool qw_choose_file(HWND owner, bool save, const char* filter, char* out, size_t outSize) {
    if (!out || outSize == 0) return false;
    if (!g_driver || !g_driver->chooseFile) return false;
    // Cleared first, so a driver that reports success without writing anything still yields false.
    out[0] = 0;
    bool ok = g_driver->chooseFile(owner, save, filter, out, outSize);
    // Forces a terminator whatever the driver wrote; a name that fills the whole buffer loses its
    // last character.
    out[outSize - 1] = 0;
    return ok && out[0];
}

void qw_log_event(const char* fmt, ...) {
    if (!g_driver || !g_driver->logEvent) return;
    // Longer messages are cut to 2047 characters plus the terminator.
    char buf[2048];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    g_driver->logEvent(buf);
}

// Takes the rectangle in client coordinates and reports it in screen coordinates. A negative
// length means the text is null-terminated; otherwise the driver must go by the length.
void qw_log_text(HWND window, const char* text, int length, const RECT* rect, COLORREF colour, UINT format) {
    if (!g_driver || !g_driver->textDrawn || !text) return;
    if (length < 0) length = (int)strlen(text);
    RECT r = rect ? *rect : RECT{0, 0, 0, 0};
    // With an unknown window or the desktop the rectangle passes through unshifted. A null
    // rectangle with a client area at (100, 50) is reported as the empty rectangle (100, 50, 100,
    // 50).
    if (Window* w = get(window); w && !isDesktop(w)) {
        RECT c = clientOnScreen(w);
        OffsetRect(&r, c.left, c.top);
    }
    g_driver->textDrawn(text, length, &r, colour, format);
}

// Paints the desktop colour and the top-level windows into a new image. The caller owns the
// surface and must destroy it.
cairo_surface_t* qw_compose_screen() {
    RECT d = desktop()->rect;
    int W = std::max<int>(1, d.right - d.left), H = std::max<int>(1, d.bottom - d.top);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
    cairo_t* cr = cairo_create(s);
    DWORD bg = GetSysColor(COLOR_DESKTOP);
    cairo_set_source_rgb(cr, GetRValue(bg) / 255.0, GetGValue(bg) / 255.0, GetBValue(bg) / 255.0);
    cairo_paint(cr);
    auto& tops = topLevels();
    // The list is topmost first, so walking it backwards lets upper windows cover lower ones.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        Window* t = *it;
        if (!t->visible() || t->minimized() || !t->surface) continue;
        cairo_save(cr);
        // From here the origin is the window's own corner: with the desktop's left at 10, a window
        // at 110 is drawn at 100.
        cairo_translate(cr, t->rect.left - d.left, t->rect.top - d.top);
        cairo_rectangle(cr, 0, 0, t->rect.right - t->rect.left, t->rect.bottom - t->rect.top);
        cairo_clip(cr);
        if (t->region) {
            if (cairo_region_t* rg = qw_region_get(t->region)) {
                // The region's rectangles form one path, and clipping to it narrows the
                // window-rectangle clip set above. A region without rectangles therefore hides the
                // window entirely.
                cairo_new_path(cr);
                for (int i = 0, n = cairo_region_num_rectangles(rg); i < n; i++) {
                    cairo_rectangle_int_t r;
                    cairo_region_get_rectangle(rg, i, &r);
                    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
                }
                cairo_clip(cr);
            }
        }
        cairo_surface_flush(t->surface);
        cairo_set_source_surface(cr, t->surface, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    // Finishes pending drawing so the caller may read the pixels directly.
    cairo_surface_flush(s);
    return s;
}

// ---- metrics and colours ----

int WINAPI GetSystemMetrics(int i) {
    RECT d = desktop()->rect;
    switch (i) {
        case SM_CXSCREEN:
        case SM_CXFULLSCREEN:
        case SM_CXMAXIMIZED:
        case SM_CXVIRTUALSCREEN: return d.right - d.left;
        case SM_CYSCREEN:
        case SM_CYMAXIMIZED:
        case SM_CYVIRTUALSCREEN: return d.bottom - d.top;
        // Screen height less one caption: 600 gives 581. The caption height returned below is the
        // same 19, so change both together.
        case SM_CYFULLSCREEN: return d.bottom - d.top - 19;
        case SM_XVIRTUALSCREEN:
        case SM_YVIRTUALSCREEN: return 0;
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
        case SM_CYVSCROLL:
        case SM_CXHSCROLL:
        case SM_CYVTHUMB:
        case SM_CXHTHUMB: return 16;
        case SM_CYCAPTION: return 19;
        case SM_CYSMCAPTION: return 15;
        case SM_CXBORDER:
        case SM_CYBORDER: return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME: return 3;
        case SM_CXFRAME:
        case SM_CYFRAME: return 4;
        case SM_CXEDGE:
        case SM_CYEDGE: return 2;
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR: return 32;
        case SM_CXSMICON:
        case SM_CYSMICON: return 16;
        case SM_CYMENU:
        case SM_CYMENUSIZE: return 19;
        case SM_CXMENUSIZE: return 19;
        case SM_CXSIZE:
        case SM_CYSIZE: return 18;
        case SM_CXMIN: return 112;
        case SM_CYMIN: return 27;
        case SM_CXMINTRACK: return 112;
        case SM_CYMINTRACK: return 27;
        case SM_CXMINIMIZED: return 160;
        case SM_CYMINIMIZED: return 28;
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK: return 4;
        case SM_CXICONSPACING:
        case SM_CYICONSPACING: return 75;
        case SM_CXMENUCHECK:
        case SM_CYMENUCHECK: return 13;
        case SM_MOUSEPRESENT: return 1;
        case SM_CMOUSEBUTTONS: return 3;
        case SM_DBCSENABLED: return 1;
        case SM_CMONITORS: return 1;
        case SM_CYKANJIWINDOW:
        case SM_DEBUG:
        case SM_SWAPBUTTON:
        case SM_MENUDROPALIGNMENT: return 0;
    }
    return 0;
}

DWORD WINAPI GetSysColor(int i) {
    // The index is the position in the table, 0 to 30, which is why the unused slot 25 must stay.
    static const COLORREF colours[] = {
        RGB(200, 200, 200),  // COLOR_SCROLLBAR
        RGB(0, 0, 0),        // COLOR_BACKGROUND
        RGB(153, 180, 209),  // COLOR_ACTIVECAPTION
        RGB(191, 205, 219),  // COLOR_INACTIVECAPTION
        RGB(240, 240, 240),  // COLOR_MENU
        RGB(255, 255, 255),  // COLOR_WINDOW
        RGB(100, 100, 100),  // COLOR_WINDOWFRAME
        RGB(0, 0, 0),        // COLOR_MENUTEXT
        RGB(0, 0, 0),        // COLOR_WINDOWTEXT
        RGB(0, 0, 0),        // COLOR_CAPTIONTEXT
        RGB(180, 180, 180),  // COLOR_ACTIVEBORDER
        RGB(244, 247, 252),  // COLOR_INACTIVEBORDER
        RGB(171, 171, 171),  // COLOR_APPWORKSPACE
        RGB(51, 153, 255),   // COLOR_HIGHLIGHT
        RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
        RGB(240, 240, 240),  // COLOR_BTNFACE
        RGB(160, 160, 160),  // COLOR_BTNSHADOW
        RGB(109, 109, 109),  // COLOR_GRAYTEXT
        RGB(0, 0, 0),        // COLOR_BTNTEXT
        RGB(67, 78, 84),     // COLOR_INACTIVECAPTIONTEXT
        RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
        RGB(105, 105, 105),  // COLOR_3DDKSHADOW
        RGB(227, 227, 227),  // COLOR_3DLIGHT
        RGB(0, 0, 0),        // COLOR_INFOTEXT
        RGB(255, 255, 225),  // COLOR_INFOBK
        RGB(0, 0, 0),        // 25, unused
        RGB(0, 102, 204),    // COLOR_HOTLIGHT
        RGB(185, 209, 234),  // COLOR_GRADIENTACTIVECAPTION
        RGB(215, 228, 242),  // COLOR_GRADIENTINACTIVECAPTION
        RGB(51, 153, 255),   // COLOR_MENUHILIGHT
        RGB(240, 240, 240),  // COLOR_MENUBAR
    };
    // An index out of range gives 0, which a caller can't tell from black.
    if (i < 0 || i >= (int)(sizeof colours / sizeof colours[0])) return 0;
    return colours[i];
}

// ---- rectangles ----

BOOL WINAPI SetRect(LPRECT r, int l, int t, int rr, int b) {
    if (!r) return FALSE;
    *r = RECT{l, t, rr, b};
    return TRUE;
}
BOOL WINAPI SetRectEmpty(LPRECT r) { return SetRect(r, 0, 0, 0, 0); }
BOOL WINAPI CopyRect(LPRECT d, const RECT* s) {
    if (!d || !s) return FALSE;
    *d = *s;
    return TRUE;
}
BOOL WINAPI OffsetRect(LPRECT r, int dx, int dy) {
    if (!r) return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}
// Negative amounts shrink: (0, 0, 10, 10) by -2 becomes (2, 2, 8, 8). Shrinking too far leaves an
// inverted rectangle, which IsRectEmpty reports as empty.
BOOL WINAPI InflateRect(LPRECT r, int dx, int dy) {
    if (!r) return FALSE;
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}
BOOL WINAPI IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }
// Rectangles that merely touch don't intersect: (0, 0, 10, 10) and (10, 0, 20, 10) give FALSE and
// a zeroed result.
BOOL WINAPI IntersectRect(LPRECT d, const RECT* a, const RECT* b) {
    if (!d || !a || !b) return FALSE;
    // Computed in a local first, so the destination may be one of the sources.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        *d = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *d = r;
    return TRUE;
}
// An empty source is ignored rather than merged; otherwise (0, 0, 0, 0) joined with (50, 50, 60,
// 60) would stretch to the origin.
BOOL WINAPI UnionRect(LPRECT d, const RECT* a, const RECT* b) {
    if (!d || !a || !b) return FALSE;
    if (IsRectEmpty(a)) {
        if (IsRectEmpty(b)) {
            *d = RECT{0, 0, 0, 0};
            return FALSE;
        }
        *d = *b;
        return TRUE;
    }
    if (IsRectEmpty(b)) {
        *d = *a;
        return TRUE;
    }
    *d = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
              std::max(a->bottom, b->bottom)};
    return TRUE;
}
BOOL WINAPI EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
// Left and top are inside, right and bottom outside, so a point on the seam of two adjacent
// rectangles belongs to just one.
BOOL WINAPI PtInRect(const RECT* r, POINT p) {
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}

// ---- cursors ----

HCURSOR WINAPI LoadCursorA(HINSTANCE inst, LPCSTR name) {
    // System cursors only; each has one stable handle.
    static const WORD ids[] = {32512, 32513, 32514, 32515, 32516, 32642, 32643,
                               32644, 32645, 32646, 32648, 32649, 32650};
    // A handle is the address of one of these bytes, whose content is not used. The same id thus
    // gives the same handle, and handles can be compared directly.
    static char cursors[sizeof ids / sizeof ids[0]];
    // Must come before the cast below: a real string pointer cut down to a WORD could match an id
    // by chance.
    if (inst || !IS_INTRESOURCE(name)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    for (size_t i = 0; i < sizeof ids / sizeof ids[0]; i++)
        if (ids[i] == (WORD)(uintptr_t)name) return (HCURSOR)&cursors[i];
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

HCURSOR WINAPI SetCursor(HCURSOR c) {
    HCURSOR old = g_cursorHandle;
    g_cursorHandle = c;
    // The new cursor is already stored, so GetCursor called from the callback returns it. Setting
    // the same cursor again is not reported.
    if (old != c && g_driver && g_driver->cursorChanged) g_driver->cursorChanged(c);
    return old;
}

HCURSOR WINAPI GetCursor(void) { return g_cursorHandle; }

// Returns the count after the change: the first call with FALSE gives -1.
int WINAPI ShowCursor(BOOL show) { return show ? ++g_cursorShow : --g_cursorShow; }

// ---- tray ----

BOOL WINAPI Shell_NotifyIconA(DWORD op, PNOTIFYICONDATAA d) {
    if (!d) return FALSE;
    // Older callers pass the short structure with a 64-byte tip.
    size_t tipMax = d->cbSize >= offsetof(NOTIFYICONDATAA, dwState) ? sizeof d->szTip : 64;
    // Everything before the tip must be present, since apply reads those fields.
    if (d->cbSize < offsetof(NOTIFYICONDATAA, szTip)) return FALSE;
    auto it = std::find_if(g_tray.begin(), g_tray.end(), [&](const TrayIcon& t) { return t.hwnd == d->hWnd && t.id == d->uID; });
    // Changes just the fields whose flag is set, so a modify that carries a tip alone keeps the
    // earlier callback and icon. The tip length is bounded, so an unterminated tip isn't read past
    // its field.
    auto apply = [&](TrayIcon& t) {
        if (d->uFlags & NIF_MESSAGE) t.callback = d->uCallbackMessage;
        if (d->uFlags & NIF_ICON) t.icon = d->hIcon;
        if (d->uFlags & NIF_TIP) t.tip.assign(d->szTip, strnlen(d->szTip, tipMax));
        t.flags |= d->uFlags;
    };
    auto report = [&](const char* what, const TrayIcon& t, QwTrayAction a) {
        std::string tip;
        // Line breaks are escaped to keep the log entry on one line; the driver gets the tip
        // unescaped.
        for (char c : t.tip) tip += c == '\n' ? std::string("\\n") : std::string(1, c);
        qw_log_event("tray %s id=%u icon=%s tip=\"%s\"", what, t.id, t.icon ? "yes" : "none", tip.c_str());
        if (g_driver && g_driver->trayChanged) g_driver->trayChanged(a, t.hwnd, t.id, t.tip.c_str());
    };
    switch (op) {
        case NIM_ADD: {
            if (it != g_tray.end()) return FALSE;
            TrayIcon t{d->hWnd, d->uID, 0, 0, nullptr, ""};
            apply(t);
            g_tray.push_back(t);
            report("add", t, QW_TRAY_ADDED);
            return TRUE;
        }
        case NIM_MODIFY:
            if (it == g_tray.end()) return FALSE;
            apply(*it);
            report("modify", *it, QW_TRAY_MODIFIED);
            return TRUE;
        case NIM_DELETE: {
            if (it == g_tray.end()) return FALSE;
            // Copied because erasing invalidates the iterator, and the id and window are still
            // needed for the reports.
            TrayIcon t = *it;
            g_tray.erase(it);
            qw_log_event("tray delete id=%u", t.id);
            if (g_driver && g_driver->trayChanged) g_driver->trayChanged(QW_TRAY_DELETED, t.hwnd, t.id, "");
            return TRUE;
        }
        // Nothing is stored for these; the result just tells whether the icon exists.
        case NIM_SETFOCUS:
        case NIM_SETVERSION:
            return it != g_tray.end();
    }
    return FALSE;
}

// Null means either no such entry or an entry without an icon.
HICON qw_tray_icon(HWND hwnd, UINT id) {
    for (const TrayIcon& t : g_tray)
        if (t.hwnd == hwnd && t.id == id) return t.icon;
    return nullptr;
}

// A tray entry is enough by itself; otherwise some top-level window must be visible, enabled and
// not minimized.
bool qw_input_possible() {
    if (!g_tray.empty()) return true;
    for (qwwnd::Window* t : qwwnd::topLevels())
        if (t->visible() && t->enabled() && !t->minimized()) return true;
    return false;
}

// Goes from the newest entry back and posts to the first one that has a callback and a live
// window. The id travels in wParam and the mouse message in lParam; if that post fails, no other
// entry is tried.
bool qw_input_tray(UINT mouseMessage) {
    for (auto it = g_tray.rbegin(); it != g_tray.rend(); ++it) {
        if (!(it->flags & NIF_MESSAGE) || !IsWindow(it->hwnd)) continue;
        return PostMessageA(it->hwnd, it->callback, it->id, (LPARAM)mouseMessage) != FALSE;
    }
    return false;
}
