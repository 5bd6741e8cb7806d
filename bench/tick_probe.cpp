// bench/tick_probe.cpp: steps the game screen's animator tick by hand in one scenario, so
// that callgrind can count the instructions of each tick (see scripts/perf.sh).
//   vorlix_tick_probe idle|selector|heavy|flip [ticks] [--sums] [--sdl]
// idle: nothing to draw. selector: the pulsing selector alone. heavy: the heaviest tick's
// scenario (eight full-column drops, score counter, twelve texts, round banner), stepped
// until it has ended. flip: the flip alone, through probe_flips. --sums prints, once the
// game screen's background is down, a checksum of the whole canvas, then after each tick
// checksums of the canvas pixels a flip shows, of the display, and of the whole canvas: a
// change meant to draw the same pictures faster must leave every line as it was. --sdl
// draws and flips through SDL alone, as the game did before its own blits (start-up
// included): the same lines but the whole canvas after a tick, since the game's own blits
// leave the pixels no flip shows as they were.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <cstdint>

#include "anim/animator.h"
#include "build_paths.h"
#include "probe_game.h"
#include "shell/globals.h"
#include "shell/swap_game.h"
#include "ui/screen_layout.h"

// Out of line and named, so that callgrind can be told to count only here.
__attribute__((noinline)) void probe_flips(int n) {
    for (int i = 0; i < n; i++) main_game->flip_screen();
}

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s idle|selector|heavy|flip [ticks]\n", argv[0]);
        return 2;
    }
    const char* scenario = argv[1];
    int ticks = argc > 2 ? std::atoi(argv[2]) : 0;
    bool sums = false;
    for (int i = 3; i < argc; i++) {
        if (std::strcmp(argv[i], "--sums") == 0) sums = true;
        if (std::strcmp(argv[i], "--sdl") == 0) sdl_drawing_only = true;
    }
    if (!make_headless_game()) {
        std::fprintf(stderr, "cannot enter %s\n", vorlix_run_dir);
        return 1;
    }
    run_start_up();
    Screen_Layout* screen = show_still_game_screen(1);
    if (sums)
        std::printf("background canvas %016llx\n",
                    static_cast<unsigned long long>(checksum_of(main_game->canvas)));

    if (std::strcmp(scenario, "idle") == 0) {
        if (ticks <= 0) ticks = 100;
    } else if (std::strcmp(scenario, "selector") == 0) {
        if (ticks <= 0) ticks = 60;
        screen->start_selector_animation(cell_index(3, 4));
    } else if (std::strcmp(scenario, "heavy") == 0) {
        if (ticks <= 0) ticks = 60;
        start_heaviest_tick(screen);
    } else if (std::strcmp(scenario, "flip") == 0) {
        if (ticks <= 0) ticks = 20;
    } else {
        std::fprintf(stderr, "unknown scenario %s\n", scenario);
        return 2;
    }

    const auto start = std::chrono::steady_clock::now();
    if (std::strcmp(scenario, "flip") == 0) {
        probe_flips(ticks);
        if (sums) {
            std::printf("flip seen %016llx display %016llx\n",
                        static_cast<unsigned long long>(seen_checksum_of(main_game->canvas)),
                        static_cast<unsigned long long>(checksum_of(main_game->video_surface)));
        }
    } else {
        for (int i = 0; i < ticks; i++) {
            animator_one_tick(screen);
            if (sums) {
                std::printf("tick %2d seen %016llx display %016llx canvas %016llx\n", i + 1,
                            static_cast<unsigned long long>(seen_checksum_of(main_game->canvas)),
                            static_cast<unsigned long long>(checksum_of(main_game->video_surface)),
                            static_cast<unsigned long long>(checksum_of(main_game->canvas)));
            }
        }
    }
    const std::chrono::duration<double, std::micro> spent =
        std::chrono::steady_clock::now() - start;
    std::printf("scenario %s: %d ticks, %.1f us per tick (wall clock)\n", scenario, ticks,
                spent.count() / ticks);
    empty_game_slots();
    return 0;
}
