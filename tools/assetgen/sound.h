// Synthesised sound effects: recipes chosen by a description's recipe= parameter, written as
// 16-bit PCM mono WAV files.
#pragma once

#include "desc.h"

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct Samples {
    int rate = 22050;
    std::vector<float> data;  // -1 .. 1
};

// Draws the entry's recipe; false with messages for an unknown recipe or parameter.
bool SynthesiseSound(const SoundEntry& entry, Samples& out, std::vector<std::string>& errors);

// RIFF/WAVE, PCM, 16 bits, one channel; samples beyond -1 .. 1 are clipped.
std::vector<uint8_t> EncodeWav(const Samples& s);

bool MakeSounds(const Description& desc, const std::string& gameDir, std::vector<std::string>& errors);

}  // namespace assetgen
