// anim/score_disolve_animation.cpp: the energy bar of time mode draining one unit a step.
// Threads: built and discontinued on the main thread; stepped on the animator thread,
// which lowers timer_points while the main thread may raise it.
#include "anim/score_disolve_animation.h"

#include "assets/pictures.h"
#include "assets/places.h"
#include "game/globals.h"
#include "shell/globals.h"
#include "shell/swap_game.h"

Score_Disolve_Animation::Score_Disolve_Animation() : finished(0) {}

void Score_Disolve_Animation::display_next_image() {
    // The value this step left behind, not a second read a score may have raised since.
    const int energy = timer_points.fetch_sub(1) - 1;
    timer_old_points.fetch_sub(1);
    if (energy < 0) {
        finished.store(1);
        return;
    }
    main_game->draw_noflip(progress_bar.x, progress_bar.y, game_progress_bar_empty, 0, 0, 0, 0);
    if (game_progress_bar == nullptr) return;
    const int energy_target = timer_win_points.load();
    const double part = energy_target != 0 ? energy / static_cast<double>(energy_target) : 1.0;
    main_game->draw_noflip(progress_bar.x, progress_bar.y, game_progress_bar, 0, 0,
                           static_cast<int>(game_progress_bar->w * part), game_progress_bar->h);
}

int Score_Disolve_Animation::EOL() { return finished.load(); }

void Score_Disolve_Animation::discontinue() { finished.store(1); }
