// tests/shell/test_sound.cpp: sound clips: loading, conversion, restart and mixing,
// and the device itself through SDL's disk driver in a child process.
// Threads: the test's main thread; SDL's audio thread waits on the audio lock.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>  // environ, pipe, read

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "build_paths.h"
#include "shell/globals.h"
#include "shell/swap_game.h"
#include "support/test_game.h"

namespace {

namespace fs = std::filesystem;

constexpr int buffer_bytes = 4096;  // one callback: 1024 stereo 16-bit frames
constexpr int buffer_samples = buffer_bytes / 2;

// A fresh directory under the system's temporary directory, removed at the end.
class Temp_Dir {
public:
    Temp_Dir() {
        std::string pattern = (fs::temp_directory_path() / "vorlix_sound_XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~Temp_Dir() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

void put_le(std::vector<Uint8>& out, Uint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<Uint8>(value >> (8 * i)));
}

// A PCM WAV file: 44-byte RIFF header, then the sample bytes as given.
void write_wav(const std::string& path, int rate, int bits, int channels,
               const std::vector<Uint8>& data) {
    const int block = bits / 8 * channels;
    std::vector<Uint8> out;
    const char* riff = "RIFF";
    out.insert(out.end(), riff, riff + 4);
    put_le(out, 36 + static_cast<Uint32>(data.size()), 4);
    const char* wave_fmt = "WAVEfmt ";
    out.insert(out.end(), wave_fmt, wave_fmt + 8);
    put_le(out, 16, 4);
    put_le(out, 1, 2);  // PCM
    put_le(out, channels, 2);
    put_le(out, rate, 4);
    put_le(out, rate * block, 4);
    put_le(out, block, 2);
    put_le(out, bits, 2);
    const char* data_tag = "data";
    out.insert(out.end(), data_tag, data_tag + 4);
    put_le(out, static_cast<Uint32>(data.size()), 4);
    out.insert(out.end(), data.begin(), data.end());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

std::vector<Uint8> to_bytes(const std::vector<Sint16>& samples) {
    std::vector<Uint8> out;
    for (Sint16 s : samples) put_le(out, static_cast<Uint16>(s), 2);
    return out;
}

std::vector<Sint16> to_samples(const Uint8* bytes, size_t count) {
    std::vector<Sint16> out(count / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<Sint16>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return out;
}

// Stereo frames in the device's own format, every sample distinct and none zero, even
// at the mixing gain: left 1000 + 2i, right -(1000 + 2i).
std::vector<Sint16> ramp(int frames) {
    std::vector<Sint16> out;
    for (int i = 0; i < frames; ++i) {
        out.push_back(static_cast<Sint16>(1000 + 2 * i));
        out.push_back(static_cast<Sint16>(-(1000 + 2 * i)));
    }
    return out;
}

// A clip's samples as the mixer adds them to silence.
Sint16 heard(int sample) { return static_cast<Sint16>(sample * clip_mix_gain / 65536); }

std::vector<Sint16> heard(const std::vector<Sint16>& samples) {
    std::vector<Sint16> out;
    for (Sint16 s : samples) out.push_back(heard(s));
    return out;
}

std::vector<Sint16> constant(int frames, Sint16 value) {
    return std::vector<Sint16>(2 * static_cast<size_t>(frames), value);
}

std::vector<Sint16> slice(const std::vector<Sint16>& v, size_t from, size_t count) {
    return std::vector<Sint16>(v.begin() + from, v.begin() + from + count);
}

// The one game's clip table, emptied for each test and given back afterwards. The
// test holds the audio lock throughout, so that the device's own callback waits and
// every mix is the test's own call of mix_clips.
class Sound_Clips : public ::testing::Test {
protected:
    void SetUp() override {
        game = test_game();
        SDL_LockAudio();
        saved_count = game->sound_count;
        std::copy(std::begin(game->sounds), std::end(game->sounds), saved);
        saved_on = sounds_on.load();
        game->sound_count = 0;
        sounds_on = 1;
    }

    void TearDown() override {
        for (int i = 0; i < game->sound_count; ++i) SDL_free(game->sounds[i].samples);
        std::copy(std::begin(saved), std::end(saved), game->sounds);
        game->sound_count = saved_count;
        sounds_on = saved_on;
        SDL_UnlockAudio();
    }

    int make(int rate, int bits, int channels, const std::vector<Uint8>& data) {
        const std::string path = dir.file("clip" + std::to_string(files++) + ".wav");
        write_wav(path, rate, bits, channels, data);
        return game->make_sound(path.c_str());
    }

    // A clip already in the device's format.
    int make(const std::vector<Sint16>& samples) { return make(44100, 16, 2, to_bytes(samples)); }

    // One callback's worth, mixed into silence.
    std::vector<Sint16> mix(int bytes = buffer_bytes) {
        std::vector<Uint8> stream(bytes, 0);
        mix_clips(nullptr, stream.data(), bytes);
        return to_samples(stream.data(), stream.size());
    }

    bool idle(int id) const { return game->sounds[id].position == game->sounds[id].length; }

    // Whole buffers, mixed until every clip is idle, after those already heard.
    std::vector<Sint16> mix_until_idle(std::vector<Sint16> heard_so_far = {}) {
        for (;;) {
            bool playing = false;
            for (int i = 0; i < game->sound_count; ++i) playing = playing || !idle(i);
            if (!playing) return heard_so_far;
            const std::vector<Sint16> part = mix();
            heard_so_far.insert(heard_so_far.end(), part.begin(), part.end());
        }
    }

    // `buffers` buffers, mixed.
    std::vector<Sint16> mix_buffers(int buffers) {
        std::vector<Sint16> out;
        for (int b = 0; b < buffers; ++b) {
            const std::vector<Sint16> part = mix();
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }

    Swap_Game* game = nullptr;
    Temp_Dir dir;
    int files = 0;
    int saved_count = 0;
    int saved_on = 0;
    Sound_Clip saved[max_sound_clips];
};

const std::vector<Sint16> silence(buffer_samples, 0);

TEST_F(Sound_Clips, clips_are_idle_and_silent_until_played) {
    const int a = make(ramp(3000));
    const int b = make(constant(500, 7000));
    EXPECT_TRUE(idle(a));
    EXPECT_TRUE(idle(b));
    EXPECT_EQ(mix(), silence);
    EXPECT_EQ(mix(), silence);
}

TEST_F(Sound_Clips, clips_get_ids_in_order_of_making) {
    // Three clips of different lengths tell which entry holds which file.
    EXPECT_EQ(make(ramp(100)), 0);
    EXPECT_EQ(make(ramp(200)), 1);
    EXPECT_EQ(make(ramp(300)), 2);
    EXPECT_EQ(game->sound_count, 3);
    EXPECT_EQ(game->sounds[0].length, 400u);
    EXPECT_EQ(game->sounds[1].length, 800u);
    EXPECT_EQ(game->sounds[2].length, 1200u);
}

TEST_F(Sound_Clips, replaying_a_clip_fades_it_out_then_starts_it_from_its_first_byte) {
    const std::vector<Sint16> clip = ramp(5 * 1024);
    const std::vector<Sint16> once = heard(clip);
    const size_t fade = 2 * restart_fade_frames;  // samples
    const int id = make(clip);
    game->play_sound(id);
    EXPECT_EQ(mix(), slice(once, 0, buffer_samples));
    EXPECT_EQ(mix(), slice(once, buffer_samples, buffer_samples));
    game->play_sound(id);
    std::vector<Sint16> after = mix();
    // The playback goes on, fading towards silence...
    for (size_t i = 0; i < fade; ++i) {
        const Sint16 went_on = once[2 * buffer_samples + i];
        EXPECT_LE(std::abs(after[i]), std::abs(went_on)) << i;
        EXPECT_TRUE(after[i] == 0 || (after[i] > 0) == (went_on > 0)) << i;
    }
    EXPECT_GT(std::abs(after[0]), std::abs(once[2 * buffer_samples]) * 99 / 100);
    EXPECT_LT(std::abs(after[fade - 1]), 5);
    // ...then the clip sounds once from its start, not on top of its earlier play.
    while (after.size() < fade + once.size()) {
        const std::vector<Sint16> part = mix();
        after.insert(after.end(), part.begin(), part.end());
    }
    EXPECT_TRUE(std::equal(once.begin(), once.end(), after.begin() + fade));
    EXPECT_TRUE(idle(id));
}

TEST_F(Sound_Clips, a_replay_of_a_clip_not_sounding_starts_it_at_once) {
    const std::vector<Sint16> clip = ramp(1024);
    const int id = make(clip);
    // Played twice before any mixing: nothing sounds yet, so there is nothing to fade.
    game->play_sound(id);
    game->play_sound(id);
    EXPECT_EQ(mix(), heard(clip));
    EXPECT_TRUE(idle(id));
    // Played to its end, and again.
    game->play_sound(id);
    EXPECT_EQ(mix(), heard(clip));
}

TEST_F(Sound_Clips, replays_during_the_fade_change_nothing) {
    const std::vector<Sint16> clip = ramp(4 * 1024);
    const int id = make(clip);
    std::vector<Sint16> replayed_once, replayed_thrice;
    for (std::vector<Sint16>* heard_now : {&replayed_once, &replayed_thrice}) {
        game->play_sound(id);
        mix();
        game->play_sound(id);
        std::vector<Sint16> part = mix(64 * 4);  // a quarter of the fade
        if (heard_now == &replayed_thrice) {
            game->play_sound(id);
            game->play_sound(id);
        }
        *heard_now = part;
        while (!idle(id)) {
            part = mix();
            heard_now->insert(heard_now->end(), part.begin(), part.end());
        }
    }
    EXPECT_EQ(replayed_once, replayed_thrice);
}

TEST_F(Sound_Clips, a_fade_that_outlasts_the_clip_starts_it_again_at_its_end) {
    // Replayed with 100 frames left: those are faded, then the clip starts over.
    const std::vector<Sint16> clip = ramp(1124);
    const std::vector<Sint16> once = heard(clip);
    const int id = make(clip);
    game->play_sound(id);
    mix();
    game->play_sound(id);
    const std::vector<Sint16> after = mix();
    for (size_t i = 0; i < 200; ++i) EXPECT_LE(std::abs(after[i]), std::abs(once[2048 + i])) << i;
    EXPECT_TRUE(std::equal(after.begin() + 200, after.end(), once.begin()));
}

// Below full scale, whatever the two clips hold; a third is clamped rather than wrapping
// round to the other sign.
TEST_F(Sound_Clips, clips_sounding_together_are_added_at_the_mixing_gain_and_clamped) {
    struct Row {
        std::vector<Sint16> clips;
        Sint16 heard;
    };
    const Row rows[] = {
        {{1000, 2000}, 1498},           {{-1200, 700}, -250},
        {{32767, 32767}, 32766},        {{-32768, -32768}, -32766},
        {{30000, 30000, 30000}, 32767}, {{-30000, -30000, -30000}, -32768},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.clips));
        // One after the other: each starts while the first is half way.
        const int first = make(constant(2048, row.clips[0]));
        game->play_sound(first);
        EXPECT_EQ(mix(), constant(1024, heard(row.clips[0])));
        for (size_t i = 1; i < row.clips.size(); ++i)
            game->play_sound(make(constant(1024, row.clips[i])));
        EXPECT_EQ(mix(), constant(1024, row.heard));
        EXPECT_EQ(mix(), silence);
    }
}

TEST_F(Sound_Clips, a_clip_shorter_than_a_buffer_plays_its_bytes_then_stays_idle) {
    const std::vector<Sint16> clip = ramp(100);
    const int id = make(clip);
    game->play_sound(id);
    std::vector<Sint16> expected = heard(clip);
    expected.resize(buffer_samples, 0);
    EXPECT_EQ(mix(), expected);
    EXPECT_TRUE(idle(id));
    EXPECT_EQ(mix(), silence);
}

TEST_F(Sound_Clips, switching_sound_off_stops_new_plays_but_not_a_playing_clip) {
    const std::vector<Sint16> clip = ramp(2048);
    const int playing = make(clip);
    const int other = make(constant(1024, 5000));
    game->play_sound(playing);
    EXPECT_EQ(mix(), heard(slice(clip, 0, buffer_samples)));

    sounds_on = 0;
    game->play_sound(other);
    game->play_sound(playing);  // no restart either
    EXPECT_EQ(mix(), heard(slice(clip, buffer_samples, buffer_samples)));
    EXPECT_TRUE(idle(playing));
    EXPECT_TRUE(idle(other));
    EXPECT_EQ(mix(), silence);

    sounds_on = 1;
    game->play_sound(other);
    EXPECT_EQ(mix(), constant(1024, heard(5000)));
}

// ---- The game's own clips ----

const char* const game_clips[] = {"sounds/sound_roundstart.wav", "sounds/sound_badchoice.wav",
                                  "sounds/sound_goodchoice.wav"};

// The largest jump between neighbouring samples of either channel, silence before.
int largest_step(const std::vector<Sint16>& stereo) {
    int largest = 0, before[2] = {0, 0};
    for (size_t i = 0; i < stereo.size(); ++i) {
        largest = std::max(largest, std::abs(stereo[i] - before[i % 2]));
        before[i % 2] = stereo[i];
    }
    return largest;
}

int largest_sample(const std::vector<Sint16>& stereo) {
    int largest = 0;
    for (Sint16 s : stereo) largest = std::max(largest, std::abs(int(s)));
    return largest;
}

// Clips start on a buffer's first frame: the second of two starts at every buffer of
// the first, including with it. Neither may reach full scale (32767, or -32768).
TEST_F(Sound_Clips, any_two_of_the_game_clips_together_stay_below_full_scale) {
    for (const char* path : game_clips) ASSERT_GT(game->sounds[game->make_sound(path)].length, 0u);
    int loudest = 0;
    std::string where;
    for (int first = 0; first < game->sound_count; ++first) {
        for (int second = 0; second < game->sound_count; ++second) {
            if (second == first) continue;
            const int starts = static_cast<int>(game->sounds[first].length / buffer_bytes) + 1;
            for (int offset = 0; offset < starts; ++offset) {
                game->play_sound(first);
                std::vector<Sint16> heard_now = mix_buffers(offset);
                game->play_sound(second);
                const int peak = largest_sample(mix_until_idle(heard_now));
                if (peak > loudest) {
                    loudest = peak;
                    where = std::string(game_clips[second]) + " " + std::to_string(offset) +
                            " buffers into " + game_clips[first];
                }
            }
        }
    }
    EXPECT_LT(loudest, 32767) << where;
}

// A replay at any buffer of a clip's playback: the fade-out makes no jump larger than
// the clip's own, then the clip sounds whole, from its start.
TEST_F(Sound_Clips, a_replay_of_a_game_clip_mid_way_adds_no_jump) {
    const size_t fade = 2 * restart_fade_frames;  // samples
    static_assert(restart_fade_frames * 1000 >= 5 * 44100, "a fade of at least 5 ms");
    for (const char* path : game_clips) {
        SCOPED_TRACE(path);
        const int id = game->make_sound(path);
        game->play_sound(id);
        const std::vector<Sint16> once = mix_until_idle();
        const int own = largest_step(once);
        ASSERT_GT(own, 0);
        std::vector<int> jumps, wrong_restarts;
        const int buffers = static_cast<int>((game->sounds[id].length - 1) / buffer_bytes);
        for (int offset = 1; offset <= buffers; ++offset) {
            game->play_sound(id);
            std::vector<Sint16> heard_now = mix_buffers(offset);
            game->play_sound(id);
            heard_now = mix_until_idle(heard_now);
            if (largest_step(heard_now) > own) jumps.push_back(offset);
            // A fade that would outlast the clip ends with it.
            const size_t left = (game->sounds[id].length - offset * buffer_bytes) / 2;
            const size_t restart = offset * buffer_samples + std::min(fade, left);
            const size_t whole = game->sounds[id].length / 2;
            if (heard_now.size() < restart + whole ||
                !std::equal(once.begin(), once.begin() + whole, heard_now.begin() + restart))
                wrong_restarts.push_back(offset);
        }
        EXPECT_GT(buffers, 3);
        EXPECT_TRUE(jumps.empty()) << "jumps larger than " << own << " after a replay at buffers "
                                   << ::testing::PrintToString(jumps);
        EXPECT_TRUE(wrong_restarts.empty()) << ::testing::PrintToString(wrong_restarts);
    }
}

// A square wave of period 20 source frames, in any WAV format: high half then low half,
// +-16384 as a 16-bit sample (8-bit: 192 and 64, unsigned).
std::vector<Uint8> square_wave(int frames, int bits, int channels) {
    std::vector<Uint8> out;
    for (int i = 0; i < frames; ++i) {
        const bool high = (i / 10) % 2 == 0;
        for (int c = 0; c < channels; ++c) {
            if (bits == 8)
                out.push_back(high ? 192 : 64);
            else
                put_le(out, static_cast<Uint16>(high ? 16384 : -16384), 2);
        }
    }
    return out;
}

TEST_F(Sound_Clips, a_clip_of_another_format_keeps_its_pitch_and_length) {
    struct Row {
        int rate, bits, channels;
    };
    const Row rows[] = {
        {22050, 8, 1}, {22050, 16, 2}, {11025, 16, 2}, {44100, 8, 2}, {44100, 16, 1},
    };
    const int source_frames = 400;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.rate) + " Hz, " + std::to_string(row.bits) + " bits, " +
                     std::to_string(row.channels) + " channels");
        const int id = make(row.rate, row.bits, row.channels,
                            square_wave(source_frames, row.bits, row.channels));
        // Same duration at 44100 Hz: 4 bytes a frame, stretched by the rate ratio.
        const int stretch = 44100 / row.rate;
        const int frames = source_frames * stretch;
        ASSERT_EQ(game->sounds[id].length, static_cast<Uint32>(frames * 4));

        game->play_sound(id);
        std::vector<Sint16> played;
        while (played.size() < static_cast<size_t>(2 * frames)) {
            const std::vector<Sint16> part = mix();
            played.insert(played.end(), part.begin(), part.end());
        }
        // Same pitch: each half period lasts 10 source frames, in both channels.
        int wrong = 0;
        for (int f = 0; f < frames; ++f) {
            const Sint16 want = heard((f / (10 * stretch)) % 2 == 0 ? 16384 : -16384);
            wrong += played[2 * f] != want || played[2 * f + 1] != want;
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_TRUE(std::all_of(played.begin() + 2 * frames, played.end(),
                                [](Sint16 s) { return s == 0; }));
    }
}

TEST_F(Sound_Clips, a_file_that_does_not_load_gives_a_silent_clip_that_plays) {
    std::ofstream(dir.file("text.wav")) << "this is not a sound\n";
    write_wav(dir.file("twelve_bits.wav"), 44100, 12, 2, std::vector<Uint8>(600, 1));
    const std::string bad_files[] = {dir.file("missing.wav"), dir.file("text.wav"),
                                     dir.file("twelve_bits.wav")};
    for (const std::string& path : bad_files) {
        SCOPED_TRACE(path);
        const int id = game->make_sound(path.c_str());
        ASSERT_EQ(id, game->sound_count - 1);
        EXPECT_EQ(game->sounds[id].length, 0u);
        game->play_sound(id);
        EXPECT_EQ(mix(), silence);
        EXPECT_TRUE(idle(id));
    }
    // The table goes on as before.
    const std::vector<Sint16> clip = ramp(1024);
    const int good = make(clip);
    EXPECT_EQ(good, 3);
    game->play_sound(good);
    EXPECT_EQ(mix(), heard(clip));
}

// A clip times its conversion's growth can pass 4 GiB, which a 32-bit size_t (the ARM
// devices) wrapped round to a small buffer that the copy then overran: such a clip is
// refused. With a 64-bit size_t the count is whole, and the rest is the converter's.
TEST_F(Sound_Clips, a_clip_whose_conversion_passes_four_gigabytes_is_silent_on_32_bits) {
    if (sizeof(size_t) > 4) GTEST_SKIP() << "only a 32-bit size_t wraps";
    const std::vector<Uint8> data(1 << 16, 0x80);
    SDL_AudioCVT cvt;
    ASSERT_GE(SDL_BuildAudioCVT(&cvt, AUDIO_U8, 1, 2, AUDIO_S16LSB, 2, 44100), 0);
    ASSERT_GT(static_cast<Uint64>(data.size()) * static_cast<Uint64>(cvt.len_mult),
              Uint64{0xffffffff});
    const int id = make(2, 8, 1, data);
    EXPECT_EQ(game->sounds[id].length, 0u);
    game->play_sound(id);
    EXPECT_EQ(mix(), silence);
}

TEST_F(Sound_Clips, a_full_table_and_unknown_ids_change_nothing) {
    const std::vector<Sint16> clip = constant(16, 900);
    for (int i = 0; i < max_sound_clips; ++i) ASSERT_EQ(make(clip), i);

    // Every byte of the table and the count, before the calls that must not touch them.
    std::vector<Uint8> before(reinterpret_cast<Uint8*>(game->sounds),
                              reinterpret_cast<Uint8*>(game->sounds + max_sound_clips));
    EXPECT_EQ(make(clip), -1);
    EXPECT_EQ(game->sound_count, max_sound_clips);
    for (int id : {-1, INT_MIN, max_sound_clips, max_sound_clips + 1, INT_MAX})
        game->play_sound(id);
    std::vector<Uint8> after(reinterpret_cast<Uint8*>(game->sounds),
                             reinterpret_cast<Uint8*>(game->sounds + max_sound_clips));
    EXPECT_TRUE(before == after);
    EXPECT_EQ(mix(), silence);
}

TEST_F(Sound_Clips, an_id_not_yet_made_is_unknown) {
    const int id = make(ramp(64));
    Sound_Clip next = game->sounds[id + 1];
    next.position = 1;
    next.length = 5;
    game->sounds[id + 1] = next;
    game->play_sound(id + 1);
    EXPECT_EQ(game->sounds[id + 1].position, 1u);
    EXPECT_TRUE(idle(id));
}

// ---- The device itself, in a child process with its own environment and game ----

// Runs this test program again for one child test, with extra environment entries;
// gives its exit status and everything it wrote on standard output.
std::pair<int, std::string> run_child(const std::string& test,
                                      const std::vector<std::string>& extra_env) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const bool replaced =
            std::any_of(extra_env.begin(), extra_env.end(), [&](const std::string& x) {
                return entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
            });
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> args;
    // A cross build's tests run under user-mode emulation: so must the child.
    std::istringstream emulator(vorlix_test_emulator);
    for (std::string word; emulator >> word;) args.push_back(word);
    args.push_back(fs::read_symlink("/proc/self/exe").string());
    args.push_back("--gtest_also_run_disabled_tests");
    args.push_back("--gtest_filter=DISABLED_Sound_Child." + test);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0) return {-1, "pipe failed"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    if (spawned == 0) {
        // A child that hangs is killed rather than left behind writing its sound file.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        pollfd wait_out{out[0], POLLIN, 0};
        char chunk[4096];
        for (;;) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                text += "\n(child killed after 120 s)\n";
                break;
            }
            if (poll(&wait_out, 1, 100) <= 0) continue;
            const ssize_t got = read(out[0], chunk, sizeof chunk);
            if (got <= 0) break;
            text.append(chunk, static_cast<size_t>(got));
        }
    }
    close(out[0]);
    if (spawned != 0) return {-1, "spawn failed"};
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

