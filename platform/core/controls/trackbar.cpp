// The track bar "msctls_trackbar32".
#include "ctl_internal.h"

#include <algorithm>

namespace qwctl {
namespace {

// Keeps a track bar's range, position and drag state per window, draws it, and reports moves to
// the parent as WM_HSCROLL or WM_VSCROLL. State is created at WM_NCCREATE and erased at
// WM_NCDESTROY; outside that span messages go to DefWindowProcA. Mouse, keyboard and qw_user_track
// moves pass through userMove, which sets the position and notifies, while the TBM_ messages call
// setPos directly and so send the parent no scroll message. Painting and hit testing share
// posToPixel, so the thumb is grabbed where it is drawn.
struct Track {
    LONG min = 0, max = 100, pos = 0;
    LONG page = 20, line = 1, ticFreq = 1;
    bool dragging = false;
    bool focused = false;
};
StateMap<Track> g_tracks;

bool vertical(HWND hwnd) { return (styleOf(hwnd) & TBS_VERT) != 0; }

const int kThumbHalf = 5;

// The channel in client coordinates along the bar's axis.
void channel(HWND hwnd, int* from, int* to, int* across) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    if (vertical(hwnd)) {
        *from = rc.top + 8;
        *to = rc.bottom - 8;
        *across = (rc.left + rc.right) / 2;
    } else {
        *from = rc.left + 8;
        *to = rc.right - 8;
        *across = (rc.top + rc.bottom) / 2;
    }
    if (*to < *from) *to = *from;
}

// With range 0 to 100 and a channel from 8 to 208, position 25 lands on 8 + 25 * 200 / 100 = 58.
// An empty range puts the thumb at the start.
int posToPixel(HWND hwnd, Track* t, LONG pos) {
    int a, b, c;
    channel(hwnd, &a, &b, &c);
    if (t->max <= t->min) return a;
    return a + int((long long)(pos - t->min) * (b - a) / (t->max - t->min));
}

// Inverse of posToPixel, rounded to the nearest position by adding half the channel length: in a
// channel from 8 to 208 with range 0 to 100, pixel 59 gives (51 * 100 + 100) / 200 = 26. The clamp
// covers a pointer dragged past either end.
LONG pixelToPos(HWND hwnd, Track* t, int px) {
    int a, b, c;
    channel(hwnd, &a, &b, &c);
    if (b <= a || t->max <= t->min) return t->min;
    long long v = t->min + ((long long)(px - a) * (t->max - t->min) + (b - a) / 2) / (b - a);
    return LONG(std::clamp<long long>(v, t->min, t->max));
}

void setPos(HWND hwnd, Track* t, LONG pos) {
    // std::clamp needs its lower bound not above the upper one, and the range messages can leave
    // max below min; the position then settles on min.
    pos = std::clamp(pos, t->min, std::max(t->min, t->max));
    if (pos == t->pos) return;
    t->pos = pos;
    InvalidateRect(hwnd, nullptr, TRUE);
    stateChanged(hwnd);
}

void notify(HWND hwnd, Track* t, WORD code) {
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    // Only the two thumb codes carry the position, and just its low 16 bits; TBM_GETPOS gives the
    // full value.
    WORD p = (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? WORD(t->pos) : 0;
    SendMessageA(parent, vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, p), (LPARAM)hwnd);
}

void userMove(HWND hwnd, Track* t, LONG pos, WORD code) {
    LONG before = t->pos;
    setPos(hwnd, t, pos);
    // A step that the limits cancel out is not reported, but TB_THUMBTRACK is sent even if
    // clamping left the position unchanged.
    if (t->pos != before || code == TB_THUMBTRACK) notify(hwnd, t, code);
}

void paint(HWND hwnd, Track* t) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    // The whole client area is filled here because WM_ERASEBKGND reports itself handled without
    // drawing.
    FillRect(dc, &rc, parentBrush(hwnd, dc, WM_CTLCOLORSTATIC, sysBrush(COLOR_BTNFACE)));
    int a, b, c;
    channel(hwnd, &a, &b, &c);
    bool vert = vertical(hwnd);
    RECT ch = vert ? RECT{c - 2, a, c + 2, b} : RECT{a, c - 2, b, c + 2};
    fillSolid(dc, ch, sysColor(COLOR_WINDOW));
    drawEdge3d(dc, ch, true);
    if ((styleOf(hwnd) & TBS_AUTOTICKS) && !(styleOf(hwnd) & TBS_NOTICKS) && t->max > t->min) {
        LONG step = std::max<LONG>(1, t->ticFreq);
        for (LONG v = t->min; v <= t->max; v += step) {
            int p = posToPixel(hwnd, t, v);
            if (vert) drawLine(dc, rc.right - 5, p, rc.right - 2, p, sysColor(COLOR_BTNTEXT));
            else drawLine(dc, p, rc.bottom - 5, p, rc.bottom - 2, sysColor(COLOR_BTNTEXT));
            // Leaves before v += step could pass the largest LONG when max lies close to it.
            if (v > t->max - step) break;
        }
    }
    if (!(styleOf(hwnd) & TBS_NOTHUMB)) {
        int p = posToPixel(hwnd, t, t->pos);
        // The right and bottom edges are exclusive, so the extra 1 makes the thumb 11 pixels long,
        // centred on p.
        RECT th = vert ? RECT{c - 9, p - kThumbHalf, c + 9, p + kThumbHalf + 1}
                       : RECT{p - kThumbHalf, c - 9, p + kThumbHalf + 1, c + 9};
        fillSolid(dc, th, sysColor(COLOR_BTNFACE));
        drawEdge3d(dc, th, false);
    }
    if (t->focused) {
        RECT fr = rc;
        InflateRect(&fr, -1, -1);
        drawFrame(dc, fr, sysColor(COLOR_BTNSHADOW));
    }
    EndPaint(hwnd, &ps);
}

}  // namespace

