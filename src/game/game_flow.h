// game/game_flow.h: the game screen's callbacks: rounds, modes, selection and swaps.
// Threads: main thread only.
#pragma once

void load_screen_game();
void button_screen_game(int id);
void motion_screen_game(int id, bool entered);
void select_cell(int cell);
void start_round();
// A round's numbers from the points so far (its target, energy and kinds of face), with
// no cell chosen; the board, sound and animations are start_round's.
void set_up_round(int round);
void drop_all_columns();
int time_up();
void energy_ran_out(int game);
void pause_pressed();
void resume_pressed();
void sound_off_pressed();
void sound_on_pressed();
void new_game_pressed();
