// game/game_flow.cpp: the game screen's callbacks: rounds, modes, selection and swaps.
// Threads: main thread only. No SDL here.
#include "game/game_flow.h"

void load_screen_game() {}
void button_screen_game(int) {}
void motion_screen_game(int, bool) {}
void select_cell(int) {}
void start_round() {}
void drop_all_columns() {}
int time_up() { return 0; }
void pause_pressed() {}
void resume_pressed() {}
void sound_off_pressed() {}
void sound_on_pressed() {}
void new_game_pressed() {}
