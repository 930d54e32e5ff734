// The real Quintalis on a copy of the assembled game folder: leafing the album, wearing a
// title and the arrows resting away; the reel machine turning and stopping; minimizing to
// the tray, an hourly event parked while there, and the double click on the icon that
// plays it.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "qm_game_run.h"
#include "qw_hooks.h"

namespace fs = std::filesystem;

std::string gTrayGameDir;

namespace {

std::string U(const char8_t* s) { return reinterpret_cast<const char*>(s); }

using Shot = qm_test::Screenshot;

class AlbumTrayGame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(gTrayGameDir.empty()) << "pass --game-dir=";
        dir_ = qm_test::copyGameFolder(gTrayGameDir, "qm_tray_");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // The first start asks for the agreement first.
    int run(const std::string& script) {
        return qm_test::runGame(dir_, U(u8"button 我已经阅读并同意该协议所列出的各项条款\nbutton 确认\n") + script,
                                "2010-02-14T09:30:00", 20000);
    }
    std::vector<std::string> lines(const char* file) const { return qm_test::readLines(dir_ / file); }
    static int count(const std::vector<std::string>& log, const std::string& needle) {
        int n = 0;
        for (const std::string& l : log) n += l.find(needle) != std::string::npos;
        return n;
    }
    // The last counter the album drew in a texts file ("" when none).
    std::string lastCounter(const char* file) const {
        std::string out;
        for (const std::string& l : lines(file)) {
            size_t slash = l.find("/47");
            if (slash == std::string::npos) continue;
            size_t start = slash;
            while (start > 0 && std::isdigit((unsigned char)l[start - 1])) --start;
            out = l.substr(start, slash + 3 - start);
        }
        return out;
    }
    // Screenshots are of the screen: the window's top-left corner, from a log.
    std::pair<int, int> windowCorner(const char* logFile) const {
        std::pair<int, int> corner{-1, -1};
        for (const std::string& l : lines(logFile)) {
            bool placed = l.rfind("window show \"QUILMAR SOFT\"", 0) == 0 || l.rfind("window move \"QUILMAR SOFT\"", 0) == 0 ||
                          l.rfind("window size \"QUILMAR SOFT\"", 0) == 0;
            size_t at = l.find(" window=(");
            if (!placed || at == std::string::npos) continue;
            int x = 0, y = 0;
            if (std::sscanf(l.c_str() + at, " window=(%d,%d)", &x, &y) == 2) corner = {x, y};
        }
        return corner;
    }
    void writeGbk(const fs::path& path, const std::string& utf8) {
        std::string gbk = qw_utf8_to_gbk(utf8.data(), utf8.size());  // the index holds NULs
        std::ofstream(path, std::ios::binary).write(gbk.data(), (std::streamsize)gbk.size());
    }

    fs::path dir_;
};

TEST_F(AlbumTrayGame, LeafingTheAlbumAndTheArrowsResting) {
    // Album button at window (396, 3); the arrows at (10, 164) and (464, 164), 16 x 32.
    int status = run(
        "run 1000\nclick @428 14\nrun 1500\ntexts t1.txt\n"
        "click @472 180\nrun 100\ntexts t2.txt\n"
        "click @18 180\nrun 100\nclick @18 180\nrun 100\ntexts t3.txt\nshot s1.png\n"
        "run 1500\nshot s2.png\n"
        "move @200 150\nrun 100\nshot s3.png\nlog l.txt\n"
        "click @534 5\n");
    ASSERT_EQ(status, 0);
    EXPECT_EQ(lastCounter("t1.txt"), "1/47");
    EXPECT_NE(count(lines("t1.txt"), "???"), 0);
    EXPECT_EQ(lastCounter("t2.txt"), "2/47");
    EXPECT_EQ(lastCounter("t3.txt"), "47/47");

    Shot s1(dir_ / "s1.png"), s2(dir_ / "s2.png"), s3(dir_ / "s3.png");
    ASSERT_TRUE(s1.ok() && s2.ok() && s3.ok());
    auto [left, top] = windowCorner("l.txt");
    ASSERT_GE(left, 0);
    // Both arrows vanish after a second of rest and come back with the next move.
    for (int arrowX : {10, 464}) {
        SCOPED_TRACE(arrowX);
        int gone = 0, back = 0;
        for (int y = 164; y < 196; ++y)
            for (int x = arrowX; x < arrowX + 16; ++x) {
                gone += s1.at(left + x, top + y) != s2.at(left + x, top + y);
                back += s1.at(left + x, top + y) == s3.at(left + x, top + y);
            }
        EXPECT_GT(gone, 50);
        EXPECT_EQ(back, 16 * 32);
    }
}

