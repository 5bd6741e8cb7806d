// frontend/globals.h: the menus' screen and button ids, and how start-up pauses. The game
// screen's own ids are in game/globals.h, the pictures in assets/pictures.h.
// Threads: written by the main thread during start-up, before any animator thread exists;
// read-only afterwards by both threads, so no word here needs to be atomic.
#pragma once

#include <SDL.h>

// Screens (the loading screen's id, screen_intro, is the shell's).
extern int screen_intro2;
extern int screen_instructions;

// Buttons, as indices within their screens.
extern int screen_instructions_button_play;
extern int screen_playchoice_button_play;
extern int screen_playchoice_button_moves;
extern int screen_playchoice_button_time;
extern int screen_gameover_button_playagain;

// How start-up pauses: after each opening frame of the load bar, before the title, and on
// the title. SDL_Delay in the game; tests put a recorder here to run start-up without the
// pauses. Main thread only.
extern void (*start_up_wait)(Uint32 ms);
