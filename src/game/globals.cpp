// game/globals.cpp: the game's state words, defined once; see game/globals.h for who writes them.
// Threads: main and animator, as documented in the header. No SDL here.
#include "game/globals.h"

// The state words take their start values from reset_game_state(), which start-up runs
// before any of them is read.
std::atomic<int> board[board_cells];
int faces_in_play;

std::atomic<int> points;
std::atomic<int> old_points;
std::atomic<int> timer_points;

std::atomic<int> win_points;
std::atomic<int> old_win_points;
std::atomic<int> timer_win_points;
std::atomic<int> timer_old_points;

std::atomic<int> playchoice_option;

int selected_col;
int selected_row;

int game_round;

std::atomic<int> game_paused;

std::atomic<int> game_serial{0};

int screen_game = -1;
int screen_gameover = -1;
int screen_playchoice = -1;
int screen_game_button_pause = -1;
int screen_game_button_resume = -1;
int screen_game_button_sound_off = -1;
int screen_game_button_sound_on = -1;
int screen_game_button_new_game = -1;
int screen_game_button_hint = -1;
int screen_game_button_boardstart = -1;
int sound_roundstart = -1;
int sound_badchoice = -1;
int sound_goodchoice = -1;

void reset_game_state() {
    for (auto& cell : board) cell.store(0);
    faces_in_play = 0;
    points.store(0);
    old_points.store(0);
    timer_points.store(0);
    win_points.store(0);
    old_win_points.store(0);
    timer_win_points.store(0);
    timer_old_points.store(0);
    playchoice_option.store(1);  // moves, which the mode choice opens on
    selected_col = -1;
    selected_row = -1;
    game_round = 0;
    game_paused.store(0);
}
