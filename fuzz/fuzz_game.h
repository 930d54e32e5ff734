// A headless game window for the targets that need one: the skin window, the compositor and a
// page registry with the scene page, in the fuzz working folder; pictures are small one-colour
// fixtures written once.
#pragma once

#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "qm_cinema.h"
#include "qm_compositor.h"
#include "qm_context.h"
#include "qm_hitmap.h"
#include "qm_image.h"
#include "qm_logic.h"
#include "qm_player.h"
#include "qm_registry.h"
#include "qm_skin.h"
#include "qw_headless.h"
#include "qw_hooks.h"

namespace qm_fuzz {

inline void pump() {
    MSG m;
    for (int guard = 0; guard < 10000 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); guard++) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

// Creates every folder of a Windows path relative to the working folder.
inline void makeFolders(const std::string& windowsPath) {
    for (size_t at = windowsPath.find('\\'); at != std::string::npos; at = windowsPath.find('\\', at + 1))
        CreateDirectoryA(windowsPath.substr(0, at).c_str(), nullptr);
}

inline void writeText(const std::string& windowsPath, const std::string& text) {
    makeFolders(windowsPath);
    HANDLE f = CreateFileA(windowsPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) abort();
    DWORD put = 0;
    if (!text.empty() && !WriteFile(f, text.data(), (DWORD)text.size(), &put, nullptr)) abort();
    CloseHandle(f);
}

inline void writeImage(const std::string& windowsPath, int w, int h, uint8_t b, uint8_t g, uint8_t r) {
    makeFolders(windowsPath);
    QM_Image_BGR24 image;
    if (!image.Create(w, h, nullptr)) abort();
    for (size_t i = 0; i < (size_t)w * h; ++i) {
        image.pixels[3 * i] = b;
        image.pixels[3 * i + 1] = g;
        image.pixels[3 * i + 2] = r;
    }
    if (!WriteImageFile(windowsPath.c_str(), &image, false)) abort();
}

struct PlainPage : QM_Kernel {
    explicit PlainPage(const char* n) : QM_Kernel(n) {}
    bool enter() override { return true; }
};

// Starts the headless driver and enters the working folder with defaults; `skin` is Index.fbl.
inline void startGame(const std::string& skin) {
    static const bool once = [] {
        qw_headless::Options o;
        o.timeoutMs = 0;
        if (!qw_headless::start(o)) abort();
        return true;
    }();
    (void)once;
    workFolder();
    CreateDirectoryA("Misc", nullptr);
    QM_AppContext& app = AppContext();
    app.settings = SystemSettings{};
    app.settings.dialogueSpeed = 0;
    app.clientX = app.clientY = 0;
    app.quitRequested = 0;
    app.mainWindow = nullptr;
    std::string win = qw_windows_path(workFolder()) + "\\";
    std::memcpy(app.skinDir, win.c_str(), win.size() + 1);
    writeText("Index.fbl", skin);
}

// The main window, compositor and skin drawn; false when the skin did not open.
inline bool openWindow() {
    if (!TheSkinWindow().createWindow()) return false;
    const SystemSettings& s = AppContext().settings;
    TheCompositor().init(s.windowWidth, s.windowHeight, AppContext().mainWindow);
    TheSkinWindow().drawAll(&TheCompositor());
    pump();
    return true;
}

inline void closeWindow() {
    QM_AppContext& app = AppContext();
    if (app.mainWindow) DestroyWindow(app.mainWindow);
    pump();
    app.mainWindow = nullptr;
    TheSkinWindow().clear();
    TheHitMap().release();
    TheHitMap().setCellSize(1, 1);
}

// A click at a position of the main window's client area, as a person makes it.
inline void click(int x, int y) {
    RECT r;
    GetWindowRect(AppContext().mainWindow, &r);
    qw_headless::runLine("click " + std::to_string(r.left + x) + " " + std::to_string(r.top + y));
    pump();
}

}  // namespace qm_fuzz
