// DefWindowProcA: the default behaviour every window procedure falls back on.
#include "wnd_internal.h"

#include <cstring>

using namespace qwwnd;

namespace {

// Number of bytes of a GBK text that fit in max bytes without splitting a character.
size_t gbkFit(const std::string& s, size_t max) {
    // Walks from the start because a trail byte can look like a lead byte when seen from the end.
    // For one ASCII letter followed by a two-byte character and max 2, it stops at 1. A lead byte
    // that ends the text counts as one byte.
    size_t i = 0;
    while (i < s.size()) {
        size_t n = ((unsigned char)s[i] >= 0x81 && i + 1 < s.size()) ? 2 : 1;
        if (i + n > max) break;
        i += n;
    }
    return i;
}

// The casts to SHORT keep the sign: screen coordinates can be negative, and -5 would otherwise
// arrive as 65531.
POINT pointOf(LPARAM lp) { return POINT{(SHORT)LOWORD(lp), (SHORT)HIWORD(lp)}; }

// Right and bottom are exclusive, so two rectangles sharing an edge never both claim a point.
bool inRect(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

LRESULT hitTest(Window* w, POINT screen) {
    RECT wr = windowOnScreen(w);
    // The layout rectangles are relative to the window's corner, so the screen point is shifted to
    // match.
    POINT p{screen.x - wr.left, screen.y - wr.top};
    if (p.x < 0 || p.y < 0 || p.x >= wr.right - wr.left || p.y >= wr.bottom - wr.top) return HTNOWHERE;
    NcLayout l = ncLayout(w);
    if (inRect(l.client, p)) return HTCLIENT;
    // Tested before the caption, so the close box wins wherever the two overlap.
    if (inRect(l.closeBox, p)) return HTCLOSE;
    if (inRect(l.caption, p)) return HTCAPTION;
    if (inRect(l.menuBar, p)) return HTMENU;
    if (inRect(l.vscroll, p)) return HTVSCROLL;
    if (inRect(l.hscroll, p)) return HTHSCROLL;
    return HTBORDER;
}

void scrollClick(Window* w, int hit, POINT screen) {
    NcLayout l = ncLayout(w);
    RECT wr = windowOnScreen(w);
    POINT p{screen.x - wr.left, screen.y - wr.top};
    bool vert = hit == HTVSCROLL;
    RECT b = vert ? l.vscroll : l.hscroll;
    int len = vert ? b.bottom - b.top : b.right - b.left;
    int arrow = vert ? b.right - b.left : b.bottom - b.top;
    // Arrows are as long as the bar is thick, but share a very short bar half and half.
    if (arrow > len / 2) arrow = len / 2;
    int at = vert ? p.y - b.top : p.x - b.left;
    // The page areas split at the middle of the bar, not at a thumb. On a bar 100 long and 16
    // thick, 0-15 is line up, 16-49 page up, 50-83 page down and 84 onwards line down. The
    // horizontal codes have the same values.
    WPARAM code = at < arrow ? SB_LINEUP : at >= len - arrow ? SB_LINEDOWN : at < len / 2 ? SB_PAGEUP : SB_PAGEDOWN;
    HWND h = w->handle;
    send(w, vert ? WM_VSCROLL : WM_HSCROLL, code, 0);
    // The program may destroy the window while handling the first message, so it is looked up
    // again by handle before the second.
    if ((w = get(h))) send(w, vert ? WM_VSCROLL : WM_HSCROLL, SB_ENDSCROLL, 0);
}

}  // namespace

LRESULT WINAPI DefWindowProcA(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = get(h);
    if (!w) return 0;
    switch (msg) {
        case WM_NCCREATE: {
            auto* cs = (CREATESTRUCTA*)lp;
            // The name can be a resource number in pointer form, which must not be read as a
            // string.
            if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
            return TRUE;
        }
        case WM_CLOSE:
            DestroyWindow(h);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // The empty paint marks the window as painted; without it the same WM_PAINT would keep
            // coming back.
            BeginPaint(h, &ps);
            EndPaint(h, &ps);
            return 0;
        }
        case WM_ERASEBKGND: {
            HBRUSH b = w->cls ? w->cls->background : nullptr;
            // Zero tells the sender that the background was not erased.
            if (!b || !wp) return 0;
            RECT rc;
            GetClientRect(h, &rc);
            FillRect((HDC)wp, &rc, b);
            return 1;
        }
        case WM_NCPAINT:
            paintNonClient(w);
            return 0;
        case WM_NCACTIVATE:
            // The frame is only marked here, to be repainted later. TRUE lets the activation
            // change go ahead.
            w->ncPaintPending = true;
            return TRUE;
        case WM_NCHITTEST:
            return hitTest(w, pointOf(lp));
        case WM_NCLBUTTONDOWN: {
            POINT p = pointOf(lp);
            if (wp == HTCAPTION) {
                if (!w->isChild()) startMoveDrag(w, p);
            } else if (wp == HTCLOSE) {
                // Pressing only remembers the window; closing waits for the release over the same
                // box.
                g_closePressed = h;
            } else if (wp == HTMENU) {
                if (g_menuHooks && g_menuHooks->clickBar) {
                    RECT wr = windowOnScreen(w);
                    g_menuHooks->clickBar(h, w->menu, POINT{p.x - wr.left, p.y - wr.top});
                }
            } else if (wp == HTVSCROLL || wp == HTHSCROLL) {
                scrollClick(w, (int)wp, p);
            }
            return 0;
        }
        case WM_NCLBUTTONUP:
            // Closing needs both press and release on this window's close box. Any other release
            // on the frame that arrives here forgets the press.
            if (wp == HTCLOSE && g_closePressed == h && !(w->cls && (w->cls->style & CS_NOCLOSE))) {
                g_closePressed = nullptr;
                // Sent as a command that leads to WM_CLOSE and then DestroyWindow, so the program
                // can step in at either message.
                SendMessageA(h, WM_SYSCOMMAND, SC_CLOSE, lp);
            } else {
                g_closePressed = nullptr;
            }
            return 0;
        case WM_NCLBUTTONDBLCLK:
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits of the command are reserved for the system and must be masked off
            // before comparing.
            switch (wp & 0xFFF0) {
                case SC_CLOSE: SendMessageA(h, WM_CLOSE, 0, 0); break;
                case SC_MINIMIZE: ShowWindow(h, SW_MINIMIZE); break;
                case SC_RESTORE: ShowWindow(h, SW_RESTORE); break;
            }
            return 0;
        case WM_ACTIVATE:
            // A nonzero high word means the window is minimized, and then it gets no focus.
            if (LOWORD(wp) != WA_INACTIVE && !HIWORD(wp)) SetFocus(h);
            return 0;
        case WM_MOUSEWHEEL:
            // Unhandled wheel turns go up the parent chain until a window scrolls.
            if (w->isChild()) return SendMessageA(w->parent->handle, msg, wp, lp);
            return 0;
        case WM_MOUSEACTIVATE:
            if (w->isChild()) {
                // The parent answers first, and its nonzero reply decides whether the click
                // activates.
                LRESULT r = SendMessageA(w->parent->handle, WM_MOUSEACTIVATE, wp, lp);
                if (r) return r;
            }
            return MA_ACTIVATE;
        case WM_SETICON: {
            if (wp != ICON_BIG && wp != ICON_SMALL) return 0;
            HICON& slot = wp == ICON_BIG ? w->iconBig : w->iconSmall;
            HICON old = slot;
            slot = (HICON)lp;
            // The driver hears only about top-level windows, and only when the icon really
            // changed. The old icon goes back to the caller.
            if (!w->isChild() && old != slot && qw_driver() && qw_driver()->windowIconChanged)
                qw_driver()->windowIconChanged(h);
            return (LRESULT)old;
        }
        case WM_GETICON:
            if (wp == ICON_BIG) return (LRESULT)w->iconBig;
            if (wp == ICON_SMALL) return (LRESULT)w->iconSmall;
            if (wp == ICON_SMALL2) return (LRESULT)(w->iconSmall ? w->iconSmall : w->iconBig);
            return 0;
        case WM_SETTEXT: {
            const char* t = (const char*)lp;
            w->text = t ? t : "";
            w->ncPaintPending = true;
            // A child's text change goes out as a child notification, a top-level window's to the
            // driver.
            if (w->isChild()) {
                notifyChild(w, QW_CHILD_TEXT);
            } else if (qw_driver() && qw_driver()->windowTextChanged) {
                qw_driver()->windowTextChanged(h, w->text.c_str());
            }
            return TRUE;
        }
        case WM_GETTEXT: {
            char* buf = (char*)lp;
            if (!buf || wp == 0) return 0;
            // wp counts the terminator, so one byte is held back and buf[n] stays inside the
            // buffer; with wp 1 only the terminator is written. The result excludes it.
            size_t n = gbkFit(w->text, (size_t)wp - 1);
            memcpy(buf, w->text.data(), n);
            buf[n] = 0;
            return (LRESULT)n;
        }
        case WM_GETTEXTLENGTH:
            // Counts bytes, not characters, so a two-byte GBK character adds 2.
            return (LRESULT)w->text.size();
        case WM_WINDOWPOSCHANGED: {
            auto* pos = (WINDOWPOS*)lp;
            if (!pos) return 0;
            // A copy, so the bits cleared below leave the sender's WINDOWPOS unchanged.
            UINT f = pos->flags;
            if (f & SWP_FRAMECHANGED) {
                // A new frame (a menu bar given or taken) moves the client area within it.
                if (!(f & kSwpNoClientSize)) f &= ~SWP_NOSIZE;
                if (!(f & kSwpNoClientMove)) f &= ~SWP_NOMOVE;
            }
            sendMoveSize(w, f);
            return 0;
        }
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_CANCELMODE:
            // Capture held by another window is left alone.
            if (GetCapture() == h) ReleaseCapture();
            return 0;
        case WM_GETMINMAXINFO:
        case WM_SETCURSOR:
        case WM_SHOWWINDOW:
        default:
            return 0;
    }
}
