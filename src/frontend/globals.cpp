// frontend/globals.cpp: the menus' ids, all "not made yet" until the loader makes them.
// Threads: written by the main thread during start-up; read-only afterwards.
#include "frontend/globals.h"

// Ids start at -1, "not made yet", so a stray use before loading finds no screen or button.
int screen_intro2 = -1;
int screen_instructions = -1;

int screen_instructions_button_play = -1;
int screen_playchoice_button_play = -1;
int screen_playchoice_button_moves = -1;
int screen_playchoice_button_time = -1;
int screen_gameover_button_playagain = -1;

void (*start_up_wait)(Uint32 ms) = SDL_Delay;
