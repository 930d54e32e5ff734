// The real Quintalis on a private Xvfb with the desktop driver: the shaped window shows the
// skin, and a real click on the skin's "Close" button ends the game with its card written.
// Skipped when Xvfb is not installed.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "qm_card.h"
#include "qm_game_card.h"
#include "qm_game_run.h"
#include "qm_image.h"
#include "qm_process.h"
#include "qm_settings.h"
#include "qm_skin_layout.h"

// Last: Xlib's macros (None, Bool, Status) clash with what comes before.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace fs = std::filesystem;

// The assembled game folder, from the command line.
std::string gGameDir;

namespace {

using qm_test::now;
using qm_test::pause;
using qm_test::spawn;
using qm_test::stop;

using qm_test::Skin;
using qm_test::imagePixel;
using qm_test::readSkin;

class GameOnDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(gGameDir.empty()) << "pass --game-dir=";
        std::random_device rd;
        work_ = fs::temp_directory_path() / ("qm_gtk_game_" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(work_);
        if (!startXvfb()) GTEST_SKIP() << why_;
        game_ = work_ / "game";
        std::string why;
        ASSERT_TRUE(qm_test::prepareAcceptedGame(gGameDir, game_, why)) << why;
    }
    void TearDown() override {
        stop(game_pid_);
        if (x_) XCloseDisplay(x_);
        stop(xvfb_);
        std::error_code ec;
        fs::remove_all(work_, ec);
    }

    bool startXvfb() {
        if (!qm_test::startXvfb(work_ / "xvfb.log", xvfb_, display_)) {
            why_ = "Xvfb is not installed or does not start";
            return false;
        }
        x_ = XOpenDisplay(display_.c_str());
        int ev, er, maj, min;
        if (!x_ || !XTestQueryExtension(x_, &ev, &er, &maj, &min)) {
            why_ = "no XTest on the X server";
            return false;
        }
        return true;
    }

    // Runs f with the game folder as current directory and no card left open.
    template <class F>
    void inGame(F f) {
        qm_test::inFolder(game_, f);
    }

