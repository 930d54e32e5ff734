// Shared fixture of the sound tests: a folder of small WAV files, a clock the test moves,
// and the "sound"/"music" lines of the event log.
#pragma once

#include "qw_test_dir.h"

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

inline void put16(std::ofstream& out, uint16_t v) { out.put((char)(v & 0xFF)).put((char)(v >> 8)); }
inline void put32(std::ofstream& out, uint32_t v) {
    put16(out, (uint16_t)(v & 0xFFFF));
    put16(out, (uint16_t)(v >> 16));
}

// 16-bit PCM mono sine of the given length.
inline void write_wav(const std::filesystem::path& path, int ms, int rate = 8000) {
    uint32_t samples = (uint32_t)((int64_t)rate * ms / 1000);
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    put32(out, 36 + samples * 2);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, (uint32_t)rate);
    put32(out, (uint32_t)rate * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, samples * 2);
    for (uint32_t i = 0; i < samples; ++i) put16(out, (uint16_t)(int16_t)(8000 * std::sin(i * 0.3)));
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
