// Scenewick on a private desktop, with and without a window manager: each control shows
// once where the program put it (the screen against the headless driver's picture of the
// same window), and a writer makes a two-step scene with the mouse and the keyboard alone:
// click into the text box and type, Tab and Shift+Tab through the selectors, add the steps,
// save the project, compile it and test it in the game.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "qm_game_run.h"

#include "qm_desktop_case.h"  // last: Xlib

namespace fs = std::filesystem;

std::string gGameDir;

namespace {

using qm_test::XWin;

// The main window's client size and the controls used, in client pixels (the program's layout).
constexpr int kClientW = 809, kClientH = 457;  // the tool window with its label column
struct Spot {
    int x, y;
};
// Right of the step list, whose scroll bar the desktop shows only when the list needs it.
constexpr int kEditorLeft = 290;
// Text carets and focus rings aside, nothing shows where the layout has bare face.
constexpr int kStrayLimit = 200;
constexpr Spot kContent{302 + 139, 316 + 60}, kAdd{593 + 39, 275 + 14};

// A picture of the client area: the headless driver's screenshot cut at the client rectangle
// its log gives.
struct Layout {
    int width = 0, height = 0;
    std::vector<uint32_t> px;
    uint32_t at(int x, int y) const { return px[size_t(y) * width + x]; }
};

bool headlessLayout(const fs::path& game, const fs::path& work, Layout& out, std::string& why) {
    fs::path script = work / "layout.txt";
    std::ofstream(script) << "shot " << (work / "layout.png").string() << "\nlog " << (work / "layout.log").string()
                          << "\nmenu \xE9\x80\x80\xE5\x87\xBA\n";  // 退出 (scripts are UTF-8)
    std::string cmd = "cd '" + game.string() + "' && QUILMAR_DRIVER=headless QUILMAR_SCRIPT='" + script.string() +
                      "' ./Scenewick >'" + (work / "layout.out").string() + "' 2>&1";
    if (std::system(cmd.c_str()) != 0) {
        why = "headless Scenewick failed: " + qm_test::readText(work / "layout.out");
        return false;
    }
    int cx = -1, cy = -1, cr = -1, cb = -1;
    for (const std::string& l : qm_test::readLines(work / "layout.log")) {
        size_t at = l.find("client=(");
        if (l.rfind("window show", 0) == 0 && at != std::string::npos)
            std::sscanf(l.c_str() + at, "client=(%d,%d)-(%d,%d)", &cx, &cy, &cr, &cb);
    }
    if (cx < 0 || cr - cx != kClientW || cb - cy != kClientH) {
        why = "no main window of the expected client size in the headless log";
        return false;
    }
    cairo_surface_t* s = cairo_image_surface_create_from_png((work / "layout.png").string().c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        why = "no headless screenshot";
        return false;
    }
    out.width = kClientW;
    out.height = kClientH;
    out.px.resize(size_t(kClientW) * kClientH);
    const unsigned char* d = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < kClientH; ++y)
        for (int x = 0; x < kClientW; ++x)
            out.px[size_t(y) * kClientW + x] = reinterpret_cast<const uint32_t*>(d + size_t(cy + y) * stride)[cx + x] & 0xFFFFFF;
    cairo_surface_destroy(s);
    return true;
}

bool near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift <= 16; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

// Where the layout draws anything but the window's face colour, widened by 3 pixels.
std::vector<uint8_t> drawnMask(const Layout& layout, uint32_t face) {
    std::vector<uint8_t> drawn(layout.px.size(), 0);
    for (int y = 0; y < layout.height; ++y)
        for (int x = 0; x < layout.width; ++x)
            if (!near(layout.at(x, y), face, 12))
                for (int dy = -3; dy <= 3; ++dy)
                    for (int dx = -3; dx <= 3; ++dx) {
                        int u = x + dx, v = y + dy;
                        if (u >= 0 && v >= 0 && u < layout.width && v < layout.height) drawn[size_t(v) * layout.width + u] = 1;
                    }
    return drawn;
}

