/*
 * Checks PlaySoundA through three traces: its return value, the "sound ... ok" or "failed" line in
 * g_log, and the name qw_sound_current gives for what is being heard. One sound plays at a time,
 * so a new call, a null name or a matching purge ends the one before. Time is the fixture's g_now,
 * which tests move by hand and synchronous playing moves by sleeping. The last test uses the real
 * clock and sink instead.
 */
#include "mmsystem.h"
#include "sound_fixture.h"

using namespace soundtest;

namespace {
constexpr DWORD kEffect = SND_FILENAME | SND_NODEFAULT | SND_ASYNC;
}

TEST_F(SoundTest, EachFileIsReportedAsPlayedOrFailed) {
    wav("tone.wav", 200);
    textFile("notes.wav", "this is not a sound at all, only some text in a file named like one");
    write_wav(dir_ / "Mixed.WAV", 100);
    wav("silence.wav", 0);
    // played and heardNow differ for a file without samples: the call succeeds, yet nothing is
    // current afterwards.
    struct Case {
        std::string name;
        BOOL played;
        bool heardNow;
    } cases[] = {
        {"tone.wav", TRUE, true},
        {"TONE.WAV", TRUE, true},    // case-insensitive lookup, as on Windows
        {"mixed.wav", TRUE, true},   // and the other way round
        {"silence.wav", TRUE, false},  // no samples: plays, and is over at once
        {"missing.wav", FALSE, false},
        {"notes.wav", FALSE, false},  // exists but does not decode
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_log.clear();
        std::string path = winPath(c.name);
        EXPECT_EQ(PlaySoundA(path.c_str(), nullptr, kEffect), c.played);
        ASSERT_EQ(g_log.size(), 1u);
        // The log repeats the path as the caller spelled it, so "TONE.WAV" is expected even though
        // the file on disk is "tone.wav".
        EXPECT_EQ(g_log[0], "sound " + path + (c.played ? " ok" : " failed"));
        // The clock stands still during the loop, so mixed.wav would still be heard when
        // silence.wav starts; an empty result shows that it was cut off.
        EXPECT_EQ(qw_sound_current(), c.heardNow ? path : std::string());
    }
}

TEST_F(SoundTest, NewSoundCutsOffThePlayingOne) {
    std::string longer = wav("long.wav", 2000);
    std::string shorter = wav("short.wav", 200);
    ASSERT_TRUE(PlaySoundA(longer.c_str(), nullptr, kEffect));
    g_now += 100;
    EXPECT_EQ(qw_sound_current(), longer);
    ASSERT_TRUE(PlaySoundA(shorter.c_str(), nullptr, kEffect));
    EXPECT_EQ(qw_sound_current(), shorter);
    g_now += 250;  // the short one is over; the long one would still be heard
    EXPECT_EQ(qw_sound_current(), "");

    // A sound that cannot play still silences the one before.
    ASSERT_TRUE(PlaySoundA(longer.c_str(), nullptr, kEffect));
    EXPECT_FALSE(PlaySoundA(winPath("nothing.wav").c_str(), nullptr, kEffect));
    EXPECT_EQ(qw_sound_current(), "");
}

TEST_F(SoundTest, NullNameAndPurgeStop) {
    std::string longer = wav("long.wav", 2000);
    std::string other = winPath("other.wav");
    struct Case {
        const char* name;
        DWORD flags;
        bool stops;
    } cases[] = {
        {nullptr, 0, true},
        {nullptr, SND_PURGE, true},
        {longer.c_str(), SND_PURGE, true},
        {other.c_str(), SND_PURGE, false},  // purging another sound leaves this one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "null");
        // Started afresh for each row, because a row that stops the sound leaves nothing for the
        // next. The purge of another file also returns TRUE, though it stops nothing.
        ASSERT_TRUE(PlaySoundA(longer.c_str(), nullptr, kEffect));
        EXPECT_TRUE(PlaySoundA(c.name, nullptr, c.flags));
        EXPECT_EQ(qw_sound_current(), c.stops ? std::string() : longer);
    }
}

TEST_F(SoundTest, SynchronousSoundWaitsForItsLength) {
    std::string tone = wav("tone.wav", 500);
    EXPECT_TRUE(PlaySoundA(tone.c_str(), nullptr, SND_FILENAME | SND_NODEFAULT | SND_SYNC));
    // The wait runs through fake_sleep, which moves g_now by the same 500 ms, so the sound is
    // already over when the call returns.
    EXPECT_NEAR((double)g_slept, 500.0, 1.0);
    EXPECT_EQ(qw_sound_current(), "");
    g_slept = 0;
    EXPECT_TRUE(PlaySoundA(tone.c_str(), nullptr, kEffect));
    EXPECT_EQ(g_slept, 0u);  // asynchronous: back at once
}

TEST_F(SoundTest, NoStopAndLoop) {
    std::string tone = wav("tone.wav", 100);
    std::string other = wav("other.wav", 100);
    ASSERT_TRUE(PlaySoundA(tone.c_str(), nullptr, kEffect | SND_LOOP));
    g_now += 5000;  // a looping sound goes on until stopped
    EXPECT_EQ(qw_sound_current(), tone);
    // With SND_NOSTOP a busy player refuses the new sound instead of cutting off the old one.
    EXPECT_FALSE(PlaySoundA(other.c_str(), nullptr, kEffect | SND_NOSTOP));
    EXPECT_EQ(qw_sound_current(), tone);
    PlaySoundA(nullptr, nullptr, 0);
    EXPECT_TRUE(PlaySoundA(other.c_str(), nullptr, kEffect | SND_NOSTOP));  // nothing to keep now
}

TEST_F(SoundTest, SystemSoundsAndMemoryImagesAreNotPlayed) {
    std::string tone = wav("tone.wav", 100);
    std::ifstream in(dir_ / "tone.wav", std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. The bytes are a
    // complete WAV file, so the refusal below is due to SND_MEMORY and not to bad data.
    std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(PlaySoundA("SystemAsterisk", nullptr, SND_ALIAS | SND_ASYNC));
    EXPECT_FALSE(PlaySoundA(image.data(), nullptr, SND_MEMORY | SND_ASYNC));
    // These requests leave no log line at all, unlike a missing file, which is logged as failed.
    EXPECT_TRUE(g_log.empty());
}

// The desktop path: a real sink (the sound card, or a clock-paced fake sink without one).
TEST_F(SoundTest, DesktopPlaybackEndsAfterTheSound) {
    qw_set_time_hooks(nullptr);
    qw_sound_set_headless(false);
    std::string tone = wav("tone.wav", 300);
    ASSERT_TRUE(PlaySoundA(tone.c_str(), nullptr, kEffect));
    EXPECT_EQ(qw_sound_current(), tone);
    // Replaces the asynchronous sound and blocks in real time until its own end, so nothing is
    // current afterwards.
    EXPECT_TRUE(PlaySoundA(tone.c_str(), nullptr, SND_FILENAME | SND_NODEFAULT | SND_SYNC));
    EXPECT_EQ(qw_sound_current(), "");
    EXPECT_FALSE(PlaySoundA(winPath("missing.wav").c_str(), nullptr, kEffect));
    EXPECT_EQ(g_log, (std::vector<std::string>{"sound " + tone + " ok", "sound " + tone + " ok",
                                                "sound " + winPath("missing.wav") + " failed"}));
}
