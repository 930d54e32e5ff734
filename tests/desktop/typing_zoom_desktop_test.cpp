// Quintalis on a private desktop, with and without a window manager: text typed into the
// settings dialog's name field reaches the player record in the order typed, and the skin
// window keeps answering the mouse after it is doubled and brought back at run time.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "qm_card.h"
#include "qm_game_card.h"
#include "qm_game_run.h"
#include "qm_image.h"
#include "qm_player.h"
#include "qm_skin_layout.h"

#include "qm_desktop_case.h"  // last: Xlib

namespace fs = std::filesystem;

std::string gGameDir;

namespace {

using qm_test::DialogUnits;
using qm_test::XWin;


// The settings dialog's template size and the controls used, in dialog units.
constexpr int kSettingsW = 189, kSettingsH = 238;
struct DluRect {
    int x, y, w, h;
};
constexpr DluRect kNameField{56, 32, 116, 12}, kAgeField{56, 64, 116, 12}, kSave{132, 218, 50, 14};

class GameUse : public qm_test::DesktopCase<::testing::TestWithParam<bool>> {
protected:
    void SetUp() override {
        ASSERT_FALSE(gGameDir.empty()) << "pass --game-dir=";
        startDesktop("qm_use_", GetParam());
        if (IsSkipped() || HasFatalFailure()) return;
        game_ = work_ / "game";
        std::string why;
        ASSERT_TRUE(qm_test::prepareAcceptedGame(gGameDir, game_, why)) << why;
        ASSERT_TRUE(qm_test::readSkin(game_ / "Skin" / "Default", skin_));
        ASSERT_TRUE(skin_.button("Maxisize") && skin_.button("Map") && skin_.button("Calendar") && skin_.button("System"));
    }
    void TearDown() override {
        stopDesktop(qm_test::readText(work_ / "game.log"));
    }
    void launch() { pid_ = desk_.launch({(game_ / "Quintalis").string()}, game_, work_ / "game.log"); }

