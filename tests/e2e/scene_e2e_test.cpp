// The real Quintalis playing a start book on a copy of the assembled game folder: the
// scene on screen, its texts, a branch into a second book, music, rewards and album records.
#include <cairo.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "qm_card.h"
#include "qm_game_card.h"
#include "qm_game_run.h"
#include "qm_image.h"

namespace fs = std::filesystem;

std::string gSceneGameDir;

namespace {

std::string U(const char8_t* s) { return reinterpret_cast<const char*>(s); }

class SceneGame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(gSceneGameDir.empty()) << "pass --game-dir=";
        dir_ = qm_test::copyGameFolder(gSceneGameDir, "qm_scene_e2e_");
        fs::create_directories(dir_ / "Data" / "Game" / "Books");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Book text as the game reads it: this file's narrow literals are GBK already.
    void book(const char* name, const std::string& text) {
        std::ofstream(dir_ / "Data" / "Game" / "Books" / name, std::ios::binary) << text;
    }

    int run(const std::string& script) { return qm_test::runGame(dir_, script, "2010-02-14T09:30:00", 20000); }
    std::string file(const char* name) const { return qm_test::readText(dir_ / name); }
    int count(const char* name, const std::string& needle) const {
        std::string s = file(name);
        int n = 0;
        for (size_t at = s.find(needle); at != std::string::npos; at = s.find(needle, at + 1)) ++n;
        return n;
    }

    // A record of the folder's memory card, or empty.
    std::string record(const char* name) {
        std::string out;
        qm_test::inFolder(dir_, [&] {
            if (QM_MemoryCard* card = MemoryCard()) {
                if (const QM_CardEntry* e = FindRecord(card, name)) {
                    out.resize(e->length);
                    if (!ReadRecord(card, e->id, out.data(), e->length)) out.clear();
                }
            }
        });
        return out;
    }

    // Colour 0xRRGGBB of a background picture at a client position.
    uint32_t groundPixel(const char* picture, int x, int y) {
        char old[MAX_PATH];
        GetCurrentDirectoryA(sizeof old, old);
        SetCurrentDirectoryA(dir_.string().c_str());
        int h = LoadImageFile((std::string("Data\\Game\\Ground\\") + picture).c_str());
        uint32_t rgb = 0xFFFFFFFF;
        if (QM_QuilmarImage* img = ImageAt(h)) {
            size_t i = (size_t)(img->height - 1 - y) * img->width + x;
            const uint8_t* bgr = img->kind == QM_IMAGE_I8 ? img->Palette() + 3 * img->pixels[i] : img->pixels + 3 * i;
            rgb = (uint32_t)bgr[2] << 16 | (uint32_t)bgr[1] << 8 | bgr[0];
        }
        ReleaseImage(h);
        SetCurrentDirectoryA(old);
        return rgb;
    }

    fs::path dir_;
};

using Shot = qm_test::Screenshot;

const std::string kAccept = U(u8"button 我已经阅读并同意该协议所列出的各项条款\nbutton 确认\n");
const std::string kClose = "click @544 15\n";
constexpr int kWindowX = 100, kWindowY = 100, kClientY = 28;  // the default skin's window and client

TEST_F(SceneGame, StartBookPlaysThroughABranchWithMusicAndRewards) {
    book("Start.book",
         "&START;\r\n#FblSetGround \"Park_01_Day.qig\";\r\n#FblSetBGM \"Day.wav\";\r\n"
         "#FblSetSpeekerName \"Witch\";\r\n#FblSetRole 2, \"Witch\";\r\n#FblShowRole 2;\r\n"
         "#FblRoleSaid 2, \"你好，公园。\";\r\n#FblAcceptReward \"#CWitchFriend\";\r\n#FblAddCgToAlbum \"Park\";\r\n"
         "#FblSetBranch 0, \"走吧\", \"SceneNext\";\r\n#FblShowBranch;\r\n#FblPause;\r\n#End");
    book("SceneNext.book", "&START;#FblRoleSaid -1, \"second book\";#FblSetBGM \"NONE\";#FblPause;#End");
    const std::string script = kAccept + "run 3000\ntexts t1.txt\nshot a.png\nclick @240 150\nrun 500\n" +
                               "texts t2.txt\nclick @200 " + std::to_string(106 + 16) + "\nrun 100\ntexts tx.txt\nrun 3000\n" +
                               "texts t3.txt\nclick @240 150\nrun 500\nlog log.txt\n" + kClose;
    ASSERT_EQ(run(script), 0) << file("run.out");

    EXPECT_GE(count("t1.txt", U(u8"你好，公园。")), 1) << file("t1.txt");
    EXPECT_GE(count("t1.txt", "Witch"), 1);
    EXPECT_GE(count("t2.txt", U(u8"走吧")), 1) << file("t2.txt");
    EXPECT_GE(count("t3.txt", "second book"), 1) << file("t3.txt");
    EXPECT_EQ(count("t3.txt", U(u8"走吧")), 0);

    // Outside the box and the role the background shows as it is; inside the box it is
    // mixed with the box's colour.
    Shot a(dir_ / "a.png");
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(a.at(kWindowX + 10, kWindowY + kClientY + 20), groundPixel("Park_01_Day.qig", 10, 20));
    EXPECT_NE(a.at(kWindowX + 300, kWindowY + kClientY + 250), groundPixel("Park_01_Day.qig", 300, 250));

    EXPECT_GE(count("log.txt", "Day.wav run"), 1) << file("log.txt");
    EXPECT_GE(count("log.txt", "Day.wav stop"), 1);
    EXPECT_NE(record("Logic_Contact.dat").find("WitchFriend"), std::string::npos);
    EXPECT_EQ(record("CgList.dat"), std::string("Park\0", 5));
}

