// tests/tools/test_assets.cpp: the generated pictures and clips fit the places the game
// draws and plays them, and the generator repeats itself byte for byte.
// Runs in the run directory. Single-threaded.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Rgb8 {
    int r, g, b;
    bool white() const { return r == 255 && g == 255 && b == 255; }
    bool near_white() const { return !white() && r >= 240 && g >= 240 && b >= 240; }
    bool operator==(const Rgb8& o) const { return r == o.r && g == o.g && b == o.b; }
};

struct Image {
    int w = 0, h = 0;
    std::vector<Rgb8> px;
    bool loaded() const { return w > 0; }
    const Rgb8& at(int x, int y) const { return px[size_t(y) * w + x]; }
    bool opaque(int x, int y) const { return !at(x, y).white(); }
};

Image load(const std::string& path) {
    Image img;
    SDL_Surface* s = SDL_LoadBMP(path.c_str());
    if (!s) return img;
    img.w = s->w;
    img.h = s->h;
    SDL_LockSurface(s);
    int bpp = s->format->BytesPerPixel;
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * bpp;
            Uint32 v = 0;
            for (int i = 0; i < bpp; ++i) v |= Uint32(p[i]) << (8 * i);
            Uint8 r, g, b;
            SDL_GetRGB(v, s->format, &r, &g, &b);
            img.px.push_back({r, g, b});
        }
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return img;
}

std::string numbered(const std::string& pattern, int n) {
    char buf[128];
    std::snprintf(buf, sizeof buf, pattern.c_str(), n);
    return buf;
}

// Counts the files of a series the way the game reads it: from 0 up to the first gap.
int series_length(const std::string& pattern) {
    int n = 0;
    while (std::filesystem::exists(numbered(pattern, n))) ++n;
    return n;
}

const char* const backgrounds[] = {
    "graphics/backround_intro.bmp",        "graphics/backround_intro2.bmp",
    "graphics/backround_game.bmp",         "graphics/backround_gameover.bmp",
    "graphics/backround_instructions.bmp", "graphics/backround_playchoice.bmp",
};

// Where each button is drawn, and the box it must stay inside so it covers nothing
// else the screen shows: the board (x 205), the progress bar (192, 453), the next
// button down, the canvas edge.
struct Button_Place {
    const char* name;
    int x, y;
    int max_right, max_bottom;
};

const Button_Place buttons[] = {
    {"instructions_play", 384, 368, 640, 520},  {"playchoice_play", 223, 414, 640, 520},
    {"playchoice_moves", 74, 275, 330, 414},    {"playchoice_time", 335, 275, 640, 414},
    {"game_pause", 22, 263, 205, 325},          {"game_resume", 22, 263, 205, 325},
    {"game_sounds_off", 22, 325, 205, 387},     {"game_sounds_on", 22, 325, 205, 387},
    {"game_newgame", 22, 387, 205, 450},        {"game_hint", 22, 450, 192, 520},
    {"gameover_playagain", 220, 369, 640, 520},
};

std::vector<std::string> keyed_pictures() {
    std::vector<std::string> all = {
        "graphics/loaded_bar.bmp",        "graphics/game_dropcover.bmp",
        "graphics/game_progress_bar.bmp", "graphics/game_progress_bar_empty.bmp",
        "graphics/game_selector.bmp",     "graphics/faces/main_template.bmp",
        "graphics/buttons/playchoice_select.bmp",
        "graphics/buttons/playchoice_moves_select_off.bmp",
        "graphics/buttons/playchoice_time_select_off.bmp",
    };
    for (const char* pattern :
         {"graphics/load_bar_%d.bmp", "graphics/game_round_%d.bmp", "graphics/faces/face%d.bmp",
          "graphics/faces/blink_template%d.bmp", "graphics/faces/hint_template%d.bmp",
          "graphics/faces/sad_template%d.bmp"}) {
        for (int i = 0, n = series_length(pattern); i < n; ++i) all.push_back(numbered(pattern, i));
    }
    for (const Button_Place& b : buttons) {
        all.push_back(std::string("graphics/buttons/") + b.name + "_off.bmp");
        all.push_back(std::string("graphics/buttons/") + b.name + "_over.bmp");
    }
    return all;
}

// Pixels that are opaque in one picture and transparent in the other.
int mask_difference(const Image& a, const Image& b) {
    int n = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) n += a.opaque(x, y) != b.opaque(x, y);
    return n;
}

TEST(Pictures, BackgroundsFillTheCanvasAndIconLoads) {
    for (const char* path : backgrounds) {
        Image img = load(path);
        ASSERT_TRUE(img.loaded()) << path;
        EXPECT_EQ(img.w, 640) << path;
        EXPECT_EQ(img.h, 520) << path;
    }
    Image icon = load("graphics/icon.bmp");
    ASSERT_TRUE(icon.loaded());
    EXPECT_LE(icon.w, 64);
}

