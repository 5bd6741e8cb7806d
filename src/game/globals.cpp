// game/globals.cpp: the game's state words, defined once; see game/globals.h for who writes them.
// Threads: main and animator, as documented in the header. No SDL here.
#include "game/globals.h"

std::atomic<int> board[board_cells] = {};
int faces_in_play = 0;

std::atomic<int> points{0};
std::atomic<int> old_points{0};
std::atomic<int> timer_points{0};

std::atomic<int> win_points{0};
std::atomic<int> old_win_points{0};
std::atomic<int> timer_win_points{0};
std::atomic<int> timer_old_points{0};

std::atomic<int> playchoice_option{0};  // set to moves mode whenever the mode-choice screen shows

int selected_col = -1;
int selected_row = -1;

int game_round = 0;

std::atomic<int> game_paused{0};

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
