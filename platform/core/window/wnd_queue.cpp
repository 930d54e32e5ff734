// The thread's message queue: posted messages, WM_QUIT, input, WM_PAINT and WM_TIMER
// in that order of priority, as Windows retrieves them.
#include "sound/qw_sound.h"
#include "wnd_internal.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace qwwnd {

namespace {

// A null hwnd marks a thread timer; due is an absolute GetTickCount value, so it wraps along with
// the tick counter.
struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT elapse;
    DWORD due;
    TIMERPROC proc;
};

// Raw input as the driver reports it, with no window attached. The target is worked out only when
// the event is taken, so focus, capture and window changes made by earlier messages count.
struct InputEvent {
    enum Kind { Mouse, Key, Char, Wheel } kind;
    QwMouseEvent mouse;
    POINT pt;
    UINT vk;
    bool down;
    BYTE ch;
    DWORD time;
    WORD buttons;  // MK_ state after the event
    int wheel = 0;  // Wheel: rotation, WHEEL_DELTA units
};

// Not recursive, while window procedures may post and so take it again. It must therefore be
// released before anything that calls send.
std::mutex g_postLock;
std::deque<MSG> g_posted;
std::atomic<unsigned long> g_postCount{0};  // messages posted so far
std::deque<InputEvent> g_input;
// Set with everything queued above or a quit; cleared by a look under the lock that finds
// neither, so a loop that finds nothing need not take the lock.
std::atomic<bool> g_queued{false};
std::vector<Timer> g_timers;
// Stays within 1 to 0x7FFF, because SetTimer returns 0 for failure.
UINT_PTR g_nextThreadTimer = 1;
// Quit is a flag and not a queue entry, so matching posted messages are taken first, even those
// posted after PostQuitMessage.
bool g_quitPending = false;
int g_quitCode = 0;
// Written only when a message is removed, not when it is peeked; GetMessageTime and GetMessagePos
// answer from it.
MSG g_lastMsg{};
POINT g_cursor{0, 0};
WORD g_buttonsAsync = 0;
BYTE g_keys[256];       // as of the last message taken
BYTE g_asyncKeys[256];  // as of the last input delivered by the driver

// Kept between button-downs so that resolve can tell a second click from a first; commitInput
// writes it.
struct ClickMemory {
    HWND hwnd = nullptr;
    UINT message = 0;  // the button-down message of the last click
    DWORD time = 0;
    POINT pt{};
    bool valid = false;
} g_lastClick;

// A null hwnd means no drag is running. The offset runs from the window's top-left corner to the
// pointer and stays fixed for the whole drag.
struct MoveDrag {
    HWND hwnd = nullptr;
    POINT offset{};
} g_drag;

// The signed difference survives the wrap of the tick count: with now = 5 and due = 0xFFFFFFFB it
// is 10, so the timer is due, where a plain comparison would say it is not.
bool due(const Timer& t, DWORD now) { return (int32_t)(now - t.due) >= 0; }

// A null filter takes everything, -1 takes only messages without a window, and a window takes its
// own messages and those of the windows below it.
bool matchesWindow(HWND msgHwnd, HWND filter) {
    if (!filter) return true;
    if (filter == (HWND)(LONG_PTR)-1) return msgHwnd == nullptr;
    if (msgHwnd == filter) return true;
    Window* f = get(filter);
    Window* m = get(msgHwnd);
    return f && m && isAncestor(f, m);
}

// Both bounds zero means no limit, as in PeekMessage; otherwise both ends are included.
bool inRange(UINT msg, UINT lo, UINT hi) { return (lo == 0 && hi == 0) || (msg >= lo && msg <= hi); }

// The window that paints next: top-levels in z-order, each before its children, children
// bottom-up so that upper siblings paint over lower ones.
Window* findPaint(Window* w) {
    if (!w->visible() || (!w->isChild() && w->minimized())) return nullptr;
    // A frame repaint with no update region has no WM_PAINT to go with, so WM_NCPAINT is sent
    // right here. The flag is cleared first, so a request made by the handler itself is not lost.
    if (w->ncPaintPending && !(w->update && !cairo_region_is_empty(w->update))) {
        w->ncPaintPending = false;
        send(w, WM_NCPAINT, 1, 0);
        if (!get(w->handle)) return nullptr;
    }
    if (w->update && !cairo_region_is_empty(w->update)) return w;
    // Handles are copied because the recursion can send WM_NCPAINT, whose handler may create or
    // destroy windows; each one is looked up again before use.
    std::vector<HWND> kids;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) kids.push_back((*it)->handle);
    for (HWND k : kids)
        if (Window* c = get(k))
            if (Window* p = findPaint(c)) return p;
    return nullptr;
}

