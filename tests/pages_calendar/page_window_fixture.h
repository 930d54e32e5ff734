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
#include "qm_page_fixture.h"
#include "qw_test_dir.h"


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
        ASSERT_NO_FATAL_FAILURE(qm_test::enterTempFolder("qm_pages_pa_", dir_, old_));
        ASSERT_NO_FATAL_FAILURE(qm_test::resetAppContext(dir_));
        QM_AppContext& app = AppContext();
        app.settings.transitionOn = 0;
        app.clientY = kClientY;
        writeText("Index.fbl", "#SizeWindow 560,300;\n#ClientPos 0,28;\n");
        pages.insert(pages.begin(), std::make_unique<OtherPage>());
        registry_ = std::make_unique<PageRegistry>(std::move(pages));
        SetSkinPageHost(registry_.get());
    }

    void openWindow() {
        ASSERT_NO_FATAL_FAILURE(qm_test::openSkinWindow());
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

    static void pump() { qm_test::pump(); }

    static void setClock(const std::string& when) {
        std::string error;
        ASSERT_TRUE(qw_headless::runLine("clock " + when, &error)) << error;
    }

    void writeText(const std::string& name, const std::string& text) { qm_test::writeTextFile(name, text); }

    // A one-colour picture; `indexed` makes an 8-bit one, as the indexed layer 0 needs.
    void writeImage(const std::string& windowsPath, int w, int h, Bgr colour, bool indexed = false) {
        qm_test::writeOneColourImage(dir_, windowsPath, windowsPath, w, h, colour, indexed);
    }

    // Mouse input at a frame position of the game window, then the messages handled.
    void mouse(const char* verb, int x, int y) { qm_test::mouse(verb, x, y); }

    // What the window shows now, read back from the driver's record of DrawText.
    static std::vector<qw_headless::TextRecord> shownTexts() { return qm_test::shownTexts(); }

    static int sounds(const std::string& file) { return qm_test::sounds(file); }

    static Bgr layerPixel(int layer, int x, int y) { return qm_test::layerPixel(layer, x, y); }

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
