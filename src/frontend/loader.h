// frontend/loader.h: the start-up loader that makes every screen, button, picture and clip.
// Threads: main thread, inside the loading screen's load callback.
#pragma once

constexpr int load_items = 40;

void load_screen_intro();
void show_load_progress(int n);
void make_board_buttons();
