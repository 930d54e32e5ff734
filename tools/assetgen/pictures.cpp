/*
 * Turns the picture entries of a description into BMP files, PNG previews and, when a converter is
 * set, .qig files. MakePictures takes the entries in order: DrawPicture runs the named painter on
 * a cairo surface and encodes the result, then ConvertPicture starts the external converter on the
 * written bitmap. Finished pixels stay in a map by name, and a later entry can use them as its
 * backdrop, so the order of entries matters. Problems are gathered in one shared error list, and
 * drawing counts as successful when that list has not grown.
 */
#include "pictures.h"

#include "paint.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

// POSIX leaves this declaration to the program; the converter inherits our environment through it.
extern char** environ;

namespace assetgen {

namespace {

// "Name@x,y": a previously drawn picture, looked up in the entry's folder first.
bool paintBackdrop(cairo_t* cr, const PictureEntry& entry, const std::string& placement,
                   const std::map<std::string, Rgb>& earlier, std::vector<std::string>& errors) {
    // The last '@' splits the text, so the name itself may contain one: "ground@484,34" gives
    // "ground", x = 484, y = 34.
    size_t at = placement.rfind('@');
    int x = 0, y = 0;
    if (at == std::string::npos || std::sscanf(placement.c_str() + at + 1, "%d,%d", &x, &y) != 2) {
        errors.push_back(entry.where + ": backdrop=" + placement + " is not Name@x,y");
        return false;
    }
    std::string name = placement.substr(0, at);
    // Keys are full entry names and the folder is simply put in front, so it must bring its own
    // separator.
    auto it = earlier.find(entry.folder + name);
    if (it == earlier.end()) it = earlier.find(name);
    if (it == earlier.end()) {
        errors.push_back(entry.where + ": backdrop " + name + " is not drawn before " + entry.name);
        return false;
    }
    const Rgb& src = it->second;
    // The source must cover the whole entry: a picture 72 wide at x = 484 needs a source at least
    // 556 wide.
    if (x < 0 || y < 0 || x + entry.width > src.width || y + entry.height > src.height) {
        errors.push_back(entry.where + ": backdrop " + placement + " runs outside " + name);
        return false;
    }
    cairo_surface_t* s = ToSurface(src);
    // The negative offset brings source pixel (x, y) to the entry's top left corner.
    cairo_set_source_surface(cr, s, -x, -y);
    cairo_paint(cr);
    cairo_surface_destroy(s);
    return true;
}

// Splits the comma list; an item that does not parse is reported and skipped, and the rest still
// count.
std::vector<Colour> fixedColours(Params& p, const std::string& where, std::vector<std::string>& errors) {
    std::vector<Colour> out;
    std::string list = p.str("fixed");
    std::stringstream ss(list);
    std::string item;
    while (std::getline(ss, item, ',')) {
        if (auto c = ParseColour(item)) out.push_back(*c);
        else errors.push_back(where + ": fixed=" + item + " is not a colour");
    }
    return out;
}

}  // namespace

// Carries on after most problems, so one run reports as many as possible. The result is false if
// this call added any error, even though `out` may already be filled.
bool DrawPicture(const PictureEntry& entry, const std::map<std::string, Rgb>& earlier, Drawn& out,
                 std::vector<std::string>& errors) {
    size_t before = errors.size();
    Params params(entry.params);
    std::string painterName = params.str("paint");
    const Painter* painter = Painters().find(painterName);
    if (!painter) {
        errors.push_back(entry.where + ": " + entry.name + ": no painter \"" + painterName + "\"");
        return false;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, entry.width, entry.height);
    cairo_t* cr = cairo_create(surface);
    // Goes first so that the painter draws over it. The return value can be ignored because a
    // failure has already added to `errors`.
    if (params.has("backdrop")) paintBackdrop(cr, entry, params.str("backdrop"), earlier, errors);
    std::optional<Colour> matte;
    if (params.has("matte")) matte = params.colour("matte", palette::deep);
    std::vector<Colour> fixed = fixedColours(params, entry.where, errors);

    PaintJob job{cr, entry.width, entry.height, entry.state, params, entry.name};
    (*painter)(job);
    cairo_destroy(cr);

    // Must follow the painter: the parameters it reads decide which ones are left over as unused.
    for (const std::string& e : params.errors()) errors.push_back(entry.where + ": " + entry.name + ": " + e);
    for (const std::string& k : params.unused())
        errors.push_back(entry.where + ": " + entry.name + ": " + painterName + " does not use " + k + "=");

    // Harden copies the pixels out, so the surface can be released straight after.
    out.pixels = Harden(surface, matte);
    cairo_surface_destroy(surface);
    std::vector<std::string> green = NearGreenPixels(out.pixels);
    if (!green.empty())
        errors.push_back(entry.where + ": " + entry.name + ": colour near key green at " + green[0]);

    // The pixels are replaced by the reduced ones, so the near-green test above sees the full
    // colours while previews and later backdrops show the palette's. Quantise sets size, indexes
    // and the key entry before it can fail, so both calls below have valid input even then.
    if (entry.format == "i8" || entry.format == "i8c") {
        Indexed indexed;
        std::string error;
        if (!Quantise(out.pixels, fixed, indexed, error)) errors.push_back(entry.where + ": " + entry.name + ": " + error);
        out.pixels = Expand(indexed);
        out.bmp = EncodeBmp8(indexed);
    } else {
        if (!fixed.empty()) errors.push_back(entry.where + ": fixed= is for 8-bit pictures");
        out.bmp = EncodeBmp24(out.pixels);
    }
    return errors.size() == before;
}

// Blocks until the converter ends. Success takes three things: it started, it exited with 0, and
// the target file exists.
bool ConvertPicture(const std::string& converter, const std::string& workingDir, const std::string& format,
                    const std::string& bmpPath, const std::string& qigPath, std::string& error) {
    std::error_code ec;
    std::filesystem::remove(qigPath, ec);  // an old file must not pass for a new one
    std::filesystem::create_directories(std::filesystem::path(qigPath).parent_path(), ec);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The converter reads Config.fbl from its current folder and may wait for a key after a
    // failure: it gets the game folder and no console.
    posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The child resolves these paths after changing folder, while this process checks qigPath from
    // its own, so a relative path would mean two different places.
    std::vector<std::string> args = {converter, format, bmpPath, qigPath};
    // argv points into the strings of `args`, which must stay unchanged until the spawn; the null
    // pointer ends the list.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so the converter must be given as a path. It returns the
    // error number directly.
    int rc = posix_spawn(&pid, converter.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        error = "cannot start " + converter;
        return false;
    }
    int status = 0;
    // A child killed by a signal fails WIFEXITED, before its exit code is looked at.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = converter + " did not end normally on " + bmpPath;
        return false;
    }
    if (!std::filesystem::is_regular_file(qigPath, ec)) {
        error = converter + " made no " + qigPath;
        return false;
    }
    return true;
}