// Whether any window findPaint would visit needs painting; sends nothing, allocates nothing.
bool paintWanted(const Window* w) {
    // These tests must stay the same as those in findPaint, or nextPaint would give up early on a
    // window that needs painting.
    if (!w->visible() || (!w->isChild() && w->minimized())) return false;
    if (w->ncPaintPending || (w->update && !cairo_region_is_empty(w->update))) return true;
    for (const Window* c : w->children)
        if (paintWanted(c)) return true;
    return false;
}

// Works in two passes: a look that changes nothing, then the real search through findPaint, which
// may send messages and so walks a copied list of handles.
Window* nextPaint(HWND filter) {
    // Most passes of a message loop find nothing to paint: say so without copying lists.
    bool wanted = false;
    for (const Window* t : topLevels()) wanted = wanted || paintWanted(t);
    if (!wanted) return nullptr;
    std::vector<HWND> tops;
    for (Window* t : topLevels()) tops.push_back(t->handle);
    for (HWND h : tops) {
        Window* t = get(h);
        if (!t) continue;
        Window* p = findPaint(t);
        if (p && matchesWindow(p->handle, filter)) return p;
    }
    return nullptr;
}

// What resolve makes of one input event. With deliver false the event has no recipient and
// takeInput drops it; hit is kept for the WM_MOUSEACTIVATE that commitInput sends.
struct Resolved {
    MSG msg{};
    bool deliver = false;
    int hit = HTNOWHERE;
    Window* target = nullptr;
};

// Going through SHORT keeps negative coordinates as 16-bit two's complement: (-10, 20) gives
// 0x0014FFF6, which the receiver can sign-extend again.
LPARAM screenParam(POINT p) { return MAKELPARAM((WORD)(SHORT)p.x, (WORD)(SHORT)p.y); }

// Finds the window a mouse event goes to, honouring capture, shape, enabled state and
// HTTRANSPARENT answers to WM_NCHITTEST.
Window* hitWindow(Window* w, POINT pt, int* hit) {
    std::vector<HWND> kids;
    for (Window* c : w->children) kids.push_back(c->handle);
    // Children are tried in list order, the reverse of the painting order, so the uppermost
    // sibling wins. A child that yields null lets the search go on to the sibling beneath it.
    for (HWND k : kids) {
        Window* c = get(k);
        if (!c || !c->visible() || !c->enabled() || !inShape(c, pt)) continue;
        if (Window* r = hitWindow(c, pt, hit)) return r;
    }
    if (!get(w->handle)) return nullptr;
    LRESULT code = send(w, WM_NCHITTEST, 0, screenParam(pt));
    if (!get(w->handle)) return nullptr;
    // Only a child can pass the event on this way. A top-level window is returned with its
    // HTTRANSPARENT code, and the callers sort that out.
    if (code == HTTRANSPARENT && w->isChild()) return nullptr;
    *hit = (int)code;
    return w;
}

// The wheel goes to the window under the pointer (as Windows scrolls inactive windows
// too), else to the focused one; never to a disabled window.
Resolved resolveWheel(const InputEvent& e, Resolved r) {
    Window* t = nullptr;
    int hit = HTCLIENT;
    // While a window holds the capture the pointer position is ignored, and the wheel goes to the
    // focused window.
    Window* top = GetCapture() ? nullptr : toplevelAt(e.pt);
    if (top && top->enabled()) {
        t = hitWindow(top, e.pt, &hit);
        if (hit == HTERROR || hit == HTNOWHERE || hit == HTTRANSPARENT) t = nullptr;
    }
    if (!t) t = get(GetFocus());
    // Returning r untouched leaves deliver false, so the event is discarded. The top-level is
    // checked too, since a child can be enabled inside a disabled window.
    if (!t || !t->enabled() || !toplevelOf(t)->enabled()) return r;
    // Shift and Control come from g_keys, the state as of the last message taken, so they agree
    // with the key messages the program has already seen.
    WORD keys = e.buttons | ((g_keys[VK_SHIFT] & 0x80) ? MK_SHIFT : 0) | ((g_keys[VK_CONTROL] & 0x80) ? MK_CONTROL : 0);
    r.target = t;
    r.msg.hwnd = t->handle;
    r.msg.message = WM_MOUSEWHEEL;
    // The rotation sits in the high word as a signed 16-bit value: -120 with Control held gives
    // 0xFF880008. qw_input_wheel has already clamped it to that range.
    r.msg.wParam = MAKEWPARAM(keys, (WORD)(SHORT)e.wheel);
    r.msg.lParam = screenParam(e.pt);  // screen coordinates, unlike other mouse messages
    r.deliver = true;
    return r;
}

