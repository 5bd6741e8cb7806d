// shell/globals.cpp: the shell's globals, defined once.
// Threads: see shell/globals.h for who writes and reads each word.
#include "shell/globals.h"

Swap_Game* main_game = nullptr;

// No screen until main makes the loading screen.
int screen_intro = -1;

std::atomic<int> sounds_on{0};
