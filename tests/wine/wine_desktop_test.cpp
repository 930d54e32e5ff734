// Quintalis.exe and Scenewick.exe from the Windows build's game folder, run by wine on the
// display and prefix that scripts/wine_tests.sh prepares: driven only through XTest as a
// person would, judged by what the screen shows and by the files the programs write.
#include <gtest/gtest.h>
#include <windows.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "qm_card.h"
#include "qm_game_card.h"
#include "qm_image.h"
#include "qm_process.h"
#include "qm_settings.h"
#include "qm_skin_layout.h"

// Last: Xlib's macros (None, Bool, Status) clash with what comes before.
#include "qm_desktop.h"

#include <X11/XKBlib.h>

namespace fs = std::filesystem;

std::string gWindowsGame;  // the Windows build's game folder
std::string gLinuxBuild;   // the Linux build, for scenec

namespace {

using qm_test::now;
using qm_test::pause;
using qm_test::spawn;
using qm_test::stop;

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A project of two steps with conditions and rewards, as Scenewick saves it (texts in GBK).
std::string texts(std::initializer_list<std::string> list) {
    std::string out;
    for (const std::string& t : list) out += t + '\0';
    return out;
}
std::string projectBytes() {
    auto step = [](const std::string& name, const std::string& text, const std::string& speaker) {
        return texts({name, "16", text, "a.qig", "town.mp3", "NONE", "", "去公园", "", "", "Park.book", "", "",
                      "Emily", "无", "无", "孟小桃", speaker});
    };
    return std::string("QM_PB_PRJ v1.00") + '\0' +
           texts({"6", "时段A(0~6)", "无限制", "无", "无", "无", "仅执行一次"}) + texts({"2", "#C1", "#A3", "2"}) +
           step("0", "早上好", "左") + step("1", "早上好！", "中");
}

// One top-level window of a program, in root coordinates.
struct XWin {
    Window id = 0;
    int x = 0, y = 0, w = 0, h = 0;
    bool overrideRedirect = false;  // wine's popup menus; dialogs and message boxes are managed
};

class WineDesktop : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(gWindowsGame.empty()) << "pass --windows-game=";
        x_ = XOpenDisplay(nullptr);
        ASSERT_NE(x_, nullptr) << "no display: run from scripts/wine_tests.sh";
        int ev, er, maj, min;
        ASSERT_TRUE(XTestQueryExtension(x_, &ev, &er, &maj, &min)) << "no XTest on the X server";
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });  // windows may go between calls
        std::random_device rd;
        work_ = fs::temp_directory_path() / ("qm_wine_" + std::to_string(rd()) + std::to_string(rd()));
        game_ = work_ / "game";
        fs::create_directories(work_);
        fs::copy(gWindowsGame, game_, fs::copy_options::recursive);
        fs::remove(game_ / "Misc" / "0.qmc");
    }
    void TearDown() override {
        if (HasFailure()) {
            std::string shot = (fs::temp_directory_path() / ("qm_wine_failure_" + std::to_string(getpid()) + ".ppm")).string();
            if (saveScreen(shot)) std::printf("screen at the failure: %s\n", shot.c_str());
            std::printf("program output:\n%s\n", readBytes(work_ / "program.log").c_str());
        }
        stop(pid_);
        if (HasFailure()) {  // what the program may have started goes too; the server stays up
            for (const char* option : {"-k", "-p"}) {
                pid_t p = spawn({"wineserver", option}, {}, work_, work_ / "wineserver.log");
                waitpid(p, nullptr, 0);
            }
        }
        if (x_) XCloseDisplay(x_);
        std::error_code ec;
        fs::remove_all(work_, ec);
    }

    void start(const std::string& exe) { pid_ = spawn({"wine", exe}, {}, game_, work_ / "program.log"); }
    bool ended() {
        if (pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == pid_) pid_ = 0;
        return pid_ == 0;
    }
    // Polls every 50 ms; false at the deadline or once the program has ended.
    template <class C>
    bool waitFor(C cond, double seconds) {
        for (double deadline = now() + seconds; now() < deadline && !ended(); pause(0.05))
            if (cond()) return true;
        return false;
    }
    bool endsWithin(double seconds) {
        for (double deadline = now() + seconds; now() < deadline; pause(0.05))
            if (ended()) return true;
        return false;
    }

    // The viewable windows whose WM_CLASS instance is `instance` (wine names them after the
    // program), framed by the window manager or not.
    std::vector<XWin> windowsOf(const char* instance) {
        std::vector<XWin> out;
        XSync(x_, False);
        collect(DefaultRootWindow(x_), instance, out);
        return out;
    }
    template <class P>
    bool waitForWindow(const char* instance, P pred, XWin& found, double seconds) {
        return waitFor([&] {
            for (const XWin& w : windowsOf(instance))
                if (pred(w)) {
                    found = w;
                    return true;
                }
            return false;
        }, seconds);
    }

    // Whether the keyboard focus is in w.
    bool focused(const XWin& w) {
        Window f = 0, root = 0, parent = 0, *children = nullptr;
        int revert;
        unsigned count;
        XGetInputFocus(x_, &f, &revert);
        while (f && f != PointerRoot && f != w.id) {
            if (!XQueryTree(x_, f, &root, &parent, &children, &count)) return false;
            if (children) XFree(children);
            if (parent == root) return false;
            f = parent;
        }
        return f == w.id;
    }

    // Waits for w to have the keyboard focus; when the window manager does not give it, a click
    // on the window's top-left corner (its bare face) does, as a person would make it active.
    bool activate(const XWin& w) {
        if (waitFor([&] { return focused(w); }, 2)) return true;
        click(w.x + 4, w.y + 4);
        return waitFor([&] { return focused(w); }, 10);
    }

    std::vector<uint32_t> grab(int x, int y, int w, int h) {
        std::vector<uint32_t> px;
        XImage* img = XGetImage(x_, DefaultRootWindow(x_), x, y, w, h, AllPlanes, ZPixmap);
        if (!img) return px;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) px.push_back(uint32_t(XGetPixel(img, i, j)) & 0xFFFFFF);
        XDestroyImage(img);
        return px;
    }
    uint32_t pixel(int x, int y) {
        std::vector<uint32_t> p = grab(x, y, 1, 1);
        return p.empty() ? 0xFFFFFFFFu : p[0];
    }
    static int differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        if (a.size() != b.size()) return int(std::max(a.size(), b.size()));
        int n = 0;
        for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
        return n;
    }
    bool saveScreen(const std::string& file) {
        XWindowAttributes a;
        if (!x_ || !XGetWindowAttributes(x_, DefaultRootWindow(x_), &a)) return false;
        std::vector<uint32_t> px = grab(0, 0, a.width, a.height);
        if (px.empty()) return false;
        std::ofstream out(file, std::ios::binary);
        out << "P6\n" << a.width << " " << a.height << "\n255\n";
        for (uint32_t p : px) out.put(char(p >> 16)).put(char(p >> 8)).put(char(p));
        return bool(out);
    }

    // A move there first and a short rest before the press, as a hand would.
    void click(int x, int y) {
        XTestFakeMotionEvent(x_, -1, x, y, CurrentTime);
        XSync(x_, False);
        pause(0.15);
        XTestFakeButtonEvent(x_, 1, True, CurrentTime);
        XTestFakeButtonEvent(x_, 1, False, CurrentTime);
        XSync(x_, False);
    }
    void key(KeySym sym) {
        KeyCode code = XKeysymToKeycode(x_, sym);
        if (!code) return;
        bool shift = XkbKeycodeToKeysym(x_, code, 0, 0) != sym;
        KeyCode shiftCode = XKeysymToKeycode(x_, XK_Shift_L);
        if (shift) XTestFakeKeyEvent(x_, shiftCode, True, CurrentTime);
        XTestFakeKeyEvent(x_, code, True, CurrentTime);
        XTestFakeKeyEvent(x_, code, False, CurrentTime);
        if (shift) XTestFakeKeyEvent(x_, shiftCode, False, CurrentTime);
        XSync(x_, False);
        pause(0.05);
    }
    void type(const std::string& ascii) {
        for (char c : ascii) key(c == '\n' ? XK_Return : c == '\\' ? XK_backslash : KeySym((unsigned char)c));
    }

    Display* x_ = nullptr;
    fs::path work_, game_;
    pid_t pid_ = 0;
    int status_ = -1;

