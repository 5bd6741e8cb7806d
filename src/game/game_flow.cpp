// game/game_flow.cpp: the game screen's callbacks: rounds, modes, selection and swaps.
// Threads: main thread only; the animator reads the board and score words meanwhile.
#include "game/game_flow.h"

#include <algorithm>

#include "assets/pictures.h"
#include "game/board.h"
#include "game/globals.h"
#include "game/hint.h"
#include "game/move_finder.h"
#include "game/score.h"
#include "shell/globals.h"
#include "shell/swap_game.h"
#include "ui/screen_button.h"
#include "ui/screen_layout.h"

namespace {

Screen_Layout* game_screen() { return main_game->get_screen(screen_game); }

void clear_selection() {
    selected_col = -1;
    selected_row = -1;
}

// Of two buttons sharing one place, shows the other one.
void trade_buttons(int shown, int hidden) {
    game_screen()->get_button(shown)->deactivate();
    game_screen()->get_button(hidden)->activate();
}

void exchange_cells(int col1, int row1, int col2, int row2) {
    const int first = board[cell_index(col1, row1)].load();
    board[cell_index(col1, row1)].store(board[cell_index(col2, row2)].load());
    board[cell_index(col2, row2)].store(first);
}

bool round_won() {
    if (playchoice_option.load() != 0) return points.load() >= win_points.load();
    return timer_points.load() >= timer_win_points.load();
}

// Round 1 asks 240 points (or energy), and each round 120 more than the last.
constexpr int round_target_step = 120;
int round_target(int round) { return round_target_step * (round + 1); }

// Round 1 deals five kinds of face, and each round one kind more.
int kinds_in_round(int round) { return round + 4; }

// A dealt board without any move is dealt again: otherwise the player is stuck from the
// start and can only wait for the clock or give up. Dealing uses at least three kinds, and
// with three or more some deal always has a move, so this ends.
void deal_board() {
    int col = 0;
    int row = 0;
    do {
        fill_board();
    } while (!find_hint_cell(&col, &row));
}

}  // namespace

void load_screen_game() {
    // A new game starts unpaused, whatever the last one left showing.
    game_paused.store(0);
    if (game_screen()->get_button(screen_game_button_resume)->is_active())
        trade_buttons(screen_game_button_resume, screen_game_button_pause);
    game_serial.fetch_add(1);
    // Muted stays muted, but the background shows the other button of the pair: the one
    // that answers a press must be the one drawn.
    Screen_Button* sound_on = game_screen()->get_button(screen_game_button_sound_on);
    if (sound_on->is_active()) sound_on->activate();
    game_round = 0;
    timer_points.store(0);
    points.store(0);
    old_points.store(0);
    game_screen()->start_animator_engine();
    start_round();
    if (playchoice_option.load() == 0) game_screen()->start_score_disolve_animation();
}

void start_round() {
    main_game->play_sound(sound_roundstart);
    set_up_round(game_round + 1);
    deal_board();
    drop_all_columns();
    update_score_display();
    game_screen()->start_round_animation(game_round);
}

void set_up_round(int round) {
    game_round = round;
    const int target = round_target(round);
    clear_selection();
    old_win_points.store(points.load());
    win_points.store(points.load() + target);
    timer_win_points.store(target);
    timer_points.store(target / 2);
    timer_old_points.store(0);
    faces_in_play = std::min(kinds_in_round(round), face_max);
}

void drop_all_columns() {
    for (int col = 0; col < board_size; ++col)
        game_screen()->start_drop_row_animation(col, board_size - 1, -1);
}

// Only the time-mode drain lowers the energy, so in moves mode this is always 0.
int time_up() {
    if (timer_points.load() >= 0) return 0;
    main_game->load_screen(screen_gameover);
    return 1;
}

// The animator's report that the energy bar has ended: the game-over screen shows without
// waiting for the player's next touch. The report reaches the game screen only while it is
// shown; one naming an earlier game, come late, ends nothing.
void energy_ran_out(int game) {
    if (game == game_serial.load()) time_up();
}

void button_screen_game(int id) {
    if (time_up()) return;  // the press that finds the energy gone only ends the game
    // Paused, the board and the hint are held; the other buttons work as ever.
    const bool held = id == screen_game_button_hint || id >= screen_game_button_boardstart;
    if (held && game_paused.load() != 0) return;
    if (id == screen_game_button_pause)
        pause_pressed();
    else if (id == screen_game_button_sound_off)
        sound_off_pressed();
    else if (id == screen_game_button_new_game)
        new_game_pressed();
    else if (id == screen_game_button_hint)
        show_hint();
    else if (id == screen_game_button_resume)
        resume_pressed();
    else if (id == screen_game_button_sound_on)
        sound_on_pressed();
    else if (id >= screen_game_button_boardstart)
        select_cell(id - screen_game_button_boardstart);
}

// A face blinks each time the pointer moves onto it; leaving it does nothing.
void motion_screen_game(int id, bool entered) {
    if (time_up()) return;
    if (game_paused.load() != 0) return;  // a held board does not blink either
    if (id < screen_game_button_boardstart || !entered) return;
    const int cell = id - screen_game_button_boardstart;
    const int kind = board[cell].load();
    game_screen()->start_animation(cell, &game_face_blink[kind * frame_slots_per_kind]);
}

void select_cell(int cell) {
    const int col = cell_col(cell);
    const int row = cell_row(cell);
    Screen_Layout* screen = game_screen();

    if (selected_col == -1) {
        selected_col = col;
        selected_row = row;
        screen->start_selector_animation(cell);
        return;
    }
    screen->stop_selector_animation();

    // The same cell, a diagonal or a farther one cancels; it is not selected instead.
    if (!cells_adjacent(col, row, selected_col, selected_row)) {
        clear_selection();
        return;
    }

    exchange_cells(col, row, selected_col, selected_row);
    const int good = cell_in_run(col, row) || cell_in_run(selected_col, selected_row);
    screen->start_swap_animation(col, row, selected_col, selected_row, good != 0);

    // The selection stays set while the lines go: the first text rises from it.
    const int lines = resolve_matches();
    if (lines == 0) {
        exchange_cells(col, row, selected_col, selected_row);
        clear_selection();
        return;
    }

    // A won round comes first: a target reached on a board without moves deals anew.
    if (round_won()) {
        start_round();
        return;
    }
    int hint_col = 0;
    int hint_row = 0;
    if (find_hint_cell(&hint_col, &hint_row)) {
        clear_selection();
        return;
    }
    // No move left. The selection stays until the next game's first round clears it.
    main_game->load_screen(screen_gameover);
}

// Pause holds the game, not only the button: the energy bar stops draining and the board
// ignores the pointer until Resume, which goes on from exactly where the game stood.
// The flag comes first: drawing the Resume button takes time, and a drain tick in that gap
// could take the last unit of energy and show Resume over a game already over.
void pause_pressed() {
    game_paused.store(1);
    trade_buttons(screen_game_button_pause, screen_game_button_resume);
}

void resume_pressed() {
    trade_buttons(screen_game_button_resume, screen_game_button_pause);
    game_paused.store(0);
}

void sound_off_pressed() {
    trade_buttons(screen_game_button_sound_off, screen_game_button_sound_on);
    sounds_on.store(0);
}

void sound_on_pressed() {
    trade_buttons(screen_game_button_sound_on, screen_game_button_sound_off);
    sounds_on.store(1);
}

void new_game_pressed() { main_game->load_screen(screen_playchoice); }
