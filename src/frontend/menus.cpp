// frontend/menus.cpp: title, instructions, mode-choice and game-over callbacks.
// Threads: main thread only.
#include "frontend/menus.h"

#include "frontend/globals.h"

void load_screen_intro2() {}
void button_screen_instructions(int) {}
void load_screen_playchoice() {}
void button_screen_playchoice(int) {}
void select_play_mode(int) {}
void load_screen_gameover() {}
void button_screen_gameover(int) {}
