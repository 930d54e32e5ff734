// The driver table: what the window core asks of the display side (headless or GTK),
// and the calls a driver makes into the core to deliver input. A driver never implements
// Win32 semantics; it shows pixels and reports what the user did.
#pragma once

#include "windows.h"

#include <cairo.h>

enum QwChildChange {
    QW_CHILD_CREATED,
    QW_CHILD_DESTROYED,
    QW_CHILD_MOVED,    // position or size
    QW_CHILD_SHOWN,    // visibility changed
    QW_CHILD_ENABLED,  // enabled state changed
    QW_CHILD_TEXT,     // window text changed
    QW_CHILD_STATE,    // control-specific state (check, selection, items, limit, range...)
    QW_CHILD_FOCUS,    // the window took the keyboard focus
    QW_CHILD_MENU,     // top-level only: its menu bar was set, edited or destroyed
};

enum QwTrayAction { QW_TRAY_ADDED, QW_TRAY_MODIFIED, QW_TRAY_DELETED };

struct QwDriver {
    const char* name;

    // Top-level windows. created/destroyed bracket every other call for that window.
    void (*windowCreated)(HWND hwnd);
    void (*windowDestroyed)(HWND hwnd);
    void (*windowShown)(HWND hwnd, bool visible);
    void (*windowMoved)(HWND hwnd, const RECT* windowOnScreen, const RECT* clientOnScreen);
    void (*windowRegionChanged)(HWND hwnd, cairo_region_t* regionInWindowOrNull);
    void (*windowZOrderChanged)(HWND hwnd);
    void (*windowTextChanged)(HWND hwnd, const char* gbkText);
    // New pixels in the window's surface (rectangle in window coordinates).
    void (*pixelsChanged)(HWND hwnd, const RECT* rectInWindow);

    // Child windows (controls), so a desktop driver can mirror them with native widgets.
    // Top-level windows are reported here too for QW_CHILD_ENABLED, QW_CHILD_FOCUS and
    // QW_CHILD_MENU, the changes the other entries do not cover.
    void (*childChanged)(HWND hwnd, QwChildChange change);

    void (*captureChanged)(HWND newCaptureOrNull);
    void (*cursorChanged)(HCURSOR cursor);
    void (*trayChanged)(QwTrayAction action, HWND hwnd, UINT id, const char* gbkTip);

    // Nothing to do in a message loop: wait for input up to timeoutMs (INFINITE = until
    // something arrives). Returns when input, a posted message or the timeout came.
    void (*waitForInput)(DWORD timeoutMs);
    // A message loop found its queue empty but will not wait (PeekMessage).
    void (*idle)();

    void (*desktopRect)(RECT* out);
    bool (*chooseFile)(HWND owner, bool save, const char* filter, char* out, size_t outSize);

    // Records for scripted runs; may be null (then nothing is kept).
    void (*logEvent)(const char* gbkLine);
    void (*textDrawn)(const char* gbkText, int length, const RECT* screenRect, COLORREF colour, UINT format);
    // Another thread posted a message: a waiting driver should return from waitForInput.
    void (*wake)();
    // A top-level window's icon may have changed (qw_window_icon gives it).
    void (*windowIconChanged)(HWND hwnd);
};

// Installs the driver (once, before WinMain); the core keeps the pointer.
void qw_set_driver(const QwDriver* driver);
const QwDriver* qw_driver();

// ---- Input from the driver into the core ----------------------------------------------
enum QwMouseEvent { QW_MOUSE_MOVE, QW_MOUSE_LDOWN, QW_MOUSE_LUP, QW_MOUSE_RDOWN, QW_MOUSE_RUP };
// Mouse at screen position (x, y). The target window is found when the program takes
// the message off the queue (capture, shape, enabled state and z-order respected).
void qw_input_mouse(QwMouseEvent event, int screenX, int screenY);
// A key went down or up (virtual-key code); TranslateMessage makes WM_CHAR from it.
void qw_input_key(UINT vk, bool down);
// A character typed (GBK byte; a double-byte character is two calls), as WM_CHAR.
void qw_input_char(BYTE ch);
// The wheel turned by delta (WHEEL_DELTA = 120 per notch, positive away from the user)
// with the pointer at screen position (x, y): WM_MOUSEWHEEL to the window under the
// pointer, else to the focused window; windows that leave it to DefWindowProc pass it on
// to their parent.
void qw_input_wheel(int delta, int screenX, int screenY);
// Posts the tray icon's callback message as a click on it would (WM_LBUTTONUP, WM_LBUTTONDBLCLK...).
bool qw_input_tray(UINT mouseMessage);
// True when a person could give the program input at all: a visible, enabled top-level
// window that is not minimized, or a tray icon.
bool qw_input_possible();
// True when the thread's queue holds posted messages, WM_QUIT or input not yet taken.
bool qw_input_pending();
// True when some visible window has an update region (a WM_PAINT would be made).
bool qw_paint_pending();
// Milliseconds until the next timer is due (0 = due now), INFINITE without timers.
DWORD qw_next_timer_in();
HWND qw_active_toplevel();  // the active top-level window (the modal dialog while one is open)

// The session's end. install: SIGTERM, SIGHUP and SIGINT are caught from now on (a second
// one ends the process at once); fd: a descriptor that becomes readable when one came, for
// a driver's wait to watch (-1 without); request_end: the session ended another way (the
// display went away). poll, on the main thread from every message loop: sends the session
// messages once an end was asked for; true when it did so just now.
void qw_session_install();
int qw_session_fd();
void qw_session_request_end();
bool qw_session_poll();

// At process end: frees every window without sending messages, as Windows drops the
// windows of a process that ends.
void qw_release_windows();

// Composite of every visible top-level window, in z-order, shaped by its region, onto
// an image of the desktop's size (drivers without a screen of their own use it).
cairo_surface_t* qw_compose_screen();  // caller destroys
