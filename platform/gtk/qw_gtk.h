// The desktop driver on GTK3.
#pragma once

#include "qw_driver.h"

#include <cstdint>
#include <string>
#include <vector>

// Connects to the display (X11, also through XWayland) and installs the driver; false when
// there is no display to connect to.
bool qw_gtk_start(int* argc, char*** argv);
// The driver table (valid after qw_gtk_start).
const QwDriver* qw_gtk_driver();

// ---- Pieces exposed for tests ----
// Selected row of the native list or combo box mirroring a control: -1 none, -2 not mirrored.
int qw_gtk_native_selection(HWND control);
// Text the native entry or text view of an edit or editable combo box shows (UTF-8);
// false when the control has none.
bool qw_gtk_native_text(HWND control, std::string* utf8);
// The native widget mirroring a control (the entry, text view, button, scale...), or null.
typedef struct _GtkWidget GtkWidget;
GtkWidget* qw_gtk_native_widget(HWND control);
// The GtkMenuBar showing a decorated window's menu, or null.
GtkWidget* qw_gtk_menubar(HWND top);
// The picture the tray entry (hwnd, id) shows: width * height unpremultiplied ARGB values,
// top row first; false when there is no such entry.
bool qw_gtk_tray_pixels(HWND hwnd, UINT id, int* width, int* height, std::vector<uint32_t>* argb);
// Win32 virtual-key code of a GDK key value as the unshifted key gives it; 0 when none.
UINT qw_gtk_vk_for_keyval(unsigned keyval);
// The character the window core's TranslateMessage derives from a key-down by itself
// (letters, unshifted digits, space...); -1 when it derives none.
int qw_gtk_derived_char(UINT vk, bool shift, bool capsLock, bool control);

// One entry of a Win32 file filter ("Bitmaps\0*.bmp;*.dib\0").
struct QwGtkFilter {
    std::string name;                   // UTF-8
    std::vector<std::string> patterns;  // glob patterns (UTF-8) that match names case-insensitively
};
// Splits the Win32 filter text (pairs of NUL-terminated strings ending in an empty one).
// null gives no filters.
std::vector<QwGtkFilter> qw_gtk_parse_filter(const char* gbkFilter);
// A Windows wildcard pattern as a glob that matches regardless of ASCII case ("*.*" -> "*").
std::string qw_gtk_glob(const std::string& utf8Pattern);
