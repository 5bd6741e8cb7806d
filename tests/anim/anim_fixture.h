// tests/anim/anim_fixture.h: a game screen with solid-colour pictures, stepped tick by tick.
// Threads: the test's own thread stands in for the animator unless a test starts the real
// one; the fixture stops it and empties every slot afterwards.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <vector>

#include "anim/animator.h"
#include "anim/drop_animation.h"
#include "anim/normal_animation.h"
#include "anim/point_animation.h"
#include "anim/round_animation.h"
#include "anim/score_animation.h"
#include "anim/score_disolve_animation.h"
#include "anim/selector_animation.h"
#include "anim/swap_animation.h"
#include "assets/pictures.h"
#include "frontend/globals.h"
#include "game/board_size.h"
#include "game/globals.h"
#include "shell/globals.h"
#include "shell/swap_game.h"
#include "support/test_game.h"
#include "ui/screen_layout.h"

// Colours that survive the 16-bit display unchanged and differ from one another.
inline constexpr Rgb backround_colour{40, 80, 120};
inline constexpr Rgb stale_colour{200, 8, 200};   // canvas content the background would wipe
inline constexpr Rgb marker_colour{248, 0, 248};  // painted on the display to see a flip
inline constexpr Rgb face_colours[] = {
    {248, 0, 0},  {0, 252, 0},    {0, 0, 248},     {248, 252, 0}, {0, 252, 248},
    {128, 64, 0}, {64, 128, 192}, {192, 192, 192}, {96, 32, 160}, {248, 128, 64}};
inline constexpr int face_kinds_used = 10;

inline Rgb sad_colour(int kind, int entry) { return Rgb{8 + 16 * entry, 100 + 4 * kind, 232}; }

class Anim_Test : public ::testing::Test {
protected:
    void SetUp() override {
        game = test_game();
        static const int id = game->make_screen(nullptr);
        screen_game = id;
        screen = game->get_screen(id);
        canvas = game->canvas;

        screen->backround = picture(640, 520, backround_colour);
        game_backround = screen->backround;
        fill_surface(canvas, stale_colour);
        for (int k = 0; k < max_face_kinds; k++) {
            game_face[k] = k < face_kinds_used ? picture(35, 35, face_colours[k]) : nullptr;
        }
        for (auto& p : game_face_sad) p = nullptr;
        for (auto& p : game_round_img) p = nullptr;
        dropcover = nullptr;
        game_selector = nullptr;
        game_progress_bar = nullptr;
        game_progress_bar_empty = nullptr;
        reset_game_state();
        // Five kinds on the board in diagonals, and round 1's targets.
        for (int i = 0; i < board_cells; i++) board[i] = (cell_col(i) + cell_row(i)) % 5;
        win_points = 240;
        timer_win_points = 240;
        sounds_on = 0;
    }

    void TearDown() override {
        screen->stop_animator_engine();
        empty_slots();
        screen->backround = nullptr;
        game_backround = nullptr;
        for (auto& p : game_face) p = nullptr;
        for (auto& p : game_face_sad) p = nullptr;
        for (auto& p : game_round_img) p = nullptr;
        dropcover = game_selector = game_progress_bar = game_progress_bar_empty = nullptr;
        for (SDL_Surface* p : pictures) SDL_FreeSurface(p);
        pictures.clear();
    }

    // Frees whatever the slots hold, without letting a selector draw.
    void empty_slots() { free_slots_quietly(screen); }

    // A solid picture freed by the fixture.
    SDL_Surface* picture(int w, int h, Rgb c) {
        SDL_Surface* p = make_solid_picture(w, h, c);
        pictures.push_back(p);
        return p;
    }

    bool tick() { return animator_one_tick(screen); }

    Rgb at(int x, int y) { return seen_pixel_at(canvas, x, y); }

    void paint(int x, int y, int w, int h, Rgb c) { paint_on(canvas, x, y, w, h, c); }

    static void paint_on(SDL_Surface* s, int x, int y, int w, int h, Rgb c) {
        SDL_Rect r = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
                      static_cast<Uint16>(h)};
        SDL_FillRect(s, &r, SDL_MapRGB(s->format, c.r, c.g, c.b));
    }

    // Paints the display so that any flip shows; then, after a tick, asks whether one came.
    void mark_display() { fill_surface(game->video_surface, marker_colour); }
    bool flipped() { return !(pixel_at(game->video_surface, 0, 0) == to_565(marker_colour)); }

    // A private copy of the canvas (freed by the fixture), to draw expectations on.
    SDL_Surface* copy_of(SDL_Surface* original) {
        SDL_Surface* copy = SDL_ConvertSurface(original, original->format, SDL_SWSURFACE);
        pictures.push_back(copy);
        return copy;
    }
    SDL_Surface* copy_of_canvas() { return copy_of(canvas); }

    static void draw_on(SDL_Surface* target, SDL_Surface* p, int x, int y) {
        SDL_Rect to = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
        SDL_BlitSurface(p, nullptr, target, &to);
    }

    // Alike on every pixel that counts (see pixel_counts): a canvas where a flip shows it.
    static bool same_pixels(SDL_Surface* a, SDL_Surface* b) {
        if (a->w != b->w || a->h != b->h || a->format->BytesPerPixel != b->format->BytesPerPixel) {
            return false;
        }
        SDL_LockSurface(a);
        SDL_LockSurface(b);
        bool same = true;
        const int bytes = a->format->BytesPerPixel;
        for (int y = 0; y < a->h && same; y++) {
            const Uint8* p = static_cast<Uint8*>(a->pixels) + y * a->pitch;
            const Uint8* q = static_cast<Uint8*>(b->pixels) + y * b->pitch;
            for (int x = 0; x < a->w && same; x++)
                same =
                    !pixel_counts(a, x, y) || std::memcmp(p + x * bytes, q + x * bytes, bytes) == 0;
        }
        SDL_UnlockSurface(b);
        SDL_UnlockSurface(a);
        return same;
    }

    // True when the display holds exactly the flip of this canvas picture.
    bool display_shows(SDL_Surface* expected_canvas) {
        SDL_Surface* video = game->video_surface;
        SDL_PixelFormat* f = video->format;
        SDL_Surface* shown =
            SDL_CreateRGBSurface(SDL_SWSURFACE, video->w, video->h, f->BitsPerPixel, f->Rmask,
                                 f->Gmask, f->Bmask, f->Amask);
        SDL_SoftStretch(expected_canvas, nullptr, shown, nullptr);
        const bool same = same_pixels(shown, video);
        SDL_FreeSurface(shown);
        return same;
    }

    Swap_Game* game = nullptr;
    Screen_Layout* screen = nullptr;
    SDL_Surface* canvas = nullptr;
    std::vector<SDL_Surface*> pictures;
};
