#include "sound.h"

#include "music.h"
#include "paint.h"
#include "raster.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace assetgen {

namespace {

constexpr double kTau = 6.283185307179586;

// Repeatable noise, so a rebuild writes the same bytes.
struct Noise {
    uint32_t state = 0x2545F491u;
    float next() {
        state = state * 1664525u + 1013904223u;
        return (float)((state >> 8) / 8388608.0 - 1.0);
    }
};

void resize(Samples& s, double ms) { s.data.assign((size_t)std::max(1.0, s.rate * ms / 1000.0), 0.0f); }

// Short fades at both ends: no click where the sound starts or is cut.
void fadeEnds(Samples& s, double ms) {
    size_t n = std::min(s.data.size() / 2, (size_t)(s.rate * ms / 1000.0));
    for (size_t i = 0; i < n; ++i) {
        float g = (float)i / (float)n;
        s.data[i] *= g;
        s.data[s.data.size() - 1 - i] *= g;
    }
}

void normalise(Samples& s, double peak) {
    float m = 0;
    for (float v : s.data) m = std::max(m, std::fabs(v));
    if (m > 0)
        for (float& v : s.data) v = (float)(v * peak / m);
}

// Glass: a bright partial and two inharmonic ones, each dying away, the high ones first.
void glassBlip(Params& p, Samples& s) {
    double f = p.num("freq", 1760), ms = p.num("ms", 120);
    resize(s, ms);
    const double partials[][3] = {{1.0, 1.0, 18}, {2.76, 0.35, 30}, {5.40, 0.12, 45}};  // ratio, level, decay/s
    for (size_t i = 0; i < s.data.size(); ++i) {
        double t = (double)i / s.rate;
        double attack = std::min(1.0, t / 0.003);
        double v = 0;
        for (const auto& pt : partials) v += pt[1] * std::exp(-t * pt[2]) * std::sin(kTau * f * pt[0] * t);
        s.data[i] = (float)(attack * v);
    }
    fadeEnds(s, 4);
    normalise(s, p.num("gain", 0.35));
}

// Wood: a noise tick exciting two quickly damped body modes.
void woodClick(Params& p, Samples& s) {
    double f = p.num("freq", 900), ms = p.num("ms", 70);
    resize(s, ms);
    Noise noise;
    for (size_t i = 0; i < s.data.size(); ++i) {
        double t = (double)i / s.rate;
        double tick = t < 0.002 ? noise.next() * (1 - t / 0.002) : 0;
        double body = std::exp(-t * 70) * std::sin(kTau * f * t) + 0.5 * std::exp(-t * 110) * std::sin(kTau * f * 1.59 * t);
        s.data[i] = (float)(0.6 * tick + body);
    }
    fadeEnds(s, 2);
    normalise(s, p.num("gain", 0.5));
}

// Soft steps: low-passed noise with a low thump, the second step a little quieter.
void footsteps(Params& p, Samples& s) {
    int count = (int)p.num("count", 2);
    double gap = p.num("gap_ms", 300) / 1000.0, ms = p.num("ms", 650);
    resize(s, ms);
    Noise noise;
    for (int k = 0; k < count; ++k) {
        size_t start = (size_t)(k * gap * s.rate);
        double level = k % 2 ? 0.8 : 1.0;
        double lp = 0;
        for (size_t i = start; i < s.data.size(); ++i) {
            double t = (double)(i - start) / s.rate;
            if (t > 0.25) break;
            double env = std::min(1.0, t / 0.004) * std::exp(-t * 28);
            lp += 0.12 * (noise.next() - lp);  // about 450 Hz at 22 kHz
            double thump = std::exp(-t * 40) * std::sin(kTau * (95 - 30 * t) * t);
            s.data[i] += (float)(level * env * (2.2 * lp + 0.6 * thump));
        }
    }
    fadeEnds(s, 5);
    normalise(s, p.num("gain", 0.45));
}

// A phone key: the two tones of the dual-tone keypad.
void keyTone(Params& p, Samples& s) {
    double lo = p.num("low", 770), hi = p.num("high", 1336), ms = p.num("ms", 140);
    resize(s, ms);
    for (size_t i = 0; i < s.data.size(); ++i) {
        double t = (double)i / s.rate;
        s.data[i] = (float)(std::sin(kTau * lo * t) + 0.8 * std::sin(kTau * hi * t));
    }
    fadeEnds(s, 6);
    normalise(s, p.num("gain", 0.35));
}

// Ring-back: one steady burst of the line's tone with soft ends.
void ringback(Params& p, Samples& s) {
    double f = p.num("freq", 450), ms = p.num("ms", 1000);
    resize(s, ms);
    for (size_t i = 0; i < s.data.size(); ++i) {
        double t = (double)i / s.rate;
        s.data[i] = (float)(std::sin(kTau * f * t) + 0.08 * std::sin(kTau * 2 * f * t));
    }
    fadeEnds(s, 20);
    normalise(s, p.num("gain", 0.3));
}

using Recipe = std::function<void(Params&, Samples&)>;

const std::map<std::string, Recipe>& recipes() {
    static const std::map<std::string, Recipe> table = {
        {"glass_blip", glassBlip}, {"wood_click", woodClick}, {"footsteps", footsteps},
        {"key_tone", keyTone},     {"ringback", ringback},
        {"music", MusicLoop},      {"door_bell", DoorBell},   {"bell_tower", BellTower},
        {"phone_vibrate", PhoneVibrate}, {"sparkle", Sparkle},
    };
    return table;
}

void put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back((uint8_t)v);
    b.push_back((uint8_t)(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((uint8_t)(v >> (8 * i)));
}

}  // namespace

bool SynthesiseSound(const SoundEntry& entry, Samples& out, std::vector<std::string>& errors) {
    size_t before = errors.size();
    Params p(entry.params);
    std::string name = p.str("recipe");
    auto it = recipes().find(name);
    if (it == recipes().end()) {
        errors.push_back(entry.where + ": " + entry.name + ": no recipe \"" + name + "\"");
        return false;
    }
    out = Samples();
    out.rate = (int)p.num("rate", 22050);
    if (out.rate != 22050 && out.rate != 44100) errors.push_back(entry.where + ": rate is 22050 or 44100");
    it->second(p, out);
    for (const std::string& e : p.errors()) errors.push_back(entry.where + ": " + entry.name + ": " + e);
    for (const std::string& k : p.unused()) errors.push_back(entry.where + ": " + name + " does not use " + k + "=");
    return errors.size() == before;
}

std::vector<uint8_t> EncodeWav(const Samples& s) {
    std::vector<uint8_t> b;
    uint32_t dataBytes = (uint32_t)s.data.size() * 2;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    put32(b, 36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(b, 16);
    put16(b, 1);  // PCM
    put16(b, 1);  // mono
    put32(b, (uint32_t)s.rate);
    put32(b, (uint32_t)s.rate * 2);
    put16(b, 2);
    put16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(b, dataBytes);
    for (float v : s.data) {
        long q = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
        put16(b, (uint32_t)(int16_t)q);
    }
    return b;
}

bool MakeSounds(const Description& desc, const std::string& gameDir, std::vector<std::string>& errors) {
    size_t before = errors.size();
    for (const SoundEntry& e : desc.sounds) {
        Samples s;
        if (!SynthesiseSound(e, s, errors)) continue;
        std::string path = HostPath(gameDir, e.name);
        if (!WriteFileBytes(path, EncodeWav(s))) errors.push_back("cannot write " + path);
    }
    return errors.size() == before;
}

}  // namespace assetgen