int count_lines_starting(const std::string& text, const std::string& start) {
    int count = 0;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        if (text.compare(at, start.size(), start) == 0) ++count;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return count;
}

TEST(Sound_Device, the_device_plays_a_clip_when_it_is_played) {
    Temp_Dir dir;
    const auto [status, out] =
        run_child("disk_output", {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIODELAY=1",
                                  "SDL_DISKAUDIOFILE=" + dir.file("device.raw"),
                                  "VORLIX_SOUND_DIR=" + dir.path()});
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(count_lines_starting(out, "Unable to open audio"), 0) << out;
}

TEST(Sound_Device, without_a_device_the_game_goes_on_silent) {
    Temp_Dir dir;
    const auto [status, out] = run_child(
        "no_device", {"SDL_AUDIODRIVER=vorlix_no_such_driver", "VORLIX_SOUND_DIR=" + dir.path()});
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(count_lines_starting(out, "Unable to open audio: No available audio device"), 1)
        << out;
}

TEST(Sound_Device, clips_are_made_even_when_sdl_does_not_start) {
    Temp_Dir dir;
    const auto [status, out] = run_child(
        "no_sdl", {"SDL_VIDEODRIVER=vorlix_no_such_driver", "SDL_AUDIODRIVER=vorlix_no_such_driver",
                   "VORLIX_SOUND_DIR=" + dir.path()});
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(count_lines_starting(out, "error: could not load sdl"), 1) << out;
    EXPECT_EQ(count_lines_starting(out, "Unable to open audio: "), 1) << out;
}