TEST(Pictures, ButtonsFitTheirPlacesAndOverCoversOff) {
    for (const Button_Place& b : buttons) {
        std::string base = std::string("graphics/buttons/") + b.name;
        Image off = load(base + "_off.bmp"), over = load(base + "_over.bmp");
        ASSERT_TRUE(off.loaded()) << base;
        ASSERT_TRUE(over.loaded()) << base;
        EXPECT_GE(off.w, 60) << base;
        EXPECT_GE(off.h, 40) << base;
        EXPECT_LE(b.x + off.w, b.max_right) << base;
        EXPECT_LE(b.y + off.h, b.max_bottom) << base;
        ASSERT_EQ(off.w, over.w) << base;
        ASSERT_EQ(off.h, over.h) << base;
        // Neither picture is redrawn over the background before the other, so each
        // must cover exactly what the other covers.
        EXPECT_EQ(mask_difference(off, over), 0) << base;
    }
}

TEST(Pictures, ModeMarkersFrameTheModeButtonsWithoutTouchingThem) {
    Image chosen = load("graphics/buttons/playchoice_select.bmp");
    Image moves = load("graphics/buttons/playchoice_moves_select_off.bmp");
    Image time = load("graphics/buttons/playchoice_time_select_off.bmp");
    Image button = load("graphics/buttons/playchoice_moves_off.bmp");
    ASSERT_TRUE(chosen.loaded() && moves.loaded() && time.loaded() && button.loaded());
    for (const Image* img : {&moves, &time}) {
        ASSERT_EQ(img->w, chosen.w);
        ASSERT_EQ(img->h, chosen.h);
        // Drawing the unchosen look over the marker must erase the marker entirely.
        EXPECT_EQ(mask_difference(*img, chosen), 0);
    }
    // Markers at (69, 271) and (330, 271), buttons at (74, 275) and (335, 275).
    EXPECT_GE(69 + chosen.w, 74 + button.w);
    EXPECT_GE(271 + chosen.h, 275 + button.h);
    EXPECT_LE(69 + chosen.w, 330);
    EXPECT_LE(330 + chosen.w, 640);
    EXPECT_LE(271 + chosen.h, 414);  // clear of the play button
    // Where the button is opaque the marker is transparent, so a hovered button
    // neither hides the marker nor is hidden by it.
    for (int y = 0; y < button.h; ++y)
        for (int x = 0; x < button.w; ++x)
            if (button.opaque(x, y)) {
                ASSERT_FALSE(chosen.opaque(x + 5, y + 4)) << x << "," << y;
            }
}

TEST(Pictures, GamePiecesFitTheBoardAndBars) {
    Image selector = load("graphics/game_selector.bmp");
    ASSERT_TRUE(selector.loaded());
    EXPECT_EQ(selector.w, 49);
    EXPECT_EQ(selector.h, 47);
    // The selector's backdrop restores everything but (5, 5, 39, 37); anything drawn
    // there would stay behind after the selector is wiped.
    for (int y = 5; y < 42; ++y)
        for (int x = 5; x < 44; ++x) EXPECT_FALSE(selector.opaque(x, y)) << x << "," << y;

    Image full = load("graphics/game_progress_bar.bmp");
    Image empty = load("graphics/game_progress_bar_empty.bmp");
    ASSERT_TRUE(full.loaded() && empty.loaded());
    EXPECT_EQ(full.w, empty.w);
    EXPECT_EQ(full.h, empty.h);
    EXPECT_LE(192 + full.w, 640);
    EXPECT_LE(453 + full.h, 520);
    EXPECT_GE(full.w, 200);
    EXPECT_EQ(mask_difference(full, empty), 0);

    Image loaded = load("graphics/loaded_bar.bmp");
    Image last = load("graphics/load_bar_5.bmp");
    ASSERT_TRUE(loaded.loaded() && last.loaded());
    EXPECT_EQ(loaded.w, last.w);
    EXPECT_EQ(loaded.h, last.h);
    EXPECT_EQ(series_length("graphics/load_bar_%d.bmp"), 6);
    for (int i = 1; i <= 5; ++i) {
        Image a = load(numbered("graphics/load_bar_%d.bmp", i - 1));
        Image b = load(numbered("graphics/load_bar_%d.bmp", i));
        EXPECT_LT(a.w, b.w) << i;
        EXPECT_LE(a.h, b.h) << i;
    }
    // Black percentage text is printed over the bar: it must be light there.
    long sum = 0, count = 0;
    for (const Rgb8& p : loaded.px)
        if (!p.white()) sum += (p.r * 3 + p.g * 6 + p.b) / 10, ++count;
    ASSERT_GT(count, 0);
    EXPECT_GT(sum / count, 150);
}

