/*
 * Synthesises music loops and short effects by adding decaying sine partials into a float buffer.
 * Each effect sizes and zeroes s.data, puts a Bank over it, adds its partials and finally scales
 * the sum to the requested peak, so the levels used before that are only relative. MusicLoop lets
 * notes wrap from the end to the start to make the loop seamless, while the other sounds are cut
 * at the end of the buffer. Melodies are drawn from a generator with a fixed seed per mood, so a
 * mood yields the same tune every time.
 */
#include "music.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace assetgen {

namespace {

constexpr double kTau = 6.283185307179586;

// Scales the buffer so that its loudest sample reaches `peak` in magnitude. A silent or empty
// buffer is left alone, which avoids dividing by zero.
void normalise(Samples& s, double peak) {
    float m = 0;
    for (float v : s.data) m = std::max(m, std::fabs(v));
    if (m > 0)
        for (float& v : s.data) v = (float)(v * peak / m);
}

// Short fades at both ends of a one-shot effect: no click where it starts or is cut.
void fadeEnds(Samples& s, double ms) {
    // At most half the buffer, so the two fades cannot overlap. With n at 0 the loop does not run
    // and nothing is divided.
    size_t n = std::min(s.data.size() / 2, (size_t)(s.rate * ms / 1000.0));
    for (size_t i = 0; i < n; ++i) {
        float g = (float)i / (float)n;
        s.data[i] *= g;
        s.data[s.data.size() - 1 - i] *= g;
    }
}

// MIDI note 69 is 440 Hz and 12 semitones double the frequency, so 81 gives 880. Fractions are
// accepted.
double Hz(double midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Sines summed by rotation (one multiply-add pair per sample and partial) into a buffer
// that wraps around: what rings past the end sounds again at the start.
class Bank {
public:
    // Keeps a reference to `data`, which must outlive the Bank and have its final size before
    // partials are added.
    Bank(std::vector<float>& data, int rate, bool wrap) : d_(data), rate_(rate), wrap_(wrap) {}

    // A partial at f Hz from `start` seconds for `len` seconds; env(t) gives its level.
    template <class Env>
    void partial(double start, double len, double f, Env env) {
        if (f * 2 >= rate_) return;  // above the Nyquist limit it would alias
        size_t n = d_.size();
        long first = std::lround(start * rate_);
        long count = std::lround(len * rate_);
        // `w` is the angle per sample. (c, s) hold the cosine and sine of i * w and start at (1,
        // 0), so the wave begins at zero.
        double w = kTau * f / rate_, cw = std::cos(w), sw = std::sin(w);
        double c = 1, s = 0;
        for (long i = 0; i < count; ++i) {
            long at = first + i;
            if (at >= (long)n) {
                if (!wrap_) break;
                // In a buffer of 1000 samples, position 1005 lands on 5. The modulo also covers
                // partials longer than the whole buffer.
                at %= (long)n;
            }
            if (at >= 0) d_[(size_t)at] += (float)(s * env((double)i / rate_));
            // Angle addition: cos(a+w) and sin(a+w) from the values at a. The new cosine waits in
            // `nc` because the sine line still needs the old one.
            double nc = c * cw - s * sw;
            s = s * cw + c * sw;
            c = nc;
            if ((i & 1023) == 0) {  // keep the rotation on the unit circle
                double m = std::sqrt(c * c + s * s);
                c /= m;
                s /= m;
            }
        }
    }

private:
    std::vector<float>& d_;
    int rate_;
    bool wrap_;
};

// Eased ramp from 0 to 1 with level ends: 0.25 gives about 0.16 and 0.5 gives 0.5. The clamp lets
// callers pass times before or after the ramp.
double Smooth(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3 - 2 * x);
}

// Hammer, strings, damper: bright partials that die away faster, the key released at `dur`.
void Piano(Bank& m, double start, double dur, double midi, double vel) {
    double f = Hz(midi);
    const double tail = 0.25;
    for (int k = 1; k <= 6; ++k) {
        // Stretches the upper partials a little, as stiff strings do: the sixth lies at about 6.03
        // times the fundamental.
        double fk = f * k * std::sqrt(1 + 0.0003 * k * k);
        double amp = vel / std::pow(k, 1.4) * (k == 2 ? 1.3 : 1.0);
        // Decay rate per second, rising with partial number and pitch. At 440 Hz it is about 2.3
        // for the first partial and 5.8 for the sixth.
        double decay = 1.1 + 0.7 * k + f / 900;
        m.partial(start, dur + tail, fk, [=](double t) {
            double a = std::min(1.0, t / 0.005) * std::exp(-t * decay);
            // After the release the level eases to zero exactly where the partial ends, so the cut
            // makes no click.
            if (t > dur) a *= 1 - Smooth((t - dur) / tail);
            return amp * a;
        });
    }
}

// A tuned steel tine: nearly pure, with two high inharmonic partials struck briefly.
void MusicBox(Bank& m, double start, double midi, double vel) {
    double f = Hz(midi);
    // Each row holds frequency ratio, level and decay rate per second.
    const double ratios[][3] = {{1.0, 1.0, 2.2}, {3.01, 0.22, 7}, {5.92, 0.08, 14}};
    for (const auto& r : ratios)
        m.partial(start, 2.2, f * r[0], [=](double t) {
            // There is no release: a note rings for 2.2 seconds whatever the rhythm, and the last
            // 0.3 fade it to zero.
            return vel * r[1] * std::min(1.0, t / 0.002) * std::exp(-t * r[2]) * (1 - Smooth((t - 1.9) / 0.3));
        });
}

// Light strings: two slightly detuned voices swelling in and out, a slow vibrato on top.
void Strings(Bank& m, double start, double dur, double midi, double vel) {
    double f = Hz(midi);
    // The attack takes at most half the note, so short notes still reach full level before their
    // release: 0.2 seconds gives an attack of 0.1.
    const double attack = std::min(0.45, dur / 2), release = 0.6;
    for (double detune : {-0.0025, 0.0025})
        for (int k = 1; k <= 5; ++k) {
            double amp = vel * 0.5 / k;
            m.partial(start, dur + release, f * k * (1 + detune), [=](double t) {
                double a = Smooth(t / attack);
                if (t > dur) a *= 1 - Smooth((t - dur) / release);
                // The wobble changes the level by 6 percent, 5.2 times a second; the pitch stays
                // fixed.
                return amp * a * (1 + 0.06 * std::sin(kTau * 5.2 * t));
            });
        }
}

void Bass(Bank& m, double start, double dur, double midi, double vel) {
    double f = Hz(midi);
    for (int k = 1; k <= 2; ++k)
        m.partial(start, dur + 0.2, f * k, [=](double t) {
            double a = std::min(1.0, t / 0.02) * std::exp(-t * 0.9);
            if (t > dur) a *= 1 - Smooth((t - dur) / 0.2);
            return vel / (k * k) * a;
        });
}

struct Chord {
    int root;  // midi note of the root in the bass octave
    bool minor;
};

// MoodFor fills this by position, so a field added or moved here means changing the rows there
// too.
struct Mood {
    double bpm;
    int key;     // midi of the tonic
    bool minor;  // scale of the melody
    std::vector<Chord> chords;  // one per bar
    enum { PianoArp, BoxArp, StringPad, PulseLow } accompaniment;
    enum { PianoLead, BoxLead, StringLead } lead;
    uint32_t seed;
};

// Returns false and leaves `out` alone for an unknown name. The number of chords sets the loop's
// length: morning has 8 bars of 4 beats at 88 bpm, about 21.8 seconds.
bool MoodFor(const std::string& name, Mood& out) {
    // Roots: C3 = 48.
    if (name == "morning")
        out = {88, 72, false, {{48, 0}, {55, 0}, {57, 1}, {53, 0}, {48, 0}, {55, 0}, {53, 0}, {55, 0}},
               Mood::PianoArp, Mood::BoxLead, 3};
    else if (name == "day")
        out = {100, 65, false, {{53, 0}, {48, 0}, {50, 1}, {46, 0}, {53, 0}, {48, 0}, {46, 0}, {48, 0}},
               Mood::PianoArp, Mood::PianoLead, 7};
    else if (name == "evening")
        out = {72, 74, false, {{50, 0}, {47, 1}, {43, 0}, {45, 0}, {50, 0}, {47, 1}, {43, 0}, {45, 0}},
               Mood::StringPad, Mood::PianoLead, 11};
    else if (name == "night")
        out = {66, 69, true, {{45, 1}, {41, 0}, {48, 0}, {43, 0}, {45, 1}, {41, 0}, {52, 0}, {45, 1}},
               Mood::StringPad, Mood::BoxLead, 5};
    else if (name == "tension")
        out = {96, 62, true, {{50, 1}, {46, 0}, {43, 1}, {45, 0}, {50, 1}, {46, 0}, {43, 1}, {45, 0}},
               Mood::PulseLow, Mood::PianoLead, 13};
    else if (name == "tenderness")
        out = {70, 63, false, {{51, 0}, {48, 1}, {44, 0}, {46, 0}, {51, 0}, {48, 1}, {44, 0}, {46, 0}},
               Mood::StringPad, Mood::StringLead, 17};
    // The heroines' themes.
    else if (name == "peach")  // 孟小桃: a bouncing music box over a bright piano
        out = {112, 72, false, {{48, 0}, {57, 1}, {53, 0}, {55, 0}, {48, 0}, {57, 1}, {50, 1}, {55, 0}},
               Mood::PianoArp, Mood::BoxLead, 23};
    else if (name == "circuit")  // 夏蓝: a steady low pulse, a clear piano line
        out = {84, 64, true, {{52, 1}, {48, 0}, {55, 0}, {50, 0}, {52, 1}, {48, 0}, {50, 0}, {47, 0}},
               Mood::PulseLow, Mood::PianoLead, 29};
    else if (name == "canvas")  // Emily: light and wide, strings under a skipping piano
        out = {104, 67, false, {{55, 0}, {52, 1}, {48, 0}, {50, 0}, {55, 0}, {52, 1}, {48, 0}, {50, 0}},
               Mood::StringPad, Mood::PianoLead, 31};
    else if (name == "starlight")  // 小魔女: a music box in a minor key, slow and curious
        out = {76, 69, true, {{45, 1}, {50, 1}, {41, 0}, {52, 0}, {45, 1}, {50, 1}, {43, 0}, {52, 0}},
               Mood::BoxArp, Mood::BoxLead, 37};
    else return false;
    return true;
}

// Linear congruential generator; unsigned 32-bit wraparound is part of the arithmetic. Changing
// its constants or the number of draws changes the tunes.
struct Rng {
    uint32_t s;
    uint32_t next() { return s = s * 1664525u + 1013904223u; }
    // The low bits of such a generator repeat in short cycles, so the lowest 8 are dropped. Gives
    // 0 to n - 1; `n` must be positive.
    int below(int n) { return (int)((next() >> 8) % (uint32_t)n); }
};

// The scale degree nearest to `midi` that belongs to the chord, for the strong beats.
int NearestChordTone(int midi, const Chord& c) {
    // Tries offsets from -6 to 6. The strict comparison keeps the lower note on a tie: 74 over a C
    // major chord is two away from both 72 and 76 and becomes 72. Chord tones lie at most 5
    // semitones apart, so one is always found.
    int best = midi, bestDist = 99;
    for (int d = -6; d <= 6; ++d) {
        int rel = ((midi + d - c.root) % 12 + 12) % 12;
        bool tone = rel == 0 || rel == 7 || rel == (c.minor ? 3 : 4);
        if (tone && std::abs(d) < bestDist) best = midi + d, bestDist = std::abs(d);
    }
    return best;
}

int ScaleStep(int midi, int key, bool minor, int steps) {
    static const int major[] = {0, 2, 4, 5, 7, 9, 11}, minorScale[] = {0, 2, 3, 5, 7, 8, 10};
    const int* sc = minor ? minorScale : major;
    // Snap to the scale, then walk.
    int rel = ((midi - key) % 12 + 12) % 12, oct = (int)std::floor((midi - key) / 12.0), deg = 0;
    for (int i = 0; i < 7; ++i)
        if (sc[i] <= rel) deg = i;
    // A note between two degrees counts as the lower one. With key 60 in major, 66 sits on degree
    // 3 (65), and two steps up lead to degree 5, which is 69.
    deg += steps;
    // floor, not integer division, so that steps below the tonic drop an octave: degree -1 becomes
    // degree 6 one octave down.
    oct += (int)std::floor(deg / 7.0);
    deg = ((deg % 7) + 7) % 7;
    return key + 12 * oct + sc[deg];
}

}  // namespace

