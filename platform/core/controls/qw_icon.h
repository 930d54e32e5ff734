// Icons as the drivers and the tray need them.
#pragma once

#include "windows.h"

#include <cstdint>

// The icon's pixels: cairo ARGB32 (premultiplied alpha), top row first, width * height
// values owned by the icon. False for a handle that is no live icon.
bool qw_icon_pixels(HICON icon, int* width, int* height, const uint32_t** argb);

// The program's own icon, as a file manager shows it: its first icon group in resource
// order (named groups by name, then numbered ones by number). Null without one.
HICON qw_program_icon();

// The icon a top-level window shows in the task bar: its own (WM_SETICON, big or small as
// asked, else the other), else its class's, else the program's. Null without any.
HICON qw_window_icon(HWND hwnd, bool small);
