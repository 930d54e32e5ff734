// The calendar and activity pages in the real Quintalis on copies of the assembled game
// folder, driven by headless scripts with virtual time: months read back through the texts
// the window draws, the day's plan through screenshots.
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

namespace fs = std::filesystem;

std::string gGameDir;

namespace {

std::string U(const char8_t* s) { return reinterpret_cast<const char*>(s); }

const std::string kAccept = U(u8"button 我已经阅读并同意该协议所列出的各项条款\nbutton 确认\nrun 1000\n");
const std::string kToCalendar = "click @110 14\nrun 1500\n";
const std::string kToActive = "click @184 14\nrun 1500\n";
const std::string kToMap = "click @270 14\nrun 1500\n";
const std::string kClose = "click @544 15\n";

std::string at(int x, int y) { return "@" + std::to_string(x) + " " + std::to_string(y); }
std::string click(int x, int y) { return "click " + at(x, y) + "\nrun 100\n"; }

// Frame rectangles of the activity page's slots and start button.
struct Box {
    int x, y, w, h;
};
const int kSlotX[6] = {21, 74, 129, 183, 237, 291};
Box slot(int s) { return {kSlotX[s], 216, 40, 36}; }
const Box kStart{356, 230, 40, 20};
const Box kFigure{404, 161, 30, 30};

struct Shown {
    std::string text;
    int left = 0, top = 0, right = 0, bottom = 0;
    unsigned colour = 0;
};

using qm_test::Screenshot;

class PagesGame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(gGameDir.empty()) << "pass --game-dir=";
        dir_ = qm_test::copyGameFolder(gGameDir, "qm_activecal_");
        // No hourly scene may take the screen away from the page under test.
        for (const auto& e : fs::directory_iterator(dir_ / "Data" / "Game" / "Books"))
            if (e.path().extension() == ".idx") fs::remove(e.path());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    int run(const std::string& clock, const std::string& script) {
        return qm_test::runGame(dir_, script, clock, 30000);
    }

    std::vector<std::string> lines(const std::string& file) const { return qm_test::readLines(dir_ / file); }
    std::string output() const { return qm_test::readText(dir_ / "run.out"); }

    // A `texts` file: text, rectangle, colour, format separated by tabs.
    std::vector<Shown> texts(const std::string& file) const {
        std::vector<Shown> out;
        for (const std::string& l : lines(file)) {
            Shown s;
            size_t tab = l.find('\t');
            if (tab == std::string::npos) continue;
            s.text = l.substr(0, tab);
            const char* rest = l.c_str() + tab + 1;
            if (std::sscanf(rest, "%d,%d,%d,%d", &s.left, &s.top, &s.right, &s.bottom) != 4) continue;
            size_t colourTab = l.find('\t', tab + 1);
            // Colour as #RRGGBB.
            if (colourTab != std::string::npos && l.compare(colourTab + 1, 1, "#") == 0)
                s.colour = (unsigned)std::strtoul(l.c_str() + colourTab + 2, nullptr, 16);
            out.push_back(s);
        }
        return out;
    }

    // The last day number and lunar line drawn in grid cell `index` (client origin (0, 28)).
    std::pair<std::string, std::string> cell(const std::string& file, int index) const {
        const int left = 10 + 40 * (index % 7), top = 40 + 40 * (index / 7 + 1);
        std::pair<std::string, std::string> found;
        for (const Shown& s : texts(file)) {
            if (s.left != left || s.right != 290 || s.bottom != top + 40) continue;
            if (s.top == top) found.first = s.text;
            if (s.top == top + 15) found.second = s.text;
        }
        return found;
    }

    // The game window's top-left corner on screen, from the last window line of a log.
    std::pair<int, int> windowOrigin(const std::string& log) const {
        std::pair<int, int> origin{0, 0};
        for (const std::string& l : lines(log)) {
            if (l.rfind("window ", 0) != 0 || l.find("\"QUILMAR SOFT\"") == std::string::npos) continue;
            size_t at = l.find(" window=(");
            int x = 0, y = 0;
            if (at != std::string::npos && std::sscanf(l.c_str() + at, " window=(%d,%d)", &x, &y) == 2) origin = {x, y};
        }
        return origin;
    }

    // True when two shots show the same pixels inside a frame rectangle.
    bool same(const std::string& a, const std::string& b, Box r) const {
        Screenshot sa(dir_ / a), sb(dir_ / b);
        EXPECT_TRUE(sa.ok() && sb.ok()) << a << " " << b;
        if (!sa.ok() || !sb.ok()) return false;
        auto [ox, oy] = origin_;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                if (sa.at(ox + x, oy + y) != sb.at(ox + x, oy + y)) return false;
        return true;
    }

    fs::path dir_;
    std::pair<int, int> origin_{0, 0};
};

}  // namespace