TEST(Pictures, RoundBannerGrows) {
    int n = series_length("graphics/game_round_%d.bmp");
    EXPECT_GE(n, 6);
    for (int i = 1; i < n; ++i) {
        Image a = load(numbered("graphics/game_round_%d.bmp", i - 1));
        Image b = load(numbered("graphics/game_round_%d.bmp", i));
        EXPECT_LT(a.w, b.w) << i;
        EXPECT_LT(a.h, b.h) << i;
    }
    Image biggest = load(numbered("graphics/game_round_%d.bmp", n - 1));
    // Centred on (398, 242), it stays on the board's area.
    EXPECT_LE(biggest.w, 390);
    EXPECT_LE(biggest.h, 360);
}

// The banner is blended half see-through; with a palette that is fast. The key is its one
// white entry, and no other entry comes near white.
TEST(Pictures, RoundBannerFramesHaveAPaletteWithOneWhite) {
    int n = series_length("graphics/game_round_%d.bmp");
    ASSERT_GE(n, 6);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        SDL_Surface* s = SDL_LoadBMP(numbered("graphics/game_round_%d.bmp", i).c_str());
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->format->BitsPerPixel, 8);
        ASSERT_NE(s->format->palette, nullptr);
        int whites = 0, near = 0;
        for (int e = 0; e < s->format->palette->ncolors; ++e) {
            const SDL_Color& c = s->format->palette->colors[e];
            const Rgb8 colour = {c.r, c.g, c.b};
            whites += colour.white();
            near += colour.near_white();
        }
        EXPECT_EQ(whites, 1);
        EXPECT_EQ(near, 0);
        SDL_FreeSurface(s);
    }
}

TEST(Pictures, GameBackgroundMatchesTheCoverAndTheScoreBox) {
    Image game = load("graphics/backround_game.bmp");
    Image cover = load("graphics/game_dropcover.bmp");
    ASSERT_TRUE(game.loaded() && cover.loaded());
    // Drawn at (203, 0), it hides every column's band above the board and no more.
    EXPECT_GE(203 + cover.w, 205 + 50 * 7 + 35);
    EXPECT_GE(cover.h, 40);
    EXPECT_LE(cover.h, 60);
    for (int y = 0; y < cover.h; ++y)
        for (int x = 0; x < cover.w; ++x)
            ASSERT_EQ(cover.at(x, y), game.at(203 + x, y)) << x << "," << y;
    // The counter prints on a box of (255, 255, 203): the background there is the same.
    const Rgb8 box = {255, 255, 203};
    for (int y = 233 - 14; y <= 233 + 14; ++y)
        for (int x = 85 - 60; x <= 85 + 60; ++x) ASSERT_EQ(game.at(x, y), box) << x << "," << y;
}

// The selector is wiped by a copy of the background around the cell whose black is
// see-through; background that is black on the 16-bit display would never be wiped.
TEST(Pictures, GameBackgroundAroundEveryCellIsNeverBlackOnTheDisplay) {
    Image game = load("graphics/backround_game.bmp");
    ASSERT_TRUE(game.loaded());
    for (int col = 0; col < 8; ++col) {
        for (int row = 0; row < 8; ++row) {
            const int left = 200 + 50 * col, top = 55 + 47 * row;
            for (int y = 0; y < 47; ++y) {
                for (int x = 0; x < 49; ++x) {
                    const bool in_hole = x >= 5 && x < 44 && y >= 5 && y < 42;
                    if (in_hole) continue;
                    const Rgb8 c = game.at(left + x, top + y);
                    ASSERT_FALSE(c.r < 8 && c.g < 4 && c.b < 8)
                        << "cell " << col << "," << row << " at " << left + x << "," << top + y;
                }
            }
        }
    }
}

TEST(Pictures, KeyedPicturesHaveCleanEdges) {
    for (const std::string& path : keyed_pictures()) {
        Image img = load(path);
        ASSERT_TRUE(img.loaded()) << path;
        int white = 0, near = 0;
        for (const Rgb8& p : img.px) {
            white += p.white();
            near += p.near_white();
        }
        EXPECT_EQ(near, 0) << path << " has almost-white pixels that would show as a fringe";
        if (path != "graphics/game_dropcover.bmp") {
            EXPECT_GT(white, 0) << path;
        }
    }
}