// Pixels that show something on `screen` (client area at ox, oy) where the layout shows only
// the face colour, away from anything the layout draws: a control drawn twice, or in the
// wrong place, shows up here.
int strayPixels(const Layout& layout, const std::vector<uint8_t>& drawn, const qm_test::Screen& screen, int ox, int oy,
                uint32_t face) {
    int stray = 0;
    for (int y = 0; y < layout.height; ++y)
        for (int x = kEditorLeft; x < layout.width; ++x)
            if (!drawn[size_t(y) * layout.width + x] && !near(screen.at(ox + x, oy + y), face, 12)) ++stray;
    return stray;
}

class ScenewickUse : public qm_test::DesktopCase<::testing::TestWithParam<bool>> {
protected:
    void SetUp() override {
        ASSERT_FALSE(gGameDir.empty()) << "pass --game-dir=";
        startDesktop("qm_sw_", GetParam());
        if (IsSkipped() || HasFatalFailure()) return;
        game_ = work_ / "game";
        fs::copy(gGameDir, game_, fs::copy_options::recursive);
        fs::remove(game_ / "Misc" / "0.qmc");
        fs::remove(game_ / "Data" / "Game" / "Books" / "Start.book");
        fs::create_directories(game_ / "Misc");
    }
    void TearDown() override {
        for (pid_t p : others_) kill(p, SIGKILL);
        stopDesktop(qm_test::readText(work_ / "sw.log"));
    }

    // The main window on screen and where its client area starts (below the menu bar), found
    // as the offset at which the screen best matches the headless picture.
    bool mainWindow(XWin& win, Spot& client, int& stray) {
        std::string why;
        if (!headlessLayout(game_, work_, layout_, why)) {
            ADD_FAILURE() << why;
            return false;
        }
        face_ = layout_.at(kClientW - 3, kClientH - 3);
        pid_ = desk_.launch({(game_ / "Scenewick").string()}, game_, work_ / "sw.log");
        if (!desk_.waitForWindow(pid_, [](const XWin& w) { return w.width == kClientW && w.height > kClientH; }, win, 30))
            return false;
        // Until the screen shows the layout (a window still being drawn matches it nowhere).
        std::vector<uint8_t> drawn = drawnMask(layout_, face_);
        int best = -1;
        desk_.waitFor([&] {
            qm_test::Screen screen = desk_.grab();
            best = -1;
            for (int dy = 0; dy + kClientH <= win.height; ++dy) {
                int s = strayPixels(layout_, drawn, screen, win.x, win.y + dy, face_);
                if (best < 0 || s < best) best = s, client = Spot{win.x, win.y + dy};
            }
            return best < kStrayLimit;
        }, 20);
        stray = best;
        return true;
    }
    void clickClient(const Spot& client, Spot s) { desk_.click(client.x + s.x, client.y + s.y); }
    // The menu command at `down` in the menu `right` of the first, by the keyboard, once the
    // main window has the keys again.
    void menu(int right, int down) {
        desk_.waitFor([&] {
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(desk_.display(), &focus, &revert);
            return focus == PointerRoot || focus == win_.id;
        }, 5);
        desk_.key(XK_F10);
        qm_test::pause(0.3);
        for (int i = 0; i < right; ++i) desk_.key(XK_Right);
        for (int i = 0; i < down; ++i) desk_.key(XK_Down);
        desk_.key(XK_Return);
    }
    // Answers the file chooser that a menu command opened with a name in the folder it
    // opens in (the current one, the game folder).
    bool chooseFile(const std::string& file) {
        XWin chooser;
        if (!desk_.waitForWindow(pid_, [&](const XWin& w) { return w.id != win_.id && w.width > 300; }, chooser, 15))
            return false;
        qm_test::pause(0.5);  // its name field takes the keys once it is shown
        desk_.key(XK_a, {XK_Control_L});
        desk_.type(file);
        // Enter once the field shows the whole name (its completion looks at each change).
        const int top = chooser.y, height = 60;
        qm_test::Screen last = desk_.grab();
        desk_.waitFor([&] {
            qm_test::pause(0.2);
            qm_test::Screen next = desk_.grab();
            bool same = next.differing(last, chooser.x, top, chooser.width, height) == 0;
            last = std::move(next);
            return same;
        }, 5);
        desk_.key(XK_Return);
        return desk_.waitWhileRunning(pid_, [&] { return desk_.windowGone(pid_, chooser.id); }, 10);
    }
    std::string bytes(const fs::path& f) { return qm_test::readText(f); }
    // Top-level windows of programs other than those the desktop started.
    bool otherProgramWindow() {
        Display* x = desk_.display();
        std::vector<Window> todo{DefaultRootWindow(x)};
        for (int depth = 0; depth < 3 && !todo.empty(); ++depth) {
            std::vector<Window> next;
            for (Window w : todo) {
                Window root, parent, *kids = nullptr;
                unsigned n = 0;
                if (!XQueryTree(x, w, &root, &parent, &kids, &n)) continue;
                for (unsigned i = 0; i < n; ++i) {
                    std::vector<unsigned long> p = desk_.longProperty(kids[i], "_NET_WM_PID");
                    XWindowAttributes a;
                    if (!p.empty() && pid_t(p[0]) != pid_ && XGetWindowAttributes(x, kids[i], &a) && a.map_state == IsViewable) {
                        others_.push_back(pid_t(p[0]));
                        XFree(kids);
                        return true;
                    }
                    next.push_back(kids[i]);
                }
                if (kids) XFree(kids);
            }
            todo.swap(next);
        }
        return false;
    }

