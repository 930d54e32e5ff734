/*
 * Synthesises sound effects from named recipes and writes them as WAV files. MakeSounds takes the
 * description's entries one by one; SynthesiseSound finds the recipe, sets the sample rate and
 * runs it, and EncodeWav turns the floats into bytes. The recipes written here share one order:
 * size the buffer, add the voices sample by sample, fade the ends, then scale to the wanted peak.
 * Levels inside a recipe are therefore relative to each other, and gain alone sets the final
 * loudness.
 */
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
    // A fixed start value, and a fresh Noise in each recipe that needs one, keep a sound
    // independent of which others were made before it. Adding or moving a call to next() changes
    // all the noise after it.
    uint32_t state = 0x2545F491u;
    float next() {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits give a value from -1 up to just under 1: 0 becomes -1 and 8388608
        // becomes 0. The low bits of such a generator repeat quickly, so they are dropped.
        return (float)((state >> 8) / 8388608.0 - 1.0);
    }
};

// Needs s.rate set beforehand. 120 ms at 22050 gives 2646 samples, and at least one sample is made
// however small ms is.
void resize(Samples& s, double ms) { s.data.assign((size_t)std::max(1.0, s.rate * ms / 1000.0), 0.0f); }

// Short fades at both ends: no click where the sound starts or is cut.
void fadeEnds(Samples& s, double ms) {
    // Half the length is the limit, so the two fades never overlap. When n is 0 the loop does not
    // run and nothing is divided by it.
    size_t n = std::min(s.data.size() / 2, (size_t)(s.rate * ms / 1000.0));
    for (size_t i = 0; i < n; ++i) {
        float g = (float)i / (float)n;
        s.data[i] *= g;
        s.data[s.data.size() - 1 - i] *= g;
    }
}

