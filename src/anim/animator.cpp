// anim/animator.cpp: the animator thread, its tick, and the screen's slot operations.
// Threads: the start/stop operations run on the main thread; ticks on the animator thread.
#include "anim/animator.h"

#include "ui/screen_layout.h"

bool run_animator_tick(Screen_Layout*) { return true; }
void animator_tick(Screen_Layout*) {}

void Screen_Layout::start_animation(int, SDL_Surface**) {}
void Screen_Layout::start_drop_row_animation(int, int, int) {}
void Screen_Layout::start_swap_animation(int, int, int, int, bool) {}
void Screen_Layout::start_selector_animation(int) {}
void Screen_Layout::stop_selector_animation() {}
void Screen_Layout::start_point_animation(int, int, int) {}
void Screen_Layout::start_round_animation(int) {}
void Screen_Layout::start_score_animation(int, int) {}
void Screen_Layout::start_score_disolve_animation() {}
void Screen_Layout::start_animator_engine() {}
void Screen_Layout::stop_animator_engine() {}
void Screen_Layout::pause_while_drop() {}
