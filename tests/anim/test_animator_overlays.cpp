// tests/anim/test_animator_overlays.cpp: the tick saves only what its overlays cover and draws
// the drop cover once, yet leaves canvas and display as a tick that saved the whole canvas
// and covered after every column did, tick after tick of the heaviest scenario.
// Threads: the test's own, standing in for the animator.
#include <cstdlib>
#include <vector>

#include "anim_fixture.h"

namespace {

// The same tick the whole-canvas way, for the slots this scenario fills: every column's
// step followed by the cover, the whole canvas saved before the first overlay and restored
// after the flip.
void whole_canvas_tick(Screen_Layout* screen) {
    bool drawn = false;
    bool backed_up = false;
    for (auto& slot : screen->drop_anims) {
        Drop_Animation* drop = slot.load();
        if (drop == nullptr) continue;
        if (drop->EOL()) {
            delete slot.exchange(nullptr);
            continue;
        }
        drop->display_next_image();
        draw_drop_cover();
        drawn = true;
    }
    if (Score_Animation* score = screen->score_anim.load()) {
        if (score->EOL()) {
            delete screen->score_anim.exchange(nullptr);
        } else {
            score->display_next_image();
            drawn = true;
        }
    }
    for (auto& slot : screen->point_anims) {
        Point_Animation* text = slot.load();
        if (text == nullptr) continue;
        if (text->EOL()) {
            delete slot.exchange(nullptr);
            drawn = true;
            continue;
        }
        if (!backed_up) main_game->backup_screen();
        backed_up = true;
        text->display_next_image();
        drawn = true;
    }
    Round_Animation* banner = screen->round_anim.load();
    if (banner != nullptr && !banner->EOL()) {
        if (!backed_up) main_game->backup_screen();
        banner->display_next_image();
        main_game->flip_screen();
        main_game->unbackup_screen();
        return;
    }
    if (banner != nullptr) delete screen->round_anim.exchange(nullptr);
    if (drawn) main_game->flip_screen();
    if (backed_up) main_game->unbackup_screen();
}

class Overlay_Test : public Anim_Test {
protected:
    void SetUp() override {
        Anim_Test::SetUp();
        screen->backround = noisy_picture(640, 520, 1);
        game_backround = screen->backround;
        // Faces and cover keyed, with transparent parts; stored as runs like the game's.
        const Rgb key{255, 255, 255};
        for (int k = 0; k < face_kinds_used; k++) {
            game_face[k] = picture(35, 35, face_colours[k]);
            paint_on(game_face[k], 0, 0, 6, 6, key);
            paint_on(game_face[k], 12, 14, 9, 4, key);
            keyed_in_runs(game_face[k]);
        }
        dropcover = noisy_picture(389, 60, 2);
        for (int x = 0; x < 389; x += 50) paint_on(dropcover, x, 20, 30, 8 + x / 50, key);
        keyed_in_runs(dropcover);
        // Banner frames with a palette, keyed and half see-through, as the loader keeps them;
        // the last one lower than the text held over it.
        for (int e = 0; e < 6; e++) game_round_img[e] = banner_frame(60 + 56 * e, 14 + 2 * e, e);
        game_round_img[6] = nullptr;
    }

    void TearDown() override {
        for (int e = 0; e < 6; e++) SDL_FreeSurface(game_round_img[e]);
        Anim_Test::TearDown();
    }

    SDL_Surface* noisy_picture(int w, int h, unsigned seed) {
        SDL_Surface* p = picture(w, h, Rgb{0, 0, 0});
        SDL_LockSurface(p);
        for (int y = 0; y < h; y++) {
            Uint16* row = reinterpret_cast<Uint16*>(static_cast<Uint8*>(p->pixels) + y * p->pitch);
            for (int x = 0; x < w; x++) {
                Uint16 v = static_cast<Uint16>((x * 7919 + y * 331) * (seed + 1) + (x ^ y));
                row[x] = v == 0xffff ? 0xfffe : v;  // never the key white
            }
        }
        SDL_UnlockSurface(p);
        return p;
    }

    static void keyed_in_runs(SDL_Surface* p) {
        SDL_SetColorKey(p, SDL_SRCCOLORKEY | SDL_RLEACCEL, SDL_MapRGB(p->format, 255, 255, 255));
    }

    static SDL_Surface* banner_frame(int w, int h, int entry) {
        SDL_Surface* p = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 8, 0, 0, 0, 0);
        SDL_Color colours[256];
        colours[0] = {255, 255, 255, 0};
        for (int i = 1; i < 256; i++)
            colours[i] = {Uint8(i * 37 + entry), Uint8(255 - i), Uint8(i * 11 + 40 * entry), 0};
        SDL_SetColors(p, colours, 0, 256);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                const bool corner = (x < 5 || x >= w - 5) && (y < 5 || y >= h - 5);
                static_cast<Uint8*>(p->pixels)[y * p->pitch + x] =
                    corner ? 0 : static_cast<Uint8>(1 + (x / 3 + y * 5) % 255);
            }
        SDL_SetColorKey(p, SDL_SRCCOLORKEY, 0);
        SDL_SetAlpha(p, SDL_SRCALPHA | SDL_RLEACCEL, 150);
        return p;
    }

    // The heaviest scenario from a known canvas and seed: eight whole columns falling, the
    // score counting, the banner, and rising texts in three waves over and around the banner,
    // the second wave starting on the first one's cells while those still rise.
    void start_scenario() {
        empty_slots();
        std::srand(7);
        points = 180;
        old_points = 0;
        timer_old_points = 0;
        draw_on(canvas, screen->backround, 0, 0);
        game->flip_screen();
        for (int col = 0; col < board_size; col++) screen->start_drop_row_animation(col, 7, -1);
        screen->start_score_animation(0, 180);
        screen->start_round_animation(4);
        start_wave(0);
    }

    void start_wave(int wave) {
        for (int i = 0; i < 6; i++)
            screen->start_point_animation(1 + i, 3 + (i % 2) + (wave == 2 ? 2 : 0),
                                          30 * (i + wave));
    }

    template <typename Tick>
    void run(Tick tick_once, std::vector<SDL_Surface*>& canvases,
             std::vector<SDL_Surface*>& shown) {
        start_scenario();
        for (int t = 1; t <= ticks; t++) {
            if (t == 3) start_wave(1);
            if (t == 10) start_wave(2);
            tick_once();
            canvases.push_back(copy_of_canvas());
            shown.push_back(copy_of(game->video_surface));
        }
    }

    static constexpr int ticks = 40;
};

TEST_F(Overlay_Test, HeaviestScenarioDrawsWhatTheWholeCanvasWayDrew) {
    std::vector<SDL_Surface*> old_canvas, old_display, new_canvas, new_display;
    run([this] { whole_canvas_tick(screen); }, old_canvas, old_display);
    run([this] { tick(); }, new_canvas, new_display);
    int changes = 0;
    for (int t = 0; t < ticks; t++) {
        SCOPED_TRACE(t + 1);
        EXPECT_TRUE(same_pixels(new_canvas[t], old_canvas[t]));
        EXPECT_TRUE(same_pixels(new_display[t], old_display[t]));
        if (t > 0 && !same_pixels(old_display[t], old_display[t - 1])) changes++;
    }
    // The scenario really runs: the banner and texts show on the display, then leave it.
    EXPECT_GT(changes, 25);
    EXPECT_EQ(screen->round_anim.load(), nullptr);
    for (auto& slot : screen->point_anims) EXPECT_EQ(slot.load(), nullptr);
}

}  // namespace
