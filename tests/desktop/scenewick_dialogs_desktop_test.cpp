// Scenewick on a private Xvfb under a window manager, used only through XTest: unsaved work
// is asked about when the window is closed; cancel keeps it, yes saves it through the real
// save chooser, no lets it go; a name typed into a chooser is confirmed by Enter. Skipped
// (with the reason) without Xvfb.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>

#include "qm_desktop_case.h"

// Last: Xlib's macros clash with what comes before.
#include <X11/keysym.h>

namespace fs = std::filesystem;

std::string gGameDir;

namespace {

using qm_test::XWin;

struct Pt {
    int x, y;
};

std::string U(const char8_t* s) { return (const char*)s; }

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The main window's size: the editor's layout widened by the label column.
constexpr int kMainWidth = 815, kMainHeight = 501;

class ScenewickDesktop : public qm_test::DesktopCase<::testing::Test> {
protected:
    void SetUp() override {
        ASSERT_FALSE(gGameDir.empty()) << "pass --game-dir=";
        startDesktop("qm_scenewick_desktop_", true);
        if (IsSkipped() || HasFatalFailure()) return;
        // The tool's folders, empty: a writer's first project.
        for (const char* f : {"Data/Game/Books", "Data/Game/Ground", "Data/Game/Role", "Config"})
            fs::create_directories(work_ / "game" / f);
    }
    void TearDown() override {
        stopDesktop(ReadAll(work_ / "tool.log"));
    }

    // Starts the tool and waits for its main window.
    void launch() {
        pid_ = desk_.launch({(fs::path(gGameDir) / "Scenewick").string()}, work_ / "game", work_ / "tool.log");
        ASSERT_TRUE(desk_.waitForWindow(pid_, [](const XWin& w) { return w.width >= 700 && w.height >= 400; }, main_, 30))
            << "no main window";
    }
    // A point of the main window's client area. The window's left edge is the client's; its
    // top is found on the screen: the first white row of the step list (client y 11, inside
    // its border) below the menu bar.
    Pt at(int x, int y) {
        if (clientTop_ < 0) {
            desk_.waitFor([&] {
                qm_test::Screen s = desk_.grab();
                for (int row = main_.y; row < main_.y + 120; ++row)
                    if (s.count(0xFFFFFF, main_.x + 150, row, 1, 1) == 1) {
                        clientTop_ = row - 11;
                        return true;
                    }
                return false;
            }, 10);
        }
        return Pt{main_.x + x, clientTop_ + y};
    }
    void clickAt(int x, int y) {
        Pt p = at(x, y);
        desk_.click(p.x, p.y);
    }

    // Adds a step as the controls show it (the 添加 button): the project is changed.
    void addStep() {
        Pt list = at(100, 15);
        ASSERT_GE(clientTop_, 0) << "the step list is not on the screen";
        qm_test::Screen before = desk_.grab();
        clickAt(593 + 39, 275 + 14);
        // The new step shows in the list (below the steps there are).
        ASSERT_TRUE(desk_.waitFor([&] { return desk_.grab().differing(before, list.x - 90, list.y - 8, 250, 120) > 0; }, 10))
            << "the step list did not change";
    }

    // Closes the main window as its user would (Alt+F4, through the window manager) and
    // waits for the question.
    bool askedOnClose(XWin& prompt) {
        desk_.key(XK_F4, {XK_Alt_L});
        return desk_.waitForWindow(pid_, [&](const XWin& w) { return w.id != main_.id && w.title == U(u8"保存剧本"); },
                                   prompt, 15);
    }


    pid_t pid_ = 0;
    XWin main_;
    int clientTop_ = -1;
};

TEST_F(ScenewickDesktop, UnsavedWorkIsAskedAboutOnCloseCancelKeepsYesSaves) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(addStep());
    XWin prompt;
    ASSERT_TRUE(askedOnClose(prompt)) << "no question about the unsaved project";
    // Cancel (Escape): the question goes, the window stays and nothing is written.
    desk_.key(XK_Escape);
    ASSERT_TRUE(desk_.waitFor([&] { return desk_.windowGone(pid_, prompt.id); }, 10)) << "the question stayed";
    qm_test::pause(0.5);
    EXPECT_FALSE(desk_.ended(pid_)) << "cancel closed the tool";
    EXPECT_FALSE(desk_.windowGone(pid_, main_.id));