// The child tests: started only by run_child above, which names them and gives each a
// directory of its own; never run with the rest.

std::string child_dir() {
    const char* dir = std::getenv("VORLIX_SOUND_DIR");
    return dir != nullptr ? dir : "";
}

long file_size(const std::string& path) {
    std::error_code ignored;
    const auto size = fs::file_size(path, ignored);
    return ignored ? 0 : static_cast<long>(size);
}

// Waits until the device's output file holds at least the given bytes.
bool wait_for_output(const std::string& path, long bytes) {
    for (int waited = 0; waited < 20000; waited += 5) {
        if (file_size(path) >= bytes) return true;
        SDL_Delay(5);
    }
    return false;
}

TEST(DISABLED_Sound_Child, disk_output) {
    if (child_dir().empty()) GTEST_SKIP() << "runs in a child process only";
    const std::string output = std::getenv("SDL_DISKAUDIOFILE");
    Swap_Game* game = test_game();
    ASSERT_EQ(sounds_on.load(), 1);

    const std::vector<Sint16> samples = ramp(2 * 1024 + 300);
    const std::vector<Sint16> clip = heard(samples);
    write_wav(child_dir() + "/ramp.wav", 44100, 16, 2, to_bytes(samples));
    const int id = game->make_sound((child_dir() + "/ramp.wav").c_str());
    ASSERT_EQ(id, 0);

    // Let the device run idle for a while, then play.
    ASSERT_TRUE(wait_for_output(output, 16 * buffer_bytes));
    const long played_at = file_size(output);
    game->play_sound(id);
    const long clip_bytes = static_cast<long>(clip.size() * 2);
    ASSERT_TRUE(wait_for_output(output, played_at + clip_bytes + 16 * buffer_bytes));
    // A paused device still writes silence; closing it ends the file.
    SDL_CloseAudio();

    std::ifstream in(output, std::ios::binary);
    const std::vector<Uint8> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
    const std::vector<Sint16> heard = to_samples(bytes.data(), bytes.size());
    const auto first = std::find_if(heard.begin(), heard.end(), [](Sint16 s) { return s != 0; });
    ASSERT_NE(first, heard.end()) << "the clip was never heard";
    const long start = static_cast<long>(first - heard.begin()) * 2;
    // Silence until after the play, then the clip from the top of a callback's buffer,
    // whole and once, then silence again.
    EXPECT_GE(start, played_at);
    EXPECT_EQ(start % buffer_bytes, 0);
    ASSERT_GE(heard.end() - first, static_cast<long>(clip.size()));
    EXPECT_TRUE(std::equal(clip.begin(), clip.end(), first));
    EXPECT_TRUE(std::all_of(first + static_cast<long>(clip.size()), heard.end(),
                            [](Sint16 s) { return s == 0; }));
}

