// tools/sounds.cpp: synthesises the three sound clips as PCM WAV files.
// Single-threaded. Two clips are 22050 Hz mono so the game's converter has work to do.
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

// A bell-like note: a sine with a touch of its octave, a 4 ms attack and an exponential fade.
double bell(double t, double freq, double decay) {
    if (t < 0) return 0;
    double attack = std::fmin(1.0, t / 0.004);
    double tone = std::sin(2 * M_PI * freq * t) + 0.25 * std::sin(2 * M_PI * 2 * freq * t) +
                  0.08 * std::sin(2 * M_PI * 3 * freq * t);
    return attack * std::exp(-t * decay) * tone / 1.33;
}

// Ramps the last few milliseconds to zero so no clip ends with a click.
double tail(double t, double length) {
    return std::fmin(1.0, (length - t) / 0.02);
}

Clip round_start() {
    // A rising major arpeggio, each note panned a little further right.
    Clip c{44100, 2, {}, {}};
    const double length = 0.8;
    const double notes[4] = {1046.5, 1318.5, 1568.0, 2093.0};
    int frames = int(length * c.rate);
    for (int i = 0; i < frames; ++i) {
        double t = double(i) / c.rate, l = 0, r = 0;
        for (int n = 0; n < 4; ++n) {
            double v = 0.3 * bell(t - 0.085 * n, notes[n], 6.5);
            double pan = 0.2 + 0.2 * n;
            l += v * (1 - pan) * 1.4;
            r += v * pan * 1.4;
        }
        c.left.push_back(l * tail(t, length));
        c.right.push_back(r * tail(t, length));
    }
    return c;
}

Clip good_choice() {
    // Two clear notes a fifth apart.
    Clip c{22050, 1, {}, {}};
    const double length = 0.4;
    int frames = int(length * c.rate);
    for (int i = 0; i < frames; ++i) {
        double t = double(i) / c.rate;
        double v = 0.4 * bell(t, 1318.5, 11) + 0.4 * bell(t - 0.07, 1975.5, 9);
        c.left.push_back(v * tail(t, length));
    }
    return c;
}

Clip bad_choice() {
    // A soft low tone that sags in pitch: gentle, so a failed swap is not a scolding.
    Clip c{22050, 1, {}, {}};
    const double length = 0.32;
    int frames = int(length * c.rate);
    double phase = 0;
    for (int i = 0; i < frames; ++i) {
        double t = double(i) / c.rate;
        double freq = 220.0 - 80.0 * (t / length);
        phase += 2 * M_PI * freq / c.rate;
        double env = std::fmin(1.0, t / 0.03) * std::exp(-t * 5.0);
        double v = 0.4 * env * (std::sin(phase) + 0.2 * std::sin(2 * phase));
        c.left.push_back(v * tail(t, length));
    }
    return c;
}

}  // namespace

bool make_sounds(const std::string& root) {
    bool ok = write_wav(round_start(), root + "sounds/sound_roundstart.wav");
    ok = write_wav(bad_choice(), root + "sounds/sound_badchoice.wav") && ok;
    ok = write_wav(good_choice(), root + "sounds/sound_goodchoice.wav") && ok;
    return ok;
}