// Turns a raw event into a message with a target but leaves key, click and activation state alone,
// since a peek may resolve the same event several times; commitInput makes those changes. It can
// send WM_NCHITTEST, so g_postLock must not be held.
Resolved resolve(const InputEvent& e) {
    Resolved r;
    r.msg.time = e.time;
    r.msg.pt = e.pt;
    if (e.kind == InputEvent::Wheel) return resolveWheel(e, r);
    if (e.kind != InputEvent::Mouse) {
        // Keys go to the focused window, or to the active one when nothing has the focus.
        Window* t = get(GetFocus());
        if (!t) t = get(GetActiveWindow());
        if (!t || !t->enabled() || !toplevelOf(t)->enabled()) return r;
        r.target = t;
        r.msg.hwnd = t->handle;
        if (e.kind == InputEvent::Char) {
            r.msg.message = WM_CHAR;
            r.msg.wParam = e.ch;
            r.msg.lParam = 1;
        } else {
            r.msg.message = e.down ? WM_KEYDOWN : WM_KEYUP;
            r.msg.wParam = e.vk;
            // Repeat count 1, the key code in the scan code bits, and for a release bits 30 and 31
            // (previously down, now going up): key 0x41 gives 0x00410001 down and 0xC0410001 up.
            r.msg.lParam = 1 | ((LPARAM)(e.vk & 0xFF) << 16) | (e.down ? 0 : (LPARAM)0xC0000000u);
        }
        r.deliver = true;
        return r;
    }
    Window* cap = get(GetCapture());
    Window* t = nullptr;
    int hit = HTCLIENT;
    // With capture there is no hit test and hit stays HTCLIENT, so the capturing window gets
    // client messages even when the pointer is outside it, with coordinates that may be negative.
    if (cap) {
        t = cap;
    } else {
        Window* top = toplevelAt(e.pt);
        if (!top || !top->enabled()) return r;
        t = hitWindow(top, e.pt, &hit);
        if (!t) return r;
        if (hit == HTERROR || hit == HTNOWHERE || hit == HTTRANSPARENT) return r;
    }
    r.target = t;
    r.hit = hit;
    r.msg.hwnd = t->handle;
    bool client = hit == HTCLIENT;
    UINT m = 0;
    switch (e.mouse) {
        case QW_MOUSE_MOVE: m = client ? WM_MOUSEMOVE : WM_NCMOUSEMOVE; break;
        case QW_MOUSE_LDOWN: m = client ? WM_LBUTTONDOWN : WM_NCLBUTTONDOWN; break;
        case QW_MOUSE_LUP: m = client ? WM_LBUTTONUP : WM_NCLBUTTONUP; break;
        case QW_MOUSE_RDOWN: m = client ? WM_RBUTTONDOWN : WM_NCRBUTTONDOWN; break;
        case QW_MOUSE_RUP: m = client ? WM_RBUTTONUP : WM_NCRBUTTONUP; break;
    }
    if (e.mouse == QW_MOUSE_LDOWN || e.mouse == QW_MOUSE_RDOWN) {
        // Client clicks double only for classes with CS_DBLCLKS; non-client ones always may. The
        // second press must also match the first in window, message, time and distance.
        bool allowed = !client || (t->cls && (t->cls->style & CS_DBLCLKS));
        int dx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, dy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        if (allowed && g_lastClick.valid && g_lastClick.hwnd == t->handle && g_lastClick.message == m &&
            e.time - g_lastClick.time <= GetDoubleClickTime() && abs(e.pt.x - g_lastClick.pt.x) <= dx &&
            abs(e.pt.y - g_lastClick.pt.y) <= dy)
            m += 2;  // ...DOWN -> ...DBLCLK
    }
    r.msg.message = m;
    if (client) {
        // Client messages carry coordinates relative to the client area: pointer x 110 with the
        // client's left edge at 100 gives 10. Non-client messages keep screen coordinates and
        // carry the hit code in wParam.
        RECT c = clientOnScreen(t);
        r.msg.wParam = e.buttons | ((g_keys[VK_SHIFT] & 0x80) ? MK_SHIFT : 0) | ((g_keys[VK_CONTROL] & 0x80) ? MK_CONTROL : 0);
        r.msg.lParam = MAKELPARAM((WORD)(SHORT)(e.pt.x - c.left), (WORD)(SHORT)(e.pt.y - c.top));
    } else {
        r.msg.wParam = (WPARAM)hit;
        r.msg.lParam = screenParam(e.pt);
    }
    r.deliver = true;
    return r;
}