TEST(DISABLED_Sound_Child, no_device) {
    if (child_dir().empty()) GTEST_SKIP() << "runs in a child process only";
    Swap_Game* game = test_game();
    EXPECT_NE(game->video_surface, nullptr);
    EXPECT_EQ(sounds_on.load(), 0);

    write_wav(child_dir() + "/beep.wav", 22050, 8, 1, std::vector<Uint8>(500, 200));
    const int id = game->make_sound((child_dir() + "/beep.wav").c_str());
    ASSERT_EQ(id, 0);
    EXPECT_EQ(game->sounds[id].length, 4000u);
    game->play_sound(id);
    EXPECT_EQ(game->sounds[id].position, 4000u);  // sound is off
    // The sound buttons may switch sound on: plays then only move the position.
    sounds_on = 1;
    game->play_sound(id);
    EXPECT_EQ(game->sounds[id].position, 0u);
}

TEST(DISABLED_Sound_Child, no_sdl) {
    if (child_dir().empty()) GTEST_SKIP() << "runs in a child process only";
    Swap_Game* game = test_game();
    EXPECT_EQ(sounds_on.load(), 0);
    write_wav(child_dir() + "/beep.wav", 44100, 16, 2, to_bytes(ramp(256)));
    const int id = game->make_sound((child_dir() + "/beep.wav").c_str());
    ASSERT_EQ(id, 0);
    EXPECT_EQ(game->sounds[id].length, 1024u);
    sounds_on = 1;
    game->play_sound(id);
    EXPECT_EQ(game->sounds[id].position, 0u);
}

}  // namespace
