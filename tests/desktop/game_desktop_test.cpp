// Quintalis on a private desktop, used with the mouse and keys as a person would: the first
// start's agreement, the skin window (drag, minimize to the tray and back, close), titles
// and icons, and an end by signal. Each case runs with and without a window manager where
// both matter.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "qm_card.h"
#include "qm_game_card.h"
#include "qm_game_run.h"
#include "qm_image.h"
#include "qm_settings.h"
#include "qm_skin_layout.h"

#include "qm_desktop_case.h"  // last: Xlib

namespace fs = std::filesystem;

std::string gGameDir;

namespace {

using qm_test::DialogUnits;
using qm_test::XWin;

[[maybe_unused]] std::string U(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// The agreement dialog's template: its size and controls, in dialog units.
constexpr int kAgreementW = 316, kAgreementH = 320;
struct DluRect {
    int x, y, w, h;
};
constexpr DluRect kAgreementText{7, 7, 302, 270}, kAgreeBox{7, 283, 302, 10}, kAccept{200, 299, 50, 14},
    kDecline{259, 299, 50, 14};

enum class SessionEnd;

class GameDesktop : public qm_test::DesktopCase<::testing::TestWithParam<bool>> {
protected:
    void SetUp() override {
        ASSERT_FALSE(gGameDir.empty()) << "pass --game-dir=";
        startDesktop("qm_desktop_", GetParam());
        if (IsSkipped() || HasFatalFailure()) return;
        game_ = work_ / "game";
        ASSERT_TRUE(qm_test::readSkin(fs::path(gGameDir) / "Skin" / "Default", skin_));
    }
    void TearDown() override {
        stopDesktop(log());
        if (groundHandle_ >= 0) ReleaseImage(groundHandle_);
    }

    // A first start: no card at all.
    void freshGame() {
        fs::copy(gGameDir, game_, fs::copy_options::recursive);
        fs::remove(game_ / "Misc" / "0.qmc");
        fs::remove(game_ / "Data" / "Game" / "Books" / "Start.book");
        fs::create_directories(game_ / "Misc");
    }
    void acceptedGame() {
        std::string why;
        ASSERT_TRUE(qm_test::prepareAcceptedGame(gGameDir, game_, why)) << why;
    }
    void launch() { pid_ = desk_.launch({(game_ / "Quintalis").string()}, game_, work_ / "game.log"); }
    std::string log() const { return qm_test::readText(work_ / "game.log"); }

    SystemSettings settings() {
        SystemSettings s;
        qm_test::inFolder(game_, [&] {
            QM_MemoryCard* c = MemoryCard();
            if (!c || !loadSettings(c, s, RECT{0, 0, 1 << 20, 1 << 20})) s.agreementPending = -1;
        });
        return s;
    }
    std::string record(const char* name) {
        std::string out;
        qm_test::inFolder(game_, [&] {
            if (QM_MemoryCard* card = MemoryCard())
                if (const QM_CardEntry* e = FindRecord(card, name)) {
                    out.resize(e->length);
                    if (!ReadRecord(card, e->id, out.data(), e->length)) out.clear();
                }
        });
        return out;
    }

    // The agreement dialog on screen, and its base units.
    bool waitForAgreement(XWin& dlg) {
        return desk_.waitForWindow(pid_, [&](const XWin& w) { return w.width > 300 && w.height > 300 &&
                                                                      (w.width != skin_.width || w.height != skin_.height); },
                                   dlg, 30);
    }
    // The dialog's rectangle r (dialog units) on screen, inset by `inset` pixels.
    RECT rectOf(const XWin& dlg, DluRect r, int inset = 0) {
        DialogUnits du(dlg.width, dlg.height, kAgreementW, kAgreementH);
        return RECT{dlg.x + du.toX(r.x) + inset, dlg.y + du.toY(r.y) + inset, dlg.x + du.toX(r.x + r.w) - inset,
                    dlg.y + du.toY(r.y + r.h) - inset};
    }
    // The screen once the rectangle has stopped changing (two grabs 150 ms apart agree).
    qm_test::Screen settled(RECT r, double seconds = 10) {
        qm_test::Screen last = desk_.grab();
        for (double deadline = qm_test::now() + seconds; qm_test::now() < deadline;) {
            qm_test::pause(0.15);
            qm_test::Screen next = desk_.grab();
            bool same = next.differing(last, r.left, r.top, r.right - r.left, r.bottom - r.top) == 0;
            last = std::move(next);
            if (same) break;
        }
        return last;
    }
    // Ink over more than 1 % of `text`: the agreement's text shows there.
    static bool inked(const qm_test::Screen& s, RECT text) {
        const int area = (text.right - text.left) * (text.bottom - text.top);
        return area - s.count(s.at(text.left + 2, text.top + 2), text.left, text.top, text.right - text.left,
                              text.bottom - text.top, 8) > area / 100;
    }
    POINT centreOf(const XWin& dlg, DluRect r) {
        DialogUnits du(dlg.width, dlg.height, kAgreementW, kAgreementH);
        int x, y;
        du.centre(r.x, r.y, r.w, r.h, x, y);
        return POINT{dlg.x + x, dlg.y + y};
    }

    // The skin window, found by its size, once its frame shows at the frame spot.
    bool waitForSkin(XWin& win, double seconds = 30) {
        if (!ground_) {
            groundHandle_ = LoadImageFile(((fs::path(gGameDir) / "Skin" / "Default" / "").string() + skin_.ground).c_str());
            ground_ = ImageAt(groundHandle_);
            if (!ground_ || !qm_test::frameSpot(skin_, ground_, spot_)) return false;
            frame_ = qm_test::imagePixel(ground_, spot_.x, spot_.y);
            frame_ = (GetRValue(frame_) << 16) | (GetGValue(frame_) << 8) | GetBValue(frame_);
        }
        return desk_.waitForWindow(pid_, [&](const XWin& w) {
            return w.width == skin_.width && w.height == skin_.height &&
                   desk_.pixel(w.x + spot_.x, w.y + spot_.y) == frame_;
        }, win, seconds);
    }
    POINT buttonCentre(const XWin& win, const char* name) {
        const qm_test::Skin::Button* b = skin_.button(name);
        EXPECT_NE(b, nullptr) << name;
        if (!b) return POINT{-1, -1};
        return POINT{win.x + b->x + b->w / 2, win.y + b->y + b->h / 2};
    }
    void closeByMouse(const XWin& win) {
        POINT c = buttonCentre(win, "Close");
        desk_.click(c.x, c.y);
        int status = -1;
        ASSERT_TRUE(desk_.endsWithin(pid_, 15, &status)) << "the game did not end after Close";
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    void sessionEndKeepsReward(SessionEnd how);
    // A new desktop and game folder for the next case of a table.
    void restart() {
        desk_.stopAll();
        std::error_code ec;
        fs::remove_all(game_, ec);
        fs::remove_all(work_ / "x", ec);
        std::string why;
        ASSERT_TRUE(desk_.start(work_ / "x", GetParam(), why)) << why;
    }

    fs::path game_;
    qm_test::Skin skin_;
    pid_t pid_ = 0;
    int groundHandle_ = -1;
    QM_QuilmarImage* ground_ = nullptr;
    POINT spot_{};
    uint32_t frame_ = 0;
};

// ---- the first start's agreement ----

TEST_P(GameDesktop, AgreementAcceptedByMouseOpensTheGame) {
    freshGame();
    launch();
    XWin dlg;
    ASSERT_TRUE(waitForAgreement(dlg)) << "no agreement dialog";
    POINT ok = centreOf(dlg, kAccept), box = centreOf(dlg, kAgreeBox);
    DialogUnits du(dlg.width, dlg.height, kAgreementW, kAgreementH);
    box.x = dlg.x + du.toX(kAgreeBox.x) + 6;  // the tick box itself, at the label's left

    // The text opens at its top with nothing selected: scrolling up as far as it goes and
    // clicking into it (which drops any selection) changes nothing but the caret.
    RECT text = rectOf(dlg, kAgreementText, 4);
    const int area = (text.right - text.left) * (text.bottom - text.top);
    ASSERT_TRUE(desk_.waitWhileRunning(pid_, [&] { return inked(desk_.grab(), text); }, 15)) << "no agreement text on screen";
    qm_test::Screen first = settled(text);
    desk_.move((text.left + text.right) / 2, (text.top + text.bottom) / 2);
    for (int i = 0; i < 40; ++i) desk_.button(true, 4), desk_.button(false, 4);
    desk_.click(text.right - 40, text.bottom - 10);
    qm_test::pause(0.3);
    qm_test::Screen after = settled(text);
    EXPECT_LT(after.differing(first, text.left, text.top, text.right - text.left, text.bottom - text.top, 24), area / 100)
        << "the agreement text did not open at its top, unselected";

    // 确认 does nothing until the box is ticked.
    desk_.click(ok.x, ok.y);
    qm_test::pause(0.5);
    ASSERT_FALSE(desk_.windowGone(pid_, dlg.id)) << "accepted without the tick";
    desk_.click(box.x, box.y);
    desk_.click(ok.x, ok.y);
    ASSERT_TRUE(desk_.waitWhileRunning(pid_, [&] { return desk_.windowGone(pid_, dlg.id); }, 10));
    XWin win;
    ASSERT_TRUE(waitForSkin(win)) << "the game window never showed after accepting";
    // It plays: the skin's clock shows the seconds going by.
    ASSERT_GE(skin_.clockX, 0) << "the skin has no clock";
    RECT clock{win.x + skin_.clockX, win.y + skin_.clockY, win.x + skin_.clockX + 80, win.y + skin_.clockY + 30};
    qm_test::Screen before = desk_.grab();
    EXPECT_TRUE(desk_.waitWhileRunning(pid_, [&] {
        return desk_.grab().differing(before, clock.left, clock.top, 80, 30) > 0;
    }, 5)) << "the clock stands still";
    closeByMouse(win);
    EXPECT_EQ(settings().agreementPending, 0);
}

TEST_P(GameDesktop, AgreementDeclinedByMouseEndsTheGameWithTheAgreementStillPending) {
    freshGame();
    launch();
    XWin dlg;
    ASSERT_TRUE(waitForAgreement(dlg)) << "no agreement dialog";
    POINT cancel = centreOf(dlg, kDecline);
    desk_.click(cancel.x, cancel.y);
    int status = -1;
    ASSERT_TRUE(desk_.endsWithin(pid_, 15, &status)) << "the game did not end after the decline";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(settings().agreementPending, 0);
}

// The text stays inside its box, however long it is: below the box, around the tick box and
// the buttons the dialog shows its face; the wheel scrolls the text inside the box, and its
// scroll bar follows.
TEST_P(GameDesktop, AgreementTextStaysInsideItsBoxAndScrolls) {
    freshGame();
    launch();
    XWin dlg;
    ASSERT_TRUE(waitForAgreement(dlg)) << "no agreement dialog";
    RECT text = rectOf(dlg, kAgreementText, 4);
    const int area = (text.right - text.left) * (text.bottom - text.top);
    ASSERT_TRUE(desk_.waitWhileRunning(pid_, [&] { return inked(desk_.grab(), text); }, 15)) << "no agreement text on screen";
    qm_test::Screen first = settled(text);

    // Where nothing but the dialog's face belongs (dialog units): the gap under the box, the
    // strip under the tick box left of the buttons, between the buttons, and under them.
    struct Bare {
        const char* where;
        DluRect r;
    } bare[] = {
        {"between the box and the tick box", {7, 278, 302, 4}},
        {"under the tick box, left of the buttons", {7, 295, 190, 22}},
        {"between the buttons", {251, 300, 7, 12}},
        {"under the buttons", {200, 314, 109, 5}},
    };
    uint32_t face = first.at(dlg.x + 2, dlg.y + dlg.height - 2);
    auto checkBare = [&](const qm_test::Screen& s, const char* when) {
        for (const Bare& b : bare) {
            RECT r = rectOf(dlg, b.r, 1);
            int w = r.right - r.left, h = r.bottom - r.top;
            ASSERT_GT(w, 0);
            ASSERT_GT(h, 0);
            EXPECT_EQ(s.count(face, r.left, r.top, w, h, 24), w * h) << when << ": something drawn " << b.where;
        }
    };
    checkBare(first, "opened");

    // A click low in the scroll bar at the box's right scrolls the text inside its box, and
    // so does the wheel; the bar moves with the text.
    RECT bar{text.right - 14, text.top, text.right, text.bottom};
    const int textW = text.right - text.left - 20, textH = text.bottom - text.top;
    desk_.click(text.right - 4, text.bottom - 12);
    ASSERT_TRUE(desk_.waitWhileRunning(pid_, [&] {
        return desk_.grab().differing(first, text.left, text.top, textW, textH, 24) > area / 50;
    }, 10)) << "a click on the scroll bar did not scroll the text";
    qm_test::Screen paged = settled(text);
    desk_.move((text.left + text.right) / 2, (text.top + text.bottom) / 2);
    desk_.button(true, 4), desk_.button(false, 4);
    ASSERT_TRUE(desk_.waitWhileRunning(pid_, [&] {
        return desk_.grab().differing(paged, text.left, text.top, textW, textH, 24) > area / 50;
    }, 10)) << "the wheel did not scroll the text";
    for (int i = 0; i < 60; ++i) desk_.button(true, 5), desk_.button(false, 5);
    qm_test::Screen scrolled = settled(text);
    EXPECT_GT(scrolled.differing(first, bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top, 24), 0)
        << "no scroll bar moved with the text";
    EXPECT_TRUE(inked(scrolled, text)) << "the text's end shows no text";
    checkBare(scrolled, "scrolled to the end");
}

// ---- the skin window ----

TEST_P(GameDesktop, DragByAnEmptySpotThenCloseWritesTheCardWithThePlace) {
    acceptedGame();
    launch();
    XWin win;
    ASSERT_TRUE(waitForSkin(win)) << "no game window";
    const int dx = 90, dy = 70;
    desk_.drag(win.x + spot_.x, win.y + spot_.y, win.x + spot_.x + dx, win.y + spot_.y + dy);
    XWin moved;
    ASSERT_TRUE(desk_.waitForWindow(pid_, [&](const XWin& w) { return w.id == win.id && w.x == win.x + dx &&
                                                                      w.y == win.y + dy; }, moved, 10))
        << "the window did not follow the drag";
    // The press point stayed under the pointer: the frame shows there.
    EXPECT_TRUE(desk_.waitWhileRunning(pid_, [&] { return desk_.pixel(moved.x + spot_.x, moved.y + spot_.y) == frame_; }, 10));
    closeByMouse(moved);
    SystemSettings s = settings();
    EXPECT_EQ(s.windowX, moved.x);
    EXPECT_EQ(s.windowY, moved.y);
    EXPECT_NE(record("Player.dat"), "") << "the shutdown save did not run";
}

TEST_P(GameDesktop, MinimizeToTheTrayAndBackByDoubleClick) {
    if (!GetParam()) GTEST_SKIP() << "no tray without a window manager";
    acceptedGame();
    launch();
    XWin win;
    ASSERT_TRUE(waitForSkin(win)) << "no game window";
    POINT minimize = buttonCentre(win, "Minimize");
    desk_.click(minimize.x, minimize.y);
    XWin icon;
    ASSERT_TRUE(desk_.waitForWindow(pid_, [&](const XWin& w) { return w.id != win.id && w.width <= 64 && w.height <= 64; },
                                    icon, 15)) << "no tray icon";
    ASSERT_TRUE(desk_.waitWhileRunning(pid_, [&] { return desk_.windowGone(pid_, win.id); }, 10))
        << "the window stayed on screen";
    // The icon shows a picture, not an empty box: more than one colour in it.
    ASSERT_TRUE(desk_.waitWhileRunning(pid_, [&] {
        qm_test::Screen shot = desk_.grab();
        return shot.count(shot.at(icon.x + icon.width / 2, icon.y + icon.height / 2), icon.x, icon.y, icon.width,
                          icon.height, 8) < icon.width * icon.height;
    }, 10)) << "the tray icon is blank";
    desk_.doubleClick(icon.x + icon.width / 2, icon.y + icon.height / 2);
    XWin back;
    ASSERT_TRUE(waitForSkin(back, 15)) << "the window did not come back";
    // Where it was: the window manager may show it elsewhere for a moment.
    EXPECT_TRUE(desk_.waitWhileRunning(pid_, [&] {
        return waitForSkin(back, 0.2) && back.x == win.x && back.y == win.y;
    }, 10)) << "back at " << back.x << "," << back.y << " instead of " << win.x << "," << win.y;
    EXPECT_TRUE(desk_.waitWhileRunning(pid_, [&] { return desk_.windowGone(pid_, icon.id); }, 10))
        << "the tray icon stayed";
    closeByMouse(back);
}

// ---- the end of the session ----

// The colour 0xRRGGBB of a background picture of the game folder at (x, y).
uint32_t groundPixel(const fs::path& game, const char* picture, int x, int y) {
    uint32_t rgb = 0xFFFFFFFF;
    qm_test::inFolder(game, [&] {
        int h = LoadImageFile((std::string("Data\\Game\\Ground\\") + picture).c_str());
        if (QM_QuilmarImage* img = ImageAt(h)) {
            COLORREF c = qm_test::imagePixel(img, x, y);
            rgb = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
        ReleaseImage(h);
    });
    return rgb;
}

// How the session ends: a signal, or the X server going away.
enum class SessionEnd { Sigterm, Sighup, DisplayGone };

class GameSessionEnd : public GameDesktop {};

TEST_P(GameSessionEnd, KeepsARewardGivenAMomentBefore) {
    struct Case {
        SessionEnd how;
        const char* name;
    } const cases[] = {{SessionEnd::Sigterm, "SIGTERM"}, {SessionEnd::Sighup, "SIGHUP"},
                       {SessionEnd::DisplayGone, "the display's end"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.how != SessionEnd::Sigterm) restart();
        sessionEndKeepsReward(c.how);
        if (HasFatalFailure()) return;
    }
}

void GameDesktop::sessionEndKeepsReward(SessionEnd how) {
    acceptedGame();
    // The contact is given before the picture shows: once it is on screen, the reward is in.
    fs::path start = game_ / "Data" / "Game" / "Books" / "Start.book";
    std::ofstream(start, std::ios::binary)
        << "&START;\r\n#FblAcceptReward \"#CWitchFriend\";\r\n#FblSetGround \"Park_01_Day.qig\";\r\n#FblPause;\r\n#End";
    const uint32_t park = groundPixel(game_, "Park_01_Day.qig", 10, 20);
    launch();
    XWin win;
    ASSERT_TRUE(desk_.waitForWindow(pid_, [&](const XWin& w) {
        return w.width == skin_.width && w.height == skin_.height &&
               desk_.pixel(w.x + 10, w.y + skin_.clientY + 20) == park;
    }, win, 30)) << "the start book's picture never showed";
    if (how == SessionEnd::DisplayGone) desk_.killServer();
    else ASSERT_EQ(kill(pid_, how == SessionEnd::Sigterm ? SIGTERM : SIGHUP), 0);
    int status = -1;
    ASSERT_TRUE(desk_.endsWithin(pid_, 15, &status)) << "the game did not end";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself, without its close path";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(record("Logic_Contact.dat").find("WitchFriend"), std::string::npos) << "the reward was lost";
    EXPECT_FALSE(fs::exists(start)) << "the shutdown did not run: the start book is still there";
}

TEST_P(GameDesktop, ATerminationSignalClosesAnOpenDialogAndSaves) {
    acceptedGame();
    launch();
    XWin win;
    ASSERT_TRUE(waitForSkin(win)) << "no game window";
    POINT system = buttonCentre(win, "System");
    desk_.click(system.x, system.y);
    XWin settingsDialog;
    ASSERT_TRUE(desk_.waitForWindow(pid_, [&](const XWin& w) { return w.id != win.id && w.height > 200; },
                                    settingsDialog, 15)) << "no settings dialog";
    ASSERT_EQ(kill(pid_, SIGTERM), 0);
    int status = -1;
    ASSERT_TRUE(desk_.endsWithin(pid_, 15, &status)) << "the game did not end with its dialog open";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(record("Player.dat"), "") << "the shutdown save did not run";
}

// ---- titles and icons, as the task bar and window list show them ----

TEST_P(GameDesktop, WindowsShowTheirTitlesAndTheGamesIcon) {
    freshGame();
    launch();
    XWin dlg;
    ASSERT_TRUE(waitForAgreement(dlg)) << "no agreement dialog";
    // The agreement's caption is empty: it is named after the game.
    EXPECT_FALSE(dlg.title.empty()) << "agreement";
    EXPECT_TRUE(dlg.hasIcon) << "agreement";
    POINT box = centreOf(dlg, kAgreeBox), ok = centreOf(dlg, kAccept);
    box.x = dlg.x + DialogUnits(dlg.width, dlg.height, kAgreementW, kAgreementH).toX(kAgreeBox.x) + 6;
    desk_.click(box.x, box.y);
    desk_.click(ok.x, ok.y);
    XWin win;
    ASSERT_TRUE(waitForSkin(win)) << "no game window";
    EXPECT_EQ(win.title, "QUILMAR SOFT");
    EXPECT_TRUE(win.hasIcon) << "game window";

    POINT system = buttonCentre(win, "System");
    desk_.click(system.x, system.y);
    XWin settings;
    ASSERT_TRUE(desk_.waitForWindow(pid_, [&](const XWin& w) { return w.id != win.id && w.height > 200; }, settings, 15))
        << "no settings dialog";
    EXPECT_EQ(settings.title, U(u8"系统设置"));
    EXPECT_TRUE(settings.hasIcon) << "settings";
}

TEST_P(GameDesktop, ScenewickShowsItsTitle) {
    freshGame();
    pid_ = desk_.launch({(game_ / "Scenewick").string()}, game_, work_ / "game.log");
    XWin main;
    ASSERT_TRUE(desk_.waitForWindow(pid_, [](const XWin& w) { return w.width > 200 && w.height > 200; }, main, 30))
        << "no Scenewick window";
    EXPECT_FALSE(main.title.empty());
    EXPECT_NE(main.title, "Scenewick") << "the program's name instead of its caption";
}

INSTANTIATE_TEST_SUITE_P(Desktop, GameDesktop, ::testing::Values(false, true), qm_test::wmParamName);
INSTANTIATE_TEST_SUITE_P(Desktop, GameSessionEnd, ::testing::Values(false, true), qm_test::wmParamName);

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    gGameDir = qm_test::gameDirOption(argc, argv);
    return RUN_ALL_TESTS();
}
