// Quintalis run as a separate process on a copy of the assembled game folder, driven by
// headless scripts: first and second start, window geometry, zoom, dragging, the start
// book and what the shutdown writes.
#include <cairo.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "qm_card.h"
#include "qm_game_card.h"
#include "qm_game_run.h"
#include "qm_settings.h"

namespace fs = std::filesystem;

// The assembled game folder, from the command line.
std::string gGameDir;

namespace {

std::string U(const char8_t* s) { return reinterpret_cast<const char*>(s); }

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

using qm_test::Screenshot;

class Game : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(gGameDir.empty()) << "pass --game-dir=";
        dir_ = qm_test::copyGameFolder(gGameDir, "qm_game_");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Runs the game with `script` (UTF-8 lines); "log" and "shot" files land in the folder.
    // From the parent folder the game has to find its files through its own location.
    int run(const std::string& script, bool fromParent = false) {
        return qm_test::runGame(dir_, script, "2010-02-14T09:30:00", 20000, fromParent);
    }

    std::vector<std::string> lines(const char* file) const { return qm_test::readLines(dir_ / file); }
    std::string output() const { return qm_test::readText(dir_ / "run.out"); }

    // The game window's rectangle on screen after every show, move or size in a log.
    static std::vector<Rect> windowRects(const std::vector<std::string>& log) {
        static const std::regex re(R"(^window (show|move|size) "QUILMAR SOFT".* window=\((-?\d+),(-?\d+)\)-\((-?\d+),(-?\d+)\))");
        std::vector<Rect> out;
        for (const std::string& l : log) {
            std::smatch m;
            if (std::regex_search(l, m, re))
                out.push_back(Rect{std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5])});
        }
        return out;
    }
    static int indexOf(const std::vector<std::string>& log, const std::string& needle) {
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i].find(needle) != std::string::npos) return (int)i;
        return -1;
    }

    // The settings the game saved, read from the folder's memory card.
    bool savedSettings(SystemSettings& s, std::vector<std::string>* missing = nullptr) {
        bool ok = false;
        qm_test::inFolder(dir_, [&] {
            QM_MemoryCard* card = fs::exists(dir_ / "Misc" / "0.qmc") ? MemoryCard() : nullptr;
            ok = card && loadSettings(card, s, RECT{0, 0, 1 << 20, 1 << 20});
            if (card && missing)
                for (const char* r : {"Player.dat", "Logic_PerEvent.dat", "Logic_Contact.dat", "Logic_Collection.dat",
                                      "Logic_System.dat"})
                    if (!FindRecord(card, r)) missing->push_back(r);
        });
        return ok;
    }

    fs::path startBook() const { return dir_ / "Data" / "Game" / "Books" / "Start.book"; }

    fs::path dir_;
};

const std::string kAccept = U(u8"button 我已经阅读并同意该协议所列出的各项条款\nbutton 确认\n");
// The skin's "Close" and "Maxisize" buttons, client coordinates of the game window.
const std::string kClose = "click @544 15\n";
const std::string kMaxisize = "click @520 15\n";
const std::string kMaxisizeZoomed = "click @1040 30\n";  // the same button at double size

TEST_F(Game, DecliningTheAgreementEndsTheGameAndKeepsItPending) {
    ASSERT_EQ(run(U(u8"button 取消\nlog log.txt\n")), 0) << output();
    auto log = lines("log.txt");
    int dialog = indexOf(log, "dialog shown 104");
    ASSERT_GE(dialog, 0);
    // The window still comes up for that one iteration, after the dialog.
    auto rects = windowRects(log);
    ASSERT_FALSE(rects.empty());
    EXPECT_GT(indexOf(log, "window show \"QUILMAR SOFT\""), dialog);
    SystemSettings s;
    ASSERT_TRUE(savedSettings(s));
    EXPECT_EQ(s.agreementPending, 1);

    // So the next start asks again.
    ASSERT_EQ(run(U(u8"button 取消\nlog log2.txt\n")), 0) << output();
    EXPECT_GE(indexOf(lines("log2.txt"), "dialog shown 104"), 0);
}