// A failed picture does not stop the others; it only makes the final result false.
bool MakePictures(const Description& desc, const std::string& setId, const PictureOptions& options,
                  std::vector<std::string>& errors) {
    size_t before = errors.size();
    // Holds only pictures that were drawn without error and whose BMP was written, so nothing else
    // can serve as a backdrop.
    std::map<std::string, Rgb> drawn;
    std::set<std::string> made;
    for (const PictureEntry& entry : desc.pictures) {
        if (drawn.count(entry.name)) {
            errors.push_back(entry.where + ": " + entry.name + " is drawn twice");
            continue;
        }
        Drawn d;
        if (!DrawPicture(entry, drawn, d, errors)) continue;
        std::string bmp = HostPath(options.workDir + "/bmp", entry.name + ".bmp");
        if (!WriteFileBytes(bmp, d.bmp)) {
            errors.push_back("cannot write " + bmp);
            continue;
        }
        std::string png = HostPath(options.workDir + "/preview", entry.name + ".png");
        cairo_surface_t* s = ToSurface(d.pixels);
        WriteFileBytes(png, {});  // makes the folders
        if (cairo_surface_write_to_png(s, png.c_str()) != CAIRO_STATUS_SUCCESS) errors.push_back("cannot write " + png);
        cairo_surface_destroy(s);
        // The move empties d.pixels, so it has to come after the preview is made.
        drawn[entry.name] = std::move(d.pixels);

        if (!options.converter.empty()) {
            std::string qig = HostPath(options.gameDir, entry.name + ".qig");
            std::string error;
            if (!ConvertPicture(options.converter, options.gameDir, entry.format, bmp, qig, error))
                errors.push_back(entry.where + ": " + error);
            made.insert(qig);
        }
    }

    // Pictures dropped from the description since the last run leave the game folder too.
    std::string listPath = options.workDir + "/" + setId + ".made";
    // On a first run there is no list to read, and nothing is removed.
    std::vector<uint8_t> previous;
    if (ReadFileBytes(listPath, previous)) {
        std::stringstream ss(std::string(previous.begin(), previous.end()));
        std::string line;
        std::error_code ec;
        while (std::getline(ss, line))
            if (!line.empty() && !made.count(line)) std::filesystem::remove(line, ec);
    }
    std::string list;
    // Written only after the comparison, because it replaces the list just read. The set's id is
    // in the file name, so one set does not remove another's pictures.
    for (const std::string& m : made) list += m + "\n";
    WriteTextFile(listPath, list);
    return errors.size() == before;
}

}  // namespace assetgen