// State changes that happen when an input message is taken off the queue.
// Returns false when the event is consumed here (caption drag, click-activation eaten).
bool commitInput(const InputEvent& e, Resolved& r) {
    if (e.kind == InputEvent::Key) {
        // Bit 7 is "down" and bit 0 is the toggle, which flips on each key-down event: from 0,
        // press gives 0x81, release 0x01, the next press 0x80 and release 0.
        BYTE& k = g_keys[e.vk & 0xFF];
        if (e.down) k = (BYTE)((k & 0x01) ^ 0x01) | 0x80;
        else k &= 0x01;
        return true;
    }
    if (e.kind != InputEvent::Mouse) return true;
    // The button state is copied from the event itself, so GetKeyState shows it as it was at that
    // event even if the driver has since reported more.
    g_keys[VK_LBUTTON] = (e.buttons & MK_LBUTTON) ? 0x80 : 0;
    g_keys[VK_RBUTTON] = (e.buttons & MK_RBUTTON) ? 0x80 : 0;
    UINT m = r.msg.message;
    bool down = m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_NCLBUTTONDOWN || m == WM_NCRBUTTONDOWN;
    bool dbl = m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDBLCLK || m == WM_NCLBUTTONDBLCLK || m == WM_NCRBUTTONDBLCLK;
    if (down) g_lastClick = ClickMemory{r.msg.hwnd, m, e.time, e.pt, true};
    // Forgetting the click after a double click makes a quick third press a plain button-down,
    // which then counts as a new first click.
    if (dbl) g_lastClick.valid = false;
    // A press in a top-level that is not active asks the target whether to activate it. A capture
    // suppresses the question.
    if ((down || dbl) && r.target && !GetCapture()) {
        Window* top = toplevelOf(r.target);
        if (top && top->handle != GetActiveWindow()) {
            // Handles are saved because the procedures called below may destroy either window.
            HWND th = top->handle, target = r.target->handle;
            LRESULT ma = send(r.target, WM_MOUSEACTIVATE, (WPARAM)th, MAKELPARAM((WORD)r.hit, (WORD)m));
            if (!get(target)) return false;
            // An answer of 0 counts as MA_ACTIVATE.
            if ((ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT || ma == 0) && get(th)) activate(get(th), WA_CLICKACTIVE);
            // The "eat" answers make takeInput drop the click and go on to the next event, whether
            // or not the window was activated.
            if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) return false;
            if (!get(target)) return false;
        }
    }
    return true;
}

