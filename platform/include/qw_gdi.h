// gdi32 subset: device contexts, bitmaps, fonts, text, regions.
#pragma once

#include "qw_types.h"
