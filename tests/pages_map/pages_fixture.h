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
#include "qw_test_dir.h"

using Bgr = std::array<uint8_t, 3>;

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
        dir_ = qw_test::uniqueDir("qm_pages_");
        ASSERT_FALSE(dir_.empty());
        ASSERT_GT(GetCurrentDirectoryA(sizeof old_, old_), 0u);
        ASSERT_TRUE(SetCurrentDirectoryA(dir_.string().c_str()));
        std::string win = qw_windows_path(dir_.string()) + "\\";
        QM_AppContext& app = AppContext();
        app.settings = SystemSettings{};
        app.clientX = app.clientY = 0;
        app.quitRequested = 0;
        app.mainWindow = nullptr;
        ASSERT_LT(win.size(), sizeof app.skinDir);
        std::memcpy(app.skinDir, win.c_str(), win.size() + 1);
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
        ASSERT_TRUE(TheSkinWindow().createWindow());
        const SystemSettings& s = AppContext().settings;
        ASSERT_TRUE(TheCompositor().init(s.windowWidth, s.windowHeight, AppContext().mainWindow));
        pump();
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

    static void pump() {
        MSG m;
        for (int guard = 0; guard < 10000 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); guard++) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }

    void writeText(const std::string& name, const std::string& text) {
        QM_File f = QM_File::create(name.c_str());
        ASSERT_TRUE(f.write(text.data(), (uint32_t)text.size())) << name;
    }

    // A one-colour picture; `indexed` makes an 8-bit one (entry 1 is the colour), as the
    // indexed layers 0 and 1 need.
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

    // The texts the window shows now, through the driver's record of DrawText.
    static std::vector<qw_headless::TextRecord> shownTexts() {
        qw_headless::clearTexts();
        TheCompositor().present(1);
        return qw_headless::texts();
    }
    static std::vector<std::string> shownStrings() {
        std::vector<std::string> out;
        for (const auto& t : shownTexts()) out.push_back(t.text);
        return out;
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
