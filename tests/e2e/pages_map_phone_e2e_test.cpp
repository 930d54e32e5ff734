// The map and phone pages in the real Quintalis, run on a copy of the assembled game folder
// by headless scripts with virtual time; checked through the driver's texts, log and
// screenshots, and the records the game saves at shutdown.
#include <cairo.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "qm_card.h"
#include "qm_game_card.h"
#include "qm_game_run.h"
#include "qm_image.h"
#include "qm_logic.h"
#include "qm_map.h"
#include "qm_phone.h"
#include "qm_player.h"
#include "qw_headless.h"

namespace fs = std::filesystem;

std::string gGameDir;

namespace {

std::string U(const char8_t* s) { return reinterpret_cast<const char*>(s); }

const char kClock[] = "2010-02-14T09:30:00";
const std::string kAccept = U(u8"button 我已经阅读并同意该协议所列出的各项条款\nbutton 确认\nrun 1000\n");
// The skin's page buttons and its "Close" button; a page change wipes for most of a second.
const std::string kToMap = "click @270 14\nrun 1500\n";
const std::string kToPhone = "click @344 14\nrun 1500\n";
const std::string kClose = "click @544 15\n";

struct Shown {
    std::string text;
    int left = 0, top = 0, right = 0, bottom = 0;
};

const QM_MapBuilding& building(const char* placeId) {
    for (const QM_MapBuilding& b : kMapBuildings)
        if (std::strcmp(b.placeId, placeId) == 0) return b;
    ADD_FAILURE() << placeId;
    return kMapBuildings[0];
}

const QM_PhoneKey& phoneKey(const char* picture) {
    for (const QM_PhoneKey& k : kPhoneKeys)
        if (std::strcmp(k.picture, picture) == 0) return k;
    ADD_FAILURE() << picture;
    return kPhoneKeys[0];
}

std::string at(int x, int y) { return "@" + std::to_string(x) + " " + std::to_string(y); }
// A move to the same point again makes no mouse message: `nudge` moves within the building.
std::string pointAt(const char* placeId, int nudge = 0) {
    const QM_MapBuilding& b = building(placeId);
    return "move " + at(b.x + 12 + nudge, b.y + 12 + nudge) + "\n";
}
std::string press(const char* picture) {
    const QM_PhoneKey& k = phoneKey(picture);
    return "click " + at(k.x + 10, k.y + 8) + "\nrun 100\n";
}
// Rows of the contact list: its ground at (77, 97), 20 pixels a row.
std::string pressRow(int row) { return "click " + at(77 + 100, 97 + 20 * row + 10) + "\nrun 100\n"; }

class MapPhoneGame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(gGameDir.empty()) << "pass --game-dir=";
        dir_ = qm_test::copyGameFolder(gGameDir, "qm_mapphone_");
        // No scene of the shipped index may answer a call or take over a visit.
        for (const auto& e : fs::directory_iterator(dir_ / "Data" / "Game" / "Books"))
            if (e.path().extension() == ".idx") fs::remove(e.path());
        qw_headless::Options o;
        o.clock = kClock;
        ASSERT_TRUE(qw_headless::start(o));
    }
    void TearDown() override {
        CloseMemoryCards();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    int run(const std::string& script) { return qm_test::runGame(dir_, script, kClock, 30000); }

    std::vector<std::string> lines(const std::string& file) const { return qm_test::readLines(dir_ / file); }
    // A `texts` file: text, rectangle, colour, format separated by tabs.
    std::vector<Shown> texts(const std::string& file) const {
        std::vector<Shown> out;
        for (const std::string& l : lines(file)) {
            Shown s;
            size_t tab = l.find('\t');
            if (tab == std::string::npos) continue;
            s.text = l.substr(0, tab);
            if (std::sscanf(l.c_str() + tab + 1, "%d,%d,%d,%d", &s.left, &s.top, &s.right, &s.bottom) != 4) continue;
            out.push_back(s);
        }
        return out;
    }
    // The last text drawn in that rectangle, "" when none.
    std::string lastIn(const std::string& file, int left, int top, int right, int bottom) const {
        std::string found;
        for (const Shown& s : texts(file))
            if (s.left == left && s.top == top && s.right == right && s.bottom == bottom) found = s.text;
        return found;
    }
    int sounds(const std::string& file, const std::string& name) const {
        int n = 0;
        for (const std::string& l : lines(file)) n += l.rfind("sound ", 0) == 0 && l.find(name) != std::string::npos;
        return n;
    }
    std::string output() const { return qm_test::readText(dir_ / "run.out"); }

    // Runs fn inside the game folder (the memory card and pictures are found from there).
    template <class F>
    void inGameFolder(F fn) {
        qm_test::inFolder(dir_, fn);
    }

    fs::path dir_;
};