void MusicLoop(Params& p, Samples& s) {
    Mood mood;
    std::string name = p.str("mood");
    if (!MoodFor(name, mood)) {
        p.error("mood=" + name + " is not morning, day, evening, night, tension, tenderness, peach, circuit, canvas or starlight");
        // The error is already recorded; this one-bar mood just lets the rest of the function run.
        mood = {80, 60, false, {{48, 0}}, Mood::PianoArp, Mood::PianoLead, 1};
    }
    const double beat = 60.0 / mood.bpm, bar = 4 * beat;
    const int bars = (int)mood.chords.size();
    // The buffer holds a whole number of bars, so the repeat falls on the beat.
    s.data.assign((size_t)std::lround(bars * bar * s.rate), 0.0f);
    Bank m(s.data, s.rate, true);
    Rng rng{mood.seed};

    // Rhythms of one bar in eighths (0 = rest), picked per bar.
    static const int rhythms[][8] = {{2, 1, 1, 2, 2, 0, 0, 0}, {3, 1, 2, 2, 0, 0, 0, 0}, {1, 1, 2, 1, 1, 2, 0, 0},
                                     {4, 2, 2, 0, 0, 0, 0, 0}, {2, 2, 1, 1, 2, 0, 0, 0}};
    // Carried from bar to bar, so each melody note steps on from the one before it.
    int melody = mood.key;
    for (int b = 0; b < bars; ++b) {
        const Chord& c = mood.chords[b];
        double t0 = b * bar;
        int third = c.minor ? 3 : 4;
        // Accompaniment.
        switch (mood.accompaniment) {
            case Mood::PianoArp: {
                // Semitones above the root, one octave up. For a C major chord on 48 the bar plays
                // 60, 67, 72, 76, 72, 67, 72, 67.
                const int pattern[] = {0, 7, 12, third + 12, 12, 7, 0 + 12, 7};
                for (int i = 0; i < 8; ++i) Piano(m, t0 + i * beat / 2, beat * 0.9, c.root + 12 + pattern[i], 0.12);
                break;
            }
            case Mood::BoxArp:
                for (int i = 0; i < 4; ++i) MusicBox(m, t0 + i * beat, c.root + 24 + (i % 2 ? 7 : third), 0.1);
                break;
            case Mood::StringPad:
                for (int tone : {0, third, 7}) Strings(m, t0, bar * 0.98, c.root + 12 + tone, 0.07);
                Piano(m, t0, beat * 2, c.root + 12, 0.08);
                Piano(m, t0 + beat * 2, beat * 2, c.root + 19, 0.06);
                break;
            case Mood::PulseLow:
                for (int i = 0; i < 8; ++i) Strings(m, t0 + i * beat / 2, beat * 0.35, c.root + (i % 2 ? 12 : 0), 0.09);
                Strings(m, t0, bar * 0.98, c.root + 12 + third, 0.05);
                break;
        }
        Bass(m, t0, bar * 0.9, c.root - 12, 0.22);

        // Melody: steps through the scale, chord tones on the strong beats, home at the end.
        const int* rhythm = rhythms[rng.below(5)];
        double t = t0;
        bool lastBar = b == bars - 1;
        // Each rhythm row adds up to eight eighths, so its notes fill the bar exactly; the first 0
        // ends the row.
        for (int i = 0; i < 8 && rhythm[i]; ++i) {
            double len = rhythm[i] * beat / 2;
            // True on the first and third beat. The added 1e-9 catches sums that rounding leaves
            // just below a multiple of two beats, where fmod would return nearly two beats instead
            // of almost zero.
            bool strong = std::fmod(t - t0 + 1e-9, beat * 2) < 1e-6;
            int step = rng.below(5) - 2;
            melody = ScaleStep(melody, mood.key, mood.minor, step);
            if (strong) melody = NearestChordTone(melody, c);
            // Comes after the chord snap, which can push the note out of range. Both limits, a
            // fourth below and an octave above the tonic, belong to the scale.
            melody = std::clamp(melody, mood.key - 5, mood.key + 12);
            // The last note of the loop is the tonic. Testing i + 1 == 8 first avoids reading past
            // the row.
            if (lastBar && (i + 1 == 8 || !rhythm[i + 1])) melody = mood.key;
            switch (mood.lead) {
                case Mood::PianoLead: Piano(m, t, len * 0.95, melody, 0.3); break;
                case Mood::BoxLead: MusicBox(m, t, melody + 12, 0.3); break;
                case Mood::StringLead: Strings(m, t, len * 0.95, melody, 0.16); break;
            }
            t += len;
        }
    }
    normalise(s, p.num("gain", 0.4));
}

