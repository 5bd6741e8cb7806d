// tests/assets/test_checks.cpp: the clip and picture checks on crafted headers, for
// classic SDL 1.2 and for sdl12-compat, and what the SDL that runs makes of every file
// they let through for it (ctest runs this program on both).
// Threads: the test's main thread.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>  // getpid

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "assets/checks.h"
#include "assets/loading.h"
#include "build_paths.h"
#include "shell/swap_game.h"
#include "support/test_game.h"
#include "ui/screen_button.h"

namespace {

using Bytes = std::vector<unsigned char>;

void put(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void put_tag(Bytes& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// --- WAV files, field by field ---

struct Wav {
    std::uint32_t tag = 1, channels = 1, rate = 22050, bits = 16, block = 2;
    std::uint32_t fmt_length = 16;   // what the fmt chunk claims
    std::uint32_t data_bytes = 400;  // sample bytes actually present
    std::int64_t data_claim = -1;    // what the data chunk claims, -1: the truth
    std::int64_t riff_claim = -1;    // what the RIFF length claims, -1: the truth
    Bytes before_fmt, after_fmt;     // whole chunks placed around the fmt chunk
};

Bytes make_wav(const Wav& w) {
    Bytes fmt;
    put(fmt, w.tag, 2);
    put(fmt, w.channels, 2);
    put(fmt, w.rate, 4);
    put(fmt, w.rate * w.block, 4);
    put(fmt, w.block, 2);
    put(fmt, w.bits, 2);
    Bytes body;
    put_tag(body, "WAVE");
    body.insert(body.end(), w.before_fmt.begin(), w.before_fmt.end());
    put_tag(body, "fmt ");
    put(body, w.fmt_length, 4);
    body.insert(body.end(), fmt.begin(), fmt.begin() + std::min<std::size_t>(w.fmt_length, 16));
    body.insert(body.end(), w.after_fmt.begin(), w.after_fmt.end());
    put_tag(body, "data");
    put(body, w.data_claim < 0 ? w.data_bytes : static_cast<std::uint32_t>(w.data_claim), 4);
    for (std::uint32_t i = 0; i < w.data_bytes; i++) body.push_back((i / 20) % 2 ? 0x60 : 0xA0);
    Bytes file;
    put_tag(file, "RIFF");
    put(file,
        w.riff_claim < 0 ? static_cast<std::uint32_t>(body.size())
                         : static_cast<std::uint32_t>(w.riff_claim),
        4);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

Bytes chunk(const char* tag, std::uint32_t claim, std::size_t present) {
    Bytes c;
    put_tag(c, tag);
    put(c, claim, 4);
    c.resize(c.size() + present);
    return c;
}

// Each verdict twice: for classic SDL 1.2, and for sdl12-compat.
struct Verdict {
    bool classic, compat;
    bool on(Sdl_Library library) const { return library == Sdl_Library::compat ? compat : classic; }
};
constexpr Verdict safe{true, true}, unsafe{false, false}, classic_only{true, false},
    compat_only{false, true};

struct Wav_Case {
    const char* name;
    Wav wav;
    Verdict safe;
    // Refused on sdl12-compat though SDL 2 loads it: a block smaller than a frame, which
    // SDL 2 takes as the frame, handing back a part frame when the samples end in one.
    bool sdl2_loads_part_frames = false;
};

Bytes repeated(const Bytes& part, int times) {
    Bytes out;
    for (int i = 0; i < times; ++i) out.insert(out.end(), part.begin(), part.end());
    return out;
}

Wav with(Wav w, void (*change)(Wav&)) {
    change(w);
    return w;
}

const std::vector<Wav_Case>& wav_cases() {
    // A table of cases, one a line.
    // clang-format off
    static const std::vector<Wav_Case> cases = {
        {"honest 22050 Hz, 16 bits, mono", Wav{}, safe},
        {"honest 4000 Hz, 8 bits", with({}, [](Wav& w) { w.rate = 4000; w.bits = 8; w.block = 1; }), safe},
        {"honest 192000 Hz, stereo", with({}, [](Wav& w) { w.rate = 192000; w.channels = 2; w.block = 4; }), safe},
        {"empty data (SDL reads none)", with({}, [](Wav& w) { w.data_bytes = 0; }), unsafe},
        {"empty LIST chunk first", with({}, [](Wav& w) { w.before_fmt = chunk("LIST", 0, 0); }), unsafe},
        {"empty chunk between fmt and data", with({}, [](Wav& w) { w.after_fmt = chunk("junk", 0, 0); }), unsafe},
        {"honest LIST chunk first", with({}, [](Wav& w) { w.before_fmt = chunk("LIST", 8, 8); }), safe},
        {"honest chunk between fmt and data", with({}, [](Wav& w) { w.after_fmt = chunk("junk", 6, 6); }), safe},
        {"rate 0", with({}, [](Wav& w) { w.rate = 0; }), unsafe},
        {"rate 1, 8 bits", with({}, [](Wav& w) { w.rate = 1; w.bits = 8; }), unsafe},
        {"rate 3999", with({}, [](Wav& w) { w.rate = 3999; }), unsafe},
        {"rate 192001", with({}, [](Wav& w) { w.rate = 192001; }), unsafe},
        {"rate two billion", with({}, [](Wav& w) { w.rate = 2000000000; }), unsafe},
        {"0 channels", with({}, [](Wav& w) { w.channels = 0; }), unsafe},
        {"3 channels", with({}, [](Wav& w) { w.channels = 3; }), unsafe},
        {"0 bits", with({}, [](Wav& w) { w.bits = 0; }), unsafe},
        {"24 bits", with({}, [](Wav& w) { w.bits = 24; }), unsafe},
        {"ms adpcm, block 0", with({}, [](Wav& w) { w.tag = 2; w.bits = 4; w.block = 0; }), unsafe},
        {"ima adpcm, block 256", with({}, [](Wav& w) { w.tag = 0x11; w.bits = 4; w.block = 256; }), unsafe},
        {"float", with({}, [](Wav& w) { w.tag = 3; w.bits = 32; }), unsafe},
        {"fmt of 4 bytes", with({}, [](Wav& w) { w.fmt_length = 4; }), unsafe},
        {"data claims 4 GiB", with({}, [](Wav& w) { w.data_claim = 0xFFFFFFF0; }), unsafe},
        {"data claims 2 GiB", with({}, [](Wav& w) { w.data_claim = 0x80000000; }), unsafe},
        {"data one byte past the file", with({}, [](Wav& w) { w.data_claim = 401; }), unsafe},
        {"LIST claims 3 GiB", with({}, [](Wav& w) { w.before_fmt = chunk("LIST", 0xC0000000, 8); }), unsafe},
        {"chunk after fmt claims 3 GiB", with({}, [](Wav& w) { w.after_fmt = chunk("junk", 0xC0000000, 0); }), unsafe},
        {"fmt after an unknown chunk", with({}, [](Wav& w) { w.before_fmt = chunk("junk", 4, 4); }), unsafe},
        {"samples past the clip bound", with({}, [](Wav& w) {
             w.data_bytes = static_cast<std::uint32_t>(max_clip_buffer_bytes) + 2; }), unsafe},
        // RIFF pads a chunk of odd length to an even one; classic SDL steps on without it.
        {"odd LIST chunk, padded", with({}, [](Wav& w) { w.before_fmt = chunk("LIST", 7, 8); }), compat_only},
        {"odd LIST chunk, unpadded", with({}, [](Wav& w) { w.before_fmt = chunk("LIST", 7, 7); }), classic_only},
        {"odd chunk between fmt and data, padded", with({}, [](Wav& w) { w.after_fmt = chunk("junk", 5, 6); }), compat_only},
        {"block of two frames", with({}, [](Wav& w) { w.block = 4; }), classic_only},
        {"block of half a frame", with({}, [](Wav& w) { w.block = 1; }), classic_only, true},
        {"block of half a frame, samples not whole frames", with({}, [](Wav& w) { w.block = 1; w.data_bytes = 401; }), classic_only, true},
        {"stereo, block of three quarters of a frame", with({}, [](Wav& w) { w.channels = 2; w.block = 3; }), classic_only},
        {"stereo, block of a quarter of a frame", with({}, [](Wav& w) { w.channels = 2; w.block = 1; }), classic_only, true},
        {"block of 0 bytes", with({}, [](Wav& w) { w.block = 0; }), classic_only},
        {"samples not whole frames", with({}, [](Wav& w) { w.data_bytes = 401; }), safe},
        {"RIFF length short of the samples", with({}, [](Wav& w) { w.riff_claim = 100; }), safe},
        {"RIFF length 0", with({}, [](Wav& w) { w.riff_claim = 0; }), safe},
        // SDL 2 reads a chunk header only before the end the RIFF length gives; the
        // honest file's data header is at offset 36, the RIFF length counts from 8.
        {"RIFF length ends at the data chunk", with({}, [](Wav& w) { w.riff_claim = 28; }), classic_only},
        {"RIFF length ends a byte into the data chunk", with({}, [](Wav& w) { w.riff_claim = 29; }), safe},
        {"RIFF length ends inside the LIST chunk", with({}, [](Wav& w) {
             w.before_fmt = chunk("LIST", 8, 8); w.riff_claim = 10; }), classic_only},
        // SDL 2 reads at most 10000 chunk headers: here fmt, the small chunks and data.
        {"9998 small chunks before the data", with({}, [](Wav& w) {
             w.after_fmt = repeated(chunk("junk", 2, 2), 9998); }), safe},
        {"9999 small chunks before the data", with({}, [](Wav& w) {
             w.after_fmt = repeated(chunk("junk", 2, 2), 9999); }), classic_only},
    };
    // clang-format on
    return cases;
}

const Sdl_Library both_libraries[] = {Sdl_Library::classic, Sdl_Library::compat};

const char* name_of(Sdl_Library library) {
    return library == Sdl_Library::compat ? "sdl12-compat" : "classic SDL";
}

TEST(Asset_Checks, WavVerdicts) {
    for (Sdl_Library library : both_libraries) {
        SCOPED_TRACE(name_of(library));
        for (const Wav_Case& c : wav_cases()) {
            const Bytes file = make_wav(c.wav);
            EXPECT_EQ(wav_is_safe(file.data(), file.size(), library), c.safe.on(library)) << c.name;
        }
        const Bytes honest = make_wav(Wav{});
        EXPECT_FALSE(wav_is_safe(honest.data(), 11, library)) << "cut inside the RIFF header";
        EXPECT_FALSE(wav_is_safe(honest.data(), honest.size() - 1, library))
            << "cut inside the samples";
    }
}

// The SDL this program runs on is the one the checks take it for: ctest says which.
TEST(Asset_Checks, KnowsWhichSdlRuns) {
    const char* expected = std::getenv("VORLIX_EXPECT_SDL");
    if (expected == nullptr) GTEST_SKIP() << "VORLIX_EXPECT_SDL not set";
    EXPECT_STREQ(name_of(running_sdl_library()),
                 std::string(expected) == "compat" ? "sdl12-compat" : "classic SDL");
}

// Every clip the check lets through for the SDL that runs loads and converts there as the
// game does it, within the buffer bound (under AddressSanitizer too).
TEST(Asset_Checks, WavLetThroughConvertsSafely) {
    for (const Wav_Case& c : wav_cases()) {
        if (!c.safe.on(running_sdl_library())) continue;
        const Bytes file = make_wav(c.wav);
        SDL_AudioSpec spec;
        Uint8* samples = nullptr;
        Uint32 length = 0;
        ASSERT_NE(SDL_LoadWAV_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1,
                                 &spec, &samples, &length),
                  nullptr)
            << c.name << ": " << SDL_GetError();
        SDL_AudioCVT cvt;
        ASSERT_GE(
            SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16LSB, 2, 44100),
            0)
            << c.name;
        EXPECT_TRUE(clip_buffer_fits(length, cvt.len_mult)) << c.name;
        std::vector<Uint8> buffer(static_cast<std::size_t>(length) * cvt.len_mult + 1);
        std::copy(samples, samples + length, buffer.begin());
        cvt.buf = buffer.data();
        cvt.len = static_cast<int>(length);
        EXPECT_EQ(SDL_ConvertAudio(&cvt), 0) << c.name;
        EXPECT_LE(static_cast<std::size_t>(cvt.len_cvt), buffer.size()) << c.name;
        SDL_FreeWAV(samples);
    }
}

// Headers as SDL reads them: "WAVE" in the length word means no length word, whatever
// the first four bytes, and the chunks start at offset 8.
struct Raw_Wav_Case {
    const char* name;
    Bytes file;
    Verdict safe;
    bool sdl_may_try;  // small enough a request that SDL may be given it here
};

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes word(const char* four) { return Bytes(four, four + 4); }

const std::vector<Raw_Wav_Case>& raw_wav_cases() {
    // The chunks of an honest file, after its "WAVE".
    static const Bytes honest = make_wav(Wav{});
    static const Bytes chunks(honest.begin() + 12, honest.end());
    // A table of cases, one a line.
    // clang-format off
    static const std::vector<Raw_Wav_Case> cases = {
        {"no length word", cat({word("RIFF"), word("WAVE"), chunks}), classic_only, true},
        {"no length word nor RIFF", cat({word("junk"), word("WAVE"), chunks}), classic_only, true},
        // Classic SDL reads a chunk "WAVE" of length "fmt " (544 MiB); to SDL 2 the
        // length word is a (too long) RIFF length.
        {"WAVE in the length word, then WAVE", cat({word("RIFF"), word("WAVE"), word("WAVE"), chunks}),
         compat_only, false},
        {"no WAVE", cat({word("RIFF"), Bytes(4, 0), word("WAVX"), chunks}), unsafe, true},
        {"no RIFF", cat({word("RIFX"), Bytes(4, 0), word("WAVE"), chunks}), unsafe, true},
        {"WAVE in the length word, cut there", cat({word("RIFF"), word("WAVE")}), unsafe, true},
    };
    // clang-format on
    return cases;
}

// What the check lets through for the SDL that runs loads there. On classic SDL, whose
// walk it copies, the verdict is SDL's both ways: what SDL fails on (empty chunks, say)
// it refuses.
TEST(Asset_Checks, WavCheckWalksAsSdl) {
    const Sdl_Library running = running_sdl_library();
    auto sdl_loads = [](const Bytes& file) {
        SDL_AudioSpec spec;
        Uint8* samples = nullptr;
        Uint32 length = 0;
        if (SDL_LoadWAV_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1, &spec,
                           &samples, &length) == nullptr)
            return false;
        SDL_FreeWAV(samples);
        return true;
    };
    for (const Raw_Wav_Case& c : raw_wav_cases()) {
        for (Sdl_Library library : both_libraries)
            EXPECT_EQ(wav_is_safe(c.file.data(), c.file.size(), library), c.safe.on(library))
                << c.name << " for " << name_of(library);
        if (!c.sdl_may_try) continue;
        if (running == Sdl_Library::classic) {
            EXPECT_EQ(sdl_loads(c.file), c.safe.classic) << c.name;
        } else if (c.safe.compat) {
            EXPECT_TRUE(sdl_loads(c.file)) << c.name;
        }
    }
    for (const Wav_Case& c : wav_cases()) {
        if (c.safe.on(running)) {
            EXPECT_TRUE(sdl_loads(make_wav(c.wav))) << c.name;
        }
        // Where the libraries part, the check draws SDL 2's own line, but for the part
        // frames SDL 2 would hand back.
        if (running == Sdl_Library::compat && c.safe.classic && !c.safe.compat &&
            !c.sdl2_loads_part_frames) {
            EXPECT_FALSE(sdl_loads(make_wav(c.wav))) << c.name;
        }
        if (running == Sdl_Library::compat && c.sdl2_loads_part_frames) {
            EXPECT_TRUE(sdl_loads(make_wav(c.wav)))
                << c.name << ": the check's refusal, not SDL 2's";
        }
    }
    // SDL 2 reads such files more leniently; the check refuses them all the same.
    if (running != Sdl_Library::classic) return;
    for (const Wav_Case& c : wav_cases()) {
        const std::string name = c.name;
        if (name.rfind("empty", 0) != 0) continue;
        const Bytes file = make_wav(c.wav);
        EXPECT_FALSE(sdl_loads(file)) << c.name;
    }
}

TEST(Asset_Checks, ClipBufferBound) {
    EXPECT_TRUE(clip_buffer_fits(static_cast<std::uint32_t>(max_clip_buffer_bytes), 1));
    EXPECT_FALSE(clip_buffer_fits(static_cast<std::uint32_t>(max_clip_buffer_bytes) + 1, 1));
    // A 1 Hz clip of ~270 MB would have asked for 17 GiB.
    EXPECT_FALSE(clip_buffer_fits(270000000u, 64));
    EXPECT_TRUE(clip_buffer_fits(100000, 32));
    EXPECT_FALSE(clip_buffer_fits(100, 0));
}

// --- BMP files, field by field ---

struct Bmp {
    std::int32_t width = 8, height = 4;
    std::uint32_t bits = 24, compression = 0, info = 40, colours_used = 0;
    std::uint32_t palette = 0;         // palette entries written
    std::vector<std::uint32_t> masks;  // written right after the 40-byte header
    std::int64_t offset = -1;          // pixel offset claimed, -1: the truth
    int pixel = 0;                     // every pixel's value (palette index or byte)
    std::int64_t cut = -1;             // file cut to this length
};

Bytes make_bmp(const Bmp& b) {
    Bytes info;
    put(info, b.info, 4);
    if (b.info == 12) {
        put(info, static_cast<std::uint32_t>(b.width), 2);
        put(info, static_cast<std::uint32_t>(b.height), 2);
        put(info, 1, 2);
        put(info, b.bits, 2);
    } else {
        put(info, static_cast<std::uint32_t>(b.width), 4);
        put(info, static_cast<std::uint32_t>(b.height), 4);
        put(info, 1, 2);
        put(info, b.bits, 2);
        put(info, b.compression, 4);
        put(info, 0, 4);
        put(info, 2835, 4);
        put(info, 2835, 4);
        put(info, b.colours_used, 4);
        put(info, 0, 4);
        info.resize(std::max<std::size_t>(info.size(), std::min<std::uint32_t>(b.info, 124)));
    }
    for (std::uint32_t m : b.masks) put(info, m, 4);
    for (std::uint32_t i = 0; i < b.palette; i++)
        put(info, 0x00102030u * (i + 1), b.info == 12 ? 3 : 4);
    const std::size_t truth = 14 + info.size();
    const std::size_t stride =
        ((static_cast<std::size_t>(std::abs(b.width)) * b.bits + 31) / 32) * 4;
    Bytes file;
    file.push_back('B');
    file.push_back('M');
    put(file, 0, 4);
    put(file, 0, 4);
    put(file,
        b.offset < 0 ? static_cast<std::uint32_t>(truth) : static_cast<std::uint32_t>(b.offset), 4);
    file.insert(file.end(), info.begin(), info.end());
    unsigned char fill = static_cast<unsigned char>(b.pixel);
    if (b.bits == 4) fill = static_cast<unsigned char>(b.pixel * 0x11);
    if (b.bits == 1) fill = b.pixel ? 0xFF : 0;
    // Rows as claimed, but never more than a picture the game could use.
    const std::int64_t rows = std::min<std::int64_t>(std::llabs(std::int64_t{b.height}), 1024);
    file.resize(file.size() + stride * static_cast<std::size_t>(rows), fill);
    if (b.cut >= 0) file.resize(static_cast<std::size_t>(b.cut));
    return file;
}

struct Bmp_Case {
    const char* name;
    Bmp bmp;
    Verdict safe;
};

Bmp with(Bmp b, void (*change)(Bmp&)) {
    change(b);
    return b;
}

const std::vector<Bmp_Case>& bmp_cases() {
    // A table of cases, one a line.
    // clang-format off
    static const std::vector<Bmp_Case> cases = {
        {"honest 24 bits", Bmp{}, safe},
        {"honest 640 x 520", with({}, [](Bmp& b) { b.width = 640; b.height = 520; }), safe},
        {"honest top-down", with({}, [](Bmp& b) { b.height = -4; }), safe},
        {"honest 8 bits, 3 colours", with({}, [](Bmp& b) { b.bits = 8; b.colours_used = 3; b.palette = 3; b.pixel = 2; }), safe},
        {"honest 4 bits, full palette", with({}, [](Bmp& b) { b.bits = 4; b.palette = 16; b.pixel = 15; }), safe},
        {"honest 1 bit", with({}, [](Bmp& b) { b.bits = 1; b.palette = 2; b.pixel = 1; }), safe},
        {"honest 16 bits, 565", with({}, [](Bmp& b) { b.bits = 16; b.compression = 3; b.masks = {0xF800, 0x07E0, 0x001F}; }), safe},
        {"honest 32 bits", with({}, [](Bmp& b) { b.bits = 32; }), safe},
        {"honest os/2 header", with({}, [](Bmp& b) { b.info = 12; }), safe},
        {"honest v5 header", with({}, [](Bmp& b) { b.info = 124; }), safe},
        {"width 0", with({}, [](Bmp& b) { b.width = 0; }), unsafe},
        {"width -8", with({}, [](Bmp& b) { b.width = -8; }), unsafe},
        {"width 641", with({}, [](Bmp& b) { b.width = 641; }), unsafe},
        {"height 521", with({}, [](Bmp& b) { b.height = 521; }), unsafe},
        {"height -2147483648", with({}, [](Bmp& b) { b.height = INT32_MIN; b.cut = 200; }), unsafe},
        {"width 40000, 32 bits", with({}, [](Bmp& b) { b.width = 40000; b.height = 1; b.bits = 32; }), unsafe},
        {"0 bits", with({}, [](Bmp& b) { b.bits = 0; }), unsafe},
        {"2 bits", with({}, [](Bmp& b) { b.bits = 2; b.palette = 4; }), unsafe},
        {"15 bits", with({}, [](Bmp& b) { b.bits = 15; }), unsafe},
        {"64 bits", with({}, [](Bmp& b) { b.bits = 64; }), unsafe},
        {"1000 colours", with({}, [](Bmp& b) { b.bits = 8; b.colours_used = 1000; b.palette = 1000; }), unsafe},
        {"3 colours claimed by a 1-bit picture", with({}, [](Bmp& b) { b.bits = 1; b.colours_used = 3; b.palette = 3; }), unsafe},
        {"pixel past a 3-colour palette", with({}, [](Bmp& b) { b.bits = 8; b.colours_used = 3; b.palette = 3; b.pixel = 3; }), unsafe},
        {"pixel past a 1-colour palette, 1 bit", with({}, [](Bmp& b) { b.bits = 1; b.colours_used = 1; b.palette = 1; b.pixel = 1; }), unsafe},
        {"palette past the pixel offset", with({}, [](Bmp& b) { b.bits = 8; b.palette = 256; b.offset = 14 + 40 + 16; }), unsafe},
        {"pixel offset 0", with({}, [](Bmp& b) { b.offset = 0; }), unsafe},
        {"pixel offset past the end", with({}, [](Bmp& b) { b.offset = 100000; }), unsafe},
        {"pixels cut short", with({}, [](Bmp& b) { b.cut = 14 + 40 + 50; }), unsafe},
        {"header size 0", with({}, [](Bmp& b) { b.info = 0; }), unsafe},
        {"header size 200", with({}, [](Bmp& b) { b.info = 200; }), unsafe},
        {"rle8", with({}, [](Bmp& b) { b.bits = 8; b.palette = 256; b.compression = 1; }), unsafe},
        {"rle4", with({}, [](Bmp& b) { b.bits = 4; b.palette = 16; b.compression = 2; }), unsafe},
        {"png", with({}, [](Bmp& b) { b.compression = 5; }), unsafe},
        {"bit fields on 24 bits", with({}, [](Bmp& b) { b.compression = 3; b.masks = {0xFF0000, 0xFF00, 0xFF}; }), unsafe},
        {"bit fields of 0xFFFFFFFF", with({}, [](Bmp& b) { b.bits = 32; b.compression = 3; b.masks = {~0u, ~0u, ~0u}; }), unsafe},
        {"bit fields overlapping", with({}, [](Bmp& b) { b.bits = 16; b.compression = 3; b.masks = {0xF800, 0x0FE0, 0x001F}; }), unsafe},
        {"bit fields with holes", with({}, [](Bmp& b) { b.bits = 32; b.compression = 3; b.masks = {0xF0F000, 0xF, 0xF000000}; }), unsafe},
        {"bit fields past 16 bits", with({}, [](Bmp& b) { b.bits = 16; b.compression = 3; b.masks = {0xF80000, 0x7E0, 0x1F}; }), unsafe},
        {"masks read from the gap of a 32-bit picture", with({}, [](Bmp& b) {
             b.bits = 32; b.masks = {~0u, 1, 0}; }), compat_only},
        // Classic SDL reads these palettes from inside the header; SDL 2 after it.
        {"palette after a v4 header", with({}, [](Bmp& b) { b.info = 108; b.bits = 8; b.palette = 256; b.pixel = 255; }), compat_only},
        {"palette after a v5 header", with({}, [](Bmp& b) { b.info = 124; b.bits = 4; b.palette = 16; b.pixel = 15; }), compat_only},
        {"3 colours after a v5 header", with({}, [](Bmp& b) { b.info = 124; b.bits = 8; b.colours_used = 3; b.palette = 3; b.pixel = 2; }), compat_only},
        {"palette after a 52-byte header", with({}, [](Bmp& b) { b.info = 52; b.bits = 1; b.palette = 2; b.pixel = 1; }), compat_only},
        {"pixel past a palette after a v4 header", with({}, [](Bmp& b) { b.info = 108; b.bits = 8; b.colours_used = 3; b.palette = 3; b.pixel = 3; }), unsafe},
        // SDL 2 has no pixel format for other layouts, and fails to make the surface.
        {"bit fields 565 on 32 bits", with({}, [](Bmp& b) { b.bits = 32; b.compression = 3; b.masks = {0xF800, 0x07E0, 0x001F}; }), classic_only},
        {"bit fields 888 on 32 bits", with({}, [](Bmp& b) { b.bits = 32; b.compression = 3; b.masks = {0xFF0000, 0xFF00, 0xFF}; }), safe},
        {"bit fields 555 on 16 bits", with({}, [](Bmp& b) { b.bits = 16; b.compression = 3; b.masks = {0x7C00, 0x03E0, 0x001F}; }), safe},
        {"bit fields 4-5-6 on 16 bits", with({}, [](Bmp& b) { b.bits = 16; b.compression = 3; b.masks = {0xF000, 0x0F80, 0x003F}; }), classic_only},
        {"no bit fields at all", with({}, [](Bmp& b) { b.bits = 16; b.compression = 3; b.masks = {0, 0, 0}; }), safe},
        {"honest 8 bits, os/2 header", with({}, [](Bmp& b) { b.info = 12; b.bits = 8; b.palette = 256; b.pixel = 255; }), safe},
    };
    // clang-format on
    return cases;
}

TEST(Asset_Checks, BmpVerdicts) {
    for (Sdl_Library library : both_libraries) {
        SCOPED_TRACE(name_of(library));
        for (const Bmp_Case& c : bmp_cases()) {
            const Bytes file = make_bmp(c.bmp);
            EXPECT_EQ(bmp_is_safe(file.data(), file.size(), library), c.safe.on(library)) << c.name;
        }
    }
}

// Every picture the check lets through for the SDL that runs loads there and draws onto
// the canvas (under AddressSanitizer too), with the colours of its palette.
TEST(Asset_Checks, BmpLetThroughLoadsAndDraws) {
    Swap_Game* game = test_game();
    for (const Bmp_Case& c : bmp_cases()) {
        if (!c.safe.on(running_sdl_library())) continue;
        const Bytes file = make_bmp(c.bmp);
        SDL_Surface* picture =
            SDL_LoadBMP_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1);
        ASSERT_NE(picture, nullptr) << c.name << ": " << SDL_GetError();
        EXPECT_EQ(picture->w, c.bmp.width) << c.name;
        EXPECT_EQ(picture->h, std::abs(c.bmp.height)) << c.name;
        if (c.bmp.bits <= 8 && picture->format->BitsPerPixel == 8) {
            // The palette came from where the file put it, not from the header's fields.
            const std::uint32_t entry = 0x00102030u * static_cast<std::uint32_t>(c.bmp.pixel + 1);
            Uint8 r = 0, g = 0, b = 0;
            SDL_GetRGB(static_cast<const Uint8*>(picture->pixels)[0], picture->format, &r, &g, &b);
            EXPECT_EQ(r, (entry >> 16) & 0xFF) << c.name;
            EXPECT_EQ(g, (entry >> 8) & 0xFF) << c.name;
            EXPECT_EQ(b, entry & 0xFF) << c.name;
        }
        SDL_SetColorKey(picture, SDL_SRCCOLORKEY, SDL_MapRGB(picture->format, 255, 255, 255));
        game->draw_noflip(0, 0, picture, 0, 0, 0, 0);
        SDL_FreeSurface(picture);
    }
}