    void startGame() {
        // In sanitizer builds: what GLib allocates in its library constructors and what D-Bus
        // caches for the process are theirs (full stacks are needed to tell them apart).
        std::ofstream(work_ / "lsan.supp") << "leak:_dl_init\nleak:libdbus-1.so\n";
        const char* asan = getenv("ASAN_OPTIONS");
        std::string asanOptions = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "fast_unwind_on_malloc=0";
        game_pid_ = spawn({(game_ / "Quintalis").string()},
                          {"DISPLAY=" + display_, "QUILMAR_DRIVER=gtk", "NO_AT_BRIDGE=1", "ASAN_OPTIONS=" + asanOptions,
                           "LSAN_OPTIONS=suppressions=" + (work_ / "lsan.supp").string()},
                          game_, work_ / "game.log");
    }
    std::string gameLog() const {
        std::ifstream in(work_ / "game.log");
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    // Top-left corner of the viewable top-level window of exactly this size.
    bool findWindow(int w, int h, POINT& at) {
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        bool found = false;
        if (XQueryTree(x_, DefaultRootWindow(x_), &root, &parent, &children, &count))
            for (unsigned i = 0; i < count && !found; ++i) {
                XWindowAttributes a;
                if (XGetWindowAttributes(x_, children[i], &a) && a.map_state == IsViewable && a.width == w &&
                    a.height == h) {
                    at = POINT{a.x, a.y};
                    found = true;
                }
            }
        if (children) XFree(children);
        return found;
    }

    COLORREF screenPixel(int x, int y) {
        XImage* img = XGetImage(x_, DefaultRootWindow(x_), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!img) return CLR_INVALID;
        unsigned long p = XGetPixel(img, 0, 0);
        XDestroyImage(img);
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }

    // Polls until cond holds; false at the deadline or when the game has ended.
    template <class C>
    bool waitFor(C cond, double seconds) {
        for (double deadline = now() + seconds; now() < deadline && !ended(); pause(0.05))
            if (cond()) return true;
        return false;
    }
    bool ended() {
        if (game_pid_ > 0 && waitpid(game_pid_, &status_, WNOHANG) == game_pid_) game_pid_ = 0;
        return game_pid_ == 0;
    }
    bool endsWithin(double seconds) {
        for (double deadline = now() + seconds; now() < deadline; pause(0.05))
            if (ended()) return true;
        return false;
    }

    void click(int x, int y) {
        XTestFakeMotionEvent(x_, -1, x, y, CurrentTime);
        XSync(x_, False);
        pause(0.1);  // let the hover arrive first, as a user's pointer would
        XTestFakeButtonEvent(x_, 1, True, CurrentTime);
        XTestFakeButtonEvent(x_, 1, False, CurrentTime);
        XSync(x_, False);
    }

    fs::path work_, game_;
    std::string display_, why_;
    Display* x_ = nullptr;
    pid_t xvfb_ = 0, game_pid_ = 0;
    int status_ = -1;
};

TEST_F(GameOnDesktop, ShapedSkinWindowAndRealCloseClick) {
    Skin skin;
    QM_QuilmarImage* ground = nullptr;
    int groundHandle = -1;
    const fs::path skinDir = game_ / "Skin" / "Default";
    ASSERT_TRUE(readSkin(skinDir, skin));
    groundHandle = LoadImageFile(((skinDir / "").string() + skin.ground).c_str());
    ground = ImageAt(groundHandle);
    ASSERT_NE(ground, nullptr) << skin.ground;
    const Skin::Button* close = skin.button("Close");
    ASSERT_NE(close, nullptr);
    ASSERT_GT(close->w, 0);

    POINT spot{};
    ASSERT_TRUE(qm_test::frameSpot(skin, ground, spot)) << "no free spot of frame in the skin's top strip";
    const int sx = spot.x, sy = spot.y;
    const COLORREF frame = imagePixel(ground, sx, sy);

    startGame();
    POINT at{};
    const COLORREF desktop = screenPixel(0, 0);
    ASSERT_NE(frame, desktop);
    ASSERT_TRUE(waitFor([&] { return findWindow(skin.width, skin.height, at) &&
                                     screenPixel(at.x + sx, at.y + sy) == frame; }, 30))
        << "strip pixel (" << sx << "," << sy << ") never showed the frame colour\n" << gameLog();

    // Just outside every cut corner the root window shows through the shape.
    int corners = 0;
    for (POINT p : {POINT{1, 1}, POINT{skin.width - 2, 1}, POINT{1, skin.height - 2},
                    POINT{skin.width - 2, skin.height - 2}}) {
        if (skin.inside(p.x, p.y)) continue;
        // Without the shape the window would show its ground there, which must differ.
        ASSERT_NE(imagePixel(ground, p.x, p.y), desktop) << "corner " << p.x << "," << p.y;
        ++corners;
        EXPECT_EQ(screenPixel(at.x + p.x, at.y + p.y), desktop) << "corner " << p.x << "," << p.y;
    }
    EXPECT_GT(corners, 0) << "the skin's outline cuts no corner";
    ReleaseImage(groundHandle);

    click(at.x + close->x + close->w / 2, at.y + close->y + close->h / 2);
    ASSERT_TRUE(endsWithin(10)) << "the game did not end\n" << gameLog();
    ASSERT_TRUE(WIFEXITED(status_)) << gameLog();
    EXPECT_EQ(WEXITSTATUS(status_), 0) << gameLog();

    // The shutdown wrote the records that only it writes, and the settings it ran with.
    inGame([&] {
        EXPECT_EQ(qm_test::shutdownCardFaults(MemoryCard(), at.x, at.y), "");
    });
}

TEST_F(GameOnDesktop, ABranchButtonTakesARealClick) {
    // This file's narrow literals are GBK, as books are.
    const fs::path books = game_ / "Data" / "Game" / "Books";
    fs::create_directories(books);
    std::ofstream(books / "Start.book", std::ios::binary)
        << "&START;#FblSetGround \"Park_01_Day.qig\";#FblSetBranch 0, \"走吧\", \"Picked\";#FblShowBranch;"
           "#FblRoleSaid -1, \"选一个\";#End";
    std::ofstream(books / "Picked.book", std::ios::binary)
        << "&START;#FblAcceptReward \"#CPicked\";#FblRoleSaid -1, \"好\";#End";
    Skin skin;
    ASSERT_TRUE(readSkin(game_ / "Skin" / "Default", skin));
    // Left of the caption on the only button, (146, 106) in the window; the ground lies at the client origin.
    const int bx = 150, by = 122;
    COLORREF button = CLR_INVALID, ground = CLR_INVALID;
    inGame([&] {
        int up = LoadImageFile("Data\\Game\\Ui\\Act\\BranchButton_Up.qig");
        int park = LoadImageFile("Data\\Game\\Ground\\Park_01_Day.qig");
        if (QM_QuilmarImage* img = ImageAt(up)) button = imagePixel(img, bx - 146, by - 106);
        if (QM_QuilmarImage* img = ImageAt(park)) ground = imagePixel(img, bx, by - skin.clientY);
        ReleaseImage(up);
        ReleaseImage(park);
    });
    ASSERT_NE(button, CLR_INVALID);
    ASSERT_NE(ground, CLR_INVALID);
    ASSERT_NE(button, ground);

    startGame();
    POINT at{};
    ASSERT_TRUE(waitFor([&] { return findWindow(skin.width, skin.height, at) &&
                                     screenPixel(at.x + bx, at.y + by) == button; }, 30))
        << "the branch button never showed\n" << gameLog();
    click(at.x + bx, at.y + by);
    ASSERT_TRUE(waitFor([&] { return screenPixel(at.x + bx, at.y + by) == ground; }, 10))
        << "the button stayed after it was chosen\n" << gameLog();

    const Skin::Button* close = skin.button("Close");
    ASSERT_NE(close, nullptr);
    click(at.x + close->x + close->w / 2, at.y + close->y + close->h / 2);
    ASSERT_TRUE(endsWithin(10)) << "the game did not end\n" << gameLog();
    inGame([&] {
        QM_MemoryCard* c = MemoryCard();
        ASSERT_NE(c, nullptr);
        const QM_CardEntry* e = FindRecord(c, "Logic_Contact.dat");
        ASSERT_NE(e, nullptr);
        std::string contacts(e->length, '\0');
        ASSERT_TRUE(e->length == 0 || ReadRecord(c, e->id, contacts.data(), e->length));
        EXPECT_NE(contacts.find("Picked"), std::string::npos);  // the chosen book played
    });
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    gGameDir = qm_test::gameDirOption(argc, argv);
    return RUN_ALL_TESTS();
}
