// frontend/loader.cpp: the start-up loader.
// Threads: main thread, inside the loading screen's load callback.
#include "frontend/loader.h"

#include "frontend/globals.h"

void load_screen_intro() {}
void show_load_progress(int) {}
void make_board_buttons() {}
