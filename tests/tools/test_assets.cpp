// tests/tools/test_assets.cpp: the generated pictures and clips fit the places the game
// draws and plays them, and the generator repeats itself byte for byte.
// Runs in the run directory. Single-threaded.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/places.h"
#include "build_paths.h"
#include "shell/display.h"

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
    Rgb8& at(int x, int y) { return px[size_t(y) * w + x]; }
    bool opaque(int x, int y) const { return !at(x, y).white(); }
    // Draws `over` with its top-left corner at (x, y), its white pixels skipped.
    void draw(const Image& over, int x, int y) {
        for (int j = 0; j < over.h; ++j)
            for (int i = 0; i < over.w; ++i)
                if (over.opaque(i, j) && x + i >= 0 && x + i < w && y + j >= 0 && y + j < h)
                    at(x + i, y + j) = over.at(i, j);
    }
};

// ---- the display ---------------------------------------------------------------------
// A flip shows canvas pixel (canvas_x_shown(x), canvas_y_shown(y)) at display pixel
// (x, y), in 16 bits.

const int display_w = display_width, display_h = display_height, canvas_w = canvas_width,
          canvas_h = canvas_height;

bool row_is_shown(int canvas_y) { return display_y_showing(canvas_y) >= 0; }

// A colour as the 5-6-5 display holds it, widened back to 8 bits a channel.
Rgb8 on_display(const Rgb8& c) {
    const int r = c.r >> 3, g = c.g >> 2, b = c.b >> 3;
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

double linear(int channel) {
    const double v = channel / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// Relative luminance, as contrast ratios are reckoned.
double luminance(const Rgb8& c) {
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrast(const Rgb8& a, const Rgb8& b) {
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Where a canvas rectangle (x, y, w, h) breaks the stretch: a pixel that the display
// drops but that differs from every kept pixel it could repeat (the even column to its
// left; the nearest shown row above or below). Returns where, or "" if nowhere.
std::string dropped_pixel_differing(const Image& canvas, int x0, int y0, int w, int h,
                                    bool columns = true) {
    for (int y = y0; y < y0 + h; ++y) {
        int above = y, below = y;
        while (above >= 0 && !row_is_shown(above)) --above;
        while (below < canvas_h && !row_is_shown(below)) ++below;
        for (int x = x0; x < x0 + w; ++x) {
            bool same = !columns || x % 2 == 0 || canvas.at(x, y) == canvas.at(x - 1, y);
            if (same && above != y)
                same = (above >= 0 && canvas.at(x, y) == canvas.at(x, above)) ||
                       (below < canvas_h && canvas.at(x, y) == canvas.at(x, below));
            if (!same) return std::to_string(x) + "," + std::to_string(y);
        }
    }
    return "";
}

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
    Canvas_Box place;
    int max_right, max_bottom;
};

const Button_Place buttons[] = {
    {"instructions_play", instructions_play_button, canvas_w, canvas_h},
    {"playchoice_play", playchoice_play_button, canvas_w, canvas_h},
    {"playchoice_moves", playchoice_moves_button, time_marker_x, playchoice_play_button.y},
    {"playchoice_time", playchoice_time_button, canvas_w, playchoice_play_button.y},
    {"game_pause", pause_button, board_left, sound_button.y},
    {"game_resume", pause_button, board_left, sound_button.y},
    {"game_sounds_off", sound_button, board_left, new_game_button.y},
    {"game_sounds_on", sound_button, board_left, new_game_button.y},
    {"game_newgame", new_game_button, board_left, hint_button.y},
    {"game_hint", hint_button, progress_bar.x, canvas_h},
    {"gameover_playagain", gameover_playagain_button, canvas_w, canvas_h},
};

std::vector<std::string> keyed_pictures() {
    std::vector<std::string> all = {
        "graphics/loaded_bar.bmp",
        "graphics/game_dropcover.bmp",
        "graphics/game_progress_bar.bmp",
        "graphics/game_progress_bar_empty.bmp",
        "graphics/game_selector.bmp",
        "graphics/faces/main_template.bmp",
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

// Pixels that belong to the face in one picture and to its tile in the other (a face's
// tile is the colour of its corner).
int shape_difference(const Image& a, const Image& b) {
    int n = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) n += (a.at(x, y) == a.at(0, 0)) != (b.at(x, y) == b.at(0, 0));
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

// ---- what the display shows -------------------------------------------------------

struct Placed {
    std::string picture;
    const char* background;
    int x, y;
    bool centred;  // (x, y) is the centre, as the game centres the loader and banner
    // Drawn at two places an odd number of columns apart, so each shows its own columns
    // and no column repeats another.
    bool two_places = false;
};

std::vector<Placed> pictures_at_fixed_places() {
    std::vector<Placed> all = {
        {"graphics/game_progress_bar.bmp", "game", progress_bar.x, progress_bar.y, false},
        {"graphics/game_progress_bar_empty.bmp", "game", progress_bar.x, progress_bar.y, false},
        {"graphics/game_dropcover.bmp", "game", 203, 0, false},
        {"graphics/loaded_bar.bmp", "intro", 260, 380, true},
        {"graphics/buttons/playchoice_select.bmp", "playchoice", 69, 271, false, true},
        {"graphics/buttons/playchoice_select.bmp", "playchoice", 330, 271, false, true},
        {"graphics/buttons/playchoice_moves_select_off.bmp", "playchoice", 69, 271, false, true},
        {"graphics/buttons/playchoice_time_select_off.bmp", "playchoice", 330, 271, false, true},
    };
    for (int i = 0, n = series_length("graphics/load_bar_%d.bmp"); i < n; ++i)
        all.push_back({numbered("graphics/load_bar_%d.bmp", i), "intro", 260, 380, true});
    for (int i = 0, n = series_length("graphics/game_round_%d.bmp"); i < n; ++i)
        all.push_back({numbered("graphics/game_round_%d.bmp", i), "game", 398, 242, true});
    for (const Button_Place& b : buttons) {
        const std::string name = b.name;
        const char* screen = name.rfind("game_", 0) == 0        ? "game"
                             : name.rfind("gameover", 0) == 0   ? "gameover"
                             : name.rfind("playchoice", 0) == 0 ? "playchoice"
                                                                : "instructions";
        for (const char* look : {"_off.bmp", "_over.bmp"})
            all.push_back({"graphics/buttons/" + name + look, screen, b.place.x, b.place.y, false});
    }
    return all;
}

// Every background, and every picture the game draws at one place drawn there over its
// background, loses nothing to the stretch: what the display drops repeats what it keeps.
TEST(Display, ShowsExactlyWhatWasDrawnAtFixedPlaces) {
    for (const char* path : backgrounds) {
        Image img = load(path);
        ASSERT_TRUE(img.loaded()) << path;
        EXPECT_EQ(dropped_pixel_differing(img, 0, 0, canvas_w, canvas_h), "") << path;
    }
    for (const Placed& p : pictures_at_fixed_places()) {
        SCOPED_TRACE(p.picture);
        Image canvas = load(std::string("graphics/backround_") + p.background + ".bmp");
        Image pic = load(p.picture);
        ASSERT_TRUE(canvas.loaded() && pic.loaded());
        const int x = p.centred ? p.x - pic.w / 2 : p.x, y = p.centred ? p.y - pic.h / 2 : p.y;
        canvas.draw(pic, x, y);
        EXPECT_EQ(dropped_pixel_differing(canvas, x, y, pic.w, pic.h, !p.two_places), "");
    }
}

// A fault the check above must catch: a one-row line on a dropped row.
TEST(Display, CheckSeesAThinLineOnADroppedRow) {
    Image canvas = load("graphics/backround_game.bmp");
    ASSERT_TRUE(canvas.loaded());
    int dropped = 1;
    while (row_is_shown(dropped)) ++dropped;
    for (int x = 0; x < canvas_w; ++x) canvas.at(x, dropped) = {1, 2, 3};
    EXPECT_NE(dropped_pixel_differing(canvas, 0, 0, canvas_w, canvas_h), "");
}

TEST(Pictures, ButtonsFitTheirPlacesAndOverCoversOff) {
    for (const Button_Place& b : buttons) {
        std::string base = std::string("graphics/buttons/") + b.name;
        Image off = load(base + "_off.bmp"), over = load(base + "_over.bmp");
        ASSERT_TRUE(off.loaded()) << base;
        ASSERT_TRUE(over.loaded()) << base;
        EXPECT_GE(off.w, 60) << base;
        EXPECT_GE(off.h, 40) << base;
        EXPECT_LE(b.place.x + off.w, b.max_right) << base;
        EXPECT_LE(b.place.y + off.h, b.max_bottom) << base;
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
    EXPECT_EQ(selector.w, selector_width);
    EXPECT_EQ(selector.h, selector_height);
    // The selector's backdrop restores everything but its hole over the face; anything
    // drawn there would stay behind after the selector is wiped.
    for (int y = selector_inset; y < selector_inset + selector_hole_height; ++y)
        for (int x = selector_inset; x < selector_inset + selector_hole_width; ++x)
            EXPECT_FALSE(selector.opaque(x, y)) << x << "," << y;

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

// The extent of one colour along a row, and along a column, of a picture.
struct Span {
    int first = -1, last = -1;
    double middle() const { return (first + last) / 2.0; }
};

Span span_in_row(const Image& img, int y, const Rgb8& c) {
    Span s;
    for (int x = 0; x < img.w; ++x)
        if (img.at(x, y) == c) {
            if (s.first < 0) s.first = x;
            s.last = x;
        }
    return s;
}

Span span_in_column(const Image& img, int x, const Rgb8& c) {
    Span s;
    for (int y = 0; y < img.h; ++y)
        if (img.at(x, y) == c) {
            if (s.first < 0) s.first = y;
            s.last = y;
        }
    return s;
}

// The final score is drawn centred on its place: its cream box and the label above it
// centre there as well (within the two pixels the display's halving may shift them).
TEST(Pictures, GameOverScoreBoxAndLabelCentreOnTheScore) {
    Image over = load("graphics/backround_gameover.bmp");
    ASSERT_TRUE(over.loaded());
    const Rgb8 cream = {score_box_colour.r, score_box_colour.g, score_box_colour.b};
    const Span across = span_in_row(over, final_score_centre_y, cream);
    const Span down = span_in_column(over, final_score_centre_x, cream);
    ASSERT_GE(across.first, 0);
    ASSERT_GE(down.first, 0);
    EXPECT_NEAR(across.middle(), final_score_centre_x, 2.0);
    EXPECT_NEAR(down.middle(), final_score_centre_y, 2.0);
    // The label: the light text between the box and the title above it.
    int left = over.w, right = -1;
    for (int y = down.first - 60; y < down.first; ++y)
        for (int x = 0; x < over.w; ++x) {
            const Rgb8& c = over.at(x, y);
            if (c.r > 220 && c.g > 215 && c.b > 240)
                left = std::min(left, x), right = std::max(right, x);
        }
    ASSERT_GE(right, 0) << "no label above the score box";
    EXPECT_NEAR((left + right) / 2.0, final_score_centre_x, 2.0);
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

// ---- the board ---------------------------------------------------------------------

const int board_x = 205, board_y = 60, cell_dx = 50, cell_dy = 47, face_size = 35;

// The still face of a kind as the game draws it: the main template stamped over it.
Image still_face(int kind) {
    Image face = load(numbered("graphics/faces/face%d.bmp", kind));
    Image finish = load("graphics/faces/main_template.bmp");
    if (face.loaded() && finish.loaded()) face.draw(finish, 0, 0);
    return face;
}

// The rising points are black: on the tiles, between them, and wherever the ink of a
// "+30" falls as it rises from any cell (size 32, from the cell's corner up by 5 px a step
// to 30 px above it), black reads on the board at 6:1 or better.
TEST(Board, BlackPointsReadWhereverTheyRise) {
    Image game = load("graphics/backround_game.bmp");
    ASSERT_TRUE(game.loaded());
    const Rgb8 black = {0, 0, 0};
    auto readable = [&](int x, int y) { return contrast(on_display(game.at(x, y)), black) >= 6.0; };
    for (int y = board_y - 4; y < board_y + cell_dy * 7 + face_size + 4; ++y)
        for (int x = board_x - 4; x < board_x + cell_dx * 7 + face_size + 4; ++x)
            ASSERT_TRUE(readable(x, y)) << x << "," << y;

    ASSERT_EQ(TTF_Init(), 0);
    TTF_Font* font = TTF_OpenFont("graphics/fonts/arialbd.ttf", 32);
    ASSERT_NE(font, nullptr);
    SDL_Surface* text = TTF_RenderText_Solid(font, "+30", SDL_Color{0, 0, 0, 0});
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->format->BytesPerPixel, 1);
    for (int col = 0; col < 8; ++col)
        for (int row = 0; row < 8; ++row)
            for (int rise = 0; rise <= 30; rise += 5) {
                const int left = board_x + cell_dx * col, top = board_y + cell_dy * row - rise;
                for (int y = 0; y < text->h; ++y)
                    for (int x = 0; x < text->w; ++x) {
                        const Uint8 ink =
                            static_cast<const Uint8*>(text->pixels)[y * text->pitch + x];
                        if (ink != 0 && left + x < canvas_w) {
                            ASSERT_TRUE(readable(left + x, top + y))
                                << "cell " << col << "," << row << " risen " << rise;
                        }
                    }
            }
    SDL_FreeSurface(text);
    TTF_CloseFont(font);
    TTF_Quit();
}

// Faces are opaque squares carrying the tile colour in their corners, so that their
// animation frames (composed on black) show no square: under every face the board is
// that one colour, and the selector's pulse stands out from it.
TEST(Board, FacesCarryTheTileTheyStandOn) {
    Image game = load("graphics/backround_game.bmp");
    ASSERT_TRUE(game.loaded());
    const Rgb8 tile = game.at(board_x, board_y);
    for (int kind = 0, n = series_length("graphics/faces/face%d.bmp"); kind < n; ++kind) {
        Image face = load(numbered("graphics/faces/face%d.bmp", kind));
        ASSERT_TRUE(face.loaded());
        for (int y : {0, face_size - 1})
            for (int x : {0, face_size - 1}) EXPECT_EQ(face.at(x, y), tile) << kind;
    }
    for (int col = 0; col < 8; ++col)
        for (int row = 0; row < 8; ++row)
            for (int y = 0; y < face_size; ++y)
                for (int x = 0; x < face_size; ++x)
                    ASSERT_EQ(game.at(board_x + cell_dx * col + x, board_y + cell_dy * row + y),
                              tile)
                        << "cell " << col << "," << row;
    // At the height of its pulse (alpha 204 of 255) the selector stands out plainly.
    Image selector = load("graphics/game_selector.bmp");
    ASSERT_TRUE(selector.loaded());
    const Rgb8 ring = selector.at(2, 23);
    const Rgb8 pulsed = {(ring.r * 204 + tile.r * 51) / 255, (ring.g * 204 + tile.g * 51) / 255,
                         (ring.b * 204 + tile.b * 51) / 255};
    EXPECT_GE(contrast(on_display(pulsed), on_display(tile)), 3.0);
}

// A face is shown at every row of the board, each row keeping its own canvas rows (and
// only the odd columns of a face): at every row the display still shows both eyes with
// their pupils, the mouth, and the outline all around.
TEST(Board, EveryFeatureOfEveryFaceSurvivesEveryRow) {
    Image game = load("graphics/backround_game.bmp");
    ASSERT_TRUE(game.loaded());
    const Rgb8 tile = on_display(game.at(board_x, board_y));
    auto dark = [](const Rgb8& c) { return luminance(c) <= 0.05; };
    auto light = [&](const Rgb8& c) {
        return c.r >= 200 && c.g >= 200 && c.b >= 200 && !(c == tile);
    };
    for (int kind = 0, n = series_length("graphics/faces/face%d.bmp"); kind < n; ++kind) {
        const Image face = still_face(kind);
        ASSERT_TRUE(face.loaded());
        for (int row = 0; row < 8; ++row) {
            SCOPED_TRACE("kind " + std::to_string(kind) + " on row " + std::to_string(row));
            // The face as the display shows it: (fx, fy) face pixels, shown in order.
            const int top = board_y + cell_dy * row;
            std::vector<int> fy, fx;
            for (int y = 0; y < display_h; ++y)
                if (canvas_y_shown(y) >= top && canvas_y_shown(y) < top + face_size)
                    fy.push_back(canvas_y_shown(y) - top);
            for (int x = 0; x < display_w; ++x)
                if (2 * x >= board_x && 2 * x < board_x + face_size) fx.push_back(2 * x - board_x);
            auto shown = [&](size_t i, size_t j) { return on_display(face.at(fx[i], fy[j])); };
            auto any_in = [&](int x0, int x1, int y0, int y1, auto is) {
                for (size_t j = 0; j < fy.size(); ++j)
                    for (size_t i = 0; i < fx.size(); ++i)
                        if (fx[i] >= x0 && fx[i] <= x1 && fy[j] >= y0 && fy[j] <= y1 &&
                            is(shown(i, j)))
                            return true;
                return false;
            };
            EXPECT_TRUE(any_in(5, 17, 11, 20, light)) << "left eye";
            EXPECT_TRUE(any_in(18, 30, 11, 20, light)) << "right eye";
            EXPECT_TRUE(any_in(9, 15, 13, 18, dark)) << "left pupil";
            EXPECT_TRUE(any_in(21, 27, 13, 18, dark)) << "right pupil";
            EXPECT_TRUE(any_in(12, 23, 21, 24, dark)) << "mouth";
            // The outline: along every shown row and column, the outermost pixels of the
            // face are dark.
            for (int pass = 0; pass < 2; ++pass) {
                const size_t lines = pass == 0 ? fy.size() : fx.size();
                const size_t along = pass == 0 ? fx.size() : fy.size();
                for (size_t a = 0; a < lines; ++a) {
                    auto at = [&](size_t b) { return pass == 0 ? shown(b, a) : shown(a, b); };
                    size_t first = 0, last = along;
                    while (first < along && at(first) == tile) ++first;
                    while (last > first && at(last - 1) == tile) --last;
                    if (first == along) continue;
                    EXPECT_TRUE(dark(at(first)) && dark(at(last - 1)))
                        << (pass == 0 ? "face row " : "face column ")
                        << (pass == 0 ? fy[a] : fx[a]);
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
        // The cover and the faces are opaque: a face carries its tile.
        if (path != "graphics/game_dropcover.bmp" && path.find("faces/face") == std::string::npos) {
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
            EXPECT_GE(shape_difference(faces[a], faces[b]), 30) << a << " vs " << b;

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
    // The finish never shows beside a face, on its tile.
    for (const Image& f : faces)
        for (int y = 0; y < 35; ++y)
            for (int x = 0; x < 35; ++x)
                if (finish.opaque(x, y)) {
                    ASSERT_FALSE(f.at(x, y) == f.at(0, 0)) << x << "," << y;
                }
}

TEST(Sounds, ClipsAreShortAtTheDeviceRateAndOneNeedsConverting) {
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
        // SDL 1.2 doubles a rate by repeating samples: an image tone near 20 kHz.
        EXPECT_EQ(spec.freq, 44100) << path;
        some_other_format |= spec.channels != 2;
        SDL_AudioCVT cvt;
        EXPECT_GE(
            SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16LSB, 2, 44100),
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

// ---- clean sound -------------------------------------------------------------------

const char* const clips[] = {"sounds/sound_roundstart.wav", "sounds/sound_badchoice.wav",
                             "sounds/sound_goodchoice.wav"};

struct Samples {
    int rate = 0;
    std::vector<std::vector<double>> channels;  // -1..1
};

// A clip's samples as the file holds them or, converted, as the game plays them: SDL's
// converter to the device's 44100 Hz, 16-bit stereo.
Samples load_clip(const char* path, bool converted = false) {
    Samples out;
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path, &spec, &data, &length)) return out;
    std::vector<Uint8> bytes(data, data + length);
    SDL_FreeWAV(data);
    SDL_AudioCVT cvt;
    if (converted && SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16LSB, 2,
                                       44100) >= 0) {
        bytes.resize(length * size_t(cvt.len_mult));
        cvt.buf = bytes.data();
        cvt.len = int(length);
        if (SDL_ConvertAudio(&cvt) != 0) return out;
        bytes.resize(size_t(cvt.len_cvt));
        spec.format = AUDIO_S16LSB;
        spec.channels = 2;
        spec.freq = 44100;
    }
    data = bytes.data();
    length = Uint32(bytes.size());
    if (spec.format == AUDIO_S16LSB) {
        out.rate = spec.freq;
        out.channels.resize(spec.channels);
        for (Uint32 i = 0; i + 1 < length; i += 2) {
            const int v = Sint16(data[i] | (data[i + 1] << 8));
            out.channels[(i / 2) % spec.channels].push_back(v / 32768.0);
        }
    }
    return out;
}

// In place: the discrete Fourier transform of a power-of-two count of values.
void fourier(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> turn = std::polar(1.0, -2 * M_PI / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1;
            for (size_t k = 0; k < len / 2; ++k, w *= turn) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// The A-weighting curve's gain at f Hz (IEC 61672), 1 at 1 kHz.
double a_weight(double f) {
    const double f2 = f * f;
    const double r = 12194.0 * 12194.0 * f2 * f2 /
                     ((f2 + 20.6 * 20.6) * std::sqrt((f2 + 107.7 * 107.7) * (f2 + 737.9 * 737.9)) *
                      (f2 + 12194.0 * 12194.0));
    return r * std::pow(10.0, 2.0 / 20);
}

// Mean power of the channels' signals weighted by `gain(f)`, in Hann windows of `size`
// samples (a power of two) every quarter window, silence before and after; one value per
// window. A full-scale sine of unit gain gives 1/2.
template <typename Gain>
std::vector<double> weighted_power(const Samples& clip, size_t size, Gain gain) {
    std::vector<double> window(size), weights(size);
    double window_power = 0;
    for (size_t i = 0; i < size; ++i) {
        window[i] = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(size));
        window_power += window[i] * window[i];
        const size_t bin = std::min(i, size - i);
        weights[i] = std::pow(gain(double(bin) * clip.rate / double(size)), 2);
    }
    const long n = long(clip.channels[0].size()), hop = long(size / 4);
    std::vector<double> out;
    for (long start = -long(size); start < n; start += hop) {
        double power = 0;
        for (const auto& c : clip.channels) {
            std::vector<std::complex<double>> a(size);
            for (size_t i = 0; i < size; ++i) {
                const long at = start + long(i);
                a[i] = at >= 0 && at < n ? c[size_t(at)] * window[i] : 0.0;
            }
            fourier(a);
            for (size_t k = 0; k < size; ++k) power += std::norm(a[k]) * weights[k];
        }
        out.push_back(power / (double(size) * window_power * double(clip.channels.size())));
    }
    return out;
}

// Loudness as the ear takes a short clip: the strongest 46 ms of it, A-weighted, as RMS.
double loudness(const Samples& clip) {
    const std::vector<double> power = weighted_power(clip, 2048, a_weight);
    return std::sqrt(*std::max_element(power.begin(), power.end()));
}

// The strongest level (dBFS, a full-scale sine 0 dBFS) of what any 128-sample window of
// a clip holds above 16 kHz: images of a rate conversion, clicks.
double high_band_level(const Samples& clip) {
    const std::vector<double> power =
        weighted_power(clip, 128, [](double f) { return f >= 16000 ? 1.0 : 0.0; });
    return 10 * std::log10(2 * *std::max_element(power.begin(), power.end()) + 1e-30);
}

// The largest sample of what a channel holds in the top quarter of its band, where no
// note of these clips reaches: there only a jump leaves anything (a click is broadband).
// Silence is played before and after a clip, so its edges are looked at as well.
double top_band_peak(const std::vector<double>& samples) {
    const int taps = 127, mid = taps / 2;
    const double cut = 0.375;  // of the sampling rate: three quarters of the way to its half
    std::vector<double> h(taps);
    for (int k = 0; k < taps; ++k) {
        const double n = k - mid;
        const double low = n == 0 ? 2 * cut : std::sin(2 * M_PI * cut * n) / (M_PI * n);
        const double window = 0.42 - 0.5 * std::cos(2 * M_PI * k / (taps - 1)) +
                              0.08 * std::cos(4 * M_PI * k / (taps - 1));
        h[k] = ((n == 0 ? 1.0 : 0.0) - low) * window;  // the high pass: all minus low
    }
    std::vector<double> padded(taps, 0.0);
    padded.insert(padded.end(), samples.begin(), samples.end());
    padded.insert(padded.end(), taps, 0.0);
    double peak = 0;
    for (size_t i = 0; i + taps <= padded.size(); ++i) {
        double v = 0;
        for (int k = 0; k < taps; ++k) v += h[k] * padded[i + k];
        peak = std::max(peak, std::fabs(v));
    }
    return peak;
}

// Clicks would show as energy above every note; 60 dB below full scale is far under
// any jump of a note boundary and far above the rounding to 16 bits.
const double click_limit = 0.001;

TEST(Sounds, NotesStartAndEndWithoutJumpsBelowFullScaleAtOneLoudness) {
    std::vector<double> levels;
    for (const char* path : clips) {
        SCOPED_TRACE(path);
        const Samples clip = load_clip(path);
        ASSERT_GT(clip.rate, 0);
        double peak = 0;
        for (const auto& c : clip.channels) {
            for (double v : c) peak = std::max(peak, std::fabs(v));
            EXPECT_LT(top_band_peak(c), click_limit);
        }
        EXPECT_LE(20 * std::log10(peak), -1.0);
        levels.push_back(loudness(clip));
    }
    // A-weighted: flat, the low bad-choice clip would be matched louder than it sounds.
    const auto [quiet, loud] = std::minmax_element(levels.begin(), levels.end());
    EXPECT_LE(20 * std::log10(*loud / *quiet), 1.0) << "A-weighted loudness differs";
}

// The measure above sees a click: a tone that starts at full strength in mid-wave, and
// one that starts softly but is cut off at its end.
TEST(Sounds, ClickMeasureSeesAHardStartAndAHardEnd) {
    const int rate = 22050;
    std::vector<double> hard_start, hard_end;
    for (int i = 0; i < rate / 10; ++i) {
        const double t = double(i) / rate, tone = 0.5 * std::sin(2 * M_PI * 1318.5 * t + 1.0);
        hard_start.push_back(tone);
        hard_end.push_back(tone * std::min(1.0, t / 0.005));
    }
    EXPECT_GT(top_band_peak(hard_start), 5 * click_limit);
    EXPECT_GT(top_band_peak(hard_end), 5 * click_limit);
}

// Nothing in the clips as the game plays them above 16 kHz over -60 dBFS, in any window
// of 128 samples: no image of a rate conversion, no click.
TEST(Sounds, NothingAboveSixteenKilohertz) {
    for (const char* path : clips) {
        SCOPED_TRACE(path);
        const Samples clip = load_clip(path, true);
        ASSERT_GT(clip.rate, 0);
        EXPECT_LT(high_band_level(clip), -60.0);
    }
}

// A note at -6 dBFS with soft 5 ms edges, 0.2 s long.
Samples soft_note(int rate, double freq) {
    Samples clip;
    clip.rate = rate;
    clip.channels.resize(1);
    const int frames = rate / 5;
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / rate, edge = std::min({1.0, t / 0.005, (0.2 - t) / 0.005});
        clip.channels[0].push_back(0.5 * std::sin(M_PI * edge / 2) * std::sin(M_PI * edge / 2) *
                                   std::sin(2 * M_PI * freq * t));
    }
    return clip;
}

// The measure above tells a clean note from one made at 22050 Hz and doubled by repeating
// samples (SDL 1.2's conversion), and from one restarted by a jump back to its start.
TEST(Sounds, HighBandMeasureSeesAnImageToneAndAJump) {
    const Samples clean = soft_note(44100, 1975.5);
    EXPECT_LT(high_band_level(clean), -60.0);

    Samples doubled = soft_note(22050, 1975.5);
    std::vector<double>& c = doubled.channels[0];
    std::vector<double> repeated;
    for (double v : c) repeated.insert(repeated.end(), {v, v});
    c = repeated;
    doubled.rate = 44100;
    EXPECT_GT(high_band_level(doubled), -30.0);

    Samples restarted = clean;
    std::vector<double>& r = restarted.channels[0];
    r.erase(r.begin() + 3003, r.begin() + 3003 + 1000);  // mid-swing back to an earlier swing
    EXPECT_GT(high_band_level(restarted), -50.0);
}

// The loudness measure weighs pitches as the A curve's table does (IEC 61672: -10.9 dB at
// 200 Hz, -3.2 at 500, +1.2 at 2 kHz, +1.0 at 4 kHz, against 1 kHz).
TEST(Sounds, LoudnessMeasureFollowsTheACurve) {
    const double reference = loudness(soft_note(44100, 1000));
    EXPECT_NEAR(20 * std::log10(reference / 0.5 * std::sqrt(2.0)), 0.0, 0.1);
    const struct {
        double freq, db;
    } rows[] = {{200, -10.9}, {500, -3.2}, {2000, 1.2}, {4000, 1.0}};
    for (const auto& row : rows)
        EXPECT_NEAR(20 * std::log10(loudness(soft_note(44100, row.freq)) / reference), row.db, 0.3)
            << row.freq << " Hz";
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
    const std::string generator = vorlix_generator;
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