LRESULT CALLBACK trackbarProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        g_tracks.create(hwnd);
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
    Track* t = g_tracks.get(hwnd);
    // Without state there is nothing to act on, so messages before creation or after erasure get
    // default handling.
    if (!t) return DefWindowProcA(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_NCDESTROY:
        // t is dangling after this and must not be used.
        g_tracks.erase(hwnd);
        return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_PAINT:
        paint(hwnd, t);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        t->focused = msg == WM_SETFOCUS;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd);
        int along = vertical(hwnd) ? (SHORT)HIWORD(lp) : (SHORT)LOWORD(lp);
        int thumb = posToPixel(hwnd, t, t->pos);
        // A press up to 6 pixels from the thumb's centre grabs it. Farther away it moves one page
        // towards the pointer, for example from 50 to 70 with a page of 20.
        if (std::abs(along - thumb) <= kThumbHalf + 1) {
            t->dragging = true;
            SetCapture(hwnd);
        } else {
            userMove(hwnd, t, t->pos + (along < thumb ? -t->page : t->page), along < thumb ? TB_PAGEUP : TB_PAGEDOWN);
            notify(hwnd, t, TB_ENDTRACK);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (t->dragging) {
            // Under capture the pointer may be left of or above the window, so the coordinates
            // must be read as signed.
            int along = vertical(hwnd) ? (SHORT)HIWORD(lp) : (SHORT)LOWORD(lp);
            LONG p = pixelToPos(hwnd, t, along);
            // Moves within the same position are dropped, so the parent hears once per new value
            // and not once per pixel.
            if (p != t->pos) userMove(hwnd, t, p, TB_THUMBTRACK);
        }
        return 0;
    case WM_LBUTTONUP:
        if (t->dragging) {
            t->dragging = false;
            // This triggers WM_CAPTURECHANGED, which only clears the flag again; the closing
            // notifications are sent from here, once the drag is over.
            ReleaseCapture();
            notify(hwnd, t, TB_THUMBPOSITION);
            notify(hwnd, t, TB_ENDTRACK);
        }
        return 0;
    case WM_CAPTURECHANGED:
        t->dragging = false;
        return 0;
    // Up and Left lower the value, Down and Right raise it, whichever way the bar lies. Home and
    // End go to the limits, and setPos clamps the rest.
    case WM_KEYDOWN: {
        LONG p = t->pos;
        WORD code;
        switch (wp) {
        case VK_LEFT: case VK_UP: p -= t->line; code = TB_LINEUP; break;
        case VK_RIGHT: case VK_DOWN: p += t->line; code = TB_LINEDOWN; break;
        case VK_PRIOR: p -= t->page; code = TB_PAGEUP; break;
        case VK_NEXT: p += t->page; code = TB_PAGEDOWN; break;
        case VK_HOME: p = t->min; code = TB_TOP; break;
        case VK_END: p = t->max; code = TB_BOTTOM; break;
        default: return DefWindowProcA(hwnd, msg, wp, lp);
        }
        userMove(hwnd, t, p, code);
        return 0;
    }
    case WM_KEYUP:
        // Ends the move that the key press began, also when the position was already at its limit.
        if (wp == VK_LEFT || wp == VK_RIGHT || wp == VK_UP || wp == VK_DOWN || wp == VK_PRIOR || wp == VK_NEXT ||
            wp == VK_HOME || wp == VK_END)
            notify(hwnd, t, TB_ENDTRACK);
        return 0;
    case TBM_GETPOS:
        return t->pos;
    case TBM_GETRANGEMIN:
        return t->min;
    case TBM_GETRANGEMAX:
        return t->max;
    case TBM_SETPOS:
        setPos(hwnd, t, LONG(lp));
        return 0;
    case TBM_SETRANGE:
        // Both limits are packed into lp as signed 16-bit values; wider ones need TBM_SETRANGEMIN
        // and TBM_SETRANGEMAX.
        t->min = (SHORT)LOWORD(lp);
        t->max = (SHORT)HIWORD(lp);
        setPos(hwnd, t, t->pos);
        // setPos repaints only if the position changed, yet a new range moves the thumb and ticks
        // even when it did not.
        InvalidateRect(hwnd, nullptr, TRUE);
        stateChanged(hwnd);
        return 0;
    case TBM_SETRANGEMIN:
        t->min = LONG(lp);
        setPos(hwnd, t, t->pos);
        InvalidateRect(hwnd, nullptr, TRUE);
        stateChanged(hwnd);
        return 0;
    case TBM_SETRANGEMAX:
        t->max = LONG(lp);
        setPos(hwnd, t, t->pos);
        InvalidateRect(hwnd, nullptr, TRUE);
        stateChanged(hwnd);
        return 0;
    case TBM_SETTICFREQ:
        // A frequency below 1 would keep the tick loop from advancing.
        t->ticFreq = std::max<LONG>(1, LONG(wp));
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TBM_CLEARTICS:
        return 0;
    case TBM_SETPAGESIZE: {
        LONG old = t->page;
        t->page = LONG(lp);
        stateChanged(hwnd);
        return old;
    }
    case TBM_GETPAGESIZE:
        return t->page;
    case TBM_SETLINESIZE: {
        LONG old = t->line;
        t->line = LONG(lp);
        stateChanged(hwnd);
        return old;
    }
    case TBM_GETLINESIZE:
        return t->line;
    default:
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

}  // namespace qwctl

