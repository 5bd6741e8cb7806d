// game/score.cpp: move resolution: lines off the board one by one, their points and texts.
// Threads: main thread, except set_old_points (the score counter, on the animator thread).
#include "game/score.h"

#include "assets/pictures.h"
#include "game/board.h"
#include "game/globals.h"
#include "shell/globals.h"
#include "shell/swap_game.h"
#include "ui/screen_layout.h"

namespace {

Screen_Layout* game_screen() { return main_game->get_screen(screen_game); }

// Takes the run off the board and lets its columns fall, each drop started as soon as
// its column has changed (a drop draws its new faces' heights from the same random
// sequence as the board, so the order is part of the game).
void drop_run(const Run& run) {
    remove_run(run, [](int col, int bottom_row, const Run& line) {
        game_screen()->start_drop_row_animation(col, bottom_row, line.row - 1);
    });
}

// Once the drain has taken the energy below zero the time-mode game is over: the bar has
// ended, and with it the animator. A line that scores later in the same press (its cells
// first waited a tick for their blinks to go) must not raise the energy again, or the game
// would stand still with nothing left to end it. One compare-and-exchange, so that the
// drain's step below zero and a line's energy are ordered one way or the other.
void add_energy(int value) {
    int energy = timer_points.load();
    while (energy >= 0 && !timer_points.compare_exchange_weak(energy, energy + value)) {
    }
}

}  // namespace

// One line at a time, each found only after the faces that formed it have landed, so
// that every further line of a cascade is shown before it goes and scores more.
int resolve_matches() {
    int line_number = 0;
    Run run{};
    while (find_first_run(&run)) {
        ++line_number;
        score_line(line_number, run.length, run.col, run.row);
        drop_run(run);
        update_score_display();
        game_screen()->pause_while_drop();
    }
    update_score_display();
    return line_number;
}

// The first text of a move rises where the player began it, even when the line lies on
// the other side of the swap; later ones rise where their lines were. Should no cell be
// selected (no swap started the move), the line's own cell serves.
void score_line(int line_number, int length, int col, int row) {
    const int value = line_number * 10 * length;
    points.fetch_add(value);
    add_energy(value);  // the animator drains it meanwhile
    if (line_number == 1 && selected_col >= 0) {
        col = selected_col;
        row = selected_row;
    }
    game_screen()->start_point_animation(col, row, value);
}

void update_score_display() {
    game_screen()->start_score_animation(old_points.load(), points.load());
}

// Animator thread: the counter has finished; its next count starts from what it counted to.
// Not from points: in a cascade a line's points are added before the counter is retargeted,
// and a counter that ends in that gap would make the next count start past them.
void set_old_points(int counted_to) { old_points.store(counted_to); }