TEST_F(AlbumTrayGame, WearingATitleEarnedInAScene) {
    // The start book earns the first title; the album then shows it with its Equip button.
    fs::path books = dir_ / "Data" / "Game" / "Books";
    fs::create_directories(books);
    writeGbk(books / "Start.book", U(u8"&START;#FblAcceptReward \"#U路人甲\";#End;"));
    // Equip at window (420, 260), 56 x 24.
    int status = run(
        "run 1000\nclick @428 14\nrun 1500\ntexts t1.txt\nshot e1.png\n"
        "click @448 272\nrun 300\nshot e2.png\n"
        "click @472 180\nrun 300\nclick @18 180\nrun 1500\nshot e3.png\ntexts t3.txt\nlog l.txt\n"
        "click @534 5\n");
    ASSERT_EQ(status, 0);
    EXPECT_GT(count(lines("t1.txt"), U(u8"路人甲\t77,72,422,112\t#FFFFFF")), 0);
    EXPECT_GT(count(lines("t3.txt"), U(u8"路人甲\t77,72,422,112\t#FFFFFF")), 0);
    auto [left, top] = windowCorner("l.txt");
    ASSERT_GE(left, 0);
    Shot e1(dir_ / "e1.png"), e2(dir_ / "e2.png"), e3(dir_ / "e3.png");
    ASSERT_TRUE(e1.ok() && e2.ok() && e3.ok());
    auto differ = [&](const Shot& a, const Shot& b, int x0, int y0, int w, int h) {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) n += a.at(left + x, top + y) != b.at(left + x, top + y);
        return n;
    };
    // Worn: the button turns to its disabled picture and stays so when the row comes back.
    EXPECT_GT(differ(e1, e2, 420, 260, 56, 24), 100);
    EXPECT_EQ(differ(e2, e3, 420, 260, 56, 24), 0);
    // Shown again, the row has lost its "new" ground.
    EXPECT_GT(differ(e1, e3, 40, 40, 380, 200), 0);
}

TEST_F(AlbumTrayGame, AnHourlyEventWhileMinimizedPlaysOnADoubleClick) {
    // A scene that every hour's draw qualifies for, first in listing order.
    fs::path books = dir_ / "Data" / "Game" / "Books";
    fs::create_directories(books);
    std::string idx = U(u8"6") + '\0' + U(u8"无限制") + '\0' + U(u8"无限制") + '\0' + U(u8"无") + '\0' + U(u8"无") +
                      '\0' + U(u8"无") + '\0' + U(u8"无") + '\0';
    writeGbk(books / "00Tray.idx", idx);
    writeGbk(books / "00Tray.book",
             U(u8"&START;#FblSetSpeekerName \"旁白\";#FblRoleSaid -1, \"托盘里等着的事件\";#End;"));

    // Three hours go by in the tray: the draw skips a place one hour in thirteen.
    int status = run(
        "run 1000\nclick @496 15\nrun 500\nlog l0.txt\n"
        "clock 2010-02-14T09:59:58\nrun 3000\n"
        "clock 2010-02-14T10:59:58\nrun 3000\n"
        "clock 2010-02-14T11:59:58\nrun 3000\nlog l1.txt\n"
        "tray dblclick\nrun 3000\nlog l2.txt\ntexts t.txt\n"
        "click @534 5\n");
    ASSERT_EQ(status, 0);
    std::vector<std::string> l0 = lines("l0.txt"), l1 = lines("l1.txt"), l2 = lines("l2.txt");
    EXPECT_EQ(count(l0, U(u8"tray add id=101 icon=yes tip=\"雾铃\\n双击还原窗口\"")), 1);
    EXPECT_EQ(count(l0, "tray delete"), 0);
    // Blinking with the news tip: one change per 400 ms while the event waits.
    int news = count(l1, U(u8"tip=\"号外号外！有关于你的新事件！\\n双击查看。\""));
    EXPECT_GE(news, 5);
    EXPECT_EQ(count(l1, "tray delete"), 0);
    EXPECT_EQ(count(l2, "tray delete id=101"), 1);
    // The window comes back and the parked book plays in it.
    int shows = 0;
    for (size_t i = l1.size(); i < l2.size(); ++i)
        shows += l2[i].rfind("window show \"QUILMAR SOFT\"", 0) == 0;
    EXPECT_GE(shows, 1);
    EXPECT_GT(count(lines("t.txt"), U(u8"托盘里等着的事件")), 0);
}

