// assetgen: draws the default game's pictures and sounds from the descriptions in content/.
//
//   assetgen pictures SET.pics --game DIR --work DIR [--converter QuilmarImage] --stamp FILE
//   assetgen sounds SET.sounds --game DIR --stamp FILE
//   assetgen text IN.utf8 OUT                        UTF-8 text to GBK
//   assetgen skin-preview Index.fbl BMPDIR OUT.png [--state NAME=over|down]... [--scale N]
#include "desc.h"
#include "gbk.h"
#include "pictures.h"
#include "raster.h"
#include "skin_preview.h"
#include "sound.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace assetgen;

// LeakSanitizer: fontconfig keeps its font cache (held by Pango's font map) until the
// process ends by design; that is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// Exit code 2 marks a wrong command line, as opposed to 1 from fail() for a job that went wrong.
int usage() {
    std::fprintf(stderr,
                 "usage: assetgen pictures SET.pics --game DIR --work DIR [--converter PATH] --stamp FILE\n"
                 "       assetgen sounds SET.sounds --game DIR --stamp FILE\n"
                 "       assetgen text IN OUT\n"
                 "       assetgen list IN OUT\n"
                 "       assetgen skin-preview Index.fbl BMPDIR OUT.png [--state NAME=over|down]... [--scale N]\n");
    return 2;
}

int fail(const std::vector<std::string>& errors) {
    for (const std::string& e : errors) std::fprintf(stderr, "assetgen: %s\n", e.c_str());
    return 1;
}

// --key value pairs after the positional arguments; --state may repeat.
struct Options {
    std::vector<std::string> positional;
    // Keys lack the dashes: --game DIR is stored under "game". A repeated option keeps its last
    // value, and unknown names are stored without complaint.
    std::map<std::string, std::string> named;
    std::vector<std::string> states;
};

// Starts at 2 because argv[1] is the command. An option always takes the next word as its value,
// even one that begins with dashes; an option without a following word makes the parse fail.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--", 0) == 0) {
            if (i + 1 >= argc) return false;
            if (a == "--state") o.states.push_back(argv[++i]);
            else o.named[a.substr(2)] = argv[++i];
        } else {
            o.positional.push_back(a);
        }
    }
    return true;
}

// Appends to `errors` and keeps what is already there. The path doubles as the file name in the
// parser's messages. One bad statement is enough for false, even though `desc` then holds the
// entries that did parse.
bool readDescription(const std::string& path, Description& desc, std::vector<std::string>& errors) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, bytes)) {
        errors.push_back("cannot read " + path);
        return false;
    }
    desc = ParseDescription(std::string(bytes.begin(), bytes.end()), path);
    errors.insert(errors.end(), desc.errors.begin(), desc.errors.end());
    return desc.errors.empty();
}

// An empty path counts as success and writes nothing. The commands call this last, so a failed run
// does not write a stamp.
bool writeStamp(const std::string& path, std::vector<std::string>& errors) {
    if (path.empty() || WriteTextFile(path, "done\n")) return true;
    errors.push_back("cannot write " + path);
    return false;
}

int pictures(const Options& o) {
    if (o.positional.size() != 1 || !o.named.count("game") || !o.named.count("work") || !o.named.count("stamp"))
        return usage();
    std::vector<std::string> errors;
    Description desc;
    if (!readDescription(o.positional[0], desc, errors)) return fail(errors);
    PictureOptions po;
    po.gameDir = o.named.at("game");
    po.workDir = o.named.at("work");
    if (auto it = o.named.find("converter"); it != o.named.end()) po.converter = it->second;
    // The set is identified by the stamp's file name without folder and extension:
    // build/skin.stamp gives skin.
    std::string setId = std::filesystem::path(o.named.at("stamp")).stem().string();
    // The || stops at the first failure, so the stamp is written only after MakePictures has
    // succeeded.
    if (!MakePictures(desc, setId, po, errors) || !writeStamp(o.named.at("stamp"), errors)) return fail(errors);
    return 0;
}

int sounds(const Options& o) {
    if (o.positional.size() != 1 || !o.named.count("game") || !o.named.count("stamp")) return usage();
    std::vector<std::string> errors;
    Description desc;
    if (!readDescription(o.positional[0], desc, errors)) return fail(errors);
    if (!desc.pictures.empty()) errors.push_back(o.positional[0] + ": pictures belong in a .pics file");
    // MakeSounds runs even when pictures were found above, so one run reports both kinds of error.
    // The check for an empty list then keeps the stamp from being written.
    if (!MakeSounds(desc, o.named.at("game"), errors) || !errors.empty() || !writeStamp(o.named.at("stamp"), errors))
        return fail(errors);
    return 0;
}

