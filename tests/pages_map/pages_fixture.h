// A headless game window with the real page registry holding the map and phone pages and a
// scene page that records the book it is given; pictures are small one-colour fixtures.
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
#include "qm_map.h"
#include "qm_phone.h"
#include "qm_registry.h"
#include "qm_skin.h"
#include "qw_headless.h"
#include "qw_hooks.h"
#include "qm_page_fixture.h"
#include "qw_test_dir.h"


inline std::string utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }
inline std::string gbk(const char8_t* s) { return qw_utf8_to_gbk(utf8(s).c_str()); }

struct SceneStandIn : QM_Kernel, QM_SceneBookHolder {
    SceneStandIn() : QM_Kernel("Cinema") {}
    void setSceneBook(const char* b, const char* s) override {
        if (b) book = b;
        if (s) section = s;
    }
    bool enter() override {
        ++entries;
        return true;
    }
    std::string book, section;
    int entries = 0;
};

struct FirstPage : QM_Kernel {
    FirstPage() : QM_Kernel("BIOS") {}
};

// The pseudo-random source the tests set: every draw answers this.
inline int g_draw = 1;
inline int fixedDraw() { return g_draw; }

class PagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        qw_headless::Options o;
        o.clock = "2010-02-14T09:30:00";
        o.timeoutMs = 600000;
        ASSERT_TRUE(qw_headless::start(o));
        ASSERT_NO_FATAL_FAILURE(qm_test::enterTempFolder("qm_pages_", dir_, old_));
        ASSERT_NO_FATAL_FAILURE(qm_test::resetAppContext(dir_));
        writeText("Index.fbl", "#SizeWindow 560,300;\n#ClientPos 0,28;\n");

        Logic() = LogicState{};
        for (const char8_t* c : {u8"小妹", u8"老爸", u8"老妈"}) ApplyReward(Logic(), ("#C" + gbk(c)).c_str());
        CopyBounded(Logic().impression, sizeof Logic().impression, gbk(u8"无").c_str());
        Player() = PlayerRecord{};
        g_draw = 1;
        SetLogicRandom(fixedDraw);

        std::vector<std::unique_ptr<QM_Kernel>> pages;
        pages.push_back(std::make_unique<FirstPage>());
        pages.push_back(std::make_unique<QM_KernelMap>());
        pages.push_back(std::make_unique<QM_KernelPhone>());
        pages.push_back(std::make_unique<SceneStandIn>());
        registry_ = std::make_unique<PageRegistry>(std::move(pages));
        SetPageSeam(registry_.get());
        SetSkinPageHost(registry_.get());
    }

    // Creates the window once the pictures are written.
    void openWindow() {
        ASSERT_NO_FATAL_FAILURE(qm_test::openSkinWindow());
    }

    void TearDown() override {
        // The compositor outlives the test: the page takes its texts away as it leaves.
        if (registry_) registry_->switchTo("BIOS");
        if (AppContext().mainWindow) DestroyWindow(AppContext().mainWindow);
        pump();
        AppContext().mainWindow = nullptr;
        TheSkinWindow().clear();
        TheHitMap().release();
        SetSkinPageHost(nullptr);
        SetPageSeam(nullptr);
        SetLogicRandom(nullptr);
        registry_.reset();
        SetCurrentDirectoryA(old_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    static void pump() { qm_test::pump(); }

    void writeText(const std::string& name, const std::string& text) { qm_test::writeTextFile(name, text); }

    // A one-colour picture; `indexed` makes an 8-bit one (entry 1 is the colour), as the
    // indexed layers 0 and 1 need.
    void writeImage(const std::string& windowsPath, int w, int h, Bgr colour, bool indexed = false) {
        qm_test::writeOneColourImage(dir_, windowsPath, windowsPath, w, h, colour, indexed);
    }

    // Mouse input at a frame position of the game window, then the messages handled.
    void mouse(const char* verb, int x, int y) { qm_test::mouse(verb, x, y); }

    // The texts the window shows now, through the driver's record of DrawText.
    static std::vector<qw_headless::TextRecord> shownTexts() { return qm_test::shownTexts(); }
    static std::vector<std::string> shownStrings() {
        std::vector<std::string> out;
        for (const auto& t : shownTexts()) out.push_back(t.text);
        return out;
    }

    static int sounds(const std::string& file) { return qm_test::sounds(file); }

    static Bgr layerPixel(int layer, int x, int y) { return qm_test::layerPixel(layer, x, y); }

    RECT windowRect() const {
        RECT r;
        GetWindowRect(AppContext().mainWindow, &r);
        return r;
    }

    SceneStandIn* scene() const { return static_cast<SceneStandIn*>(registry_->findPage("Cinema")); }

    std::unique_ptr<PageRegistry> registry_;
    std::filesystem::path dir_;
    char old_[MAX_PATH] = {};
};
