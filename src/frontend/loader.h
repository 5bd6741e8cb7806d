// frontend/loader.h: the start-up loader that makes every screen, button, picture and clip.
// Threads: main thread, inside the loading screen's load callback.
#pragma once

constexpr int load_items = 40;

void load_screen_intro();
void show_load_progress(int n);
void make_board_buttons();
// The game screen's board buttons, the pause and sound-off buttons shown of their pairs,
// and its callbacks: after its control buttons are made. Start-up and the tests' game
// screen alike.
void wire_game_screen();