void DoorBell(Params& p, Samples& s) {
    double f = p.num("freq", 1568), ms = p.num("ms", 1400);
    s.data.assign((size_t)(s.rate * ms / 1000), 0.0f);
    Bank m(s.data, s.rate, false);
    const double partials[][3] = {{1.0, 1.0, 3.5}, {2.76, 0.45, 6}, {5.40, 0.2, 11}, {8.93, 0.08, 18}};
    // Start in seconds and level of each strike. The start also raises the pitch slightly, by 0.34
    // percent for the last one.
    const double strikes[][2] = {{0, 1.0}, {0.11, 0.7}, {0.2, 0.55}, {0.34, 0.35}};
    for (const auto& st : strikes)
        for (const auto& pt : partials)
            m.partial(st[0], ms / 1000 - st[0], f * pt[0] * (1 + st[0] * 0.01), [=](double t) {
                return st[1] * pt[1] * std::min(1.0, t / 0.002) * std::exp(-t * pt[2]);
            });
    // Fade before normalising, so that the peak is measured on the final shape.
    fadeEnds(s, 30);
    normalise(s, p.num("gain", 0.4));
}

void BellTower(Params& p, Samples& s) {
    double f = p.num("freq", 196), ms = p.num("ms", 6000);
    int strikes = (int)p.num("strikes", 2);
    s.data.assign((size_t)(s.rate * ms / 1000), 0.0f);
    Bank m(s.data, s.rate, false);
    // A church bell's partials: hum, prime, tierce, quint, nominal and above.
    const double partials[][3] = {{0.5, 0.6, 0.35}, {1.0, 0.8, 0.6}, {1.19, 0.5, 0.8}, {1.5, 0.3, 1.0},
                                  {2.0, 0.55, 1.2}, {2.51, 0.2, 1.8}, {2.66, 0.18, 2.0}, {3.01, 0.12, 2.6}};
    for (int k = 0; k < strikes; ++k) {
        // Strikes are 2.2 seconds apart. One that would start after the end gets a negative length
        // and adds nothing: 6000 ms has room for three.
        double start = k * 2.2;
        for (const auto& pt : partials)
            m.partial(start, ms / 1000 - start, f * pt[0], [=](double t) {
                double beat = 1 + 0.15 * std::sin(kTau * 1.3 * t);  // the slow warble of a big bell
                return pt[1] * std::min(1.0, t / 0.004) * std::exp(-t * pt[2]) * beat;
            });
    }
    fadeEnds(s, 120);
    normalise(s, p.num("gain", 0.45));
}

