// A fresh headless session with a skin folder of its own, the page seam filled in as the
// page kernel does (default input handling), and helpers to read the layers.
#pragma once

#include "qm_context.h"
#include "qm_file.h"
#include "qw_hooks.h"
#include "qm_skin.h"
#include "qw_headless.h"
#include "qm_page_fixture.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

constexpr Bgr kGreen{0, 255, 0};

inline std::string utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

using qm_test::pump;

// What the page kernel's base handleMessage does: the skin's default input handling.
struct DefaultInputHost : QM_SkinPageHost {
    int paints = 0;
    int timers = 0;
    bool consumeAll = false;
    bool handleMessage(HWND h, UINT m, WPARAM w, LPARAM l) override {
        if (consumeAll) return true;
        if (m == WM_TIMER) timers++;
        return TheSkinWindow().handleInput(h, m, w, l);
    }
    void paint() override { paints++; }
};

struct Event {
    int32_t eventId;
    std::string control;
    QM_EventValue value;
    std::string text;  // list boxes: the text sent, "<null>" for none
};

// Records every event; `onEvent` runs after recording (null: nothing more).
struct RecordingNode : QM_EventNode {
    std::vector<Event>* out;
    std::function<void(const Event&)> onEvent;
    explicit RecordingNode(std::vector<Event>* o) : out(o) {}
    int32_t handleEvent(int32_t eventId, const char* name, QM_EventValue value) override {
        Event e{eventId, name ? name : "", value, ""};
        if (eventId >= 100) e.text = value ? QM_EventText(value) : "<null>";  // list-box ids
        out->push_back(e);
        if (onEvent) onEvent(e);
        return 1;
    }
};

class SkinTest : public ::testing::Test {
public:
    std::filesystem::path dir;
    std::string winDir;  // the folder in Windows form, with its final backslash
    DefaultInputHost host;

    void SetUp() override {
        qw_headless::Options o;
        o.clock = "2010-03-05T09:07:00";
        o.timeoutMs = 600000;  // a message box nobody answers ends the run instead of hanging it
        ASSERT_TRUE(qw_headless::start(o));
        std::random_device rd;
        dir = std::filesystem::temp_directory_path() / ("qm_skin_" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(dir);
        winDir = qw_windows_path(dir.string()) + "\\";
        QM_AppContext& app = AppContext();
        app.settings = SystemSettings{};
        app.clientX = app.clientY = 0;
        app.quitRequested = 0;
        app.mainWindow = nullptr;
        ASSERT_LT(winDir.size(), sizeof app.skinDir);
        std::memcpy(app.skinDir, winDir.c_str(), winDir.size() + 1);
        SetSkinPageHost(&host);
    }

    void TearDown() override {
        closeWindow();
        SetSkinPageHost(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    void closeWindow() {
        QM_AppContext& app = AppContext();
        if (app.mainWindow) DestroyWindow(app.mainWindow);
        pump();
        app.mainWindow = nullptr;
        TheSkinWindow().clear();
        TheHitMap().release();
        TheHitMap().setCellSize(1, 1);
    }

    // Back to a first start with the same skin folder: no window, default settings, no log.
    void restart() {
        closeWindow();
        QM_AppContext& app = AppContext();
        app.settings = SystemSettings{};
        app.clientX = app.clientY = 0;
        app.quitRequested = 0;
        qw_headless::clearLog();
        host = DefaultInputHost{};
    }

    std::string path(const std::string& name) const { return winDir + name; }

    void writeText(const std::string& name, const std::string& text) { qm_test::writeTextFile(path(name), text); }

    // A one-colour picture; `indexed` makes an 8-bit one (entry 1 is the colour).
    void writeImage(const std::string& name, int w, int h, Bgr colour, bool indexed = false) {
        qm_test::writeOneColourImage(dir, name, path(name), w, h, colour, indexed);
    }

    // Writes Index.fbl, answers `boxes` message boxes, creates the window, sizes the
    // compositor and draws the skin, as the root page does.
    bool open(const std::string& fbl, int boxes = 0) {
        writeText("Index.fbl", fbl);
        std::string script;
        for (int i = 0; i < boxes; ++i) script += "button 1\n";
        qw_headless::setScript(script);
        bool ok = TheSkinWindow().createWindow();
        if (ok) {
            const SystemSettings& s = AppContext().settings;
            TheCompositor().init(s.windowWidth, s.windowHeight, AppContext().mainWindow);
            TheSkinWindow().drawAll(&TheCompositor());
            pump();
        }
        return ok;
    }

    // The message boxes shown so far, as "caption|text" (UTF-8).
    std::vector<std::string> boxes() const {
        std::vector<std::string> out;
        const std::string head = "messagebox caption=\"";
        for (const std::string& line : qw_headless::log()) {
            if (line.rfind(head, 0) != 0) continue;
            size_t capEnd = line.find("\" text=\"", head.size());
            std::string caption = line.substr(head.size(), capEnd - head.size());
            std::string text = line.substr(capEnd + 8, line.size() - capEnd - 9);
            out.push_back(caption + "|" + text);
        }
        return out;
    }

    // Colour of a layer at window pixel (x, y) of the frame.
    static Bgr layerPixel(int layer, int x, int y) { return qm_test::layerPixel(layer, x, y); }

    // Mouse input at a client position of the game window, then the messages handled.
    void mouse(const char* verb, int cx, int cy) { qm_test::mouse(verb, cx, cy); }

    template <class T>
    static T* find(const char* name) {
        return dynamic_cast<T*>(TheSkinWindow().findControl(name));
    }
};

// Colour of the composed frame at window pixel (x, y).
inline Bgr framePixel(int x, int y) {
    Compositor& c = TheCompositor();
    Bgr out;
    std::memcpy(out.data(), c.composite() + 3 * ((size_t)(c.height() - 1 - y) * c.width() + x), 3);
    return out;
}
