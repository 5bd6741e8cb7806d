// game/globals.h: the game's state: board, score, round targets, mode and selection.
// Threads: the main thread writes all of it; the animator thread reads the board and the
// score words mid-tick and writes old_points, timer_points and timer_old_points. Every
// word both threads touch is atomic; timer_points changes by read-modify-write only.
// No SDL here.
#pragma once

#include <atomic>

#include "game/board_size.h"

// Shared words. Cell (col, row) is board[col*8 + row], a face kind 0..faces_in_play-1.
// Written by the main thread; read by the animator's drops and swaps.
extern std::atomic<int> board[board_cells];

// Number of kinds new cells are drawn from this round. Main thread only.
extern int faces_in_play;

// Shared words, score. points: main thread adds, animator reads. old_points: the target
// the counter last counted to; main resets, animator stores (set_old_points).
// timer_points: the energy; main adds (compare-exchange, never once it is below 0) and
// resets, animator drains (fetch_sub).
extern std::atomic<int> points;
extern std::atomic<int> old_points;
extern std::atomic<int> timer_points;

// Round targets. Written by the main thread (start_round); read by the animator.
// timer_old_points: energy shown by the bar; the animator moves it, start_round resets it.
extern std::atomic<int> win_points;
extern std::atomic<int> old_win_points;
extern std::atomic<int> timer_win_points;
extern std::atomic<int> timer_old_points;

// 1 = moves mode, 0 = time mode. Written by the mode-choice screen (main thread);
// read by the game flow and the score counter (animator).
extern std::atomic<int> playchoice_option;

// The first pressed cell of the current move; -1, -1 = none. Main thread only.
extern int selected_col;
extern int selected_row;

// Current round: 0 before a game's first round. Main thread only.
extern int game_round;

// Shared word. 1 while the player has paused the game, 0 otherwise. Written by the main
// thread (pause, resume, a new game); read by the game flow, which then holds the board and
// the hint, and by the animator, which then holds the energy bar.
extern std::atomic<int> game_paused;

// Shared word. Number of the game being played: raised by the main thread as each game
// starts (load_screen_game); read by the animator thread when the energy runs out, to name
// the game in its report, so that a late report never ends a newer game.
extern std::atomic<int> game_serial;

// Every word above but game_serial back to its value before the first game: kind 0 on
// every cell, no kinds in play, no round, score, targets or selection, moves mode, not
// paused. game_serial keeps counting, so that a late report of an earlier game never
// names a later one. Main thread, while no animator runs: run by start-up, and by the
// tests before each case, so that both start from the same state.
void reset_game_state();

// The game screen, the screens its flow goes to, its buttons and its clips: made by the
// loader during start-up, -1 until then; read-only afterwards by both threads.
extern int screen_game;
extern int screen_gameover;
extern int screen_playchoice;
extern int screen_game_button_pause;
extern int screen_game_button_resume;
extern int screen_game_button_sound_off;
extern int screen_game_button_sound_on;
extern int screen_game_button_new_game;
extern int screen_game_button_hint;
extern int screen_game_button_boardstart;  // cell (col, row) is this + cell_index(col, row)
extern int sound_roundstart;
extern int sound_badchoice;
extern int sound_goodchoice;