    // Yes (Enter on the default button): the save chooser, a name typed and saved, the tool gone.
    ASSERT_TRUE(askedOnClose(prompt));
    desk_.key(XK_Return);
    XWin chooser;
    ASSERT_TRUE(desk_.waitForWindow(pid_, [&](const XWin& w) { return w.id != main_.id && w.id != prompt.id && w.title == U(u8"另存为"); },
                                    chooser, 15))
        << "no save chooser";
    qm_test::pause(0.5);
    desk_.type("scene");
    // Its 保存 button, at the chooser's bottom right corner.
    qm_test::pause(0.3);
    desk_.click(chooser.x + chooser.width - 50, chooser.y + chooser.height - 24);
    int status = -1;
    ASSERT_TRUE(desk_.endsWithin(pid_, 20, &status)) << "the tool did not end after saving";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string saved = ReadAll(work_ / "game" / "scene.prj");
    EXPECT_EQ(saved.rfind("QM_PB_PRJ v1.00", 0), 0u);
    // No rewards, then the one step "0" with its sixteen slots.
    EXPECT_NE(saved.find(std::string("\0" "0\0" "1\0" "0\0" "16\0", 11)), std::string::npos);
}

TEST_F(ScenewickDesktop, UnsavedWorkLetGoWithNo) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(addStep());
    XWin prompt;
    ASSERT_TRUE(askedOnClose(prompt)) << "no question about the unsaved project";
    // No (its mnemonic N, as the button shows "否(N)").
    desk_.key(XK_n, {XK_Alt_L});
    int status = -1;
    ASSERT_TRUE(desk_.endsWithin(pid_, 15, &status)) << "the tool did not end after No";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(fs::exists(work_ / "game" / "scene.prj"));
    for (const auto& e : fs::directory_iterator(work_ / "game")) EXPECT_NE(e.path().extension(), ".prj") << e.path();
}

// A name typed into a chooser and Enter, as a person confirms it: the save chooser writes the
// project, the open chooser reads it back (a later save goes to that file without asking).
TEST_F(ScenewickDesktop, EnterConfirmsTheSaveAndTheOpenChooser) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_NO_FATAL_FAILURE(addStep());
    XWin prompt, chooser;
    ASSERT_TRUE(askedOnClose(prompt));
    desk_.key(XK_Return);
    ASSERT_TRUE(desk_.waitForWindow(pid_, [&](const XWin& w) { return w.id != main_.id && w.id != prompt.id && w.title == U(u8"另存为"); },
                                    chooser, 15))
        << "no save chooser";
    qm_test::pause(0.5);
    // Enter straight after the name, as a quick hand types: the chooser is still looking
    // the name up in the folder then.
    desk_.type("scene");
    desk_.key(XK_Return);
    ASSERT_TRUE(desk_.endsWithin(pid_, 20)) << "Enter did not confirm the save chooser";
    std::string one = ReadAll(work_ / "game" / "scene.prj");
    ASSERT_EQ(one.rfind("QM_PB_PRJ v1.00", 0), 0u);

    // Again: 文件 -> 读取剧本, the name typed and Enter.
    clientTop_ = -1;
    ASSERT_NO_FATAL_FAILURE(launch());
    Pt list = at(100, 15);
    ASSERT_GE(clientTop_, 0) << "the step list is not on the screen";
    desk_.click(main_.x + 20, (main_.y + clientTop_) / 2);
    qm_test::pause(0.5);
    desk_.key(XK_Down);
    desk_.key(XK_Down);
    desk_.key(XK_Return);
    ASSERT_TRUE(desk_.waitForWindow(pid_, [&](const XWin& w) { return w.id != main_.id && w.title == U(u8"打开"); }, chooser, 15))
        << "no open chooser";
    qm_test::pause(0.5);
    qm_test::Screen before = desk_.grab();
    desk_.type("scene.prj");
    desk_.key(XK_Return);
    ASSERT_TRUE(desk_.waitFor([&] { return desk_.windowGone(pid_, chooser.id); }, 15)) << "Enter did not confirm the open chooser";
    // The read step shows in the list.
    ASSERT_TRUE(desk_.waitFor([&] { return desk_.grab().differing(before, list.x - 90, list.y - 8, 250, 16) > 0; }, 10))
        << "the read project is not shown";
    // A second step, and the close's Yes saves into the file that was read.
    ASSERT_NO_FATAL_FAILURE(addStep());
    ASSERT_TRUE(askedOnClose(prompt));
    desk_.key(XK_Return);
    ASSERT_TRUE(desk_.endsWithin(pid_, 20)) << "the tool did not end after saving";
    std::string two = ReadAll(work_ / "game" / "scene.prj");
    EXPECT_NE(two, one);
    // The step "1" with its sixteen slots.
    EXPECT_NE(two.find(std::string("\0" "1\0" "16\0", 7)), std::string::npos) << "no second step in the file read";
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--game-dir=", 0) == 0) gGameDir = fs::absolute(argv[i] + 11).string();
    return RUN_ALL_TESTS();
}