// Caption drags started by DefWindowProcA take the mouse until the button is released.
bool dragConsumes(const InputEvent& e) {
    // While a drag runs, every mouse event is swallowed, though only moves and the left release
    // have an effect; keys and the wheel pass through. If the dragged window is gone, the drag
    // ends and the event is treated normally.
    if (!g_drag.hwnd) return false;
    if (e.kind != InputEvent::Mouse) return false;
    Window* w = get(g_drag.hwnd);
    if (!w) {
        g_drag.hwnd = nullptr;
        return false;
    }
    if (e.mouse == QW_MOUSE_MOVE) {
        // The window follows the pointer at the stored offset: offset (30, 8) with the pointer at
        // (500, 300) puts its corner at (470, 292).
        setPos(w->handle, nullptr, e.pt.x - g_drag.offset.x, e.pt.y - g_drag.offset.y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (e.mouse == QW_MOUSE_LUP) {
        HWND h = g_drag.hwnd;
        // The drag is ended before the message goes out, so a message loop run by the handler
        // finds the mouse free again.
        g_drag.hwnd = nullptr;
        if (Window* d = get(h)) send(d, WM_EXITSIZEMOVE, 0, 0);
    }
    return true;
}

// Works strictly on the head of the queue. Events that a drag consumes or that have no recipient
// are removed even on a peek, since no caller would ever receive them.
bool takeInput(MSG* out, HWND filter, UINT lo, UINT hi, bool remove) {
    while (true) {
        InputEvent e;
        {
            // The lock covers only the copy, because resolving and committing call window
            // procedures.
            std::lock_guard<std::mutex> l(g_postLock);
            if (g_input.empty()) return false;
            e = g_input.front();
        }
        auto pop = [] {
            std::lock_guard<std::mutex> l(g_postLock);
            if (!g_input.empty()) g_input.pop_front();
        };
        if (dragConsumes(e)) {
            pop();
            continue;
        }
        Resolved r = resolve(e);
        if (!r.deliver) {
            pop();
            // A key without a recipient must still update g_keys, otherwise a key released while
            // no window has the focus would look held down.
            if (e.kind == InputEvent::Key) commitInput(e, r);
            continue;
        }
        // An event that fails the filter also holds back those behind it, so input is never
        // delivered out of order.
        if (!matchesWindow(r.msg.hwnd, filter) || !inRange(r.msg.message, lo, hi)) return false;
        if (!remove) {
            *out = r.msg;
            return true;
        }
        // Removed before commitInput, which may send messages; a nested loop in a handler would
        // otherwise find the same event again.
        pop();
        if (!commitInput(e, r)) continue;
        if (!get(r.msg.hwnd)) continue;
        *out = r.msg;
        return true;
    }
}

// Tries each source in order of priority and returns at the first match. With remove false, a
// posted message, quit flag, matching input event or timer stays as it was.
bool takeMessage(MSG* out, HWND filter, UINT lo, UINT hi, bool remove) {
    bool input = false;
    if (g_queued.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> l(g_postLock);
        if (g_posted.empty() && g_input.empty() && !g_quitPending) g_queued = false;
        input = !g_input.empty();
        for (auto it = g_posted.begin(); it != g_posted.end();) {
            // Messages for destroyed windows are purged on the way, whatever the filter; those
            // with a null hwnd belong to the thread and stay.
            if (it->hwnd && !get(it->hwnd)) {
                it = g_posted.erase(it);
                continue;
            }
            if (matchesWindow(it->hwnd, filter) && inRange(it->message, lo, hi)) {
                *out = *it;
                if (remove) g_posted.erase(it);
                return true;
            }
            ++it;
        }
        // The range applies to WM_QUIT but the window filter does not, so a loop that watches a
        // single window still gets it.
        if (g_quitPending && inRange(WM_QUIT, lo, hi)) {
            *out = MSG{nullptr, WM_QUIT, (WPARAM)g_quitCode, 0, GetTickCount(), g_cursor};
            if (remove) g_quitPending = false;
            return true;
        }
    }
    // Input queued after the look above waits for the next call, as if it came later.
    if (input && takeInput(out, filter, lo, hi, remove)) return true;
    if (inRange(WM_PAINT, lo, hi)) {
        // WM_PAINT is made up from window state, not stored, so removing it changes nothing: it
        // comes back as long as the window's update region is not empty.
        if (Window* p = nextPaint(filter)) {
            *out = MSG{p->handle, WM_PAINT, 0, 0, GetTickCount(), g_cursor};
            return true;
        }
    }
    if (inRange(WM_TIMER, lo, hi)) {
        DWORD now = GetTickCount();
        Timer* best = nullptr;
        for (auto& t : g_timers) {
            if (!due(t, now) || !matchesWindow(t.hwnd, filter)) continue;
            // Among the due timers the one that has waited longest goes first, so a short timer
            // cannot starve the others.
            if (!best || (int32_t)(t.due - best->due) < 0) best = &t;
        }
        if (best) {
            *out = MSG{best->hwnd, WM_TIMER, best->id, (LPARAM)best->proc, now, g_cursor};
            // The next period counts from now, so missed ticks are not made up: a 100 ms timer due
            // at 1000 but taken at 1350 is next due at 1450.
            if (remove) best->due = now + best->elapse;
            return true;
        }
    }
    return false;
}

// Lets PeekMessageA notice that something was posted while it polled the sound.
unsigned long postCount() { return g_postCount.load(std::memory_order_acquire); }

DWORD nextTimerIn() {
    if (g_timers.empty()) return INFINITE;
    DWORD now = GetTickCount();
    DWORD best = INFINITE;
    for (auto& t : g_timers) {
        int32_t d = (int32_t)(t.due - now);
        // An overdue timer gives 0, so the wait returns at once.
        DWORD in = d <= 0 ? 0 : (DWORD)d;
        best = std::min(best, in);
    }
    return best;
}

void waitForSomething() {
    const QwDriver* d = qw_driver();
    // Music completion is found by polling its pipelines, so never sleep past it.
    DWORD t = std::min(nextTimerIn(), qw_sound_wait_hint());
    // The timeout is only an upper bound. Without a driver to wait on, the thread sleeps in steps
    // of at most 10 ms, so callers must look at the queue again afterwards.
    if (d && d->waitForInput) d->waitForInput(t);
    else Sleep(t == INFINITE ? 10 : std::min<DWORD>(t, 10));
    qw_sound_poll();
}

}  // namespace

// Only posted messages need dropping, as queued input names no window until it is resolved.
void dropWindowMessages(HWND hwnd) {
    std::lock_guard<std::mutex> l(g_postLock);
    g_posted.erase(std::remove_if(g_posted.begin(), g_posted.end(), [&](const MSG& m) { return m.hwnd == hwnd; }),
                   g_posted.end());
}

void killWindowTimers(HWND hwnd) {
    g_timers.erase(std::remove_if(g_timers.begin(), g_timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                   g_timers.end());
}

// From here dragConsumes moves the window. With its corner at (100, 100) and the cursor at (130,
// 108) the offset is (30, 8).
void startMoveDrag(Window* w, POINT cursor) {
    RECT r = windowOnScreen(w);
    g_drag.hwnd = w->handle;
    g_drag.offset = POINT{cursor.x - r.left, cursor.y - r.top};
    send(w, WM_ENTERSIZEMOVE, 0, 0);
}

}  // namespace qwwnd

using namespace qwwnd;

// ---- input from the driver ----

void qw_input_mouse(QwMouseEvent ev, int x, int y) {
    std::lock_guard<std::mutex> l(g_postLock);
    // The cursor and the async state change at once, ahead of the queued message; g_keys follows
    // only when the event is taken.
    g_cursor = POINT{x, y};
    switch (ev) {
        case QW_MOUSE_LDOWN: g_buttonsAsync |= MK_LBUTTON; break;
        case QW_MOUSE_LUP: g_buttonsAsync &= ~MK_LBUTTON; break;
        case QW_MOUSE_RDOWN: g_buttonsAsync |= MK_RBUTTON; break;
        case QW_MOUSE_RUP: g_buttonsAsync &= ~MK_RBUTTON; break;
        default: break;
    }
    g_asyncKeys[VK_LBUTTON] = (g_buttonsAsync & MK_LBUTTON) ? 0x80 : 0;
    g_asyncKeys[VK_RBUTTON] = (g_buttonsAsync & MK_RBUTTON) ? 0x80 : 0;
    // Queued after the switch above, so the button snapshot already includes this event: a left
    // release no longer carries MK_LBUTTON.
    g_input.push_back(InputEvent{InputEvent::Mouse, ev, POINT{x, y}, 0, false, 0, GetTickCount(), g_buttonsAsync});
    g_queued = true;
}

void qw_input_key(UINT vk, bool down) {
    std::lock_guard<std::mutex> l(g_postLock);
    g_asyncKeys[vk & 0xFF] = down ? 0x80 : 0;
    // QW_MOUSE_MOVE merely fills the mouse field, which is not read for key events.
    g_input.push_back(InputEvent{InputEvent::Key, QW_MOUSE_MOVE, g_cursor, vk, down, 0, GetTickCount(), g_buttonsAsync});
    g_queued = true;
}

void qw_input_char(BYTE ch) {
    std::lock_guard<std::mutex> l(g_postLock);
    g_input.push_back(InputEvent{InputEvent::Char, QW_MOUSE_MOVE, g_cursor, 0, false, ch, GetTickCount(), g_buttonsAsync});
    g_queued = true;
}

void qw_input_wheel(int delta, int x, int y) {
    if (delta == 0) return;
    // The rotation must fit the signed 16-bit half of wParam; a larger value would wrap and could
    // scroll the other way.
    delta = std::clamp(delta, -32768, 32767);
    std::lock_guard<std::mutex> l(g_postLock);
    g_cursor = POINT{x, y};
    InputEvent e{InputEvent::Wheel, QW_MOUSE_MOVE, POINT{x, y}, 0, false, 0, GetTickCount(), g_buttonsAsync};
    e.wheel = delta;
    g_input.push_back(e);
    g_queued = true;
}

// Covers posted messages, input and quit. Painting and timers have their own queries below.
bool qw_input_pending() {
    if (!g_queued.load(std::memory_order_acquire)) return false;
    std::lock_guard<std::mutex> l(g_postLock);
    return !g_posted.empty() || !g_input.empty() || g_quitPending;
}

bool qw_paint_pending() {
    // Looks at update regions only and sends nothing; a window that merely needs its frame redrawn
    // does not count here.
    for (Window* t : topLevels()) {
        std::vector<Window*> stack{t};
        while (!stack.empty()) {
            Window* w = stack.back();
            stack.pop_back();
            if (!w->visible() || (!w->isChild() && w->minimized())) continue;
            if (w->update && !cairo_region_is_empty(w->update)) return true;
            for (Window* c : w->children) stack.push_back(c);
        }
    }
    return false;
}

DWORD qw_next_timer_in() { return nextTimerIn(); }

// ---- posting and sending ----

#define QW_HWND_BROADCAST ((HWND)0xFFFF)

LRESULT WINAPI SendMessageA(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (h == QW_HWND_BROADCAST) {
        // The handles are copied first because a receiver may open or close top-level windows
        // while the broadcast is under way.
        std::vector<HWND> tops;
        for (Window* t : topLevels()) tops.push_back(t->handle);
        for (HWND t : tops)
            if (Window* w = get(t)) send(w, msg, wp, lp);
        return 0;
    }
    Window* w = getOrFail(h);
    if (!w) return 0;
    return send(w, msg, wp, lp);
}

BOOL WINAPI PostMessageA(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (h == QW_HWND_BROADCAST) {
        std::vector<HWND> tops;
        for (Window* t : topLevels()) tops.push_back(t->handle);
        // Each window gets a message of its own through the normal path, which takes the lock
        // itself, so it must not be held here.
        for (HWND t : tops) PostMessageA(t, msg, wp, lp);
        return TRUE;
    }
    // A null window is allowed and posts a thread message, which DispatchMessageA does not pass to
    // any window.
    if (h && !get(h)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> l(g_postLock);
        g_posted.push_back(MSG{h, msg, wp, lp, GetTickCount(), g_cursor});
        g_postCount++;
        g_queued = true;
    }
    // Called after the lock is released, so the loop it rouses can take the lock straight away.
    if (qw_driver() && qw_driver()->wake) qw_driver()->wake();
    return TRUE;
}

// The thread id is ignored, as there is one queue for all.
BOOL WINAPI PostThreadMessageA(DWORD, UINT msg, WPARAM wp, LPARAM lp) { return PostMessageA(nullptr, msg, wp, lp); }

void WINAPI PostQuitMessage(int code) {
    {
        std::lock_guard<std::mutex> l(g_postLock);
        g_quitPending = true;
        // A second call before WM_QUIT is taken replaces the exit code; only one WM_QUIT results.
        g_quitCode = code;
        g_queued = true;
    }
    if (qw_driver() && qw_driver()->wake) qw_driver()->wake();
}

BOOL WINAPI PeekMessageA(LPMSG m, HWND h, UINT lo, UINT hi, UINT flags) {
    if (!m) return FALSE;
    if (h && h != (HWND)(LONG_PTR)-1 && !get(h)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Done before the look, so that any WM_CLOSE it posts at the end of the session can be found
    // in this same call.
    qw_session_poll();
    if (takeMessage(m, h, lo, hi, (flags & PM_REMOVE) != 0)) {
        if (flags & PM_REMOVE) g_lastMsg = *m;
        return TRUE;
    }
    // A pipeline that finished may post its notification now.
    unsigned long posted = postCount();
    qw_sound_poll();
    // Searching again pays only if the poll posted something, which the changed count shows.
    if (postCount() != posted && takeMessage(m, h, lo, hi, (flags & PM_REMOVE) != 0)) {
        if (flags & PM_REMOVE) g_lastMsg = *m;
        return TRUE;
    }
    if (qw_driver() && qw_driver()->idle) qw_driver()->idle();
    return FALSE;
}

BOOL WINAPI GetMessageA(LPMSG m, HWND h, UINT lo, UINT hi) {
    if (!m) return -1;
    if (h && h != (HWND)(LONG_PTR)-1 && !get(h)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    qw_session_poll();
    // Waking proves nothing: the wait may end by timeout or for a message the filter rejects,
    // hence the loop.
    while (!takeMessage(m, h, lo, hi, true)) {
        waitForSomething();
        qw_session_poll();
    }
    g_lastMsg = *m;
    return m->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WINAPI WaitMessage(void) {
    MSG m;
    // Peeks without removing, then waits at most once, so the caller may find no message after it
    // returns.
    if (!takeMessage(&m, nullptr, 0, 0, false)) waitForSomething();
    qw_session_poll();
    return TRUE;
}

BOOL WINAPI TranslateMessage(const MSG* m) {
    if (!m) return FALSE;
    if (m->message != WM_KEYDOWN && m->message != WM_KEYUP && m->message != WM_SYSKEYDOWN && m->message != WM_SYSKEYUP)
        return FALSE;
    // The other key messages count as translated but produce no character.
    if (m->message != WM_KEYDOWN) return TRUE;
    UINT vk = (UINT)m->wParam;
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
    int ch = -1;
    // Shift and Caps Lock cancel each other: key 0x41 gives 'a' (0x61) with neither or both, and
    // 'A' with just one.
    if (vk >= 'A' && vk <= 'Z') ch = (shift != caps) ? (int)vk : (int)(vk - 'A' + 'a');
    else if (vk >= '0' && vk <= '9' && !shift) ch = (int)vk;
    else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) ch = '0' + (int)(vk - VK_NUMPAD0);
    else if (vk == VK_RETURN) ch = '\r';
    else if (vk == VK_ESCAPE) ch = 0x1B;
    else if (vk == VK_BACK) ch = 0x08;
    else if (vk == VK_TAB) ch = '\t';
    else if (vk == VK_SPACE) ch = ' ';
    // Control with a letter gives the control codes 1 to 26, so Ctrl+C becomes 3 whatever Shift
    // and Caps Lock say.
    if (ch >= 0 && (GetKeyState(VK_CONTROL) & 0x8000) && vk >= 'A' && vk <= 'Z') ch = (int)(vk - 'A' + 1);
    if (ch >= 0) {
        // The character comes next, before anything queued after the key.
        std::lock_guard<std::mutex> l(g_postLock);
        g_posted.push_front(MSG{m->hwnd, WM_CHAR, (WPARAM)ch, m->lParam, m->time, m->pt});
        g_queued = true;
    }
    return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* m) {
    if (!m) return 0;
    // lParam holds the timer's callback, which is called directly in place of the window
    // procedure; this also serves thread timers, which have no window.
    if (m->message == WM_TIMER && m->lParam) {
        ((TIMERPROC)m->lParam)(m->hwnd, WM_TIMER, (UINT_PTR)m->wParam, GetTickCount());
        return 0;
    }
    if (!m->hwnd) return 0;
    Window* w = getOrFail(m->hwnd);
    if (!w) return 0;
    return send(w, m->message, m->wParam, m->lParam);
}

LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    return proc ? proc(h, msg, wp, lp) : 0;
}

LONG WINAPI GetMessageTime(void) { return (LONG)g_lastMsg.time; }
DWORD WINAPI GetMessagePos(void) { return (DWORD)MAKELONG((WORD)(SHORT)g_lastMsg.pt.x, (WORD)(SHORT)g_lastMsg.pt.y); }
BOOL WINAPI InSendMessage(void) { return FALSE; }

// ---- timers ----

UINT_PTR WINAPI SetTimer(HWND h, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    if (h && !get(h)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    elapse = std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    DWORD dueAt = GetTickCount() + elapse;
    for (auto& t : g_timers) {
        // A known timer is re-armed with the new period and callback, not added twice. A thread
        // timer with id 0 never matches, so such a call always makes a new one.
        if (t.hwnd == h && t.id == id && (h || id)) {
            t.elapse = elapse;
            t.due = dueAt;
            t.proc = proc;
            if (qw_driver() && qw_driver()->wake) qw_driver()->wake();
            return h ? (id ? id : 1) : id;
        }
    }
    if (!h) {
        // Thread timers get an id of their own.
        id = g_nextThreadTimer++;
        if (g_nextThreadTimer > 0x7FFF) g_nextThreadTimer = 1;
    }
    g_timers.push_back(Timer{h, id, elapse, dueAt, proc});
    // A loop already waiting took its timeout before this timer existed.
    if (qw_driver() && qw_driver()->wake) qw_driver()->wake();
    // A window timer with id 0 reports 1, since 0 would mean failure; the entry and its WM_TIMER
    // keep id 0.
    return h ? (id ? id : 1) : id;
}

BOOL WINAPI KillTimer(HWND h, UINT_PTR id) {
    auto it = std::find_if(g_timers.begin(), g_timers.end(), [&](const Timer& t) { return t.hwnd == h && t.id == id; });
    if (it == g_timers.end()) return FALSE;
    g_timers.erase(it);
    // A WM_TIMER already taken stays; none is made for it any more.
    return TRUE;
}

// ---- modal loops ----

bool qw_modal_loop(bool (*done)(void* ctx), bool (*filter)(MSG* msg, void* ctx), void* ctx) {
    MSG m;
    // The condition is tested before each message, so a handler that finishes the dialog ends the
    // loop before another message is taken.
    while (!done(ctx)) {
        BOOL r = GetMessageA(&m, nullptr, 0, 0);
        if (r == 0) {
            // This loop used up the WM_QUIT, so it is posted again with the same code for the
            // outer loop to end as well.
            PostQuitMessage((int)m.wParam);
            return false;
        }
        if (r == -1) return false;
        // True from the filter means it has dealt with the message, which is then neither
        // translated nor dispatched.
        if (filter && filter(&m, ctx)) continue;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return true;
}

// ---- cursor and key state ----

BOOL WINAPI GetCursorPos(LPPOINT p) {
    if (!p) return FALSE;
    std::lock_guard<std::mutex> l(g_postLock);
    *p = g_cursor;
    return TRUE;
}

BOOL WINAPI SetCursorPos(int x, int y) {
    std::lock_guard<std::mutex> l(g_postLock);
    // Only the stored position changes; no mouse move is queued for it.
    g_cursor = POINT{x, y};
    return TRUE;
}

SHORT WINAPI GetKeyState(int vk) {
    // Reports the state as of the last input message taken: a stored 0x81 returns 0x8001, down and
    // toggled on.
    BYTE k = g_keys[vk & 0xFF];
    return (SHORT)(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

// Reads the state the driver last reported, which may be ahead of the queue, and gives only the
// "down" bit.
SHORT WINAPI GetAsyncKeyState(int vk) { return (g_asyncKeys[vk & 0xFF] & 0x80) ? (SHORT)0x8000 : 0; }

UINT WINAPI GetDoubleClickTime(void) { return 500; }