#ifdef QM_E2E_STORYC

// Compiles a scene written in the story format (GBK) into the books folder as the authoring
// tool's compiler would; the index is left out, so that only the start book plays.
::testing::AssertionResult compileStartBook(const fs::path& dir, const std::string& scene) {
    fs::path source = dir / "Start.scene";
    std::ofstream(source, std::ios::binary) << scene;
    fs::path books = dir / "Data" / "Game" / "Books";
    std::string cmd = std::string("'") + QM_E2E_STORYC + "' '" + source.string() + "' '" + books.string() + "'";
    if (std::system(cmd.c_str()) != 0) return ::testing::AssertionFailure() << cmd;
    fs::remove(books / "Start.idx");
    if (!fs::exists(books / "Start.book")) return ::testing::AssertionFailure() << "no Start.book";
    return ::testing::AssertionSuccess();
}

// Left of the caption on the single branch button, in window pixels.
constexpr int kBranchX = 150, kBranchY = 108;
const std::string kToCalendar = "click @110 14\nrun 1500\n";
// Advances the scene by a click on the background; the texts drawn in its first 300 ms go to
// `early` (a kept frame draws a text that stays put only once, when it comes).
std::string nextLine(const char* early = "spare.txt") {
    return std::string("click @240 150\nrun 300\ntexts ") + early + "\nrun 2700\n";
}
const std::string kNextLine = nextLine();

TEST_F(SceneGame, ACompiledBranchShowsOnlyOnItsStep) {
    const std::string scene =
        "ground Park_01_Day.qig\nsay 第一句\nbranch 去公园 Away\nsay 第二句\nsay 第三句\n";
    book("Away.book", "&START;#FblRoleSaid -1, \"到了公园\";#End");
    const uint32_t ground = groundPixel("Park_01_Day.qig", kBranchX, kBranchY - kClientY);
    auto branchPixel = [&](const char* png) {
        Shot s(dir_ / png);
        return s.ok() ? s.at(kWindowX + kBranchX, kWindowY + kBranchY) : 0xFFFFFFFFu;
    };
    const std::string caption = U(u8"去公园");

    // Read through all three lines, then go to the calendar.
    ASSERT_TRUE(compileStartBook(dir_, scene));
    ASSERT_EQ(run(kAccept + "run 3000\ntexts t1.txt\nshot s1.png\n" + nextLine("e2.txt") + "texts t2.txt\nshot s2.png\n" +
                  kNextLine + "texts t3.txt\nshot s3.png\n" + kToCalendar + "texts spare.txt\nrun 500\n" +
                  "texts t4.txt\nshot s4.png\n" + kClose),
              0)
        << file("run.out");
    EXPECT_GE(count("t1.txt", U(u8"第一句")), 1) << file("t1.txt");
    EXPECT_EQ(count("t1.txt", caption), 0);
    EXPECT_GE(count("t2.txt", U(u8"第二句")), 1) << file("t2.txt");
    EXPECT_GE(count("e2.txt", caption) + count("t2.txt", caption), 1);
    EXPECT_GE(count("t3.txt", U(u8"第三句")), 1) << file("t3.txt");
    EXPECT_EQ(count("t3.txt", caption), 0);
    EXPECT_EQ(count("t4.txt", caption), 0) << file("t4.txt");
    EXPECT_EQ(branchPixel("s1.png"), ground);
    EXPECT_NE(branchPixel("s2.png"), ground);
    EXPECT_EQ(branchPixel("s3.png"), ground);

    // Choose the branch on line 2, then go to the calendar.
    ASSERT_TRUE(compileStartBook(dir_, scene));
    ASSERT_EQ(run("run 3000\n" + kNextLine + "click @" + std::to_string(kBranchX + 40) + " " +
                  std::to_string(kBranchY + 8) + "\nrun 300\ntexts spare.txt\nrun 2700\ntexts t5.txt\nshot s5.png\n" +
                  kToCalendar + "texts spare.txt\nrun 500\ntexts t6.txt\nshot s6.png\n" + kClose),
              0)
        << file("run.out");
    EXPECT_GE(count("t5.txt", U(u8"到了公园")), 1) << file("t5.txt");
    EXPECT_EQ(count("t5.txt", caption), 0);
    EXPECT_EQ(branchPixel("s5.png"), ground);
    EXPECT_EQ(count("t6.txt", caption), 0) << file("t6.txt");

    // The calendar where the buttons stood looks as it does when no scene played before it.
    ASSERT_EQ(run("run 1500\nshot s7.png\n" + kClose), 0) << file("run.out");
    Shot s4(dir_ / "s4.png"), s6(dir_ / "s6.png"), s7(dir_ / "s7.png");
    ASSERT_TRUE(s4.ok() && s6.ok() && s7.ok());
    int differ = 0;
    for (int y = 106; y < 138; y += 2)
        for (int x = 146; x < 334; x += 2) {
            uint32_t calendar = s7.at(kWindowX + x, kWindowY + y);
            differ += s4.at(kWindowX + x, kWindowY + y) != calendar;
            differ += s6.at(kWindowX + x, kWindowY + y) != calendar;
        }
    EXPECT_EQ(differ, 0);
}