    // The skin window at `zoom` times its size, once something is drawn in it.
    bool waitForSkin(XWin& win, int zoom, double seconds = 30) {
        return desk_.waitForWindow(pid_, [&](const XWin& w) {
            return w.width == zoom * skin_.width && w.height == zoom * skin_.height &&
                   desk_.pixel(w.x + zoom * skin_.width / 2, w.y + zoom * (skin_.clientY + 40)) != 0;
        }, win, seconds);
    }
    POINT at(const XWin& win, const char* button, int zoom) {
        const qm_test::Skin::Button* b = skin_.button(button);
        return POINT{win.x + zoom * (b->x + b->w / 2), win.y + zoom * (b->y + b->h / 2)};
    }
    // The client area below the skin's top strip, on screen.
    RECT pageRect(const XWin& win, int zoom) {
        return RECT{win.x + zoom * 10, win.y + zoom * (skin_.clientY + 10), win.x + zoom * 400, win.y + zoom * (skin_.height - 20)};
    }
    // Clicks `button` and waits until most of the page area differs from `before`.
    bool pageChangesAfterClick(const XWin& win, const char* button, int zoom) {
        RECT r = pageRect(win, zoom);
        qm_test::Screen before = desk_.grab();
        POINT p = at(win, button, zoom);
        desk_.click(p.x, p.y);
        int area = (r.right - r.left) * (r.bottom - r.top);
        return desk_.waitWhileRunning(pid_, [&] {
            return desk_.grab().differing(before, r.left, r.top, r.right - r.left, r.bottom - r.top, 16) > area / 4;
        }, 10);
    }
    void closeByMouse(const XWin& win, int zoom) {
        POINT c = at(win, "Close", zoom);
        desk_.click(c.x, c.y);
        int status = -1;
        ASSERT_TRUE(desk_.endsWithin(pid_, 15, &status)) << "the game did not end after Close";
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    // A point of the settings dialog (dialog units) on screen.
    POINT inDialog(const XWin& dlg, DluRect r) {
        DialogUnits du(dlg.width, dlg.height, kSettingsW, kSettingsH);
        int x, y;
        du.centre(r.x, r.y, r.w, r.h, x, y);
        return POINT{dlg.x + x, dlg.y + y};
    }
    // The screen rectangle from the top-left of `first` to the bottom-right of `last`.
    RECT inDialog(const XWin& dlg, DluRect first, DluRect last) {
        DialogUnits du(dlg.width, dlg.height, kSettingsW, kSettingsH);
        return RECT{dlg.x + du.toX(first.x), dlg.y + du.toY(first.y), dlg.x + du.toX(last.x + last.w),
                    dlg.y + du.toY(last.y + last.h)};
    }
    // Starts the game and opens the settings by their skin button; the name field clicked, its text
    // selected.
    void openSettingsAtTheName(XWin& win, XWin& dlg) {
        launch();
        ASSERT_TRUE(waitForSkin(win, 1)) << "no game window";
        POINT system = at(win, "System", 1);
        desk_.click(system.x, system.y);
        ASSERT_TRUE(desk_.waitForWindow(pid_, [&](const XWin& w) { return w.id != win.id && w.height > 200; }, dlg, 15))
            << "no settings dialog";
        POINT name = inDialog(dlg, kNameField);
        desk_.waitFor([&] { return desk_.pixel(name.x, name.y) != 0; }, 5);
        desk_.click(name.x, name.y);
        qm_test::pause(0.2);
        desk_.key(XK_a, {XK_Control_L});
    }
    // 保存, then Close by the mouse; the player record the game wrote.
    PlayerRecord saveAndClose(const XWin& win, const XWin& dlg) {
        PlayerRecord p{};
        POINT save = inDialog(dlg, kSave);
        desk_.click(save.x, save.y);
        EXPECT_TRUE(desk_.waitWhileRunning(pid_, [&] { return desk_.windowGone(pid_, dlg.id); }, 10))
            << "the settings dialog did not close on 保存";
        closeByMouse(win, 1);
        qm_test::inFolder(game_, [&] { LoadPlayer(p); });
        return p;
    }
    static std::string text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

    fs::path game_;
    qm_test::Skin skin_;
    pid_t pid_ = 0;
};

TEST_P(GameUse, NameTypedIntoTheSettingsDialogIsStoredAsTyped) {
    // Latin letters come as their own keys; the Chinese name as the characters an input
    // method commits one by one.
    const struct {
        const char* typed;  // UTF-8
        const char* stored;  // GBK, as the record holds it
    } cases[] = {{"abcd", "abcd"}, {"\xE6\x9E\x97\xE5\xB0\x8F\xE9\x9B\xA8", "林小雨"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        XWin win, dlg;
        // Into the field, everything in it selected, then the new name over it.
        ASSERT_NO_FATAL_FAILURE(openSettingsAtTheName(win, dlg));
        desk_.type(c.typed);
        // What shows is what was typed: the field stops changing before it is saved.
        RECT field = inDialog(dlg, kNameField, kNameField);
        qm_test::Screen last = desk_.grab();
        desk_.waitFor([&] {
            qm_test::Screen next = desk_.grab();
            bool same = next.differing(last, field.left, field.top, field.right - field.left, field.bottom - field.top) == 0;
            last = std::move(next);
            return same;
        }, 5);
        PlayerRecord p = saveAndClose(win, dlg);
        EXPECT_EQ(text(p.name, sizeof p.name), c.stored);
    }
}

TEST_P(GameUse, KeysTypedRightAfterTabReachTheNextFieldInDialogOrder) {
    // Name, then 性别 and 年龄 (editable combo boxes) by Tab, and back to 性别 by Shift+Tab,
    // typed in one burst: each field keeps exactly what was typed after the Tab that
    // reached it, every field entered with its text selected.
    XWin win, dlg;
    ASSERT_NO_FATAL_FAILURE(openSettingsAtTheName(win, dlg));
    // The field shows the selection before the burst starts.
    RECT form = inDialog(dlg, kNameField, kAgeField);
    auto settled = [&] {
        qm_test::Screen last = desk_.grab();
        desk_.waitFor([&] {
            qm_test::pause(0.1);
            qm_test::Screen next = desk_.grab();
            bool same = next.differing(last, form.left, form.top, form.right - form.left, form.bottom - form.top) == 0;
            last = std::move(next);
            return same;
        }, 5);
    };
    settled();
    desk_.keysAtOnce({{XK_a, {}}, {XK_b, {}}, {XK_Tab, {}}, {XK_c, {}}, {XK_d, {}}, {XK_Tab, {}}, {XK_e, {}}, {XK_f, {}},
                      {XK_Tab, {XK_Shift_L}}, {XK_g, {}}, {XK_h, {}}});
    settled();
    PlayerRecord p = saveAndClose(win, dlg);
    EXPECT_EQ(text(p.name, sizeof p.name), "ab");
    EXPECT_EQ(text(p.gender, sizeof p.gender), "gh");
    EXPECT_EQ(text(p.age, sizeof p.age), "ef");
}

TEST_P(GameUse, DoubleSizeAtRunTimeKeepsTheButtonsAnswering) {
    launch();
    XWin win;
    ASSERT_TRUE(waitForSkin(win, 1)) << "no game window";
    POINT zoom = at(win, "Maxisize", 1);
    desk_.click(zoom.x, zoom.y);
    XWin big;
    ASSERT_TRUE(waitForSkin(big, 2)) << "the window did not double";
    EXPECT_EQ(big.x, win.x);
    EXPECT_EQ(big.y, win.y);
    // A tab at double size changes the page; hover and click reach the doubled buttons.
    ASSERT_TRUE(pageChangesAfterClick(big, "Map", 2)) << "the map tab did not answer at double size";
    POINT back = at(big, "Maxisize", 2);
    desk_.click(back.x, back.y);
    XWin small;
    ASSERT_TRUE(waitForSkin(small, 1)) << "the window did not come back to its size";
    EXPECT_EQ(small.x, win.x);
    EXPECT_EQ(small.y, win.y);
    ASSERT_TRUE(pageChangesAfterClick(small, "Calendar", 1)) << "the calendar tab did not answer after the way back";
    closeByMouse(small, 1);
}

INSTANTIATE_TEST_SUITE_P(Desktop, GameUse, ::testing::Values(false, true), qm_test::wmParamName);

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    gGameDir = qm_test::gameDirOption(argc, argv);
    return RUN_ALL_TESTS();
}
