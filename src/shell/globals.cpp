// shell/globals.cpp: the shell's globals, defined once.
// Threads: see shell/globals.h for who writes and reads each word.
#include "shell/globals.h"

Swap_Game* main_game = nullptr;

// No screen until main makes the loading screen.
int screen_intro = -1;

std::atomic<int> sounds_on{0};

std::atomic<bool> sdl_drawing_only{false};

void (*fade_step_wait)(Uint32 ms) = SDL_Delay;
