// frontend/menus.h: callbacks of the title, instructions, mode-choice and game-over screens.
// Threads: main thread only.
#pragma once

void load_screen_intro2();
void button_screen_instructions(int id);
void load_screen_playchoice();
void button_screen_playchoice(int id);
void select_play_mode(int id);
void load_screen_gameover();
void button_screen_gameover(int id);
