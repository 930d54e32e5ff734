// Shared fixture of the sound tests: a folder of small WAV files, a clock the test moves,
// and the "sound"/"music" lines of the event log.
#pragma once

#include "qw_test_dir.h"
#include "qm_wave.h"

#include "qw_hooks.h"
#include "qw_sound.h"
#include "mmsystem.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace soundtest {

inline DWORD g_now = 100000;
inline DWORD g_slept = 0;
inline std::vector<std::string> g_log;

inline DWORD fake_ticks() { return g_now; }
inline void fake_sleep(DWORD ms) {
    g_now += ms;
    g_slept += ms;
}
inline void record_line(const char* line) { g_log.push_back(line); }

inline void write_wav(const std::filesystem::path& path, int ms, int rate = 8000) {
    qm_test::writeWave(path, ms, true, rate);
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = qw_test::uniqueDir("qw_sound_");
        qw_sound_set_headless(true);
        g_now = 100000;
        g_slept = 0;
        g_log.clear();
        static const QwTimeHooks hooks = {fake_ticks, nullptr, fake_sleep, nullptr};
        qw_set_time_hooks(&hooks);
        qw_sound_set_log_observer(record_line);
    }
    void TearDown() override {
        PlaySoundA(nullptr, nullptr, 0);
        qw_sound_set_log_observer(nullptr);
        qw_set_time_hooks(nullptr);
        qw_sound_set_headless(true);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Windows path (GBK) of a file in the test folder.
    std::string winPath(const std::string& name) const { return qw_windows_path((dir_ / name).string()); }
    std::string wav(const std::string& name, int ms) {
        write_wav(dir_ / name, ms);
        return winPath(name);
    }
    std::string textFile(const std::string& name, const std::string& content) {
        std::ofstream(dir_ / name, std::ios::binary) << content;
        return winPath(name);
    }

    std::filesystem::path dir_;
};

}  // namespace soundtest
