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

// What the skin's Index.fbl says about the window: size, outline and buttons.
struct Skin {
    struct Button {
        std::string name;
        int x = 0, y = 0, w = 0, h = 0;
    };
    int width = 0, height = 0, clientY = 0;
    std::string ground;
    std::vector<POINT> outline;
    std::vector<Button> buttons;

    const Button* button(const std::string& name) const {
        for (const Button& b : buttons)
            if (b.name == name) return &b;
        return nullptr;
    }
    bool covered(int x, int y, int margin) const {
        for (const Button& b : buttons)
            if (x >= b.x - margin && x < b.x + b.w + margin && y >= b.y - margin && y < b.y + b.h + margin)
                return true;
        return false;
    }
    // Even-odd crossing test; the outline has no self-intersections, so winding agrees.
    bool inside(int px, int py) const {
        if (outline.size() < 3) return px >= 0 && py >= 0 && px < width && py < height;
        bool in = false;
        double x = px + 0.5, y = py + 0.5;
        for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
            const POINT &a = outline[i], &b = outline[j];
            if ((a.y > y) != (b.y > y) && x < double(b.x - a.x) * (y - a.y) / double(b.y - a.y) + a.x) in = !in;
        }
        return in;
    }
};

// The commands, "#Name arg, arg, ...;", each with its arguments trimmed and unquoted. The
// commands are ASCII inside a GBK file; so are the arguments this test needs.
std::vector<std::vector<std::string>> fblCommands(const std::string& text) {
    std::vector<std::vector<std::string>> out;
    size_t at = 0;
    while ((at = text.find('#', at)) != std::string::npos) {
        size_t line = text.rfind('\n', at);
        size_t end = text.find(';', at);
        if (end == std::string::npos) break;
        if (text.compare(line == std::string::npos ? 0 : line + 1, 2, "//") == 0) {  // a comment
            at = end + 1;
            continue;
        }
        std::string body = text.substr(at + 1, end - at - 1);
        at = end + 1;
        size_t space = body.find_first_of(" \t");
        std::vector<std::string> cmd{body.substr(0, space)};
        std::string rest = space == std::string::npos ? "" : body.substr(space);
        for (size_t from = 0; from <= rest.size();) {
            size_t comma = rest.find(',', from);
            if (comma == std::string::npos) comma = rest.size();
            std::string arg = rest.substr(from, comma - from);
            arg.erase(0, arg.find_first_not_of(" \t\r\n"));
            arg.erase(arg.find_last_not_of(" \t\r\n") + 1);
            if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"') arg = arg.substr(1, arg.size() - 2);
            if (!arg.empty()) cmd.push_back(arg);
            from = comma + 1;
        }
        out.push_back(cmd);
    }
    return out;
}

int number(const std::string& s) { return std::atoi(s.c_str()); }

bool readSkin(const fs::path& skinDir, Skin& skin) {
    std::ifstream in(skinDir / "Index.fbl", std::ios::binary);
    if (!in) return false;
    for (const auto& c : fblCommands(std::string((std::istreambuf_iterator<char>(in)), {}))) {
        if (c[0] == "SizeWindow" && c.size() >= 3) skin.width = number(c[1]), skin.height = number(c[2]);
        if (c[0] == "GroundImage" && c.size() >= 2) skin.ground = c[1];
        if (c[0] == "ClientPos" && c.size() >= 3) skin.clientY = number(c[2]);
        if (c[0] == "InsertRgnPoint" && c.size() >= 3) skin.outline.push_back(POINT{number(c[1]), number(c[2])});
        if (c[0] == "AddButton" && c.size() >= 5) {
            Skin::Button b{c[1], number(c[2]), number(c[3])};
            // The normal image gives the button's size.
            int h = LoadImageFile(((skinDir / "").string() + c[4]).c_str());
            if (QM_QuilmarImage* img = ImageAt(h)) b.w = img->width, b.h = img->height;
            ReleaseImage(h);
            skin.buttons.push_back(b);
        }
    }
    return skin.width > 0 && skin.height > 0;
}

// Colour of a picture's pixel, rows counted from the top, as COLORREF.
COLORREF imagePixel(QM_QuilmarImage* img, int x, int y) {
    int row = img->height - 1 - y;
    const uint8_t* p;
    if (img->kind == QM_IMAGE_I8)
        p = img->Palette() + 3 * img->Pixels()[row * img->width + x];
    else
        p = img->Pixels() + 3 * (row * img->width + x);
    return RGB(p[2], p[1], p[0]);
}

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

    // A spot of the top strip's frame: inside the outline, off every button, not key green, the
    // same colour beside it, in the strip's commonest colour (the frame, not the title).
    std::vector<POINT> spots;
    std::map<COLORREF, int> count;
    for (int y = 3; y + 3 < skin.clientY; ++y)
        for (int x = 3; x + 3 < ground->width; ++x) {
            COLORREF c = imagePixel(ground, x, y);
            bool uniform = c != RGB(0, 255, 0) && skin.inside(x - 2, y - 2) && skin.inside(x + 2, y + 2) &&
                           !skin.covered(x, y, 3);
            // Along the row only: raised parts have a top-to-bottom gradient.
            for (int dx = -2; dx <= 2 && uniform; ++dx) uniform = imagePixel(ground, x + dx, y) == c;
            if (uniform) spots.push_back(POINT{x, y}), ++count[c];
        }
    ASSERT_FALSE(spots.empty()) << "no free spot of frame in the skin's top strip";
    COLORREF commonest = count.begin()->first;
    for (auto [c, n] : count)
        if (n > count[commonest]) commonest = c;
    int sx = -1, sy = -1;
    for (POINT p : spots)
        if (sx < 0 && imagePixel(ground, p.x, p.y) == commonest) sx = p.x, sy = p.y;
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
        QM_MemoryCard* c = MemoryCard();
        ASSERT_NE(c, nullptr);
        for (const char* r : {"Player.dat", "Logic_PerEvent.dat", "Logic_Contact.dat", "Logic_Collection.dat",
                              "Logic_System.dat"})
            EXPECT_NE(FindRecord(c, r), nullptr) << r;
        SystemSettings s;
        ASSERT_TRUE(loadSettings(c, s, RECT{0, 0, 1 << 20, 1 << 20}));
        EXPECT_EQ(s.agreementPending, 0);
        EXPECT_EQ(s.windowX, at.x);
        EXPECT_EQ(s.windowY, at.y);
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