// The text is converted whole before the output is touched, so a character GBK cannot hold leaves
// an existing output file as it was.
int text(const Options& o) {
    if (o.positional.size() != 2) return usage();
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(o.positional[0], bytes)) return fail({"cannot read " + o.positional[0]});
    std::string gbk, error;
    if (!Utf8ToGbk(std::string(bytes.begin(), bytes.end()), gbk, error)) return fail({o.positional[0] + ": " + error});
    if (!WriteTextFile(o.positional[1], gbk)) return fail({"cannot write " + o.positional[1]});
    return 0;
}

// One text a line in, the authoring tool's list form out: each text in GBK, ended by a zero.
int list(const Options& o) {
    if (o.positional.size() != 2) return usage();
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(o.positional[0], bytes)) return fail({"cannot read " + o.positional[0]});
    std::string gbk, error;
    if (!Utf8ToGbk(std::string(bytes.begin(), bytes.end()), gbk, error)) return fail({o.positional[0] + ": " + error});
    std::string out;
    size_t start = 0;
    // Splitting after the conversion works because the second byte of a GBK character is never as
    // low as a newline.
    while (start < gbk.size()) {
        size_t end = gbk.find('\n', start);
        if (end == std::string::npos) end = gbk.size();
        std::string item = gbk.substr(start, end - start);
        if (!item.empty() && item.back() == '\r') item.pop_back();
        // Blank lines give no item. The lines A, blank and B become A, zero, B, zero.
        if (!item.empty()) out += item + '\0';
        start = end + 1;
    }
    if (!WriteTextFile(o.positional[1], out)) return fail({"cannot write " + o.positional[1]});
    return 0;
}

// Composes the skin into an image surface, copies it enlarged into a second one and writes that as
// PNG. Both surfaces are owned here and released after writing.
int skinPreview(const Options& o) {
    if (o.positional.size() != 3) return usage();
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(o.positional[0], bytes)) return fail({"cannot read " + o.positional[0]});
    SkinPreviewOptions so;
    so.indexText.assign(bytes.begin(), bytes.end());
    so.bmpSkinDir = o.positional[1];
    for (const std::string& s : o.states) {
        size_t eq = s.find('=');
        if (eq == std::string::npos) return usage();
        so.states[s.substr(0, eq)] = s.substr(eq + 1);
    }
    std::vector<std::string> errors;
    cairo_surface_t* window = nullptr;
    if (!ComposeSkin(so, &window, errors)) {
        // The window may already exist when composing fails, so it is released on this path too.
        if (window) cairo_surface_destroy(window);
        return fail(errors);
    }
    // atoi returns 0 for text that is not a number, which the range check below then rejects.
    int scale = o.named.count("scale") ? std::atoi(o.named.at("scale").c_str()) : 1;
    if (scale < 1 || scale > 8) return usage();
    int w = cairo_image_surface_get_width(window), h = cairo_image_surface_get_height(window);
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w * scale, h * scale);
    cairo_t* cr = cairo_create(out);
    // Must precede setting the source: cairo ties a source to the transformation in force when it
    // is set, so a later scale would not enlarge the picture.
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, window, 0, 0);
    // Nearest keeps each source pixel a sharp block of scale by scale pixels; a smoothing filter
    // would blur the details the preview should show.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_destroy(cr);
    WriteFileBytes(o.positional[2], {});
    bool ok = cairo_surface_write_to_png(out, o.positional[2].c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(out);
    cairo_surface_destroy(window);
    return ok ? 0 : fail({"cannot write " + o.positional[2]});
}

}  // namespace

// Options are parsed before the command is looked at, so a malformed option gives the usage text
// whatever the command is. Commands return the process exit code: 0, 1 or 2.
int main(int argc, char** argv) {
    if (argc < 2) return usage();
    Options o;
    if (!parse(argc, argv, o)) return usage();
    std::string cmd = argv[1];
    if (cmd == "pictures") return pictures(o);
    if (cmd == "sounds") return sounds(o);
    if (cmd == "text") return text(o);
    if (cmd == "list") return list(o);
    if (cmd == "skin-preview") return skinPreview(o);
    return usage();
}
