// Drawing a description's pictures and handing them to QuilmarImage.
#pragma once

#include "desc.h"
#include "raster.h"

#include <map>
#include <string>
#include <vector>

namespace assetgen {

struct PictureOptions {
    std::string gameDir;    // the assembled game folder (.qig files go here)
    std::string workDir;    // BMP files and PNG previews, by game-relative name
    std::string converter;  // QuilmarImage; empty: stop after the BMP files
};

// One drawn picture as the game will show it (after quantisation for 8-bit pictures).
struct Drawn {
    Rgb pixels;
    std::vector<uint8_t> bmp;
};

// Draws one entry; `earlier` holds the pictures drawn before it (for backdrop=).
bool DrawPicture(const PictureEntry& entry, const std::map<std::string, Rgb>& earlier, Drawn& out,
                 std::vector<std::string>& errors);

// Runs the converter on one bitmap; false (with a message) when it made no target.
bool ConvertPicture(const std::string& converter, const std::string& workingDir, const std::string& format,
                    const std::string& bmpPath, const std::string& qigPath, std::string& error);

// Every picture of the description: BMP, preview and .qig. Pictures this set made last time
// and no longer names are removed from the game folder. Returns false when anything failed.
bool MakePictures(const Description& desc, const std::string& setId, const PictureOptions& options,
                  std::vector<std::string>& errors);

}  // namespace assetgen
