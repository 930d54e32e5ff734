// Icons as the drivers and the tray need them.
#pragma once

#include "windows.h"

#include <cstdint>

// The icon's pixels: cairo ARGB32 (premultiplied alpha), top row first, width * height
// values owned by the icon. False for a handle that is no live icon.
bool qw_icon_pixels(HICON icon, int* width, int* height, const uint32_t** argb);