TEST_F(PagesGame, CalendarMonthsThroughTheYear) {
    // After the agreement the calendar is the first page; the clock then jumps month to month.
    std::string script = kAccept + "texts feb.txt\n" + "clock 2010-08-20T10:00:00\nrun 1000\ntexts aug.txt\n" +
                         "clock 2010-12-31T23:59:50\nrun 1000\ntexts dec.txt\n" + "run 15000\ntexts jan.txt\n" +
                         "clock 2013-01-15T10:00:00\nrun 1000\ntexts jan2013.txt\n" +
                         "clock 2009-06-10T10:00:00\nrun 1000\ntexts jun2009.txt\n" + kToActive + kToCalendar +
                         "texts back.txt\n" + kClose;
    ASSERT_EQ(run("2010-02-14T09:30:00", script), 0) << output();

    struct Case {
        const char* file;
        int index;
        const char* day;
        const char8_t* lunar;  // null: not checked
    };
    const Case cases[] = {
        {"feb.txt", 13, "14", u8"春节"},
        {"feb.txt", 12, "13", u8"三十"},
        {"feb.txt", 2, "3", u8"二十"},
        {"aug.txt", 0, "2", nullptr},  // August 2010 begins on a Sunday
        {"dec.txt", 23, "22", u8"冬至"},
        {"dec.txt", 33, "1", u8"廿七"},  // 1 January 2011 in the December grid
        {"jan.txt", 5, "1", u8"廿七"},  // the grid of January 2011 after midnight
        {"jan.txt", 0, "27", nullptr},
        {"jan2013.txt", 0, "31", nullptr},
        {"jan2013.txt", 1, "1", nullptr},
        {"jun2009.txt", 22, "23", u8"闰五月"},  // the leap fifth month, told from the fifth
        {"jun2009.txt", 26, "27", u8"初五"},    // and without a second 端午
        {"back.txt", 22, "23", u8"闰五月"},  // the same grid after another page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " cell " + std::to_string(c.index));
        auto [day, lunar] = cell(c.file, c.index);
        EXPECT_EQ(day, c.day);
        if (c.lunar) {
            EXPECT_EQ(lunar, U(c.lunar));
        }
    }
    // Festivals in green, the weekend's header in red.
    bool festivalGreen = false, sundayRed = false;
    for (const Shown& s : texts("feb.txt")) {
        festivalGreen |= s.text == U(u8"春节") && s.colour == 0x00A400;
        sundayRed |= s.text == U(u8"日") && s.left == 10 + 240 && s.colour == 0xFF0000;
    }
    EXPECT_TRUE(festivalGreen);
    EXPECT_TRUE(sundayRed);
}

TEST_F(PagesGame, ActivityPlanThroughADay) {
    std::string script = kAccept + kToActive + "log w.txt\nshot empty.png\n";
    // The figure at the new player's strength of 200, before any plan: one frame a second.
    for (int i = 0; i < 30; ++i) script += "shot fig" + std::to_string(i) + ".png\nrun 200\n";
    for (int i = 0; i < 3; ++i) script += click(283 + 20, 57 + 20);  // Work, three times
    script += "run 300\nshot filled.png\n" + click(kStart.x + 10, kStart.y + 8) + "run 300\nshot started.png\n" +
              click(slot(0).x + 10, slot(0).y + 10) + "run 300\nshot clicked.png\n" + kToMap + kToActive +
              "run 300\nshot back.png\n";
    script += "clock 2010-02-14T23:59:50\nrun 1000\nrun 15000\nshot midnight.png\n" + kClose;
    ASSERT_EQ(run("2010-02-14T09:30:00", script), 0) << output();
    origin_ = windowOrigin("w.txt");

    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        EXPECT_FALSE(same("empty.png", "filled.png", slot(s)));     // filled
        EXPECT_FALSE(same("filled.png", "started.png", slot(s)));   // begun at 9:30: disabled
        EXPECT_TRUE(same("started.png", "clicked.png", slot(s)));   // a click changes nothing
        EXPECT_TRUE(same("started.png", "back.png", slot(s)));      // a started plan stays
        EXPECT_TRUE(same("empty.png", "midnight.png", slot(s)));    // emptied at midnight
    }
    EXPECT_TRUE(same("empty.png", "filled.png", slot(3)));
    EXPECT_FALSE(same("filled.png", "started.png", kStart));  // start buttons gone
    EXPECT_TRUE(same("filled.png", "midnight.png", kStart));  // and back after midnight

    int changes = 0;
    for (int i = 1; i < 30; ++i)
        changes += !same("fig" + std::to_string(i - 1) + ".png", "fig" + std::to_string(i) + ".png", kFigure);
    EXPECT_GE(changes, 5);
    EXPECT_LE(changes, 6);
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    gGameDir = qm_test::gameDirOption(argc, argv);
    return RUN_ALL_TESTS();
}