void PhoneVibrate(Params& p, Samples& s) {
    double f = p.num("freq", 160), ms = p.num("ms", 1400);
    int pulses = (int)p.num("pulses", 2);
    s.data.assign((size_t)(s.rate * ms / 1000), 0.0f);
    Bank m(s.data, s.rate, false);
    double each = ms / 1000 / pulses;
    for (int k = 0; k < pulses; ++k)
        for (int h = 1; h <= 7; h += 2) {
            // Odd harmonics at 1/h are the start of a square wave, which gives the buzz.
            double amp = 1.0 / h;
            // Each pulse sounds for 60 percent of its slot: with the defaults, 0.42 seconds on and
            // 0.28 silent.
            double on = each * 0.6;
            m.partial(k * each, on, f * h, [=](double t) {
                // Each pulse fades in and out on its own, so this effect needs no fadeEnds.
                double a = Smooth(t / 0.02) * (1 - Smooth((t - on + 0.03) / 0.03));
                return amp * a * (0.7 + 0.3 * std::sin(kTau * 31 * t));  // the rattle on the table
            });
        }
    normalise(s, p.num("gain", 0.35));
}

void Sparkle(Params& p, Samples& s) {
    double f = p.num("freq", 1318), ms = p.num("ms", 1100);
    s.data.assign((size_t)(s.rate * ms / 1000), 0.0f);
    Bank m(s.data, s.rate, false);
    // Semitones of a major chord climbing two octaves, so the last note has four times the base
    // frequency.
    const int steps[] = {0, 4, 7, 12, 16, 19, 24};
    for (int i = 0; i < 7; ++i) {
        // Notes enter 0.07 seconds apart and get softer: the seventh starts at 0.42 seconds with
        // level 0.52.
        double start = i * 0.07, fi = f * std::pow(2.0, steps[i] / 12.0), vel = 1.0 - i * 0.08;
        for (const auto& pt : {std::pair{1.0, 1.0}, std::pair{2.76, 0.25}})
            m.partial(start, ms / 1000 - start, fi * pt.first, [=](double t) {
                return vel * pt.second * std::min(1.0, t / 0.002) * std::exp(-t * (7 + pt.first * 3));
            });
    }
    fadeEnds(s, 20);
    normalise(s, p.num("gain", 0.35));
}

}  // namespace assetgen
