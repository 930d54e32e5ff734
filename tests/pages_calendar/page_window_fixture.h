// A headless game window with a page registry of a first page and the pages under test;
// pictures are small one-colour fixtures written into a temporary game folder.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "qm_compositor.h"
#include "qm_context.h"
#include "qm_file.h"
#include "qm_hitmap.h"
#include "qm_image.h"
#include "qm_logic.h"
#include "qm_player.h"
#include "qm_registry.h"
#include "qm_skin.h"
#include "qw_headless.h"
#include "qw_hooks.h"
#include "qw_test_dir.h"

using Bgr = std::array<uint8_t, 3>;

inline std::string utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

struct OtherPage : QM_Kernel {
    OtherPage() : QM_Kernel("BIOS") {}
};

// The skin window is 560 x 300 with the client area at (0, 28).
constexpr int kClientY = 28;

class PageWindowTest : public ::testing::Test {
protected:

    void startAt(const char* clock, std::vector<std::unique_ptr<QM_Kernel>> pages) {
        qw_headless::Options o;
        o.clock = clock;
        ASSERT_TRUE(qw_headless::start(o));
        dir_ = qw_test::uniqueDir("qm_pages_pa_");
        ASSERT_FALSE(dir_.empty());
        ASSERT_GT(GetCurrentDirectoryA(sizeof old_, old_), 0u);
        ASSERT_TRUE(SetCurrentDirectoryA(dir_.string().c_str()));
        std::string win = qw_windows_path(dir_.string()) + "\\";
        QM_AppContext& app = AppContext();
        app.settings = SystemSettings{};
        app.settings.transitionOn = 0;
        app.clientX = 0;
        app.clientY = kClientY;
        app.quitRequested = 0;
        app.mainWindow = nullptr;
        ASSERT_LT(win.size(), sizeof app.skinDir);
        std::memcpy(app.skinDir, win.c_str(), win.size() + 1);
        writeText("Index.fbl", "#SizeWindow 560,300;\n#ClientPos 0,28;\n");
        pages.insert(pages.begin(), std::make_unique<OtherPage>());
        registry_ = std::make_unique<PageRegistry>(std::move(pages));
        SetSkinPageHost(registry_.get());
    }

    void openWindow() {
        ASSERT_TRUE(TheSkinWindow().createWindow());
        const SystemSettings& s = AppContext().settings;
        ASSERT_TRUE(TheCompositor().init(s.windowWidth, s.windowHeight, AppContext().mainWindow));
        pump();
    }

    void TearDown() override {
        if (registry_) registry_->switchTo("BIOS");
        if (AppContext().mainWindow) DestroyWindow(AppContext().mainWindow);
        pump();
        AppContext().mainWindow = nullptr;
        TheSkinWindow().clear();
        TheHitMap().release();
        SetSkinPageHost(nullptr);
        registry_.reset();
        SetCurrentDirectoryA(old_);
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
        dir_.clear();
    }

    static void pump() {
        MSG m;
        for (int guard = 0; guard < 10000 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); guard++) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }

    static void setClock(const std::string& when) {
        std::string error;
        ASSERT_TRUE(qw_headless::runLine("clock " + when, &error)) << error;
    }

    void writeText(const std::string& name, const std::string& text) {
        QM_File f = QM_File::create(name.c_str());
        ASSERT_TRUE(f.write(text.data(), (uint32_t)text.size())) << name;
    }

    // A one-colour picture; `indexed` makes an 8-bit one, as the indexed layer 0 needs.
    void writeImage(const std::string& windowsPath, int w, int h, Bgr colour, bool indexed = false) {
        std::string host = windowsPath;
        std::replace(host.begin(), host.end(), '\\', '/');
        std::filesystem::create_directories((dir_ / host).parent_path());
        if (indexed) {
            QM_Image_I8 img;
            std::vector<uint8_t> px((size_t)w * h, 1), pal(768, 0);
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
    void mouse(const char* verb, int x, int y) {
        RECT r;
        GetWindowRect(AppContext().mainWindow, &r);
        std::string error;
        ASSERT_TRUE(qw_headless::runLine(std::string(verb) + " " + std::to_string(r.left + x) + " " +
                                             std::to_string(r.top + y),
                                         &error))
            << error;
        pump();
    }

    // What the window shows now, read back from the driver's record of DrawText.
    static std::vector<qw_headless::TextRecord> shownTexts() {
        qw_headless::clearTexts();
        TheCompositor().present(1);
        return qw_headless::texts();
    }

    static int sounds(const std::string& file) {
        int n = 0;
        for (const std::string& line : qw_headless::log())
            n += line.rfind("sound ", 0) == 0 && line.find(file) != std::string::npos;
        return n;
    }

    static Bgr layerPixel(int layer, int x, int y) {
        Compositor& c = TheCompositor();
        QM_QuilmarImage* img = c.layer(layer)->image();
        size_t i = (size_t)(c.height() - 1 - y) * c.width() + x;
        Bgr out;
        if (img->kind == QM_IMAGE_I8) std::memcpy(out.data(), img->Palette() + 3 * img->pixels[i], 3);
        else std::memcpy(out.data(), img->pixels + 3 * i, 3);
        return out;
    }

    // Transparent: index 0 in an indexed layer, key green in a colour layer.
    static bool cleared(int layer, int x, int y) {
        Compositor& c = TheCompositor();
        QM_QuilmarImage* img = c.layer(layer)->image();
        size_t i = (size_t)(c.height() - 1 - y) * c.width() + x;
        if (img->kind == QM_IMAGE_I8) return img->pixels[i] == 0;
        return QM_IsKeyGreen(img->pixels + 3 * i);
    }

    std::unique_ptr<PageRegistry> registry_;
    std::filesystem::path dir_;
    char old_[MAX_PATH] = {};
};