    fs::path game_;
    Layout layout_;
    uint32_t face_ = 0;
    pid_t pid_ = 0;
    XWin win_;
    std::vector<pid_t> others_;
};

TEST_P(ScenewickUse, EveryControlShowsOnceWhereTheProgramPutIt) {
    Spot client{};
    int stray = -1;
    ASSERT_TRUE(mainWindow(win_, client, stray)) << "no Scenewick window";
    EXPECT_LT(stray, kStrayLimit) << "controls drawn where the program put none (twice, or moved); client at y+"
                          << client.y - win_.y;
    EXPECT_GT(client.y - win_.y, 0) << "the client area must start below the menu bar";
}

TEST_P(ScenewickUse, ATwoStepSceneWrittenWithMouseAndKeyboard) {
    Spot client{};
    int stray = -1;
    ASSERT_TRUE(mainWindow(win_, client, stray)) << "no Scenewick window";

    // Step 0: the text, then Tab to the background and the music, Shift+Tab back to the
    // background, whose text the new one replaces.
    clickClient(client, kContent);
    qm_test::pause(0.3);
    desk_.type("\xE6\x97\xA9\xE4\xB8\x8A\xE5\xA5\xBD");  // 早上好
    desk_.key(XK_Tab);
    desk_.type("first.qig");
    desk_.key(XK_Tab);
    desk_.type("Day.wav");
    desk_.key(XK_Tab, {XK_Shift_L});
    desk_.type("Park_01_Day.qig");
    qm_test::pause(0.3);
    clickClient(client, kAdd);
    // Step 1: another text.
    qm_test::pause(0.3);
    clickClient(client, kContent);
    qm_test::pause(0.3);
    desk_.key(XK_a, {XK_Control_L});
    desk_.type("\xE5\x86\x8D\xE8\xA7\x81");  // 再见
    qm_test::pause(0.3);
    clickClient(client, kAdd);
    qm_test::pause(0.3);

    menu(0, 3);  // 文件 > 保存剧本
    ASSERT_TRUE(chooseFile("scene.prj")) << "no save chooser";
    ASSERT_TRUE(desk_.waitFor([&] { return fs::exists(game_ / "scene.prj"); }, 10)) << "no project written";
    std::string prj = bytes(game_ / "scene.prj");
    for (const char* s : {"早上好", "再见", "Park_01_Day.qig", "Day.wav"})
        EXPECT_NE(prj.find(s), std::string::npos) << s;
    EXPECT_EQ(prj.find("first.qig"), std::string::npos) << "Shift+Tab did not go back to the background";

    menu(3, 1);  // 编译 > 编译剧本
    // The compile chooser opens in the books folder.
    fs::path book = game_ / "Data" / "Game" / "Books" / "Meet.book";
    ASSERT_TRUE(chooseFile("Meet.book")) << "no compile chooser";
    ASSERT_TRUE(desk_.waitFor([&] { return fs::exists(book) && fs::exists(book.parent_path() / "Meet.idx"); }, 10))
        << "nothing compiled";
    std::string compiled = bytes(book);
    for (const char* s : {"\"早上好\"", "\"再见\"", "#FblSetGround \"Park_01_Day.qig\"", "#FblSetBGM \"Day.wav\""})
        EXPECT_NE(compiled.find(s), std::string::npos) << s;
    EXPECT_LT(compiled.find("早上好"), compiled.find("再见")) << "steps out of order";
    // The message that says so, closed with its button (centred below the text).
    XWin box;
    ASSERT_TRUE(desk_.waitForWindow(pid_, [&](const XWin& w) {
        return w.id != win_.id && w.width > 100 && w.width < 600 && w.height > 50 && w.height < 400;
    }, box, 10)) << "no message";
    qm_test::pause(0.3);
    desk_.click(box.x + box.width / 2, box.y + box.height * 3 / 4);
    ASSERT_TRUE(desk_.waitWhileRunning(pid_, [&] { return desk_.windowGone(pid_, box.id); }, 10));
    desk_.move(client.x + kContent.x, client.y + kContent.y);

    menu(3, 2);  // 编译 > 调试剧本
    fs::path start = game_ / "Data" / "Game" / "Books" / "Start.book";
    ASSERT_TRUE(desk_.waitFor([&] { return fs::exists(start); }, 10)) << "no start book for the test";
    EXPECT_NE(bytes(start).find("再见"), std::string::npos);
    EXPECT_TRUE(desk_.waitFor([&] { return otherProgramWindow(); }, 30)) << "the game did not start";
}

