// The desktop driver: top-level windows as GtkWindows, the surface painted in "draw" (new
// pixels of plain windows go straight to their X window), shapes from the window region,
// waiting in GLib's main context, sleeping on its descriptors.
#include "gtk_internal.h"

#include "qw_hooks.h"
#include "controls/qw_icon.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <thread>
#include <vector>

#include <glib-unix.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <time.h>

// Last: Xlib's macros (None, Bool, Status) must not meet the declarations above.
#include <gdk/gdkx.h>

namespace qwgtk {

namespace {

std::map<HWND, std::unique_ptr<Win>> g_wins;
std::vector<std::function<void()>> g_toCore;
bool g_arrived = false;
std::atomic<bool> g_woken{false};
HWND g_grabbed = nullptr;  // transient window holding a pointer grab for the capture
unsigned long g_presses = 0;  // buttons and keys the user pressed

// A window manager may place a window elsewhere for a moment after a move: give it this
// long to arrive before taking its position as the user's doing.
const gint64 kMoveSettleUs = 400000;

// Idle passes of the program's loop (about 100 a second) skip GLib while nothing can be
// waiting: none of the descriptors it polled is ready, Xlib holds no event it read
// meanwhile, no source is due and we asked GTK for nothing since. A full pass costs
// several system calls; this check costs one at most.
std::vector<GPollFD> g_idleFds;
gint64 g_idleDue = 0;       // monotonic time the next pass must run by
// Anything else we cannot see waits at most this.
const gint64 kIdleSafetyUs = 500000;
Display* g_xdisplay = nullptr;
bool g_watchStale = true;  // a pass ran since the idle waits' watch on its descriptors was set up

// Sleep on the GUI thread waits on the descriptors of the last pass instead of in
// nanosleep: the same one system call, and a sleep that ends with none of them ready
// tells the idle pass right after it that there is nothing to look at. Input arriving
// between that sleep and the pass wakes the next sleep at once.
std::thread::id g_guiThread;
bool g_quietAfterSleep = false;
gint64 g_quietAt = 0;  // when that sleep ended

// GTK got work from us: the next idle pass runs in full.
void kick() {
    g_idleDue = 0;
    g_quietAfterSleep = false;
}

// True when it ran anything: what the actions changed (a dialog ended, a timer set, a
// window shown) may be what a waiting loop is waiting for.
bool flushToCore() {
    if (g_toCore.empty()) return false;
    kick();  // the core may answer through GTK
    while (!g_toCore.empty()) {
        // Actions may re-enter the wait loop (a window procedure opening a dialog).
        std::vector<std::function<void()>> batch;
        batch.swap(g_toCore);
        for (auto& a : batch) a();
    }
    return true;
}

bool isTransientClass(HWND h) {
    char cls[64] = "";
    GetClassNameA(h, cls, sizeof cls);
    // Menu popups and the drop-down list of combo boxes.
    return strcmp(cls, "#32768") == 0 || strcasecmp(cls, "ComboLBox") == 0 ||
           (GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
}

void readRects(HWND h, RECT* wr, RECT* cr) {
    GetWindowRect(h, wr);
    RECT c;
    GetClientRect(h, &c);
    POINT o{0, 0};
    ClientToScreen(h, &o);
    *cr = RECT{o.x, o.y, o.x + c.right, o.y + c.bottom};
}

int menubarHeight(const Win* w) {
    if (!w->menubar) return 0;
    int h = gtk_widget_get_allocated_height(w->menubar);
    if (h <= 1) gtk_widget_get_preferred_height(w->menubar, nullptr, &h);
    return h;
}

void reportRealPosition(Win* w);

gboolean onSettled(gpointer data) {
    Win* w = find(static_cast<HWND>(data));
    if (w) {
        w->settleCheck = 0;
        reportRealPosition(w);
    }
    return G_SOURCE_REMOVE;
}

// Where the window stands once the window manager has settled is looked at again then:
// no configure event may follow the last one it sent meanwhile.
void checkWhenSettled(Win* w) {
    if (w->settleCheck) return;
    gint64 left = std::max<gint64>(0, w->moveSince + kMoveSettleUs - g_get_monotonic_time());
    w->settleCheck = g_timeout_add((guint)(left / 1000 + 10), onSettled, w->hwnd);
}

// Positions seen until the window manager settles are its own, not the user's: some
// managers place a window for a moment by its gravity when it changes size.
void expectPosition(Win* w) {
    POINT o = contentOrigin(w);
    w->movePending = true;
    w->moveX = o.x;
    w->moveY = o.y;
    w->moveSince = g_get_monotonic_time();
}

void applySize(Win* w) {
    POINT o = contentOrigin(w);
    int width = std::max<int>(1, (w->decorated ? w->cr.right : w->wr.right) - o.x);
    int height = std::max<int>(1, (w->decorated ? w->cr.bottom : w->wr.bottom) - o.y);
    int oldWidth = 0, oldHeight = 0;
    gtk_window_get_size(GTK_WINDOW(w->window), &oldWidth, &oldHeight);
    gtk_widget_set_size_request(w->area, width, height);
    gtk_window_resize(GTK_WINDOW(w->window), width, height + menubarHeight(w));
    if (gtk_widget_get_mapped(w->window) && (oldWidth != width || oldHeight != height + menubarHeight(w)))
        expectPosition(w);
}

void applyPosition(Win* w) {
    POINT o = contentOrigin(w);
    if (o.x == w->realX && o.y == w->realY) return;
    // Static gravity: the position is that of the content, whatever the frame adds.
    gtk_window_move(GTK_WINDOW(w->window), o.x, o.y - menubarHeight(w));
    expectPosition(w);
    if (!gtk_widget_get_mapped(w->window)) {
        // Unmapped windows take the position as given.
        w->realX = o.x;
        w->realY = o.y;
        w->movePending = false;
    }
}

// The window manager (or the user through it) moved the window: tell the core.
void reportRealPosition(Win* w) {
    GdkWindow* gw = w->area ? gtk_widget_get_window(w->area) : nullptr;
    if (!gw || !gtk_widget_get_mapped(w->window)) return;
    int x = 0, y = 0;
    gdk_window_get_origin(gw, &x, &y);
    w->realX = x;
    w->realY = y;
    if (w->movePending) {
        // A match may still be followed by the manager's own placement: wait it out.
        if (g_get_monotonic_time() - w->moveSince < kMoveSettleUs) {
            if (x != w->moveX || y != w->moveY) checkWhenSettled(w);
            return;
        }
        w->movePending = false;
    }
    POINT o = contentOrigin(w);
    if (x == o.x && y == o.y) return;
    HWND h = w->hwnd;
    toCore([h, x, y] {
        Win* w = find(h);
        if (!w) return;
        POINT o = contentOrigin(w);
        int dx = x - o.x, dy = y - o.y;
        if (dx || dy)
            SetWindowPos(h, nullptr, w->wr.left + dx, w->wr.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    });
}

gboolean onConfigure(GtkWidget*, GdkEvent*, gpointer data) {
    reportRealPosition(static_cast<Win*>(data));
    return FALSE;
}

gboolean onDraw(GtkWidget*, cairo_t* cr, gpointer data) {
    Win* w = static_cast<Win*>(data);
    POINT client{0, 0};
    SIZE size{0, 0};
    cairo_surface_t* s = qw_window_surface(w->hwnd, &client, &size);
    if (!s) return FALSE;
    w->painted = true;
    // GDI may have written the pixels directly: drop whatever cairo cached of them.
    cairo_surface_flush(s);
    cairo_surface_mark_dirty(s);
    int ox = w->decorated ? client.x : 0, oy = w->decorated ? client.y : 0;
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, s, -ox, -oy);
    cairo_paint(cr);
    return TRUE;
}

gboolean onDelete(GtkWidget*, GdkEvent*, gpointer data) {
    HWND h = static_cast<Win*>(data)->hwnd;
    // The close button is the system menu's close command, as on Windows.
    toCore([h] {
        if (IsWindow(h) && IsWindowEnabled(h)) PostMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    return TRUE;  // the window stays until the core destroys it
}

gboolean onFocusIn(GtkWidget*, GdkEvent*, gpointer data) {
    Win* w = static_cast<Win*>(data);
    if (w->im) gtk_im_context_focus_in(w->im);
    HWND h = w->hwnd;
    unsigned long presses = g_presses;
    toCore([h, presses] {
        if (!IsWindow(h) || GetActiveWindow() == h) return;
        if (IsWindowEnabled(h) && focusIsStale(h, presses)) return;
        if (IsWindowEnabled(h)) {
            SetActiveWindow(h);
        } else if (Win* m = find(qw_active_toplevel())) {
            // A disabled owner: its modal dialog comes forward instead.
            gtk_window_present(GTK_WINDOW(m->window));
        }
    });
    return FALSE;
}

gboolean onFocusOut(GtkWidget*, GdkEvent*, gpointer data) {
    Win* w = static_cast<Win*>(data);
    if (w->im) gtk_im_context_focus_out(w->im);
    return FALSE;
}

// What the task bar and window list show: the caption, or for a window without one (the
// agreement) its owner's, else the program's name.
void showTitle(Win* w) {
    char title[512] = "";
    GetWindowTextA(w->hwnd, title, sizeof title);
    std::string text = utf8(title);
    for (HWND o = GetWindow(w->hwnd, GW_OWNER); text.empty() && o; o = GetWindow(o, GW_OWNER)) {
        GetWindowTextA(o, title, sizeof title);
        text = utf8(title);
    }
    if (text.empty()) {
        char path[MAX_PATH] = "";
        GetModuleFileNameA(nullptr, path, sizeof path);
        const char* name = strrchr(path, '\\');
        text = utf8(name ? name + 1 : path);
        size_t dot = text.rfind('.');
        if (dot != std::string::npos && dot > 0) text.erase(dot);
    }
    gtk_window_set_title(GTK_WINDOW(w->window), text.c_str());
}

void showIcon(Win* w) {
    if (w->transientKind) return;
    GList* list = nullptr;
    HICON big = qw_window_icon(w->hwnd, false), small = qw_window_icon(w->hwnd, true);
    if (small == big) small = nullptr;
    for (HICON i : {big, small})
        if (GdkPixbuf* pb = i ? pixbufFromIcon(i) : nullptr) list = g_list_append(list, pb);
    gtk_window_set_icon_list(GTK_WINDOW(w->window), list);
    g_list_free_full(list, g_object_unref);
}

void onRealize(GtkWidget*, gpointer data) {
    Win* w = static_cast<Win*>(data);
    if (w->im) gtk_im_context_set_client_window(w->im, gtk_widget_get_window(w->window));
}

// ---- driver entries ----

void drvWindowCreated(HWND h) {
    kick();
    auto w = std::make_unique<Win>();
    w->hwnd = h;
    DWORD style = (DWORD)GetWindowLongA(h, GWL_STYLE);
    w->decorated = (style & WS_CAPTION) == WS_CAPTION;
    w->transientKind = !w->decorated && isTransientClass(h);
    readRects(h, &w->wr, &w->cr);

    w->window = gtk_window_new(w->transientKind ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
    g_object_ref_sink(w->window);
    GtkWindow* gw = GTK_WINDOW(w->window);
    gtk_window_set_decorated(gw, w->decorated);
    gtk_window_set_resizable(gw, FALSE);
    gtk_window_set_gravity(gw, GDK_GRAVITY_STATIC);
    showTitle(w.get());

    w->box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    w->layer = gtk_overlay_new();
    w->area = gtk_drawing_area_new();
    w->fixed = gtk_fixed_new();
    gtk_widget_set_halign(w->fixed, GTK_ALIGN_START);
    gtk_widget_set_valign(w->fixed, GTK_ALIGN_START);
    gtk_container_add(GTK_CONTAINER(w->layer), w->area);
    gtk_overlay_add_overlay(GTK_OVERLAY(w->layer), w->fixed);
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(w->layer), w->fixed, TRUE);
    gtk_box_pack_end(GTK_BOX(w->box), w->layer, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(w->window), w->box);
    gtk_widget_set_app_paintable(w->area, TRUE);
    gtk_widget_set_can_focus(w->area, TRUE);

    if (!w->transientKind) {
        w->im = gtk_im_multicontext_new();
        gtk_im_context_set_use_preedit(w->im, FALSE);  // the input method shows its own window
    }
    Win* raw = w.get();
    g_signal_connect(w->area, "draw", G_CALLBACK(onDraw), raw);
    g_signal_connect(w->window, "configure-event", G_CALLBACK(onConfigure), raw);
    g_signal_connect(w->window, "delete-event", G_CALLBACK(onDelete), raw);
    g_signal_connect(w->window, "focus-in-event", G_CALLBACK(onFocusIn), raw);
    g_signal_connect(w->window, "focus-out-event", G_CALLBACK(onFocusOut), raw);
    g_signal_connect(w->window, "realize", G_CALLBACK(onRealize), raw);
    connectInput(raw);

    gtk_widget_show_all(w->box);
    showIcon(w.get());
    g_wins[h] = std::move(w);
    applySize(raw);
    applyPosition(raw);
    if (GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_TOPMOST) gtk_window_set_keep_above(gw, TRUE);
}

void drvWindowDestroyed(HWND h) {
    kick();
    auto it = g_wins.find(h);
    if (it == g_wins.end()) return;
    if (g_grabbed == h) {
        gdk_seat_ungrab(gdk_display_get_default_seat(gdk_display_get_default()));
        g_grabbed = nullptr;
    }
    g_wins.erase(it);
}

void drvWindowShown(HWND h, bool visible) {
    kick();
    Win* w = find(h);
    if (!w || w->shown == visible) return;
    w->shown = visible;
    if (visible) w->shownAt = g_presses;
    if (visible) {
        if (HWND owner = GetWindow(h, GW_OWNER))
            if (Win* o = find(owner)) gtk_window_set_transient_for(GTK_WINDOW(w->window), GTK_WINDOW(o->window));
        syncMenu(w);
        applySize(w);
        applyPosition(w);
        gtk_window_set_keep_above(GTK_WINDOW(w->window), (GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0);
        gtk_window_set_accept_focus(GTK_WINDOW(w->window), !w->transientKind);
        // The controls became visible with their window.
        for (auto& n : w->natives) childChanged(n.first, QW_CHILD_SHOWN);
        gtk_widget_show(w->window);
    } else {
        gtk_widget_hide(w->window);
        w->realX = INT32_MIN;
        w->painted = false;
    }
}

void drvWindowMoved(HWND h, const RECT* wr, const RECT* cr) {
    kick();
    Win* w = find(h);
    if (!w || !wr || !cr) return;
    bool sized = wr->right - wr->left != w->wr.right - w->wr.left || wr->bottom - wr->top != w->wr.bottom - w->wr.top ||
                 cr->right - cr->left != w->cr.right - w->cr.left || cr->bottom - cr->top != w->cr.bottom - w->cr.top;
    w->wr = *wr;
    w->cr = *cr;
    if (IsIconic(h)) return;  // minimized windows are hidden, their place is kept
    syncMenu(w);  // SetMenu arrives here: the client area changed
    if (sized) {
        w->painted = false;  // pixels go through GTK until it has painted the new size
        applySize(w);
    }
    applyPosition(w);
    for (auto& n : w->natives) childChanged(n.first, QW_CHILD_MOVED);
}

void drvWindowRegion(HWND h, cairo_region_t* region) {
    kick();
    Win* w = find(h);
    if (!w) return;
    // The shape is in window coordinates: it applies where the whole window is shown.
    if (w->decorated) return;
    w->painted = false;  // GTK sets the new shape up as it paints
    gtk_widget_shape_combine_region(w->window, region);
    gtk_widget_input_shape_combine_region(w->window, region);
    gtk_widget_queue_draw(w->area);
}

void drvZOrder(HWND h) {
    kick();
    Win* w = find(h);
    if (!w) return;
    bool topmost = (GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    gtk_window_set_keep_above(GTK_WINDOW(w->window), topmost);
    if (!w->shown) return;
    if (GetActiveWindow() == h && !w->transientKind) gtk_window_present(GTK_WINDOW(w->window));
    else if (GdkWindow* gw = gtk_widget_get_window(w->window)) gdk_window_raise(gw);
    // The windows the core keeps above this one stay above it (a message box over the
    // window placed right below it): raised again, nearest first.
    int left = (int)g_wins.size();
    for (HWND above = GetWindow(h, GW_HWNDPREV); above && left-- > 0; above = GetWindow(above, GW_HWNDPREV))
        if (Win* a = find(above); a && a->shown)
            if (GdkWindow* aw = gtk_widget_get_window(a->window)) gdk_window_raise(aw);
}

void drvText(HWND h, const char*) {
    kick();
    if (Win* w = find(h)) showTitle(w);
}

void drvIcon(HWND h) {
    kick();
    if (Win* w = find(h)) showIcon(w);
}

// New pixels of a plain window (no frame, menu bar or native controls over its pixels)
// go straight to its X window: the damaged rectangle only, with no GTK frame around it,
// which costs far more than the copy. False when the window is no such window; GTK then
// paints it. What GTK paints later (exposures) comes from the same surface.
bool pushToX(Win* w, const RECT& r) {
    // Only once GTK has painted the window since it was shown: by then its shape and
    // everything else GTK sets up on showing are in place on the server.
    if (!w->painted || w->decorated || w->menubar || !w->natives.empty() || !gtk_widget_get_mapped(w->window))
        return false;
    GdkWindow* gw = gtk_widget_get_window(w->window);
    if (!gw || !GDK_IS_X11_WINDOW(gw) || gdk_window_get_scale_factor(gw) != 1) return false;
    // Our pixels are 0x00RRGGBB words: the window must take them as they are (and have no
    // alpha channel for the unused byte to land in).
    Visual* visual = GDK_VISUAL_XVISUAL(gdk_window_get_visual(gw));
    int depth = gdk_visual_get_depth(gdk_window_get_visual(gw));
    if (!visual || depth != 24 || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 ||
        visual->blue_mask != 0xFF)
        return false;
    int ax = 0, ay = 0;
    if (!gtk_widget_translate_coordinates(w->area, w->window, 0, 0, &ax, &ay)) return false;
    cairo_surface_t* s = qw_window_surface(w->hwnd, nullptr, nullptr);
    if (!s) return false;
    int sw = cairo_image_surface_get_width(s), sh = cairo_image_surface_get_height(s);
    int x0 = std::max<int>(r.left, 0), y0 = std::max<int>(r.top, 0);
    int x1 = std::min<int>(r.right, sw), y1 = std::min<int>(r.bottom, sh);
    if (x0 >= x1 || y0 >= y1) return true;
    Display* dpy = GDK_WINDOW_XDISPLAY(gw);
    ::Window xid = GDK_WINDOW_XID(gw);
    if (!w->xgc || w->xgcXid != xid) {
        if (w->xgc) XFreeGC(dpy, static_cast<GC>(w->xgc));
        w->xgc = XCreateGC(dpy, xid, 0, nullptr);
        w->xgcXid = xid;
    }
    cairo_surface_flush(s);
    XImage image{};
    image.width = sw;
    image.height = sh;
    image.format = ZPixmap;
    image.data = reinterpret_cast<char*>(cairo_image_surface_get_data(s));
    // The words as they lie in memory.
    image.byte_order = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? LSBFirst : MSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = LSBFirst;
    image.bitmap_pad = 32;
    image.depth = depth;
    image.bytes_per_line = cairo_image_surface_get_stride(s);
    image.bits_per_pixel = 32;
    image.red_mask = visual->red_mask;
    image.green_mask = visual->green_mask;
    image.blue_mask = visual->blue_mask;
    if (!XInitImage(&image)) return false;
    XPutImage(dpy, xid, static_cast<GC>(w->xgc), &image, x0, y0, ax + x0, ay + y0, x1 - x0, y1 - y0);
    XFlush(dpy);
    return true;
}

void drvPixels(HWND h, const RECT* r) {
    Win* w = find(h);
    if (!w) return;
    if (!w->natives.empty()) nativesRepainted(w, r);
    if (w->shown && r && pushToX(w, *r)) return;
    kick();
    if (!w->shown) return;
    if (!r) {
        gtk_widget_queue_draw(w->area);
        return;
    }
    POINT o{0, 0};
    if (w->decorated) o = POINT{w->cr.left - w->wr.left, w->cr.top - w->wr.top};
    int x = r->left - o.x, y = r->top - o.y;
    int cw = r->right - r->left, ch = r->bottom - r->top;
    if (cw > 0 && ch > 0) gtk_widget_queue_draw_area(w->area, x, y, cw, ch);
}

void drvCapture(HWND capture) {
    kick();
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    if (g_grabbed) {
        gdk_seat_ungrab(seat);
        g_grabbed = nullptr;
    }
    // Menus and drop-down lists capture without a button held: clicks anywhere must reach
    // them so that a click outside closes them. Other captures ride X's implicit grab.
    if (!capture) return;
    HWND top = capture;
    while (GetWindowLongA(top, GWL_STYLE) & WS_CHILD) top = GetParent(top);
    Win* w = find(top);
    if (!w || !w->transientKind || !w->shown) return;
    GdkWindow* gw = gtk_widget_get_window(w->area);
    if (gw && gdk_seat_grab(seat, gw, GDK_SEAT_CAPABILITY_ALL_POINTING, TRUE, nullptr, nullptr, nullptr, nullptr) ==
                  GDK_GRAB_SUCCESS)
        g_grabbed = top;
}

void drvCursor(HCURSOR c) {
    kick();
    static const struct {
        WORD id;
        const char* name;
    } kNames[] = {{32512, "default"},    {32513, "text"},      {32514, "wait"},      {32515, "crosshair"},
                  {32516, "default"},    {32642, "nwse-resize"}, {32643, "nesw-resize"}, {32644, "ew-resize"},
                  {32645, "ns-resize"},  {32646, "move"},      {32648, "not-allowed"}, {32649, "pointer"},
                  {32650, "progress"}};
    const char* name = "default";
    for (const auto& k : kNames)
        if (c && LoadCursorA(nullptr, MAKEINTRESOURCEA(k.id)) == c) name = k.name;
    GdkDisplay* d = gdk_display_get_default();
    GdkCursor* cursor = c ? gdk_cursor_new_from_name(d, name) : gdk_cursor_new_for_display(d, GDK_BLANK_CURSOR);
    for (auto& [h, w] : g_wins)
        if (GdkWindow* gw = gtk_widget_get_window(w->area)) gdk_window_set_cursor(gw, cursor);
    if (cursor) g_object_unref(cursor);
}

// The X server went away (the session ended, or the display was shut down): nothing more
// can be shown, but the program still ends by its own close path, as when the session
// ends by a signal. GLib is no longer polled, as the dead connection would wake it forever.
bool g_displayLost = false;

int onDisplayIoError(Display*) {
    if (!g_displayLost) {
        g_displayLost = true;
        qw_session_request_end();
    }
    return 0;
}

void onDisplayLost(Display* d, void* data) { onDisplayIoError(d), (void)data; }

// A signal came: the wait returns so the core can answer it.
gboolean onSessionSignal(gint, GIOCondition, gpointer) {
    g_arrived = true;
    return G_SOURCE_CONTINUE;
}

gboolean onWaitTimeout(gpointer flag) {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
}

void drvSleep(DWORD ms);

void drvWait(DWORD timeoutMs) {
    if (g_displayLost) {
        // Only the program's own timers and sleeps are left to wait for.
        if (timeoutMs != INFINITE && timeoutMs > 0) drvSleep(std::min<DWORD>(timeoutMs, 10));
        return;
    }
    bool ran = flushToCore();
    if (ran || g_arrived || qw_input_pending() || g_woken.exchange(false)) {
        g_arrived = false;
        return;
    }
    bool timedOut = false;
    guint source = 0;
    if (timeoutMs == 0) return;
    if (timeoutMs != INFINITE) source = g_timeout_add_full(G_PRIORITY_HIGH, timeoutMs, onWaitTimeout, &timedOut, nullptr);
    g_arrived = false;
    // Blocks in poll(): no CPU while nothing happens. Whatever GTK handed the core ends the
    // wait, so the caller looks at its queue and timers again.
    while (!g_arrived && !timedOut && !g_woken.exchange(false)) {
        g_main_context_iteration(nullptr, TRUE);
        if (flushToCore() || qw_input_pending()) break;
    }
    if (source && !timedOut) g_source_remove(source);
    g_arrived = false;
    kick();
}

// One non-blocking pass of the default context that keeps what it polled and when the next
// source is due; true when something was dispatched.
bool idlePass() {
    GMainContext* ctx = g_main_context_default();
    if (!g_main_context_acquire(ctx)) return g_main_context_iteration(nullptr, FALSE);
    gint priority = 0, timeout = -1;
    g_main_context_prepare(ctx, &priority);
    gint n;
    if (g_idleFds.empty()) g_idleFds.resize(8);
    while ((n = g_main_context_query(ctx, priority, &timeout, g_idleFds.data(), (gint)g_idleFds.size())) >
           (gint)g_idleFds.size())
        g_idleFds.resize(n);
    if (n > 0) g_main_context_get_poll_func(ctx)(g_idleFds.data(), (guint)n, 0);
    bool ready = g_main_context_check(ctx, priority, g_idleFds.data(), n);
    if (ready) g_main_context_dispatch(ctx);
    g_main_context_release(ctx);
    g_idleFds.resize(n);
    g_watchStale = true;
    gint64 now = g_get_monotonic_time();
    g_idleDue = ready ? 0 : now + std::min<gint64>(timeout < 0 ? kIdleSafetyUs : (gint64)timeout * 1000, kIdleSafetyUs);
    return ready;
}

// GLib's monotonic clock, in microseconds.
gint64 microseconds(const struct timespec& t) { return (gint64)t.tv_sec * 1000000 + t.tv_nsec / 1000; }

// Our waits watch GLib's descriptors themselves, through an epoll set that follows the
// descriptors of the last pass: waiting on it costs what a plain sleep costs, where
// poll() sets up and takes down a watch on every descriptor each time.
int g_epoll = -1;
std::map<int, uint32_t> g_watched;  // descriptor -> events in the set

bool watchIdleFds() {
    if (!g_watchStale) return g_epoll >= 0;
    g_watchStale = false;
    std::map<int, uint32_t> wanted;  // GLib may list a descriptor twice
    for (const GPollFD& f : g_idleFds) {
        if (f.fd < 0) continue;
        // G_IO_IN, G_IO_OUT, G_IO_PRI, G_IO_ERR and G_IO_HUP have poll()'s values, as epoll's do.
        wanted[f.fd] |= f.events & (EPOLLIN | EPOLLOUT | EPOLLPRI | EPOLLERR | EPOLLHUP);
    }
    if (g_epoll >= 0 && wanted == g_watched) return true;
    // Made anew: a descriptor closed meanwhile has left the set by itself.
    if (g_epoll >= 0) close(g_epoll);
    g_watched.clear();
    g_epoll = epoll_create1(EPOLL_CLOEXEC);
    if (g_epoll < 0) return false;
    for (const auto& [fd, events] : wanted) {
        struct epoll_event ev{};
        ev.events = events;
        ev.data.fd = fd;
        if (epoll_ctl(g_epoll, EPOLL_CTL_ADD, fd, &ev) != 0) {
            close(g_epoll);
            g_epoll = -1;
            return false;
        }
    }
    g_watched = std::move(wanted);
    return true;
}

// Whether any descriptor of the last pass becomes ready within timeoutMs: > 0 ready,
// 0 not, < 0 failed (errno).
int waitIdleFds(int timeoutMs) {
    if (watchIdleFds()) {
        struct epoll_event ev[4];
#ifdef SYS_epoll_wait
        // The direct call: nothing here is ever cancelled, so libc's cancellation bracket
        // around every wait is work for nothing.
        return (int)syscall(SYS_epoll_wait, g_epoll, ev, 4, timeoutMs);
#else
        return epoll_wait(g_epoll, ev, 4, timeoutMs);
#endif
    }
    // GPollFD is struct pollfd on Unix.
    static_assert(sizeof(GPollFD) == sizeof(struct pollfd));
    for (GPollFD& f : g_idleFds) f.revents = 0;
    return poll(reinterpret_cast<struct pollfd*>(g_idleFds.data()), g_idleFds.size(), timeoutMs);
}

bool idleQuiet() {
    bool slept = g_quietAfterSleep;
    g_quietAfterSleep = false;
    if (g_idleFds.empty()) return false;
    // Right after a sleep in which nothing arrived, the sleep's end stands for now: it has
    // just watched every descriptor, and Xlib has read nothing since the last pass (every
    // entry that has GTK talk to the server kicks).
    if (slept) return g_quietAt < g_idleDue;
    if (g_get_monotonic_time() >= g_idleDue) return false;
    // Events Xlib read from the connection while answering a request do not make it
    // readable again; they wait in Xlib's queue.
    if (g_xdisplay && XQLength(g_xdisplay) > 0) return false;
    return waitIdleFds(0) == 0;
}

void sleepUntil(const struct timespec& end) {
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &end, nullptr) == EINTR) {
    }
}

void drvSleep(DWORD ms) {
    if (ms == 0) {
        sched_yield();
        return;
    }
    struct timespec now, end;
    clock_gettime(CLOCK_MONOTONIC, &now);
    end = now;
    end.tv_sec += ms / 1000;
    end.tv_nsec += (long)(ms % 1000) * 1000000L;
    if (end.tv_nsec >= 1000000000L) end.tv_sec++, end.tv_nsec -= 1000000000L;
    // Other threads, and the GUI thread before the first pass, just sleep.
    if (std::this_thread::get_id() != g_guiThread || g_idleFds.empty()) {
        sleepUntil(end);
        return;
    }
    long long left = (long long)ms * 1000000LL;
    for (;;) {
        // Whole milliseconds, rounded up: the wait never ends before its time is out.
        int n = waitIdleFds((int)std::min<long long>((left + 999999) / 1000000, INT_MAX));
        if (n == 0) break;
        if (n > 0 || errno != EINTR) {
            // Something arrived: the next pass runs in full; sleep out the rest.
            kick();
            sleepUntil(end);
            return;
        }
        clock_gettime(CLOCK_MONOTONIC, &now);
        left = (long long)(end.tv_sec - now.tv_sec) * 1000000000LL + (end.tv_nsec - now.tv_nsec);
        if (left <= 0) break;
    }
    g_quietAfterSleep = true;
    g_quietAt = microseconds(end);
}

void drvIdle() {
    if (g_displayLost) return;
    if (!idleQuiet()) {
        // Bounded, so a busy display cannot starve the program's own loop.
        for (int i = 0; i < 64 && idlePass(); i++) {
        }
    }
    flushToCore();
}

void drvDesktop(RECT* out) {
    *out = RECT{0, 0, 1024, 768};
    GdkDisplay* d = gdk_display_get_default();
    if (!d) return;
    GdkMonitor* m = gdk_display_get_primary_monitor(d);
    if (!m && gdk_display_get_n_monitors(d) > 0) m = gdk_display_get_monitor(d, 0);
    if (!m) return;
    GdkRectangle g;
    gdk_monitor_get_geometry(m, &g);
    *out = RECT{g.x, g.y, g.x + g.width, g.y + g.height};
}

void drvWake() {
    g_woken = true;
    g_main_context_wakeup(nullptr);
}

// The entries other parts of the driver serve: they work through GTK too.
void drvChildChanged(HWND child, QwChildChange change) {
    kick();
    childChanged(child, change);
}

void drvTrayChanged(QwTrayAction action, HWND hwnd, UINT id, const char* gbkTip) {
    kick();
    trayChanged(action, hwnd, id, gbkTip);
}

bool drvChooseFile(HWND owner, bool save, const char* filter, char* out, size_t outSize) {
    kick();
    bool chosen = chooseFile(owner, save, filter, out, outSize);
    kick();
    return chosen;
}

const QwDriver g_driver = {
    "gtk",
    drvWindowCreated,
    drvWindowDestroyed,
    drvWindowShown,
    drvWindowMoved,
    drvWindowRegion,
    drvZOrder,
    drvText,
    drvPixels,
    drvChildChanged,
    drvCapture,
    drvCursor,
    drvTrayChanged,
    drvWait,
    drvIdle,
    drvDesktop,
    drvChooseFile,
    nullptr,
    nullptr,
    drvWake,
    drvIcon,
};

}  // namespace

Win::~Win() {
    if (settleCheck) g_source_remove(settleCheck);
    if (xgc) XFreeGC(gdk_x11_get_default_xdisplay(), static_cast<GC>(xgc));
    dropNatives(this);
    if (im) g_object_unref(im);
    if (window) {
        gtk_widget_destroy(window);
        g_object_unref(window);
    }
}

void relayout(Win* w) {
    w->realX = INT32_MIN;
    applySize(w);
    applyPosition(w);
}

Win* find(HWND hwnd) {
    auto it = g_wins.find(hwnd);
    return it == g_wins.end() ? nullptr : it->second.get();
}

POINT contentOrigin(const Win* w) {
    return w->decorated ? POINT{w->cr.left, w->cr.top} : POINT{w->wr.left, w->wr.top};
}

void toCore(std::function<void()> action) {
    g_toCore.push_back(std::move(action));
    g_arrived = true;
}

void inputArrived() { g_arrived = true; }

void userActed() { g_presses++; }

unsigned long userPresses() { return g_presses; }

bool focusIsStale(HWND top, unsigned long presses) {
    Win* a = find(GetActiveWindow());
    return a && a->hwnd != top && a->shown && !a->transientKind && a->shownAt == presses;
}

std::string utf8(const char* gbk) { return gbk ? qw_gbk_to_utf8(gbk) : std::string(); }

}  // namespace qwgtk

bool qw_gtk_start(int* argc, char*** argv) {
    // The programs place their windows at absolute positions and shape them: X11 (or
    // XWayland) offers both.
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(argc, argv)) return false;
    qw_set_driver(&qwgtk::g_driver);
    qwgtk::g_guiThread = std::this_thread::get_id();
    if (qw_session_fd() >= 0) g_unix_fd_add(qw_session_fd(), G_IO_IN, qwgtk::onSessionSignal, nullptr);
    GdkDisplay* display = gdk_display_get_default();
    if (display && GDK_IS_X11_DISPLAY(display)) {
        qwgtk::g_xdisplay = gdk_x11_display_get_xdisplay(display);
        // GDK's own handler ends the process on the spot, before any program could save.
        XSetIOErrorHandler(qwgtk::onDisplayIoError);
        XSetIOErrorExitHandler(qwgtk::g_xdisplay, qwgtk::onDisplayLost, nullptr);
    }
    static const QwTimeHooks sleepOnly{nullptr, nullptr, qwgtk::drvSleep, nullptr};
    qw_set_time_hooks(&sleepOnly);
    return true;
}

const QwDriver* qw_gtk_driver() { return &qwgtk::g_driver; }
