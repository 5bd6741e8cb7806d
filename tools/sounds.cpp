// tools/sounds.cpp: synthesises the three sound clips as PCM WAV files.
// Single-threaded. Every clip is made at the device's 44100 Hz: SDL 1.2 doubles a lower
// rate by repeating samples, which leaves an image tone near 20 kHz. Two are mono, so
// the game's converter still makes them stereo. No partial lies above 16 kHz.
#include "makers.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

struct Clip {
    int rate;
    int channels;
    std::vector<double> left, right;  // -1..1, right unused for mono
};

void put_u32(std::FILE* f, uint32_t v) {
    unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    std::fwrite(b, 1, 4, f);
}

void put_u16(std::FILE* f, uint16_t v) {
    unsigned char b[2] = {uint8_t(v), uint8_t(v >> 8)};
    std::fwrite(b, 1, 2, f);
}

int16_t to_sample(double v) {
    v = std::fmax(-1.0, std::fmin(1.0, v));
    return int16_t(std::lround(v * 32767.0));
}

bool write_wav(const Clip& clip, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    uint32_t frames = uint32_t(clip.left.size());
    uint32_t block = uint32_t(clip.channels) * 2;
    uint32_t data_bytes = frames * block;
    std::fwrite("RIFF", 1, 4, f);
    put_u32(f, 36 + data_bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put_u32(f, 16);
    put_u16(f, 1);  // PCM
    put_u16(f, uint16_t(clip.channels));
    put_u32(f, uint32_t(clip.rate));
    put_u32(f, uint32_t(clip.rate) * block);
    put_u16(f, uint16_t(block));
    put_u16(f, 16);
    std::fwrite("data", 1, 4, f);
    put_u32(f, data_bytes);
    for (uint32_t i = 0; i < frames; ++i) {
        put_u16(f, uint16_t(to_sample(clip.left[i])));
        if (clip.channels == 2) put_u16(f, uint16_t(to_sample(clip.right[i])));
    }
    return std::fclose(f) == 0;
}

// The rise and fall of a note that lasts `length` seconds: raised-cosine ramps of
// `attack` and `release` seconds at its ends, so that it neither starts nor stops with a
// jump (each would be a click, a broadband line on a spectrogram). Zero outside the note.
double ramps(double t, double length, double attack, double release) {
    if (t <= 0 || t >= length) return 0;
    double e = 1;
    if (t < attack) e *= 0.5 - 0.5 * std::cos(M_PI * t / attack);
    if (length - t < release) e *= 0.5 - 0.5 * std::cos(M_PI * (length - t) / release);
    return e;
}

const double note_attack = 0.005, note_release = 0.008;

// A bell-like note of `length` seconds: a sine with a touch of its octave and twelfth,
// an exponential fade, short ramps at both ends.
double bell(double t, double freq, double decay, double length) {
    if (t <= 0 || t >= length) return 0;
    double tone = std::sin(2 * M_PI * freq * t) + 0.25 * std::sin(2 * M_PI * 2 * freq * t) +
                  0.08 * std::sin(2 * M_PI * 3 * freq * t);
    return ramps(t, length, note_attack, note_release) * std::exp(-t * decay) * tone / 1.33;
}

// The last few milliseconds of every clip are silent, so the mixer's jump back to
// silence is a step of zero.
const double clip_silence = 0.004;

Clip round_start() {
    // A rising major arpeggio, each note panned a little further right; every note rings
    // until just before the clip ends.
    Clip c{44100, 2, {}, {}};
    const double length = 0.8;
    const double notes[4] = {1046.5, 1318.5, 1568.0, 2093.0};
    int frames = int(length * c.rate);
    for (int i = 0; i < frames; ++i) {
        double t = double(i) / c.rate, l = 0, r = 0;
        for (int n = 0; n < 4; ++n) {
            const double start = 0.085 * n;
            double v = bell(t - start, notes[n], 6.5, length - clip_silence - start);
            double pan = 0.2 + 0.2 * n;
            l += v * (1 - pan);
            r += v * pan;
        }
        c.left.push_back(l);
        c.right.push_back(r);
    }
    return c;
}

Clip good_choice() {
    // Two clear notes a fifth apart.
    Clip c{44100, 1, {}, {}};
    const double length = 0.4, second = 0.07;
    int frames = int(length * c.rate);
    for (int i = 0; i < frames; ++i) {
        double t = double(i) / c.rate;
        double v = bell(t, 1318.5, 11, length - clip_silence) +
                   bell(t - second, 1975.5, 9, length - clip_silence - second);
        c.left.push_back(v);
    }
    return c;
}

Clip bad_choice() {
    // A soft low tone that sags in pitch: gentle, so a failed swap is not a scolding.
    Clip c{44100, 1, {}, {}};
    const double length = 0.32;
    int frames = int(length * c.rate);
    double phase = 0;
    for (int i = 0; i < frames; ++i) {
        double t = double(i) / c.rate;
        double freq = 330.0 - 120.0 * (t / length);
        double env = ramps(t, length - clip_silence, 0.03, 0.03) * std::exp(-t * 5.0);
        // Overtones, so small speakers that hardly move at these pitches still carry it.
        c.left.push_back(
            env * (std::sin(phase) + 0.35 * std::sin(2 * phase) + 0.15 * std::sin(3 * phase)));
        phase += 2 * M_PI * freq / c.rate;
    }
    return c;
}

// The A-weighting curve (the ear's lesser hearing of low and very high pitches) as a
// chain of first-order filters from its corner frequencies, by the bilinear transform.
// Its gain is left unscaled: only the ratio between clips is used.
std::vector<double> a_weighted(const std::vector<double>& in, int rate) {
    struct Stage {
        double hz;
        bool high_pass;
    };
    const Stage stages[] = {{20.598997, true}, {20.598997, true},  {107.65265, true},
                            {737.86223, true}, {12194.217, false}, {12194.217, false}};
    std::vector<double> out = in;
    for (const Stage& s : stages) {
        const double w = 2 * M_PI * s.hz, k = 2.0 * rate;
        const double pole = (k - w) / (k + w);
        const double b = s.high_pass ? k / (k + w) : w / (k + w);
        double x1 = 0, y1 = 0;
        for (double& v : out) {
            const double x = v;
            v = b * (s.high_pass ? x - x1 : x + x1) + pole * y1;
            x1 = x;
            y1 = v;
        }
    }
    return out;
}

// Loudness as the ear takes a short clip: the strongest 50 ms of it, A-weighted, as RMS.
// Weighted, a low clip is not taken for louder than it sounds.
double loudness(const Clip& c) {
    const size_t window = size_t(c.rate / 20);
    const std::vector<double> left = a_weighted(c.left, c.rate);
    const std::vector<double> right = c.channels == 2 ? a_weighted(c.right, c.rate) : left;
    double best = 0, sum = 0;
    std::vector<double> power(left.size());
    for (size_t i = 0; i < left.size(); ++i)
        power[i] = (left[i] * left[i] + right[i] * right[i]) / 2;
    for (size_t i = 0; i < power.size(); ++i) {
        sum += power[i];
        if (i >= window) sum -= power[i - window];
        best = std::fmax(best, sum / double(window));
    }
    return std::sqrt(best);
}

double peak(const Clip& c) {
    double p = 0;
    for (double v : c.left) p = std::fmax(p, std::fabs(v));
    for (double v : c.right) p = std::fmax(p, std::fabs(v));
    return p;
}

void scale(Clip& c, double gain) {
    for (double& v : c.left) v *= gain;
    for (double& v : c.right) v *= gain;
}

}  // namespace

bool make_sounds(const std::string& root) {
    Clip round = round_start(), bad = bad_choice(), good = good_choice();
    // All three at one A-weighted loudness, the highest at which none peaks above -1 dBFS
    // (with a little room for the rounding to 16 bits). Two at once fit because the mixer
    // adds each at half its level.
    const double ceiling = std::pow(10.0, -1.0 / 20) * 0.995;
    double level = 1e9;
    for (const Clip* c : {&round, &bad, &good})
        level = std::fmin(level, ceiling * loudness(*c) / peak(*c));
    for (Clip* c : {&round, &bad, &good}) scale(*c, level / loudness(*c));
    bool ok = write_wav(round, root + "sounds/sound_roundstart.wav");
    ok = write_wav(bad, root + "sounds/sound_badchoice.wav") && ok;
    ok = write_wav(good, root + "sounds/sound_goodchoice.wav") && ok;
    return ok;
}