// Applies a move made outside the window procedure, with the same notifications as a mouse or key
// move. False means the window has no track state, is disabled, or the code is not handled; true
// does not mean that the position changed.
bool qw_user_track(HWND hwnd, LONG pos, WORD code) {
    using namespace qwctl;
    Track* t = g_tracks.get(hwnd);
    if (!t || !IsWindowEnabled(hwnd)) return false;
    switch (code) {
    case TB_THUMBTRACK:
        if (pos != t->pos) userMove(hwnd, t, pos, TB_THUMBTRACK);
        return true;
    case TB_THUMBPOSITION:
        // Let go after a drag: the last position, then the end of the move.
        if (pos != t->pos) userMove(hwnd, t, pos, TB_THUMBTRACK);
        notify(hwnd, t, TB_THUMBPOSITION);
        notify(hwnd, t, TB_ENDTRACK);
        return true;
    case TB_LINEUP:
    case TB_LINEDOWN:
    case TB_PAGEUP:
    case TB_PAGEDOWN:
    case TB_TOP:
    case TB_BOTTOM:
        // The caller supplies the target position; the code only tells the parent what kind of
        // move it was.
        userMove(hwnd, t, pos, code);
        notify(hwnd, t, TB_ENDTRACK);
        return true;
    default:
        return false;
    }
}
