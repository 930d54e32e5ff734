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