struct Picture {
    int handle = -1;
    explicit Picture(const std::string& path) : handle(LoadImageFile(path.c_str())) {}
    ~Picture() { ReleaseImage(handle); }
    QM_QuilmarImage* image() const { return ImageAt(handle); }
    // Colour at (x, y) from the top-left, as 0xRRGGBB.
    uint32_t at(int x, int y) const {
        QM_QuilmarImage* i = image();
        size_t p = (size_t)(i->height - 1 - y) * i->width + x;
        const uint8_t* bgr = i->kind == QM_IMAGE_I8 ? i->Palette() + 3 * i->pixels[p] : i->pixels + 3 * p;
        return (uint32_t)bgr[2] << 16 | (uint32_t)bgr[1] << 8 | bgr[0];
    }
};

using qm_test::Screenshot;

}  // namespace

TEST_F(MapPhoneGame, MapNamesClosedBuildingsAndAVisit) {
    std::string script = kAccept + kToMap + "shot map.png\nlog before.txt\ntexts skip.txt\n" + pointAt("Park") +
                         pointAt("Shop") + pointAt("Park") + pointAt("Park", 2) + "run 300\ntexts names.txt\n" +
                         pointAt("Hospital") + pointAt("Toggery") + "run 300\nlog hovered.txt\n" +
                         "click " + at(building("Park").x + 12, building("Park").y + 12) + "\nrun 1500\n" +
                         "click " + at(building("Park").x + 12, building("Park").y + 12) + "\nrun 300\nlog after.txt\n" +
                         kClose;
    ASSERT_EQ(run(script), 0) << output();

    // Three changes of building, one sound each; the closed ones add none.
    EXPECT_EQ(sounds("hovered.txt", "OverButton.wav") - sounds("before.txt", "OverButton.wav"), 3);
    EXPECT_EQ(lastIn("names.txt", 404, 267, 472, 285), U(u8"公园"));
    // A click on an open building walks there once: the map has gone at the second click.
    EXPECT_EQ(sounds("after.txt", "footstep.wav"), 1);

    int windowLeft = 0, windowTop = 0;
    std::string windowLine;
    for (const std::string& l : lines("before.txt"))
        if (l.rfind("window show \"QUILMAR SOFT\"", 0) == 0) windowLine = l;
    ASSERT_EQ(std::sscanf(windowLine.c_str() + windowLine.find("window=("), "window=(%d,%d)", &windowLeft, &windowTop),
              2)
        << windowLine;

    Screenshot shot(dir_ / "map.png");
    ASSERT_TRUE(shot.ok());
    int checked = 0;
    inGameFolder([&] {
        for (const QM_MapBuilding& b : kMapBuildings) {
            std::string stem = std::string("Data\\Game\\Ui\\MapPage\\MapPage_") + b.stem;
            Picture normal(stem + "_Default.qig"), disabled(stem + "_Disable.qig");
            ASSERT_NE(normal.image(), nullptr) << b.stem;
            ASSERT_NE(disabled.image(), nullptr) << b.stem;
            // A pixel where the two looks differ tells which one is on screen.
            bool found = false;
            for (int y = 0; y < normal.image()->height && !found; ++y)
                for (int x = 0; x < normal.image()->width && !found; ++x) {
                    if (normal.at(x, y) == disabled.at(x, y)) continue;
                    found = true;
                    uint32_t screen = shot.at(windowLeft + b.x + x, windowTop + b.y + y);
                    EXPECT_EQ(screen, b.open ? normal.at(x, y) : disabled.at(x, y)) << b.stem;
                    ++checked;
                }
        }
    });
    EXPECT_EQ(checked, QM_MAP_BUILDINGS);

    // The visit was counted and saved with the player.
    inGameFolder([&] {
        PlayerRecord p;
        LoadPlayer(p);
        for (int i = 0; i < QM_MAP_BUILDINGS; ++i)
            EXPECT_EQ(p.visitCount[i], std::strcmp(kMapBuildings[i].placeId, "Park") == 0 ? 1 : 0) << i;
    });
}