// Runs after the fades, which can lower the loudest sample. With a peak of 0.35 and a loudest
// sample of 1.4, all are multiplied by 0.25; silence stays as it is, avoiding a division by zero.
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
    // At the default 1760 Hz the top partial lies at 9504 Hz, below the 11025 Hz that a rate of
    // 22050 can hold. A freq above about 2041 would fold it back as a false lower tone.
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
        // The tick lasts about 44 samples at 22050, falling in a straight line to nothing.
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
        // With the default gap the second step starts at about sample 6615. Steps are added to the
        // buffer, so a gap under the 0.25 s step length overlaps them, and a step starting past
        // the end adds nothing.
        size_t start = (size_t)(k * gap * s.rate);
        double level = k % 2 ? 0.8 : 1.0;
        double lp = 0;
        for (size_t i = start; i < s.data.size(); ++i) {
            double t = (double)(i - start) / s.rate;
            if (t > 0.25) break;
            double env = std::min(1.0, t / 0.004) * std::exp(-t * 28);
            lp += 0.12 * (noise.next() - lp);  // about 450 Hz at 22 kHz
            // The pitch falls as t grows: the phase (95 - 30t)t gives 95 - 60t Hz, so 95 Hz at the
            // start and 80 Hz at 0.25 s.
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
        // The sum can reach 1.8, beyond the sample range, until normalise brings it down.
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


// Rain: a bed of soft filtered noise with many small drops ticking on a roof or an umbrella.
void rain(Params& p, Samples& s) {
    double ms = p.num("ms", 4000), drops = p.num("drops", 40);  // drops per second
    resize(s, ms);
    Noise noise;
    double lp = 0, hp = 0;
    for (size_t i = 0; i < s.data.size(); ++i) {
        double n = noise.next();
        lp += 0.25 * (n - lp);
        hp = n - lp;  // the hiss above the bed
        s.data[i] = (float)(0.5 * lp + 0.12 * hp);
    }
    // Defaults give 40 * 4000 / 1000 = 160 drops. They are placed after the bed is finished, so
    // they draw on the noise that follows it.
    size_t count = (size_t)(drops * ms / 1000);
    for (size_t k = 0; k < count; ++k) {
        // Noise scaled by 0.5 and shifted by 0.5 runs from 0 to just under 1, which keeps the
        // index inside the buffer. The same mapping gives pitches of 1800 to 3400 Hz and levels of
        // 0.3 to 0.7.
        size_t at = (size_t)((noise.next() * 0.5 + 0.5) * (double)(s.data.size() - 1));
        double f = 1800 + 1600 * (noise.next() * 0.5 + 0.5), level = 0.3 + 0.4 * (noise.next() * 0.5 + 0.5);
        for (size_t i = at; i < s.data.size(); ++i) {
            double t = (double)(i - at) / s.rate;
            if (t > 0.03) break;
            s.data[i] += (float)(level * std::exp(-t * 220) * std::sin(kTau * f * t));
        }
    }
    fadeEnds(s, 300);
    normalise(s, p.num("gain", 0.35));
}

// Waves: low noise swelling and falling back a few times, each wave breaking into a hiss.
void waves(Params& p, Samples& s) {
    double ms = p.num("ms", 6000), period = p.num("period_ms", 3000) / 1000.0;
    resize(s, ms);
    Noise noise;
    double lp = 0, lp2 = 0;
    for (size_t i = 0; i < s.data.size(); ++i) {
        double t = (double)i / s.rate;
        // Position within the current wave, from 0 to just under 1. The swell is zero where waves
        // meet, so the jump back to 0 is not heard.
        double phase = std::fmod(t, period) / period;
        double swell = std::pow(std::sin((kTau / 2) * phase), 2);  // rise and fall of one wave
        double n = noise.next();
        lp += 0.03 * (n - lp);
        lp2 += 0.3 * (n - lp2);
        // The hiss peaks at phase 0.525, just after the swell's top at 0.5, and its half sine is
        // zero at both limits, so it enters and leaves without a step.
        double crest = phase > 0.35 && phase < 0.7 ? std::sin((kTau / 2) * (phase - 0.35) / 0.35) : 0;
        s.data[i] = (float)(swell * 3.0 * lp + 0.25 * crest * lp2);
    }
    fadeEnds(s, 400);
    normalise(s, p.num("gain", 0.35));
}

// A cafe: a murmur of voices (noise shaped by slow syllable envelopes) and now and then a cup
// set down on its saucer.
void cafe(Params& p, Samples& s) {
    double ms = p.num("ms", 5000), cups = p.num("cups", 3);
    resize(s, ms);
    Noise noise;
    double bp1 = 0, bp2 = 0;
    for (size_t i = 0; i < s.data.size(); ++i) {
        double t = (double)i / s.rate;
        // The envelope stays between 0.1 and 1.0, so the murmur never falls silent or changes
        // sign.
        double talk = 0.55 + 0.25 * std::sin(kTau * 3.1 * t) * std::sin(kTau * 0.7 * t) + 0.2 * std::sin(kTau * 4.3 * t + 1);
        double n = noise.next();
        bp1 += 0.08 * (n - bp1);
        bp2 += 0.08 * (bp1 - bp2);
        // The difference of two low-passes keeps a middle band: the slow rumble is in both and
        // cancels, the hiss is in neither.
        s.data[i] = (float)(talk * 4.0 * (bp1 - bp2));
    }
    for (int k = 0; k < (int)cups; ++k) {
        // Cups are spread from 15% to 85% of the length: three in 5 s fall near 0.75, 2.5 and 4.25
        // s. The max keeps the divisor at 1 or more, so a single cup lands at 15%.
        size_t at = (size_t)(s.data.size() * (0.15 + 0.7 * k / std::max(1.0, cups - 1 + 0.001)));
        if (at >= s.data.size()) continue;
        for (size_t i = at; i < s.data.size(); ++i) {
            double t = (double)(i - at) / s.rate;
            if (t > 0.4) break;
            double e = std::exp(-t * 18);
            s.data[i] += (float)(0.5 * e * (std::sin(kTau * 2350 * t) + 0.6 * std::sin(kTau * 3710 * t) + 0.3 * std::sin(kTau * 5200 * t)));
        }
    }
    fadeEnds(s, 250);
    normalise(s, p.num("gain", 0.3));
}

// A wooden door: the latch's click, a short creak sliding up and the soft thud as it closes.
void door(Params& p, Samples& s) {
    double ms = p.num("ms", 1200);
    resize(s, ms);
    Noise noise;
    double phase = 0, lp = 0;
    for (size_t i = 0; i < s.data.size(); ++i) {
        double t = (double)i / s.rate;
        double v = 0;
        if (t < 0.01) v += noise.next() * (1 - t / 0.01) * 0.6;  // latch
        if (t > 0.05 && t < 0.6) {  // creak: a rough tone rising in pitch
            double u = (t - 0.05) / 0.55;
            // The phase is summed step by step because the pitch moves from 210 to 370 Hz;
            // multiplying the changing pitch by t would make it rise too far.
            phase += kTau * (210 + 160 * u) / s.rate;
            double rough = std::sin(phase) > 0.3 ? 1.0 : -0.4;
            v += 0.25 * std::sin((kTau / 2) * u) * rough * (0.7 + 0.3 * noise.next());
        }
        // These times are fixed and do not scale with ms, so a sound of 750 ms or less has no
        // thud.
        if (t > 0.75) {  // thud
            double u = t - 0.75;
            lp += 0.1 * (noise.next() - lp);
            v += std::exp(-u * 22) * (std::sin(kTau * 70 * u) + 1.5 * lp);
        }
        s.data[i] = (float)v;
    }
    fadeEnds(s, 8);
    normalise(s, p.num("gain", 0.4));
}

using Recipe = std::function<void(Params&, Samples&)>;

// Keys are the words a description gives in recipe=. The table is built on the first call and
// kept, so iterators into it stay valid.
const std::map<std::string, Recipe>& recipes() {
    static const std::map<std::string, Recipe> table = {
        {"glass_blip", glassBlip}, {"wood_click", woodClick}, {"footsteps", footsteps},
        {"key_tone", keyTone},     {"ringback", ringback},
        {"music", MusicLoop},      {"door_bell", DoorBell},   {"bell_tower", BellTower},
        {"phone_vibrate", PhoneVibrate}, {"sparkle", Sparkle},
        {"rain", rain},            {"waves", waves},          {"cafe", cafe},
        {"door", door},
    };
    return table;
}

// Low byte first, as RIFF files need: 0x1234 is stored as 34 12.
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
    // Must be set before the recipe runs, since the buffer length and the time steps come from it.
    out.rate = (int)p.num("rate", 22050);
    if (out.rate != 22050 && out.rate != 44100) errors.push_back(entry.where + ": rate is 22050 or 44100");
    it->second(p, out);
    // Read after the recipe has run, because it is the recipe that asks for the parameters.
    for (const std::string& e : p.errors()) errors.push_back(entry.where + ": " + entry.name + ": " + e);
    for (const std::string& k : p.unused()) errors.push_back(entry.where + ": " + name + " does not use " + k + "=");
    return errors.size() == before;
}

std::vector<uint8_t> EncodeWav(const Samples& s) {
    std::vector<uint8_t> b;
    uint32_t dataBytes = (uint32_t)s.data.size() * 2;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The size counts what follows this field: 4 bytes of WAVE, 24 of format chunk and 8 of data
    // header, then the samples. For 2646 samples that is 36 + 5292 = 5328.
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
        // Scaling by 32767 keeps both ends within 16 bits: 1 becomes 32767, -1 becomes -32767 and
        // 0.35 becomes 11468.
        long q = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
        put16(b, (uint32_t)(int16_t)q);
    }
    return b;
}

bool MakeSounds(const Description& desc, const std::string& gameDir, std::vector<std::string>& errors) {
    size_t before = errors.size();
    for (const SoundEntry& e : desc.sounds) {
        Samples s;
        // An entry with any message is not written, but the rest still are, so one run reports the
        // problems of all entries.
        if (!SynthesiseSound(e, s, errors)) continue;
        std::string path = HostPath(gameDir, e.name);
        if (!WriteFileBytes(path, EncodeWav(s))) errors.push_back("cannot write " + path);
    }
    return errors.size() == before;
}

}  // namespace assetgen
