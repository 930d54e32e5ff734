// A small 16-bit PCM mono WAV file for tests: silent, or a soft sine so a decoder has
// something to play.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace qm_test {

inline void writeWave(const std::filesystem::path& path, int ms, bool sine = false, int rate = 8000) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    const uint32_t samples = (uint32_t)((int64_t)rate * ms / 1000);
    std::ofstream out(path, std::ios::binary);
    auto u16 = [&](uint16_t v) { out.put((char)(v & 0xFF)).put((char)(v >> 8)); };
    auto u32 = [&](uint32_t v) {
        u16((uint16_t)(v & 0xFFFF));
        u16((uint16_t)(v >> 16));
    };
    out.write("RIFF", 4);
    u32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32((uint32_t)rate);
    u32((uint32_t)rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(samples * 2);
    for (uint32_t i = 0; i < samples; ++i) u16(sine ? (uint16_t)(int16_t)(8000 * std::sin(i * 0.3)) : 0);
}

}  // namespace qm_test