TEST_F(SceneGame, LeavingOnTheLastLineGrantsTheRewards) {
    const std::string scene = "repeat 仅执行一次\nreward #C新朋友\nground Park_01_Day.qig\nsay 开头\nsay 这是最后一句话了\n";
    auto contact = [&] { return record("Logic_Contact.dat").find("新朋友") != std::string::npos; };
    auto marked = [&] { return record("Logic_PerEvent.dat").find("Start.book") != std::string::npos; };

    // Leaving on the first line grants nothing.
    ASSERT_TRUE(compileStartBook(dir_, scene));
    ASSERT_EQ(run(kAccept + "run 2000\n" + kToCalendar + kClose), 0) << file("run.out");
    EXPECT_FALSE(contact());
    EXPECT_FALSE(marked());

    // Leaving on the last line, with the page note showing, grants the contact and the mark once.
    ASSERT_TRUE(compileStartBook(dir_, scene));
    ASSERT_EQ(run("run 2000\nclick @240 150\nrun 300\nshot typing.png\nrun 2700\ntexts t.txt\n"
                  "shot n0.png\nrun 200\nshot n1.png\nrun 200\nshot n2.png\nrun 200\nshot n3.png\n" +
                  kToCalendar + kClose),
              0)
        << file("run.out");
    EXPECT_GE(count("t.txt", U(u8"这是最后一句话了")), 1) << file("t.txt");
    // The marker blinks (shown 390 ms of every 800): one of four shots 200 ms apart catches it.
    Shot typing(dir_ / "typing.png");
    ASSERT_TRUE(typing.ok());
    int withMarker = 0;
    for (const char* png : {"n0.png", "n1.png", "n2.png", "n3.png"}) {
        Shot s(dir_ / png);
        ASSERT_TRUE(s.ok()) << png;
        int differ = 0;
        for (int y = 276; y < 288; ++y)
            for (int x = 423; x < 435; ++x) differ += s.at(kWindowX + x, kWindowY + y) != typing.at(kWindowX + x, kWindowY + y);
        withMarker += differ > 0;
    }
    EXPECT_GE(withMarker, 1);
    EXPECT_TRUE(contact());
    EXPECT_TRUE(marked());
    std::string contacts = record("Logic_Contact.dat");
    EXPECT_EQ(contacts.find("新朋友"), contacts.rfind("新朋友"));
}

#endif

TEST_F(SceneGame, AMissingLabelShowsAnEmptyBoxUntilThePlayerLeaves) {
    book("Start.book", "&ELSEWHERE;#FblSetGround \"Park_01_Day.qig\";#FblPause;");
    ASSERT_EQ(run(kAccept + "run 1000\ntexts t1.txt\nshot a.png\n" + kClose), 0) << file("run.out");
    EXPECT_EQ(count("t1.txt", "Park"), 0);
    Shot a(dir_ / "a.png");
    ASSERT_TRUE(a.ok());
    EXPECT_NE(a.at(kWindowX + 10, kWindowY + kClientY + 20), groundPixel("Park_01_Day.qig", 10, 20));
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    gSceneGameDir = qm_test::gameDirOption(argc, argv);
    return RUN_ALL_TESTS();
}
