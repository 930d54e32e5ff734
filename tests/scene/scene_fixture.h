// A headless game window with the real registry holding the scene page, a first page and a
// stand-in mini-game; pictures and books are small fixtures written into a fresh folder.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "qm_card.h"
#include "qm_cinema.h"
#include "qm_compositor.h"
#include "qm_context.h"
#include "qm_file.h"
#include "qm_hitmap.h"
#include "qm_image.h"
#include "qm_logic.h"
#include "qm_music.h"
#include "qm_registry.h"
#include "qm_skin.h"
#include "qw_headless.h"
#include "qw_hooks.h"
#include "qm_page_fixture.h"
#include "qw_test_dir.h"


// Runs the scene page as a whole without a visible screen: SetUp starts the headless window layer,
// writes pictures and a role as files, registers the pages and opens the window and the
// compositor. A test then writes a book with writeBook, enters it with play, moves time on with
// steps or finishTyping and sends clicks through mouse. It reads the outcome from layer pixels,
// drawn strings, page fields or log lines. Window, compositor, logic and player are process-wide
// objects, so SetUp resets them and TearDown releases them in an order the raw pointers between
// them allow.
inline std::string gbk(const char8_t* s) { return qw_utf8_to_gbk(reinterpret_cast<const char*>(s)); }

struct PlainPage : QM_Kernel {
    explicit PlainPage(const char* n) : QM_Kernel(n) {}
    bool enter() override {
        ++entries;
        return true;
    }
    int entries = 0;
};