TEST(Faces, TenKindsOfDistinctShapeWithFourFramesEach) {
    int kinds = series_length("graphics/faces/face%d.bmp");
    ASSERT_GE(kinds, 10);
    std::vector<Image> faces;
    for (int k = 0; k < kinds; ++k) {
        faces.push_back(load(numbered("graphics/faces/face%d.bmp", k)));
        EXPECT_EQ(faces.back().w, 35);
        EXPECT_EQ(faces.back().h, 35);
    }
    // Told apart by outline alone, for players who cannot tell the colours apart.
    for (int a = 0; a < kinds; ++a)
        for (int b = a + 1; b < kinds; ++b)
            EXPECT_GE(mask_difference(faces[a], faces[b]), 30) << a << " vs " << b;

    for (const char* set : {"blink", "hint", "sad"}) {
        std::string pattern = std::string("graphics/faces/") + set + "_template%d.bmp";
        int n = series_length(pattern);
        EXPECT_GE(n, 4) << set;
        EXPECT_LE(n, 19) << set;
        std::vector<std::vector<Rgb8>> distinct;
        for (int i = 0; i < n; ++i) {
            Image t = load(numbered(pattern, i));
            EXPECT_EQ(t.w, 35) << set << i;
            EXPECT_EQ(t.h, 35) << set << i;
            if (std::find(distinct.begin(), distinct.end(), t.px) == distinct.end())
                distinct.push_back(t.px);
        }
        // A frame may be held, but the set must move.
        EXPECT_GE(distinct.size(), 3u) << set;
    }
    // The finish lets the face show almost everywhere.
    Image finish = load("graphics/faces/main_template.bmp");
    ASSERT_EQ(finish.w, 35);
    int covered = 0;
    for (const Rgb8& p : finish.px) covered += !p.white();
    EXPECT_LT(covered, 35 * 35 / 10);
    // The finish never shows beside a face.
    for (const Image& f : faces)
        for (int y = 0; y < 35; ++y)
            for (int x = 0; x < 35; ++x)
                if (finish.opaque(x, y)) {
                    ASSERT_TRUE(f.opaque(x, y)) << x << "," << y;
                }
}

TEST(Sounds, ClipsAreShortAndOneNeedsConverting) {
    bool some_other_format = false;
    for (const char* path : {"sounds/sound_roundstart.wav", "sounds/sound_badchoice.wav",
                             "sounds/sound_goodchoice.wav"}) {
        SDL_AudioSpec spec;
        Uint8* data = nullptr;
        Uint32 length = 0;
        ASSERT_NE(SDL_LoadWAV(path, &spec, &data, &length), nullptr) << path;
        int frame_bytes = spec.channels * ((spec.format & 0xff) / 8);
        double seconds = double(length) / (frame_bytes * spec.freq);
        EXPECT_GT(seconds, 0.1) << path;
        EXPECT_LT(seconds, 1.0) << path;
        some_other_format |= spec.freq != 44100 || spec.channels != 2;
        SDL_AudioCVT cvt;
        EXPECT_GE(SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16LSB, 2,
                                    44100),
                  0)
            << path;
        // Not silent.
        int peak = 0;
        for (Uint32 i = 0; i + 1 < length; i += 2)
            peak = std::max(peak, std::abs(int(Sint16(data[i] | (data[i + 1] << 8)))));
        EXPECT_GT(peak, 3000) << path;
        SDL_FreeWAV(data);
    }
    EXPECT_TRUE(some_other_format);
}

TEST(Font, OpensAtTheGameSizes) {
    ASSERT_EQ(TTF_Init(), 0);
    for (int size : {16, 30, 40}) {
        TTF_Font* font = TTF_OpenFont("graphics/fonts/arialbd.ttf", size);
        ASSERT_NE(font, nullptr) << size;
        TTF_CloseFont(font);
    }
    TTF_Quit();
}

std::vector<char> slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Generator, TwoRunsGiveTheSameBytes) {
    namespace fs = std::filesystem;
    const std::string generator = std::string(VORLIX_BINARY_DIR) + "/tools/vorlix_make_assets";
    ASSERT_TRUE(fs::exists(generator));
    fs::path base = fs::temp_directory_path() / ("vorlix_assets_" + std::to_string(::getpid()));
    fs::remove_all(base);
    for (const char* run : {"a", "b"}) {
        std::string cmd = generator + " " + (base / run).string();
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(base / "a")) {
        if (!entry.is_regular_file()) continue;
        fs::path rel = fs::relative(entry.path(), base / "a");
        ++files;
        ASSERT_TRUE(fs::exists(base / "b" / rel)) << rel;
        EXPECT_TRUE(slurp(entry.path()) == slurp(base / "b" / rel)) << rel << " differs";
        // The build's own copy came from the same generator.
        EXPECT_TRUE(slurp(entry.path()) == slurp(rel)) << rel << " differs from the run dir";
    }
    EXPECT_GT(files, 60);
    fs::remove_all(base);
}

}  // namespace