private:
    void collect(Window w, const char* instance, std::vector<XWin>& out) {
        XClassHint hint{};
        if (XGetClassHint(x_, w, &hint)) {
            bool ours = hint.res_name && std::string(hint.res_name) == instance;
            if (hint.res_name) XFree(hint.res_name);
            if (hint.res_class) XFree(hint.res_class);
            XWindowAttributes a;
            Window child;
            XWin found{w};
            if (ours && XGetWindowAttributes(x_, w, &a) && a.map_state == IsViewable &&
                XTranslateCoordinates(x_, w, DefaultRootWindow(x_), 0, 0, &found.x, &found.y, &child)) {
                found.w = a.width, found.h = a.height, found.overrideRedirect = a.override_redirect;
                out.push_back(found);
            }
        }
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(x_, w, &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i) collect(children[i], instance, out);
            if (children) XFree(children);
        }
    }
};

TEST_F(WineDesktop, QuintalisFirstStartAgreementPagesAndClose) {
    qm_test::Skin skin;
    const fs::path skinDir = game_ / "Skin" / "Default";
    ASSERT_TRUE(qm_test::readSkin(skinDir, skin));
    int groundHandle = LoadImageFile(((skinDir / "").string() + skin.ground).c_str());
    QM_QuilmarImage* ground = ImageAt(groundHandle);
    ASSERT_NE(ground, nullptr) << skin.ground;
    POINT spot{};
    ASSERT_TRUE(qm_test::frameSpot(skin, ground, spot)) << "no free spot of frame in the skin's top strip";
    const COLORREF frameColour = qm_test::imagePixel(ground, spot.x, spot.y);
    const uint32_t frame = uint32_t(GetRValue(frameColour)) << 16 | uint32_t(GetGValue(frameColour)) << 8 |
                           GetBValue(frameColour);
    ReleaseImage(groundHandle);
    const qm_test::Skin::Button* close = skin.button("Close");
    const qm_test::Skin::Button* map = skin.button("Map");
    ASSERT_TRUE(close && map && close->w > 0 && map->w > 0);

    start("Quintalis.exe");
    // First start: the agreement, the game's first window. Its client is 316 x 320 dialog units.
    XWin dialog;
    ASSERT_TRUE(waitForWindow("quintalis.exe", [&](const XWin& w) { return w.w > 200 && w.h > 200; }, dialog, 90))
        << "no agreement dialog";
    const qm_test::DialogUnits du(dialog.w, dialog.h, 316, 320);
    POINT okTopLeft{dialog.x + du.toX(200), dialog.y + du.toY(299)},
        okBottomRight{dialog.x + du.toX(250), dialog.y + du.toY(313)};
    int boxX = 0, boxY = 0;
    du.centre(7, 283, 302, 10, boxX, boxY);  // the check box with its label
    POINT box{dialog.x + boxX, dialog.y + boxY};
    auto okFace = [&] { return grab(okTopLeft.x, okTopLeft.y, okBottomRight.x - okTopLeft.x, okBottomRight.y - okTopLeft.y); };
    // 确认 is disabled until the box is ticked; it is drawn anew once enabled.
    std::vector<uint32_t> disabled;
    ASSERT_TRUE(waitFor([&] {  // drawn (more than one colour) and still
        std::vector<uint32_t> a = okFace();
        pause(0.3);
        disabled = okFace();
        return !disabled.empty() && differing(a, disabled) == 0 &&
               differing(disabled, std::vector<uint32_t>(disabled.size(), disabled[0])) > 0;
    }, 20)) << "the agreement's buttons are not drawn";
    click(box.x, box.y);
    ASSERT_TRUE(waitFor([&] { return differing(okFace(), disabled) > 20; }, 15)) << "ticking the box left the OK button as it was";
    click((okTopLeft.x + okBottomRight.x) / 2, (okTopLeft.y + okBottomRight.y) / 2);

    // The skin window, with the frame's colour at its known place.
    XWin win;
    ASSERT_TRUE(waitForWindow("quintalis.exe", [&](const XWin& w) { return w.w == skin.width && w.h == skin.height; },
                              win, 60))
        << "no window of the skin's size " << skin.width << "x" << skin.height;
    ASSERT_TRUE(waitFor([&] { return pixel(win.x + spot.x, win.y + spot.y) == frame; }, 30))
        << "skin pixel (" << spot.x << "," << spot.y << ") is " << std::hex << pixel(win.x + spot.x, win.y + spot.y)
        << ", not the frame's " << frame;

    // A page button changes the page below the strip.
    const int pageY = skin.clientY, pageH = skin.height - skin.clientY;
    std::vector<uint32_t> calendar;
    ASSERT_TRUE(waitFor([&] {  // the first page is drawn: only its clock still changes
        std::vector<uint32_t> a = grab(win.x, win.y + pageY, skin.width, pageH);
        pause(0.5);
        calendar = grab(win.x, win.y + pageY, skin.width, pageH);
        return !calendar.empty() && differing(a, calendar) < skin.width * pageH / 100;
    }, 30)) << "the first page does not settle";
    click(win.x + map->x + map->w / 2, win.y + map->y + map->h / 2);
    ASSERT_TRUE(waitFor([&] {
        return differing(grab(win.x, win.y + pageY, skin.width, pageH), calendar) > skin.width * pageH / 5;
    }, 20)) << "the Map button did not change the page";

    click(win.x + close->x + close->w / 2, win.y + close->y + close->h / 2);
    ASSERT_TRUE(endsWithin(30)) << "Close did not end the game";
    ASSERT_TRUE(WIFEXITED(status_));
    EXPECT_EQ(WEXITSTATUS(status_), 0);

    // The shutdown wrote the records only it writes, and the settings it ran with.
    qm_test::inFolder(game_, [&] {
        QM_MemoryCard* c = fs::exists(game_ / "Misc" / "0.qmc") ? MemoryCard() : nullptr;
        ASSERT_NE(c, nullptr) << "no Misc\\0.qmc";
        EXPECT_EQ(qm_test::shutdownCardFaults(c, win.x, win.y), "");
    });
}

