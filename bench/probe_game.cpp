// bench/probe_game.cpp: the real game made headless for the probes and benchmarks.
#include "probe_game.h"

#include <unistd.h>

#include <cstdlib>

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
#include "build_paths.h"
#include "frontend/globals.h"
#include "frontend/loader.h"
#include "game/board.h"
#include "game/game_flow.h"
#include "game/globals.h"
#include "shell/display.h"
#include "shell/globals.h"
#include "shell/swap_game.h"
#include "ui/screen_layout.h"

namespace {

// Matches SDL_Delay's signature and returns at once, so it can stand wherever a wait function is
// called.
void skip_wait(Uint32) {}

void (*backround_drawn)(int screen) = nullptr;
// Each watched screen's own load callback, by screen id.
void (*own_load_func[max_screens])() = {};
// Set once a screen's own callback is saved. Without it a second watch_backround_draws would save
// watched_load as the screen's own callback, and watched_load would then call itself without end.
bool watched[max_screens] = {};

// Shown screens are current before their background is drawn.
void watched_load() {
    // A load callback takes no arguments, so the current screen is the only sign of which one is
    // loading.
    const int id = main_game->current_screen;
    if (backround_drawn != nullptr) backround_drawn(id);
    if (id >= 0 && id < max_screens && own_load_func[id] != nullptr) own_load_func[id]();
}

}  // namespace

bool make_headless_game() {
    // The drivers are set before Swap_Game is made, because its construction starts SDL, which
    // reads them from the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Pictures are opened by relative paths such as graphics/backround_intro.bmp, so this too must
    // precede any loading.
    if (chdir(vorlix_run_dir) != 0) return false;
    main_game = new Swap_Game();
    return true;
}

void run_start_up(void (*on_pause)(Uint32 ms), void (*on_backround_drawn)(int screen)) {
    start_up_wait = on_pause != nullptr ? on_pause : skip_wait;
    if (fade_step_wait == SDL_Delay) fade_step_wait = skip_wait;
    screen_intro = main_game->make_screen("graphics/backround_intro.bmp");
    Screen_Layout* intro = main_game->get_screen(screen_intro);
    if (intro != nullptr) intro->set_load_func(load_screen_intro);
    // Watching saves and replaces the callback set above, so it must follow set_load_func; it must
    // precede load_screen for the first background to be reported.
    if (on_backround_drawn != nullptr) watch_backround_draws(on_backround_drawn);
    main_game->load_screen(screen_intro);
}

Screen_Layout* show_still_game_screen(unsigned seed) {
    Screen_Layout* game = main_game->get_screen(screen_game);
    // Taken off for this one showing and put back after it. On a watched screen this is
    // watched_load, so the showing is not reported either.
    void (*load)() = game->load_func;
    game->set_load_func(nullptr);
    main_game->load_screen(screen_game);
    game->set_load_func(load);

    std::srand(seed);
    reset_game_state();
    set_up_round(1);
    fill_board();
    return game;
}

void empty_game_slots() { free_slots_quietly(main_game->get_screen(screen_game)); }

void start_heaviest_tick(Screen_Layout* screen) {
    for (int col = 0; col < board_size; col++) screen->start_drop_row_animation(col, 7, -1);
    points.store(180);
    screen->start_score_animation(0, 180);
    // The index spreads the texts over the columns, then moves two rows down: with eight columns,
    // i = 9 gives column 1, row 5 and the value 120.
    for (int i = 0; i < max_point_anims; i++)
        screen->start_point_animation(i % board_size, 2 * (i / board_size) + 3, 10 * (i + 3));
    screen->start_round_animation(1);
}

std::uint64_t checksum_of(SDL_Surface* surface) {
    std::uint64_t sum = 14695981039346656037ull;
    // Counted from the width, not the pitch, so row padding stays out of the sum: three 24-bit
    // pixels give 9 bytes even where the pitch is 12.
    const int row = surface->w * surface->format->BytesPerPixel;
    for (int y = 0; y < surface->h; y++) {
        const auto* p = static_cast<const unsigned char*>(surface->pixels) + y * surface->pitch;
        for (int i = 0; i < row; i++) sum = (sum ^ p[i]) * 1099511628211ull;
    }
    return sum;
}

std::uint64_t seen_checksum_of(SDL_Surface* canvas) {
    std::uint64_t sum = 14695981039346656037ull;
    const int bytes = canvas->format->BytesPerPixel;
    for (int y = 0; y < display_height; y++) {
        const auto* row =
            static_cast<const unsigned char*>(canvas->pixels) + canvas_y_shown(y) * canvas->pitch;
        // Walks display positions and maps each back to its canvas pixel, so pixels that no flip
        // shows cannot change the sum.
        for (int x = 0; x < display_width; x++)
            for (int i = 0; i < bytes; i++)
                sum = (sum ^ row[canvas_x_shown(x) * bytes + i]) * 1099511628211ull;
    }
    return sum;
}

void watch_backround_draws(void (*on_drawn)(int screen)) {
    // Replaces the callback for screens already watched as well; null stops the reports while
    // their own callbacks still run.
    backround_drawn = on_drawn;
    for (int id = 0; id < max_screens; id++) {
        Screen_Layout* screen = main_game->get_screen(id);
        // An id with no screen yet stays unmarked, so a later call can pick it up.
        if (screen == nullptr || watched[id]) continue;
        watched[id] = true;
        own_load_func[id] = screen->load_func;
        screen->set_load_func(watched_load);
    }
}
