// The page transition's switches and the music player over the filter graph.
#include "qm_wave.h"
#include <fstream>

#include "qm_music.h"
#include "shell_fixture.h"

namespace {

TEST_F(ShellTest, PageTransitionObeysTheSwitchAndTheArming) {
    struct Case {
        int32_t transitionOn;
        bool armed;
        bool answer;
    } cases[] = {
        {0, false, true},  // switched off: done at once, even while the root page initialises
        {0, true, true},
        {1, false, false},  // not armed: nothing drawn
        {1, true, true},
    };
    for (const Case& c : cases) {
        AppContext().settings.transitionOn = c.transitionOn;
        SetTransitionsArmed(c.armed);
        EXPECT_EQ(pageTransition(), c.answer) << c.transitionOn << " " << c.armed;
    }
    SetTransitionsArmed(false);
}

TEST_F(ShellTest, MusicPlayerHoldsItsGraphAndPlaysOneFileAtATime) {
    QM_MusicPlayer& m = MusicPlayer();
    // Built at start, before any file: the graph and its four interfaces.
    EXPECT_NE(m.graph, nullptr);
    EXPECT_NE(m.control, nullptr);
    EXPECT_NE(m.event, nullptr);
    EXPECT_NE(m.seeking, nullptr);
    EXPECT_NE(m.audio, nullptr);

    std::filesystem::create_directories(dir_ / "Data" / "Game" / "BGM");
    qm_test::writeWave(dir_ / "Data" / "Game" / "BGM" / "Theme.wav", 100);
    struct Case {
        const char* file;
        int32_t soundOn;
        bool plays;
    } cases[] = {
        {"Theme.wav", 1, true},
        {"Missing.wav", 1, false},
        {"NONE", 1, false},  // a step without music stops it
        {"", 1, false},
        {"Theme.wav", 0, false},  // the sound switch governs music too
    };
    for (const Case& c : cases) {
        AppContext().settings.soundOn = c.soundOn;
        EXPECT_EQ(m.playMusic(c.file), c.plays) << c.file;
        EXPECT_EQ(m.playing(), c.plays) << c.file;
        EXPECT_NE(m.graph, nullptr) << c.file;
    }
    // The piece is 0.1 s long: the poll starts a finished piece over.
    AppContext().settings.soundOn = 1;
    ASSERT_TRUE(m.playMusic("Theme.wav"));
    const int endsBefore = countLogLines("Theme.wav completed");
    for (int i = 0; i < 100 && countLogLines("Theme.wav completed") < endsBefore + 2; ++i) {
        Sleep(50);
        m.poll();
    }
    EXPECT_GE(countLogLines("Theme.wav completed"), endsBefore + 2);
    EXPECT_TRUE(m.playing());

    // Turning the switch off stops what plays at the next poll.
    AppContext().settings.soundOn = 0;
    m.poll();
    EXPECT_FALSE(m.playing());
    EXPECT_GE(countLogLines("Theme.wav run"), 2);
}

}  // namespace
