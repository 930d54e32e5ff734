// The real Quintalis run headless on a private copy of the assembled game folder, and what
// its driver leaves there: logs, texts and screenshots.
#pragma once

#include <cairo.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace qm_test {

// The game folder given as --game-dir= on the command line, "" when none.
inline std::string gameDirOption(int argc, char** argv) {
    const std::string option = "--game-dir=";
    std::string dir;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind(option, 0) == 0) dir = argv[i] + option.size();
    return dir;
}

// A fresh copy of the game folder under the temp folder, without a memory card, so every
// run starts as a first start.
inline std::filesystem::path copyGameFolder(const std::string& gameDir, const std::string& prefix) {
    namespace fs = std::filesystem;
    std::random_device rd;
    fs::path dir = fs::temp_directory_path() / (prefix + std::to_string(rd()) + std::to_string(rd()));
    fs::copy(gameDir, dir, fs::copy_options::recursive);
    fs::remove(dir / "Misc" / "0.qmc");
    fs::create_directories(dir / "Misc");
    return dir;
}

// Runs the game in `dir` with `script` on the headless driver at a virtual `clock`; its output
// goes to run.out. From the parent folder the game has to find its files through its own
// location. The exit code, -1 when it did not exit normally.
inline int runGame(const std::filesystem::path& dir, const std::string& script, const std::string& clock,
                   int timeoutMs, bool fromParent = false) {
    std::ofstream(dir / "script.txt") << script;
    std::string where = fromParent ? dir.parent_path().string() : dir.string();
    std::string program = fromParent ? "./" + dir.filename().string() + "/Quintalis" : "./Quintalis";
    std::string cmd = "cd '" + where + "' && QUILMAR_DRIVER=headless QUILMAR_CLOCK=" + clock +
                      " QUILMAR_TIMEOUT_MS=" + std::to_string(timeoutMs) + " QUILMAR_SCRIPT='" +
                      (dir / "script.txt").string() + "' " + program + " >'" + (dir / "run.out").string() + "' 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::vector<std::string> readLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

inline std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A PNG screenshot of the driver's screen.
struct Screenshot {
    cairo_surface_t* s = nullptr;
    explicit Screenshot(const std::filesystem::path& png) : s(cairo_image_surface_create_from_png(png.string().c_str())) {}
    ~Screenshot() { cairo_surface_destroy(s); }
    Screenshot(const Screenshot&) = delete;
    Screenshot& operator=(const Screenshot&) = delete;
    bool ok() const { return cairo_surface_status(s) == CAIRO_STATUS_SUCCESS; }
    // 0xRRGGBB at (x, y) from the top-left.
    uint32_t at(int x, int y) const {
        const unsigned char* d = cairo_image_surface_get_data(s);
        return reinterpret_cast<const uint32_t*>(d + (size_t)y * cairo_image_surface_get_stride(s))[x] & 0xFFFFFF;
    }
};

}  // namespace qm_test
