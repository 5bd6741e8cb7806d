// tests/frontend/start_up_once.cpp: the one start-up of the frontend test program.
#include "start_up_once.h"

#include <unistd.h>

#include "assets/pictures.h"
#include "build_paths.h"
#include "frontend/globals.h"
#include "frontend/loader.h"
#include "game/globals.h"
#include "shell/globals.h"
#include "shell/swap_game.h"
#include "support/test_game.h"
#include "ui/screen_layout.h"

namespace {

std::vector<Start_Up_Pause> pauses;

void record_pause(Uint32 ms) {
    pauses.push_back(Start_Up_Pause{ms, main_game->current_screen, main_game->screen_count,
                                    main_game->sound_count});
}

}  // namespace

const std::vector<Start_Up_Pause>& start_up_once() {
    static bool started = [] {
        Swap_Game* game = test_game();
        if (chdir(vorlix_run_dir) != 0) return false;
        start_up_wait = record_pause;
        // The chain's two fades step without their 40 ms waits, as its pauses do: what
        // they leave on the canvas is the same, three seconds sooner in every program.
        fade_step_wait = [](Uint32) {};
        screen_intro = game->make_screen("graphics/backround_intro.bmp");
        game->get_screen(screen_intro)->set_load_func(load_screen_intro);
        game->load_screen(screen_intro);
        fade_step_wait = SDL_Delay;
        return true;
    }();
    (void)started;
    return pauses;
}