TEST_F(WineDesktop, ScenewickOpensAProjectAndCompilesItAsScenecDoes) {
    ASSERT_FALSE(gLinuxBuild.empty()) << "pass --linux-build=";
    std::ofstream(game_ / "scene.prj", std::ios::binary) << projectBytes();
    fs::path expected = work_ / "scenec";
    pid_t scenec = spawn({gLinuxBuild + "/tools/scenec/scenec", (game_ / "scene.prj").string(), expected.string()},
                         {"QUILMAR_DRIVER=headless"}, work_, work_ / "scenec.log");
    int st = -1;
    waitpid(scenec, &st, 0);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << readBytes(work_ / "scenec.log");
    const std::string idx = readBytes(expected / "scene.idx"), book = readBytes(expected / "scene.book");
    ASSERT_FALSE(idx.empty() || book.empty());

    start("Scenewick.exe");
    XWin main;
    ASSERT_TRUE(waitForWindow("scenewick.exe", [](const XWin& w) { return w.w > 400 && w.h > 300; }, main, 90))
        << "no main window";
    // A chooser or a message box: a window of its own beside the main one.
    auto others = [&](const XWin& w) { return w.id != main.id && !w.overrideRedirect && w.w > 100 && w.h > 60; };
    auto noOthers = [&] {
        for (const XWin& w : windowsOf("scenewick.exe"))
            if (others(w)) return false;
        return true;
    };
    // The menu bar, the top strip of the client, by the mouse: its titles are the runs of
    // columns with dark (text) pixels; a title's menu is a popup window of the tool's, its
    // entries stacked evenly inside a 3-pixel border.
    auto menuTitles = [&] {
        std::vector<int> centres;
        const int band = 18;
        std::vector<uint32_t> bar = grab(main.x, main.y, main.w, band);
        int runStart = -1, last = -100;
        for (int x = 0; x <= main.w && !bar.empty(); ++x) {
            bool dark = false;
            for (int y = 2; y < band - 2 && x < main.w && !dark; ++y) {
                uint32_t p = bar[size_t(y) * main.w + x];
                dark = (p >> 16 & 0xFF) < 0x80 && (p >> 8 & 0xFF) < 0x80 && (p & 0xFF) < 0x80;
            }
            if (dark && x - last > 6) {
                if (runStart >= 0) centres.push_back(main.x + (runStart + last) / 2);
                runStart = x;
            }
            if (dark) last = x;
            if (x == main.w && runStart >= 0) centres.push_back(main.x + (runStart + last) / 2);
        }
        return centres;
    };
    auto menuEntry = [&](size_t title, int entry, int entries) {
        std::vector<int> titles;  // 文件 编辑 设置 编译 工具, once the bar is drawn
        if (!waitFor([&] { return (titles = menuTitles()).size() == 5; }, 20)) return false;
        click(titles[title], main.y + 9);
        XWin menu;
        if (!waitForWindow("scenewick.exe", [](const XWin& w) { return w.overrideRedirect && w.h > 20; }, menu, 10))
            return false;
        click(menu.x + menu.w / 2, menu.y + 3 + (menu.h - 6) * (2 * entry + 1) / (2 * entries));
        return true;
    };
    XWin chooser;

    ASSERT_TRUE(menuEntry(0, 1, 5)) << "no menu bar or no File menu";  // 文件 > 读取剧本
    ASSERT_TRUE(waitForWindow("scenewick.exe", others, chooser, 20)) << "no open chooser";
    ASSERT_TRUE(activate(chooser)) << "the open chooser takes no keyboard focus";
    type("scene.prj\n");
    ASSERT_TRUE(waitFor(noOthers, 20)) << "the open chooser stayed";

    ASSERT_TRUE(menuEntry(3, 0, 2)) << "no Compile menu";  // 编译 > 编译剧本
    ASSERT_TRUE(waitForWindow("scenewick.exe", others, chooser, 20)) << "no save chooser";
    ASSERT_TRUE(activate(chooser)) << "the save chooser takes no keyboard focus";
    // The compile chooser opens in the books folder.
    type("scene.book\n");
    fs::path books = game_ / "Data" / "Game" / "Books";
    ASSERT_TRUE(waitFor([&] { return fs::exists(books / "scene.book"); }, 20)) << "nothing compiled";
    // Once both files are written: the checker's problems (the project names a picture and music the
    // folder does not hold), then the success message, each closed by its one button.
    for (const char* what : {"the checker's problems", "the success message"}) {
        XWin message;
        ASSERT_TRUE(waitForWindow("scenewick.exe", others, message, 20)) << "no message: " << what;
        ASSERT_TRUE(waitFor([&] {  // drawn: its text and button on the face
            std::vector<uint32_t> face = grab(message.x, message.y, message.w, message.h);
            return !face.empty() && differing(face, std::vector<uint32_t>(face.size(), face[0])) > 100;
        }, 10)) << "not drawn: " << what;
        click(message.x + message.w / 2, message.y + message.h - 24);  // centred at the foot
        ASSERT_TRUE(waitFor([&] {
            for (const XWin& w : windowsOf("scenewick.exe"))
                if (w.id == message.id) return false;
            return true;
        }, 20)) << "stayed: " << what;
    }
    ASSERT_TRUE(waitFor(noOthers, 20)) << "a message stayed";
    EXPECT_EQ(readBytes(books / "scene.idx"), idx);
    EXPECT_EQ(readBytes(books / "scene.book"), book);

    ASSERT_TRUE(menuEntry(0, 4, 5)) << "no File menu";  // 文件 > 退出
    ASSERT_TRUE(endsWithin(30)) << "File > Exit did not end the tool";
    EXPECT_TRUE(WIFEXITED(status_) && WEXITSTATUS(status_) == 0);
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--windows-game=", 0) == 0) gWindowsGame = a.substr(15);
        if (a.rfind("--linux-build=", 0) == 0) gLinuxBuild = a.substr(14);
    }
    return RUN_ALL_TESTS();
}