TEST_F(Game, FirstAndSecondStart) {
    // First start: accept, look, zoom twice, drag the window by a free spot, close.
    const std::string first = kAccept + "run 200\nshot a.png\nlog a.txt\n" + kMaxisize + "run 100\nshot b.png\n" +
                              kMaxisizeZoomed + "run 100\nlog b.txt\n" +
                              "down 300 250\nmove 330 270\nmove 350 290\nup 350 290\nrun 100\nlog c.txt\n" + kClose;
    ASSERT_EQ(run(first), 0) << output();
    auto a = lines("a.txt");
    EXPECT_GE(indexOf(a, "dialog shown 104"), 0);
    auto rects = windowRects(a);
    ASSERT_FALSE(rects.empty());
    // At the settings' position (100, 100), at the skin's size.
    Rect shown = rects.back();
    EXPECT_EQ(shown.left, 100);
    EXPECT_EQ(shown.top, 100);
    EXPECT_EQ(shown.width(), 560);
    EXPECT_EQ(shown.height(), 300);

    // The outline cuts the corners: the desktop shows there, the frame just inside.
    {
        Screenshot shot(dir_ / "a.png");
        ASSERT_TRUE(shot.ok());
        uint32_t desktop = shot.at(5, 5);
        EXPECT_EQ(shot.at(100, 100), desktop);
        EXPECT_EQ(shot.at(100 + 559, 100 + 299), desktop);
        EXPECT_NE(shot.at(100 + 20, 100 + 1), desktop);
        EXPECT_NE(shot.at(100 + 520, 100 + 150), desktop);
    }
    // Doubled, then back to the first size.
    {
        Screenshot shot(dir_ / "b.png");
        ASSERT_TRUE(shot.ok());
        uint32_t desktop = shot.at(5, 5);
        EXPECT_NE(shot.at(100 + 2 * 520, 100 + 2 * 150), desktop);
        EXPECT_EQ(shot.at(100 + 2, 100 + 2), desktop);
    }
    auto zoomed = windowRects(lines("b.txt"));
    ASSERT_GE(zoomed.size(), 2u);
    EXPECT_EQ(zoomed[zoomed.size() - 2].width(), 1120);
    EXPECT_EQ(zoomed[zoomed.size() - 2].height(), 600);
    EXPECT_EQ(zoomed.back().width(), 560);
    EXPECT_EQ(zoomed.back().height(), 300);
    // The drag keeps the pressed point under the cursor: moved by (50, 40).
    auto dragged = windowRects(lines("c.txt"));
    ASSERT_FALSE(dragged.empty());
    EXPECT_EQ(dragged.back().left, 150);
    EXPECT_EQ(dragged.back().top, 140);

    SystemSettings s;
    std::vector<std::string> missing;
    ASSERT_TRUE(savedSettings(s, &missing));
    EXPECT_TRUE(missing.empty()) << missing.front();
    EXPECT_EQ(s.agreementPending, 0);
    EXPECT_EQ(s.windowX, 150);
    EXPECT_EQ(s.windowY, 140);
    EXPECT_EQ(s.zoom, 1);
    EXPECT_EQ(s.windowWidth, 560);

    // Second start: no agreement, the window where it was left.
    ASSERT_EQ(run("run 200\nlog d.txt\n" + kClose), 0) << output();
    auto d = lines("d.txt");
    EXPECT_LT(indexOf(d, "dialog shown 104"), 0);
    auto again = windowRects(d);
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again.back().left, 150);
    EXPECT_EQ(again.back().top, 140);
}

TEST_F(Game, StartBookIsPlayedOnceAndDeleted) {
    fs::create_directories(startBook().parent_path());
    std::ofstream(startBook()) << "#START;\n";
    ASSERT_EQ(run(kAccept + "run 200\n" + kClose), 0) << output();
    EXPECT_FALSE(fs::exists(startBook()));
    // Without it the game starts as usual and deletes nothing else; started from elsewhere it
    // still finds its skin and card.
    ASSERT_EQ(run("run 200\n" + kClose, true), 0) << output();
    EXPECT_TRUE(fs::exists(dir_ / "Misc" / "0.qmc"));
}

TEST_F(Game, AFailedStartLeavesTheSaveAlone) {
    ASSERT_EQ(run(kAccept + "run 200\n" + kClose), 0) << output();
    // A game worth keeping: a name, money and a fourth contact.
    const fs::path cardFile = dir_ / "Misc" / "0.qmc";
    bool written = false;
    qm_test::inFolder(dir_, [&] {
        QM_MemoryCard* card = MemoryCard();
        const QM_CardEntry* e = card ? FindRecord(card, "Player.dat") : nullptr;
        if (!e || e->length != 332) return;
        std::string player(332, '\0');
        if (!ReadRecord(card, e->id, player.data(), 332)) return;
        const int32_t money = 4321;
        std::memcpy(&player[24], &money, 4);
        std::memset(&player[116], 0, 25);
        std::memcpy(&player[116], "Lin", 3);
        std::string contacts(4 * 256, '\0');
        for (int i = 0; i < 4; ++i) contacts[i * 256] = (char)('A' + i);
        written = WriteRecord(card, "Player.dat", player.data(), 332) == 1 &&
                  WriteRecord(card, "Logic_Contact.dat", contacts.data(), (uint32_t)contacts.size()) == 1;
    });
    ASSERT_TRUE(written);
    const std::string before = qm_test::readText(cardFile);

    // Without the skin the window cannot be made: the game ends and the card stays byte for byte.
    const fs::path skin = dir_ / "Skin" / "Default" / "Index.fbl";
    fs::rename(skin, dir_ / "Index.fbl.away");
    ASSERT_EQ(run("run 100\nbutton 1\nrun 100\nlog log.txt\n"), 0) << output();
    EXPECT_GE(indexOf(lines("log.txt"), U(u8"加载皮肤失败！")), 0);
    EXPECT_EQ(qm_test::readText(cardFile), before);

    // With the skin back the next start finds the game as it was.
    fs::rename(dir_ / "Index.fbl.away", skin);
    ASSERT_EQ(run("run 200\n" + kClose), 0) << output();
    qm_test::inFolder(dir_, [&] {
        QM_MemoryCard* card = MemoryCard();
        ASSERT_NE(card, nullptr);
        const QM_CardEntry* e = FindRecord(card, "Player.dat");
        ASSERT_NE(e, nullptr);
        std::string player(332, '\0');
        ASSERT_EQ(e->length, 332u);
        ASSERT_TRUE(ReadRecord(card, e->id, player.data(), 332));
        int32_t money;
        std::memcpy(&money, &player[24], 4);
        EXPECT_EQ(money, 4321);
        EXPECT_STREQ(player.data() + 116, "Lin");
        const QM_CardEntry* c = FindRecord(card, "Logic_Contact.dat");
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->length, 4u * 256);
    });
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    gGameDir = qm_test::gameDirOption(argc, argv);
    return RUN_ALL_TESTS();
}
