// The window's own buttons: their sounds and what each press does from any page.
#include "qm_bios.h"
#include "qm_sound.h"
#include "shell_fixture.h"

namespace {

bool soundSwitch() { return AppContext().settings.soundOn != 0; }

class SystemNode : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        SetSoundSwitch(soundSwitch);
        QM_SystemEventNode::lastHovered = 0;
        pages = recordingRegistry(&journal);
        node = std::make_unique<QM_SystemEventNode>(pages.get());
    }
    void TearDown() override {
        SetSoundSwitch(nullptr);
        ShellTest::TearDown();
    }
    static int sounds(const char* file) { return countLogLines(std::string("sound Data\\Sound\\") + file); }

    std::vector<std::string> journal;
    std::unique_ptr<PageRegistry> pages;
    std::unique_ptr<QM_SystemEventNode> node;
};

TEST_F(SystemNode, HoverSoundOncePerNewlyHoveredButton) {
    struct Step {
        int32_t eventId;
        QM_EventValue value;
        int overSounds;  // OverButton.wav played so far
    } steps[] = {
        {5, 1, 1}, {5, 1, 1},  // moving on the same button
        {6, 1, 2},             // onto another one
        {6, 0, 2},             // a release is no hover
        {5, 1, 3},             // back to the first
        {5, 1, 3},             // after leaving the window's buttons the same one stays silent
    };
    for (const Step& s : steps) {
        EXPECT_EQ(node->handleEvent(s.eventId, "x", s.value), 0);
        EXPECT_EQ(sounds("OverButton.wav"), s.overSounds) << s.eventId;
    }
    EXPECT_EQ(sounds("Click.wav"), 0);
    EXPECT_TRUE(journal.empty());
}

TEST_F(SystemNode, PressActsFromWhateverPageIsCurrent) {
    struct Case {
        int32_t eventId;
        int32_t answer;
        const char* current;  // afterwards, from "Cinema"
        const char* call;     // what the pages saw, or null
        int32_t quit;
    } cases[] = {
        {1, 1, "Cinema", nullptr, 1},
        {2, 1, "Minimize", "enter Minimize", 0},
        {3, 1, "Cinema", "zoom Cinema", 0},
        {4, 1, "Album", "enter Album", 0},
        {5, 1, "Calender", "enter Calender", 0},  // the button "Calendar" goes to the page "Calender"
        {6, 1, "Active", "enter Active", 0},
        {7, 1, "Map", "enter Map", 0},
        {8, 1, "Phone", "enter Phone", 0},
        {0, 0, "Cinema", nullptr, 0},
        {10, 0, "Cinema", nullptr, 0},
    };
    int clicks = 0;
    for (const Case& c : cases) {
        AppContext().quitRequested = 0;
        ASSERT_TRUE(pages->switchTo("Cinema"));
        journal.clear();
        EXPECT_EQ(node->handleEvent(c.eventId, "x", 2), c.answer) << c.eventId;
        EXPECT_EQ(sounds("Click.wav"), ++clicks) << c.eventId;
        EXPECT_STREQ(pages->currentName(), c.current) << c.eventId;
        EXPECT_EQ(AppContext().quitRequested, c.quit) << c.eventId;
        if (c.call) EXPECT_EQ(journal.back(), c.call) << c.eventId;
        else EXPECT_TRUE(journal.empty()) << c.eventId;
    }
    // Releases do nothing at all.
    journal.clear();
    EXPECT_EQ(node->handleEvent(4, "Album", 0), 0);
    EXPECT_TRUE(journal.empty());
    // The current page's own button changes nothing.
    ASSERT_TRUE(pages->switchTo("Map"));
    journal.clear();
    EXPECT_EQ(node->handleEvent(7, "Map", 2), 1);
    EXPECT_TRUE(journal.empty());
}

TEST_F(SystemNode, SoundSwitchOffSilencesButNotTheActions) {
    AppContext().settings.soundOn = 0;
    EXPECT_EQ(node->handleEvent(7, "Map", 1), 0);
    EXPECT_EQ(node->handleEvent(7, "Map", 2), 1);
    EXPECT_EQ(sounds("OverButton.wav") + sounds("Click.wav"), 0);
    EXPECT_STREQ(pages->currentName(), "Map");
}

TEST_F(SystemNode, SystemButtonOpensTheSettingsDialog) {
    qw_headless::setScript("key ESCAPE");
    EXPECT_EQ(node->handleEvent(9, "System", 2), 1);
    EXPECT_EQ(countLogLines("dialog shown 102"), 1);
    EXPECT_TRUE(qw_headless::scriptDone());
}

}  // namespace