// --- the loaders: a refused file is a missing one ---

class Crafted_File {
public:
    // Named after the process, so that builds tested side by side do not meet.
    Crafted_File(const char* name, const Bytes& bytes)
        : path_("/tmp/" + std::to_string(getpid()) + "_" + name) {
        std::FILE* f = std::fopen(path_.c_str(), "wb");
        if (f != nullptr) {
            if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
    ~Crafted_File() { std::remove(path_.c_str()); }
    const char* path() const { return path_.c_str(); }

private:
    std::string path_;
};

TEST(Asset_Checks, RefusedPictureIsMissing) {
    test_game();
    const Crafted_File honest("vorlix_checks_honest.bmp", make_bmp(Bmp{}));
    const Crafted_File lying("vorlix_checks_lying.bmp", make_bmp(with({}, [](Bmp& b) {
                                 b.bits = 8;
                                 b.colours_used = 1000;
                                 b.palette = 1000;
                             })));
    SDL_Surface* loaded = load_keyed_bmp(honest.path());
    ASSERT_NE(loaded, nullptr);
    SDL_FreeSurface(loaded);
    EXPECT_EQ(load_keyed_bmp(lying.path()), nullptr);
    EXPECT_EQ(load_checked_bmp(lying.path()), nullptr);
    EXPECT_EQ(load_checked_bmp("/nonexistent/vorlix.bmp"), nullptr);
}

TEST(Asset_Checks, RefusedClipGetsItsIdAndPlaysSilence) {
    Swap_Game* game = test_game();
    const Crafted_File zero_rate("vorlix_checks_rate0.wav",
                                 make_wav(with({}, [](Wav& w) { w.rate = 0; })));
    const Crafted_File adpcm("vorlix_checks_adpcm.wav", make_wav(with({}, [](Wav& w) {
                                 w.tag = 2;
                                 w.bits = 4;
                                 w.block = 0;
                             })));
    const Crafted_File honest("vorlix_checks_honest.wav", make_wav(Wav{}));
    if (game->sound_count + 3 > max_sound_clips) GTEST_SKIP() << "clip table full";
    const int first = game->make_sound(zero_rate.path());
    const int second = game->make_sound(adpcm.path());
    const int third = game->make_sound(honest.path());
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(third, first + 2);
    EXPECT_EQ(game->sounds[first].length, 0u);
    EXPECT_EQ(game->sounds[first].samples, nullptr);
    EXPECT_EQ(game->sounds[second].length, 0u);
    EXPECT_GT(game->sounds[third].length, 0u);
    game->play_sound(first);  // nothing to play, nothing to crash
    EXPECT_EQ(game->sounds[first].position, game->sounds[first].length);
}

TEST(Asset_Checks, AssetFileBound) {
    Bytes big(max_asset_file_bytes + 1, 0);
    const Crafted_File too_big("vorlix_checks_big.bin", big);
    big.pop_back();
    const Crafted_File largest("vorlix_checks_largest.bin", big);
    const Crafted_File empty("vorlix_checks_empty.bin", Bytes());
    Bytes read;
    EXPECT_FALSE(read_asset_file(too_big.path(), &read));
    EXPECT_TRUE(read.empty());
    EXPECT_TRUE(read_asset_file(largest.path(), &read));
    EXPECT_EQ(read.size(), max_asset_file_bytes);
    EXPECT_FALSE(read_asset_file(empty.path(), &read));
    EXPECT_FALSE(read_asset_file("/nonexistent/vorlix.wav", &read));
}

TEST(Asset_Checks, GlyphBound) {
    struct {
        const char* name;
        int size, min_x, max_x, min_y, max_y, advance;
        bool fits;
    } cases[] = {
        {"a digit of the real font", 16, 1, 9, 0, 12, 10, true},
        {"at the bound", 16, -64, 64, -64, 64, 64, true},
        {"one pixel too wide", 16, 0, 65, 0, 12, 10, false},
        {"a screen-sized digit (16 units per em)", 16, 0, 500, -20, 600, 520, false},
        {"far below the baseline", 16, 0, 8, -65, 0, 10, false},
        {"inside out", 16, 9, 1, 0, 12, 10, false},
        {"point size 0", 0, 0, 0, 0, 0, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(glyph_fits_point_size(c.size, c.min_x, c.max_x, c.min_y, c.max_y, c.advance),
                  c.fits)
            << c.name;
}

TEST(Asset_Checks, GlyphInsideText) {
    struct {
        const char* name;
        int ascent, descent, min_x, min_y, max_y, advance;
        bool inside;
    } cases[] = {
        {"a digit of the real font", 15, -3, 1, 0, 12, 10, true},
        {"a glyph from its origin to the ascent", 15, -3, 0, -3, 15, 1, true},
        {"left of its origin", 15, -3, -1, 0, 12, 10, false},
        {"above the ascent", 15, -3, 1, 0, 16, 10, false},
        {"below the descent", 15, -3, 1, -4, 12, 10, false},
        {"advance 0", 15, -3, 1, 0, 12, 0, false},
        {"advance -5", 15, -3, 1, 0, 12, -5, false},
        {"ascent 0", 0, -3, 1, -3, 0, 10, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            glyph_stays_inside_text(c.ascent, c.descent, c.min_x, c.min_y, c.max_y, c.advance),
            c.inside)
            << c.name;
}

// The game's own font at the sizes it draws, and small fonts within every size bound
// whose glyphs SDL_ttf would place before the text surface.
TEST(Asset_Checks, FontsTheGameDrawsWith) {
    test_game();
    const std::string regressions = std::string(vorlix_binary_dir) + "/fuzz/regressions/font/";
    struct {
        std::string path;
        bool accepted;
    } cases[] = {
        {"graphics/fonts/arialbd.ttf", true},
        {regressions + "honest-tiny.ttf", true},
        {regressions + "glyph-left-of-origin.ttf", false},
        {regressions + "kerning-pair.ttf", true},
        {regressions + "ascent-0.ttf", false},
    };
    for (const auto& c : cases) {
        for (int size : {16, 30, 32, 40}) {
            TTF_Font* font = TTF_OpenFont(c.path.c_str(), size);
            ASSERT_NE(font, nullptr) << c.path;
            EXPECT_EQ(prepare_checked_font(font, size), c.accepted) << c.path << " at " << size;
            EXPECT_EQ(TTF_GetFontKerning(font), 0) << c.path;
            TTF_CloseFont(font);
        }
    }
}

}  // namespace