TEST_F(MapPhoneGame, PhoneTypingCancelAndTheTwoBuiltInCalls) {
    constexpr int L = 70, T = 169, R = 303, B = 189;  // the display line
    std::string script = kAccept + kToPhone + press("1") + press("1") + press("0") + "texts typed.txt\n" +
                         press("Cancel") + "texts cancelled.txt\n" + press("Hangup") + press("Dialup") +
                         "texts list.txt\n" + press("Down") + press("Down") + press("Dialup") + "run 1500\n" +
                         "log shutdown.txt\n" + press("5") + "log left.txt\n" + kToPhone + press("1") + press("1") +
                         press("0") + press("Dialup") + "run 1500\nlog invalid.txt\n" + kClose;
    ASSERT_EQ(run(script), 0) << output();
    EXPECT_EQ(lastIn("typed.txt", L, T, R, B), "110");
    EXPECT_EQ(lastIn("cancelled.txt", L, T, R, B), "11");
    std::vector<std::string> rows;
    for (const Shown& s : texts("list.txt"))
        if (s.left >= 77 && s.top >= 97 && s.top < 197) rows.push_back(s.text);
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(rows.end() - 3, rows.end()),
              (std::vector<std::string>{U(u8"小妹"), U(u8"老爸"), U(u8"老妈")}));
    // The call left the phone: its keys no longer answer.
    EXPECT_EQ(sounds("left.txt", "Tone.wav"), sounds("shutdown.txt", "Tone.wav"));
    EXPECT_GT(sounds("invalid.txt", "Tone.wav"), sounds("left.txt", "Tone.wav"));
}

TEST_F(MapPhoneGame, AContactFromASceneRingsUntilTheCallEnds) {
    // A scene gave the player a contact in an earlier session.
    inGameFolder([&] {
        LogicState s;
        BuildDefaultCollection(s);
        // Plain literals are GBK bytes, as the game keeps them.
        for (const char* reward : {"#C小妹", "#C老爸", "#C老妈", "#C阿杰"}) ASSERT_TRUE(ApplyReward(s, reward));
        std::strcpy(s.impression, "无");
        ASSERT_NE(MemoryCard(), nullptr);
        SaveLogic(s);
    });
    constexpr int L = 70, T = 169, R = 303, B = 189;
    std::string script = kAccept + kToPhone + press("Dialup") + "texts list.txt\n" + pressRow(3) +
                         "run 1000\ntexts ringing.txt\n" + press("7") + "texts keyed.txt\nrun 21000\n" +
                         "texts ended.txt\nlog ring.txt\n" + press("8") + "texts next.txt\n" + kClose;
    ASSERT_EQ(run(script), 0) << output();
    std::vector<std::string> rows;
    for (const Shown& s : texts("list.txt"))
        if (s.left >= 77 && s.top >= 97 && s.top < 197) rows.push_back(s.text);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), U(u8"阿杰"));
    EXPECT_EQ(lastIn("ringing.txt", L, T, R, B).rfind(U(u8"拨号中."), 0), 0u);
    EXPECT_EQ(lastIn("keyed.txt", L, T, R, B).rfind(U(u8"拨号中."), 0), 0u);  // keys wait while it rings
    EXPECT_EQ(lastIn("ended.txt", L, T, R, B), U(u8"已结束"));
    // 99 ringing ticks, the ring-back tone every seventh.
    EXPECT_EQ(sounds("ring.txt", "Ringout.wav"), 99 / 7);
    EXPECT_EQ(lastIn("next.txt", L, T, R, B), "8");
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    gGameDir = qm_test::gameDirOption(argc, argv);
    return RUN_ALL_TESTS();
}