// Flat colours, no two alike and none key green, so that a single pixel tells which picture
// reached a layer.
constexpr Bgr kGround{10, 20, 30};
constexpr Bgr kCg{40, 50, 60};
constexpr Bgr kRole{70, 80, 90};
constexpr Bgr kEye{1, 2, 3};
constexpr Bgr kMouth{4, 5, 6};
constexpr Bgr kNote{7, 8, 9};
constexpr Bgr kButton{11, 12, 13};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        qw_headless::Options o;
        o.timeoutMs = 600000;
        ASSERT_TRUE(qw_headless::start(o));
        // An ASSERT inside a helper only returns from that helper; the wrapper makes SetUp stop as
        // well.
        ASSERT_NO_FATAL_FAILURE(qm_test::enterTempFolder("qm_scene_", dir_, old_));
        std::filesystem::create_directories(dir_ / "Misc");
        ASSERT_NO_FATAL_FAILURE(qm_test::resetAppContext(dir_));
        // At speed 0 even a full 92-byte speech types out within the 200 steps finishTyping
        // allows.
        AppContext().settings.dialogueSpeed = 0;
        writeText("Index.fbl", "#SizeWindow 480,272;\n#ClientPos 0,0;\n");
        Logic() = LogicState{};
        Player() = PlayerRecord{};
        CloseMemoryCards();

        writeImage("Data\\Game\\Ui\\Act\\Dialog.qig", 400, 60, {100, 100, 100}, true);
        writeImage("Data\\Game\\Ui\\Act\\DialogMask.qig", 400, 60, {128, 128, 128}, true);
        writeImage("Data\\Game\\Ui\\Act\\PageNote.qig", 14, 14, kNote);
        writeImage("Data\\Game\\Ui\\Act\\BranchButton_Up.qig", 188, 32, kButton);
        writeImage("Data\\Game\\Ui\\Act\\BranchButton_Over.qig", 188, 32, {20, 20, 20});
        writeImage("Data\\Game\\Ground\\G.qig", 480, 272, kGround, true);
        writeImage("Data\\Game\\Ground\\H.qig", 480, 272, {33, 33, 33}, true);
        writeImage("Data\\Game\\CG\\C.qig", 480, 272, kCg);
        writeRole("Girl");

        std::vector<std::unique_ptr<QM_Kernel>> pages;
        pages.push_back(std::make_unique<PlainPage>("BIOS"));
        pages.push_back(std::make_unique<QM_KernelCinema>());
        pages.push_back(std::make_unique<PlainPage>("PunchBoard"));
        // The registry takes over the pages, while the seam and the skin window get a raw pointer
        // only, so registry_ has to outlive their use of it.
        registry_ = std::make_unique<PageRegistry>(std::move(pages));
        SetPageSeam(registry_.get());
        SetSkinPageHost(registry_.get());
        ASSERT_TRUE(TheSkinWindow().createWindow());
        ASSERT_TRUE(TheCompositor().init(480, 272, AppContext().mainWindow));
        pump();
    }

    void TearDown() override {
        // The scene is left while its window, layers and registry still exist, because leaving
        // clears layers and controls.
        registry_->switchTo("BIOS");
        if (AppContext().mainWindow) DestroyWindow(AppContext().mainWindow);
        pump();
        AppContext().mainWindow = nullptr;
        TheSkinWindow().clear();
        TheHitMap().release();
        // Both raw pointers are dropped before the registry they point to is destroyed.
        SetSkinPageHost(nullptr);
        SetPageSeam(nullptr);
        registry_.reset();
        CloseMemoryCards();
        // Windows refuses to delete a process's current directory, so the old one is restored
        // before the folder goes.
        SetCurrentDirectoryA(old_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    static void pump() { qm_test::pump(); }

    // Turns the game's backslashes into forward slashes and creates the folders on the way. Binary
    // mode and the explicit size keep line ends and embedded zero bytes as given.
    void writeText(const std::string& name, const std::string& text) {
        std::string host = name;
        std::replace(host.begin(), host.end(), '\\', '/');
        std::filesystem::create_directories((dir_ / host).parent_path());
        std::ofstream o(dir_ / host, std::ios::binary);
        o.write(text.data(), (std::streamsize)text.size());
    }

    void writeImage(const std::string& windowsPath, int w, int h, Bgr colour, bool indexed = false) {
        qm_test::writeOneColourImage(dir_, windowsPath, windowsPath, w, h, colour, indexed, true);
    }

    // A 40 x 60 role with a 10 x 4 eye window at (5, 10) and a 6 x 3 mouth at (8, 30).
    void writeRole(const std::string& name) {
        std::string folder = "Data\\Game\\Role\\" + name + "\\";
        writeImage(folder + "S.qig", 40, 60, kRole);
        writeImage(folder + "E.qig", 10, 4, kEye);
        writeImage(folder + "M.qig", 6, 3, kMouth);
        writeText(folder + "Role.fbl",
                  "#StdImage \"S.qig\";\n#EyeImage \"E.qig\";\n#EyePos 5, 10;\n#MouthImage \"M.qig\";\n"
                  "#MouthPos 8,30;\n#Name \"ab\";\n#End;\n");
    }

    void writeBook(const std::string& name, const std::string& text) { writeText("Data\\Game\\Books\\" + name, text); }

    // The cast is unchecked; it holds because SetUp registers a QM_KernelCinema as the page found
    // under this name.
    QM_KernelCinema* cinema() const { return static_cast<QM_KernelCinema*>(registry_->findPage("Cinema")); }

    // Requests a book as the logic does and lets the page enter.
    void play(const std::string& book, const char* label = "START") {
        // The book is set first, since the switch enters the page and runs the book up to its
        // first stop.
        cinema()->setSceneBook(book.c_str(), label);
        ASSERT_TRUE(registry_->switchTo("Cinema"));
    }

    void steps(int n) {
        for (int i = 0; i < n; ++i) cinema()->step();
    }

    // Lets the typing finish (speed 0: a byte a step).
    void finishTyping() {
        // The cap ends the loop even if the text never completes, and without a dialog box nothing
        // is stepped. A test that relies on completion has to check it itself.
        for (int i = 0; i < 200 && cinema()->dialog && !cinema()->dialog->complete(); ++i) cinema()->step();
    }

    void mouse(const char* verb, int x, int y) { qm_test::mouse(verb, x, y); }

    // Clears the record, forces a full redraw and only then reads, so the result holds what is on
    // screen now and no strings of earlier frames.
    static std::vector<std::string> shownStrings() {
        qw_headless::clearTexts();
        TheCompositor().releaseFrame();  // so that every text is drawn
        TheCompositor().present(1);
        std::vector<std::string> out;
        for (const auto& t : qw_headless::texts()) out.push_back(t.text);
        return out;
    }
    // Compares whole drawn strings, not parts of them, so a speech broken over two lines has to be
    // looked up line by line.
    static bool shows(const std::string& utf8) {
        auto s = shownStrings();
        return std::find(s.begin(), s.end(), utf8) != s.end();
    }

    static bool shows(const char8_t* utf8) { return shows(std::string(reinterpret_cast<const char*>(utf8))); }

    static Bgr layerPixel(int layer, int x, int y) { return qm_test::layerPixel(layer, x, y); }
    static bool isGreen(const Bgr& p) { return p[0] == 0 && p[1] == 255 && p[2] == 0; }

    static int logLines(const std::string& needle) {
        int n = 0;
        for (const std::string& line : qw_headless::log()) n += line.find(needle) != std::string::npos;
        return n;
    }

    std::unique_ptr<PageRegistry> registry_;
    std::filesystem::path dir_;
    char old_[MAX_PATH] = {};
};
