// game/hint.cpp: the hint button: the first movable face plays its hint pictures.
// Threads: main thread only.
#include "game/hint.h"

#include "assets/pictures.h"
#include "game/globals.h"
#include "game/move_finder.h"
#include "shell/globals.h"
#include "shell/swap_game.h"
#include "ui/screen_layout.h"

// A hint is free: no points, no energy, no sound. The same board gives the same hint.
void show_hint() {
    int col = 0;
    int row = 0;
    if (!find_hint_cell(&col, &row)) return;
    const int index = cell_index(col, row);
    const int kind = board[index].load();
    main_game->get_screen(screen_game)
        ->start_animation(index, &game_face_hint[kind * frame_slots_per_kind]);
}
