// anim/score_animation.cpp: the score counter counting up, with the progress bar.
// Threads: built and retargeted on the main thread; stepped on the animator thread, which
// moves timer_old_points and calls set_old_points when the count ends.
#include "anim/score_animation.h"

#include <cstdio>

#include "assets/pictures.h"
#include "assets/places.h"
#include "game/globals.h"
#include "game/score.h"
#include "shell/globals.h"
#include "shell/swap_game.h"

namespace {

// The counter's digits, drawn over the box's own colour.
constexpr int score_text_size = 16;

// Lowers timer_old_points to timer_points if it lies above, without undoing a store made
// by the other thread meanwhile.
void clamp_energy_shown() {
    const int energy = timer_points.load();
    int shown = timer_old_points.load();
    while (shown > energy && !timer_old_points.compare_exchange_weak(shown, energy)) {
    }
}

// In time mode the counter's speed follows the energy still to be shown.
int step_towards(int target, int shown) {
    const int left = playchoice_option.load() != 0 ? target - shown
                                                   : timer_points.load() - timer_old_points.load();
    const int step = left / 11;
    // At least 1: a counter that steps by 0 or backwards would never reach its target.
    return step < 1 ? 1 : step;
}

void draw_bar(int width) {
    if (game_progress_bar == nullptr) return;
    // A width of 0 draws nothing of the full bar (the rectangle keeps its height).
    if (width < 0) width = 0;
    main_game->draw_noflip(progress_bar.x, progress_bar.y, game_progress_bar, 0, 0, width,
                           game_progress_bar->h);
}

}  // namespace

Score_Animation::Score_Animation(int from, int to)
    : shown(from), target(to), step(step_towards(to, from)), finished(0) {}

void Score_Animation::set_new_new_score(int to) {
    target.store(to);
    step.store(step_towards(to, shown.load()));
}

void Score_Animation::display_next_image() {
    const int by = step.load();
    const int goal = target.load();
    int now = shown.load() + by;
    timer_old_points.fetch_add(by);
    if (now > goal) now = goal;
    clamp_energy_shown();

    const bool time_mode = playchoice_option.load() == 0;
    const int energy_shown = timer_old_points.load();
    const int energy = timer_points.load();
    // In time mode the number travels with the energy, but the count ends once the energy
    // has caught up: the number then goes the rest of the way at once, or the box would be
    // left short of the score (after a new round's reset, or a line that added no energy).
    const bool energy_caught_up = time_mode && energy_shown >= energy;
    if (energy_caught_up) now = goal;
    shown.store(now);

    char words[16];
    std::snprintf(words, sizeof words, "%d", now);
    main_game->draw_text_noflip(score_box_centre_x, score_box_centre_y, words, score_text_size,
                                true, true, score_box_colour.r, score_box_colour.g,
                                score_box_colour.b);

    const int bar_w = game_progress_bar != nullptr ? game_progress_bar->w : 0;
    if (!time_mode) {
        const int round_start = old_win_points.load();
        const int round_span = win_points.load() - round_start;
        if (now > round_start && round_span > 0) {
            draw_bar(((now - round_start) * bar_w) / round_span);
        } else {
            main_game->draw_noflip(progress_bar.x, progress_bar.y, game_progress_bar_empty, 0, 0, 0,
                                   0);
        }
        if (now == goal) {
            finished.store(1);
            set_old_points(goal);
        }
        return;
    }

    const int energy_target = timer_win_points.load();
    const double part =
        energy_target != 0 ? energy_shown / static_cast<double>(energy_target) : 1.0;
    // The last step too: the bar stands where the energy is until the drain goes on. The
    // empty bar first, as the drain draws it: after a won round the energy shown starts
    // again from 0, and a paused game has no drain to wipe the old round's longer bar.
    main_game->draw_noflip(progress_bar.x, progress_bar.y, game_progress_bar_empty, 0, 0, 0, 0);
    draw_bar(static_cast<int>(bar_w * part));
    if (energy_caught_up) {
        finished.store(1);
        set_old_points(goal);
    }
    if (energy >= energy_target) {
        main_game->draw_noflip(progress_bar.x, progress_bar.y, game_progress_bar_empty, 0, 0, 0, 0);
    }
}

int Score_Animation::EOL() { return finished.load(); }

void Score_Animation::discontinue() { finished.store(1); }
