// Seams between the parts of the core: window core, GDI, controls/dialogs, sound.
// Each function says who implements it. Core code only; programs never include this.
#pragma once

#include "windows.h"

#include <cairo.h>

// ---- Window surfaces (window core) -------------------------------------------------
// Every top-level window owns one CAIRO_FORMAT_RGB24 image surface of its window size
// (non-client area included). A child window draws into its top-level's surface: the
// answer is the top-level's surface, *clientOriginInSurface the child's client origin in
// it and *clientSize the child's client size (clip drawing to that rectangle).
// The surface is replaced when the top-level is resized; hold a cairo reference if you
// keep it, and ask again after a resize. Null for an invalid window.
cairo_surface_t* qw_window_surface(HWND hwnd, POINT* clientOriginInSurface, SIZE* clientSize);
// After drawing into a window surface: tells the driver to show the new pixels.
// The rectangle is in the coordinates of hwnd's window rectangle (null = all of hwnd).
void qw_window_pixels_changed(HWND hwnd, const RECT* rectInWindowOrNull);

// ---- Regions (GDI) ------------------------------------------------------------------
// The region's pixel set, owned by the region (do not destroy); null for a bad handle.
cairo_region_t* qw_region_get(HRGN rgn);
// Wraps a cairo region as a new HRGN, taking ownership.
HRGN qw_region_from_cairo(cairo_region_t* owned);

// ---- Device contexts (GDI) ------------------------------------------------------------
// A DC onto the window's surface: GetDC (paintDc false) or BeginPaint (paintDc true,
// clipped to the update region the window core hands over with qw_window_take_update).
HDC qw_dc_for_window(HWND hwnd, bool paintDc);
// The update region of a window, in client coordinates, moved out of the window (the
// window is validated). BeginPaint calls it through GDI; null when nothing is invalid.
cairo_region_t* qw_window_take_update(HWND hwnd);

// ---- Text log (GDI calls it, the headless driver records it) --------------------------
// Called on every DrawTextA. With a window DC pass the window and the rectangle in its
// client coordinates (converted to screen here); with a memory DC pass null and DC
// coordinates.
void qw_log_text(HWND windowOrNull, const char* gbkText, int length, const RECT* rect, COLORREF colour,
                 UINT format);

// ---- Caches (GDI) ----------------------------------------------------------------------
// Font faces (one per set of LOGFONT values) and laid-out texts are kept for reuse; off,
// every font is matched and every text shaped afresh, so tests can compare the two.
// On by default.
void qw_gdi_set_caching(bool on);

// ---- Event log (anyone) --------------------------------------------------------------
// One line of the user-visible event log (message boxes, dialogs, sounds, processes...),
// printf-style, GBK or ASCII text; no trailing newline needed.
void qw_log_event(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// ---- Modal loops, focus, keyboard (window core, for dialogs and message boxes) -------
// Runs a nested message loop until done(ctx) is true. filter (may be null) sees each
// message before translation and returns true when it consumed it (dialog keyboard
// navigation). WM_QUIT ends the loop early and is posted again for the outer loop, as
// Windows does; the answer is then false.
bool qw_modal_loop(bool (*done)(void* ctx), bool (*filter)(MSG* msg, void* ctx), void* ctx);
// SetFocus/GetFocus are the public calls; WM_KEYDOWN, WM_KEYUP and WM_CHAR go to the
// focused window (or the active window when nothing has the focus); disabled windows get none.

// ---- Hooks the controls/menus code installs -------------------------------------------
struct QwMenuHooks {
    // Draw the menu bar of hwnd into cr (window coordinates), inside barInWindow.
    void (*paintBar)(HWND hwnd, HMENU menu, cairo_t* cr, const RECT* barInWindow);
    // Left button pressed on the menu bar at pt (window coordinates).
    void (*clickBar)(HWND hwnd, HMENU menu, POINT ptInWindow);
    // Choose the command item with that text (GBK, '&' ignored) of the menu; true if found
    // (it then posts or sends WM_COMMAND as a real choice would).
    bool (*chooseByText)(HWND hwnd, HMENU menu, const char* gbkText);
};
void qw_set_menu_hooks(const QwMenuHooks* hooks);  // copied; null removes them
const QwMenuHooks* qw_menu_hooks();                // null when none are installed

struct QwListHooks {
    // Select item index of the list or combo box control and send its selection
    // notification to the parent; false when the window is no list or combo box.
    bool (*selectItem)(HWND control, int index);
};
void qw_set_list_hooks(const QwListHooks* hooks);  // copied; null removes them
const QwListHooks* qw_list_hooks();

// ---- File choosers (controls code calls the driver through this) -----------------------
// Asks the user for a file: open (save false) or save chooser. filter is the Win32
// filter text (pairs of NUL-terminated strings ending in an empty one). On success out
// holds the Windows path (GBK, NUL-terminated within outSize) and the answer is true.
// The headless driver answers from the script (choose-file PATH / cancel-file).
bool qw_choose_file(HWND owner, bool save, const char* filter, char* out, size_t outSize);

// ---- Menus (controls code and window core) --------------------------------------------
// True when menu is bar or one of its sub-menus, at any depth (controls code).
bool qw_menu_holds(HMENU bar, HMENU menu);
// MF_ state bits of the item at position pos (MF_GRAYED, MF_DISABLED, MF_CHECKED,
// MF_POPUP, MF_SEPARATOR); 0xFFFFFFFF for a bad menu or position (controls code).
UINT qw_menu_item_state(HMENU menu, int pos);
// The items of menu changed or menu is being destroyed: every top-level window whose menu
// bar holds it is reported to the driver as QW_CHILD_MENU (window core).
void qw_menu_changed(HMENU menu);

// ---- Tray (window core) ----------------------------------------------------------------
// The icon Shell_NotifyIconA last gave the entry (hwnd, id); null when none or no entry.
HICON qw_tray_icon(HWND hwnd, UINT id);

// ---- What a person did to a native control (controls code; desktop drivers call it) ---
// Each goes through the control's own input path, so the program hears of it exactly as
// of typing, clicking or dragging in the core-drawn control. False when the window is no
// such control or the control is disabled.
//
// The text of an EDIT (also a combo box's edit field) was edited into gbkText (len
// bytes, line breaks as "\r\n") with the caret at byte caret: the changed span goes
// through the control's typing path (read-only, ES_NUMBER, case and line filters, the
// text limit with EN_MAXTEXT, EN_UPDATE and EN_CHANGE). What the edit refuses is left
// out; the driver reads the text back.
bool qw_user_edit_text(HWND edit, const char* gbkText, size_t len, size_t caret);
// The user selected bytes [anchor, caret) of an EDIT (either order).
bool qw_user_edit_select(HWND edit, size_t anchor, size_t caret);
// A completed click on a BUTTON: auto check boxes and radio buttons change, BN_CLICKED.
bool qw_user_click(HWND button);
// The user moved a track bar to pos. code says how, as WM_HSCROLL/WM_VSCROLL tell it:
// TB_THUMBTRACK while dragging, TB_THUMBPOSITION when the dragged thumb is let go (then
// TB_ENDTRACK follows), TB_LINEUP/LINEDOWN/PAGEUP/PAGEDOWN/TOP/BOTTOM for keys and
// clicks beside the thumb (notified when the position changed, then TB_ENDTRACK).
bool qw_user_track(HWND trackbar, LONG pos, WORD code);
// A double click on item index of a list box: it is selected and LBN_DBLCLK sent, as a
// double click in the core-drawn list would.
bool qw_user_list_dblclk(HWND list, int index);
