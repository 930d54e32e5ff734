// Pieces shared by the fixtures that drive a headless game window: message pumping, one-colour
// picture fixtures, mouse input at window positions and reading back what the window shows.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "qm_compositor.h"
#include "qm_context.h"
#include "qm_file.h"
#include "qm_image.h"
#include "qm_skin.h"
#include "qw_headless.h"
#include "qw_hooks.h"
#include "qw_test_dir.h"

using Bgr = std::array<uint8_t, 3>;

namespace qm_test {

// Handles what is queued; the guard keeps a message storm from hanging the test.
inline void pump() {
    MSG m;
    for (int guard = 0; guard < 10000 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); guard++) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

inline void writeTextFile(const std::string& windowsPath, const std::string& text) {
    QM_File f = QM_File::create(windowsPath.c_str());
    ASSERT_TRUE(f.write(text.data(), (uint32_t)text.size())) << windowsPath;
}

// A one-colour picture at `windowsPath`, whose folder `name` (backslashes) is made under
// `hostDir` first. `indexed` makes an 8-bit one whose entry 1 is the colour; `greenZero` makes
// its unused entry 0 key green.
inline void writeOneColourImage(const std::filesystem::path& hostDir, const std::string& name,
                                const std::string& windowsPath, int w, int h, Bgr colour, bool indexed,
                                bool greenZero = false) {
    std::string host = name;
    std::replace(host.begin(), host.end(), '\\', '/');
    std::filesystem::create_directories((hostDir / host).parent_path());
    if (indexed) {
        QM_Image_I8 img;
        std::vector<uint8_t> px((size_t)w * h, 1), pal(768, 0);
        if (greenZero) pal[1] = 255;
        std::memcpy(&pal[3], colour.data(), 3);
        ASSERT_TRUE(img.Create(w, h, px.data()) && img.SetPalette(pal.data()));
        ASSERT_TRUE(WriteImageFile(windowsPath.c_str(), &img, false));
        return;
    }
    QM_Image_BGR24 img;
    std::vector<uint8_t> px((size_t)w * h * 3);
    for (size_t i = 0; i < px.size(); i += 3) std::memcpy(&px[i], colour.data(), 3);
    ASSERT_TRUE(img.Create(w, h, px.data()));
    ASSERT_TRUE(WriteImageFile(windowsPath.c_str(), &img, true));
}

// Mouse input at a frame position of the game window, then the messages handled.
inline void mouse(const char* verb, int x, int y) {
    RECT r;
    GetWindowRect(AppContext().mainWindow, &r);
    std::string error;
    ASSERT_TRUE(qw_headless::runLine(std::string(verb) + " " + std::to_string(r.left + x) + " " +
                                         std::to_string(r.top + y),
                                     &error))
        << error;
    pump();
}

// What the window shows now, read back from the driver's record of DrawText (the kept frame
// is given up first, so every text is drawn).
inline std::vector<qw_headless::TextRecord> shownTexts() {
    qw_headless::clearTexts();
    TheCompositor().releaseFrame();
    TheCompositor().present(1);
    return qw_headless::texts();
}

// Sounds played so far whose log line names `file`.
inline int sounds(const std::string& file) {
    int n = 0;
    for (const std::string& line : qw_headless::log())
        n += line.rfind("sound ", 0) == 0 && line.find(file) != std::string::npos;
    return n;
}

// Colour of a layer at window pixel (x, y) of the frame.
inline Bgr layerPixel(int layer, int x, int y) {
    Compositor& c = TheCompositor();
    QM_QuilmarImage* img = c.layer(layer)->image();
    size_t i = (size_t)(c.height() - 1 - y) * c.width() + x;
    Bgr out;
    if (img->kind == QM_IMAGE_I8) std::memcpy(out.data(), img->Palette() + 3 * img->pixels[i], 3);
    else std::memcpy(out.data(), img->pixels + 3 * i, 3);
    return out;
}

// A fresh folder made current; `old` (MAX_PATH bytes) keeps the folder to return to.
inline void enterTempFolder(const std::string& prefix, std::filesystem::path& dir, char* old) {
    dir = qw_test::uniqueDir(prefix);
    ASSERT_FALSE(dir.empty());
    ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, old), 0u);
    ASSERT_TRUE(SetCurrentDirectoryA(dir.string().c_str()));
}

// Default settings, no window yet, and `dir` as the skin folder.
inline void resetAppContext(const std::filesystem::path& dir) {
    std::string win = qw_windows_path(dir.string()) + "\\";
    QM_AppContext& app = AppContext();
    app.settings = SystemSettings{};
    app.clientX = app.clientY = 0;
    app.quitRequested = 0;
    app.mainWindow = nullptr;
    ASSERT_LT(win.size(), sizeof app.skinDir);
    std::memcpy(app.skinDir, win.c_str(), win.size() + 1);
}

// Creates the skin window at the settings' size with the compositor on it.
inline void openSkinWindow() {
    ASSERT_TRUE(TheSkinWindow().createWindow());
    const SystemSettings& s = AppContext().settings;
    ASSERT_TRUE(TheCompositor().init(s.windowWidth, s.windowHeight, AppContext().mainWindow));
    pump();
}

}  // namespace qm_test