// More lines than the text box holds: it scrolls with the caret inside its rectangle; the
// first line goes out of sight at its top and nothing is drawn below it.
TEST_P(ScenewickUse, LongTextScrollsInsideTheTextBox) {
    Spot client{};
    int stray = -1;
    ASSERT_TRUE(mainWindow(win_, client, stray)) << "no Scenewick window";
    const int left = client.x + 302, top = client.y + 316, width = 278, height = 121;
    qm_test::Screen before = desk_.grab();
    const uint32_t paper = before.at(left + width / 2, top + height / 2);
    // The first text row, where a line of W is mostly ink and a line of i is hardly any.
    auto firstRowInk = [&](const qm_test::Screen& s) {
        return 16 * 160 - s.count(paper, left + 6, top + 4, 160, 16, 24);
    };
    clickClient(client, kContent);
    qm_test::pause(0.3);
    desk_.type("WWWWWWWWWWWWWWWWWWWW");
    ASSERT_TRUE(desk_.waitWhileRunning(pid_, [&] { return firstRowInk(desk_.grab()) > 16 * 160 / 8; }, 10))
        << "the first line does not show at the box's top";
    for (int i = 0; i < 14; ++i) {
        desk_.key(XK_Return);
        desk_.type("i");
    }
    EXPECT_TRUE(desk_.waitWhileRunning(pid_, [&] { return firstRowInk(desk_.grab()) < 16 * 160 / 40; }, 10))
        << "the text did not scroll with the caret";
    qm_test::pause(0.3);
    qm_test::Screen after = desk_.grab();
    // The caret's line, at the bottom of the box, shows.
    EXPECT_LT(after.count(paper, left + 4, top + height / 2, width - 8, height / 2 - 4, 24),
              (width - 8) * (height / 2 - 4))
        << "no text in the lower half of the box";
    const int below = client.y + kClientH - 2 - (top + height + 2);
    ASSERT_GT(below, 4);
    EXPECT_EQ(after.differing(before, left, top + height + 2, width, below, 24), 0)
        << "text drawn below the box";
}

INSTANTIATE_TEST_SUITE_P(Desktop, ScenewickUse, ::testing::Values(false, true), qm_test::wmParamName);

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    gGameDir = qm_test::gameDirOption(argc, argv);
    return RUN_ALL_TESTS();
}