TEST_F(AlbumTrayGame, ANewDayInTheTrayLeadsToTheDayPlan) {
    // Minimized from the calendar: a plain double click brings it back; after midnight the
    // message of the new day opens the day plan instead.
    struct Case {
        const char* name;
        const char* clock;
        int messages;  // at least this many blinks with the message tip
        bool calendarBack;
    };
    const Case cases[] = {
        {"same day", "2010-02-14T22:59:58", 0, true},
        {"new day", "2010-02-14T23:59:58", 2, false},
    };
    // The hour's random event would park a scene of the story and turn the tray to its news.
    for (const fs::directory_entry& f : fs::directory_iterator(dir_ / "Data" / "Game" / "Books"))
        if (f.path().extension() == ".idx") fs::remove(f.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir_ / "Misc" / "0.qmc");
        int status = run(std::string("run 1000\nclick @496 15\nrun 500\nclock ") + c.clock +
                         "\nrun 3000\nlog l1.txt\ntexts t0.txt\ntray dblclick\nrun 2000\ntexts t.txt\nlog l2.txt\n"
                         "click @534 5\n");
        ASSERT_EQ(status, 0);
        int messages = count(lines("l1.txt"), U(u8"tip=\"你有新的消息,请注意查收！\\n双击查收。\""));
        if (c.messages) EXPECT_GE(messages, c.messages);
        else EXPECT_EQ(messages, 0);
        EXPECT_EQ(count(lines("l2.txt"), "tray delete id=101"), 1);
        // The calendar's Spring Festival cell.
        EXPECT_EQ(count(lines("t.txt"), U(u8"春节\t")) > 0, c.calendarBack);
    }
}

TEST_F(AlbumTrayGame, PunchBoardSpinsAndStops) {
    // No skin button leads to the machine: a book opens it.
    fs::path books = dir_ / "Data" / "Game" / "Books";
    fs::create_directories(books);
    writeGbk(books / "Start.book", U(u8"&START;#FblSwitchStuff \"PunchBoard\";#End;"));
    // The rocker at window (411, 177), 48 x 100; the reels 100 x 96 at y 177.
    int status = run(
        "run 1500\nshot p0.png\nclick @435 227\nrun 500\nshot p1.png\nrun 130\nshot p2.png\n"
        "click @435 227\nrun 100\nshot p3.png\nrun 700\nshot p4.png\nlog l.txt\n"
        "click @534 5\n");
    ASSERT_EQ(status, 0);
    auto [left, top] = windowCorner("l.txt");
    ASSERT_GE(left, 0);
    Shot p0(dir_ / "p0.png"), p1(dir_ / "p1.png"), p2(dir_ / "p2.png"), p3(dir_ / "p3.png"), p4(dir_ / "p4.png");
    ASSERT_TRUE(p0.ok() && p1.ok() && p2.ok() && p3.ok() && p4.ok());
    auto differ = [&](const Shot& a, const Shot& b, int x0) {
        int n = 0;
        for (int y = 180; y < 270; ++y)
            for (int x = x0 + 2; x < x0 + 98; ++x) n += a.at(left + x, top + y) != b.at(left + x, top + y);
        return n;
    };
    const int reels[3] = {50, 171, 291};
    int turning = 0;
    for (int x : reels) {
        SCOPED_TRACE(x);
        // Still before the first press and after the second.
        EXPECT_EQ(differ(p3, p4, x), 0);
        turning += differ(p1, p2, x) > 0 || differ(p0, p1, x) > 0;
    }
    EXPECT_EQ(turning, 3) << "every reel turns between the presses";
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    gTrayGameDir = qm_test::gameDirOption(argc, argv);
    return RUN_ALL_TESTS();
}
