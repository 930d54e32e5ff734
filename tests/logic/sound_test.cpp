/*
 * Checks which sound file is tried, and with what outcome, by collecting the log lines that the
 * sound code passes to an observer. The observer and the on/off switch are free functions, so they
 * share their data with the tests through two globals. SetUp installs both and supplies one
 * playable file.
 */
#include <cstring>

#include "logic_fixture.h"

#include <mmsystem.h>

#include "qw_sound.h"

namespace {

std::vector<std::string> g_lines;
void observe(const char* line) { g_lines.push_back(line); }

// SetUp does not reset this, so a test must set it before playing anything.
bool g_switch = true;
bool soundSwitch() { return g_switch; }

// A short mono 16-bit PCM tone.
std::string tinyWav() {
    // 400 samples at 8000 per second last 50 ms; the sign flips every 10 samples, which makes a
    // 400 Hz square wave.
    const uint32_t rate = 8000, samples = 400;
    std::string data;
    for (uint32_t i = 0; i < samples; ++i) {
        int16_t v = (int16_t)((i / 10) % 2 ? 3000 : -3000);
        data.append(reinterpret_cast<const char*>(&v), 2);
    }
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    // PCM format, one channel, 8000 samples and 16000 bytes per second, 2 bytes per sample frame,
    // 16 bits: 16 bytes in all.
    std::string fmt = u16(1) + u16(1) + u32(rate) + u32(rate * 2) + u16(2) + u16(16);
    std::string body = "WAVE" + std::string("fmt ") + u32((uint32_t)fmt.size()) + fmt + "data" +
                       u32((uint32_t)data.size()) + data;
    // The RIFF size leaves out its own 8-byte header: 4 + 8 + 16 + 8 + 800 = 836.
    return "RIFF" + u32((uint32_t)body.size()) + body;
}

}  // namespace

class SoundEffects : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        g_lines.clear();
        qw_sound_set_log_observer(observe);
        SetSoundSwitch(soundSwitch);
        PutFile("Data\\Sound\\footstep.wav", tinyWav());
    }
    void TearDown() override {
        // A null name stops a sound still playing before the base fixture tears down.
        PlaySoundA(nullptr, nullptr, 0);
        qw_sound_set_log_observer(nullptr);
        LogicTest::TearDown();
    }
};

// PlaySoundEffect returns true even for a missing file, so the log lines alone tell the cases
// apart. The long path has 11 + 254 = 265 characters and is dropped without a log line, just as
// when the switch is off.
TEST_F(SoundEffects, PlaysFromTheSoundFolderWhenSwitchedOn) {
    struct Case {
        const char* what;
        bool on;
        std::string name;
        std::vector<std::string> lines;
    } cases[] = {
        {"existing file", true, "footstep.wav", {"sound Data\\Sound\\footstep.wav ok"}},
        {"missing file", true, "Ringout.wav", {"sound Data\\Sound\\Ringout.wav failed"}},
        {"switched off", false, "footstep.wav", {}},
        {"path too long to hold", true, std::string(250, 'n') + ".wav", {}},
    };
    for (const Case& c : cases) {
        g_lines.clear();
        g_switch = c.on;
        EXPECT_TRUE(PlaySoundEffect(c.name.c_str())) << c.what;
        EXPECT_EQ(g_lines, c.lines) << c.what;
    }
}

// Comparing the whole list also proves that a visit plays one sound and no more.
TEST_F(SoundEffects, AVisitSoundsTheFootstep) {
    g_switch = true;
    std::strcpy(Logic().impression, "无");
    VisitPlace("Park");
    EXPECT_EQ(g_lines, (std::vector<std::string>{"sound Data\\Sound\\footstep.wav ok"}));
}
