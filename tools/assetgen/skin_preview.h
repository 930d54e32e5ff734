// A picture of the whole skin window as a player sees it: the ground, the buttons at their
// Index.fbl places, the clock showing a given time, cut to the outline polygon.
#pragma once

#include "raster.h"

#include <map>
#include <string>
#include <vector>

namespace assetgen {

// One command of an Index.fbl: its name and its arguments (strings without their quotes).
struct FblCommand {
    std::string name;
    std::vector<std::string> args;
};
// Statements "#Name arg, arg, ...;" with "//" comments, as the skin is written.
std::vector<FblCommand> ReadFblCommands(const std::string& text);

struct ClockTime {
    int year = 2010, month = 2, day = 14, hour = 9, minute = 30;
};

struct SkinPreviewOptions {
    std::string indexText;  // Index.fbl, UTF-8
    std::string bmpSkinDir;  // where the skin's bitmaps are, by the names Index.fbl gives (.qig -> .bmp)
    std::map<std::string, std::string> states;  // button name -> over, down or disabled image
    ClockTime time;
    std::string pageColour = "#FAF6EC";  // what shows through the client area
};

// Composes the window; false with messages for images that are missing or commands that
// cannot be read. Outside the outline the picture is transparent.
bool ComposeSkin(const SkinPreviewOptions& options, cairo_surface_t** out, std::vector<std::string>& errors);

}  // namespace assetgen
