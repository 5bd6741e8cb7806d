// anim/normal_animation.cpp: a list of pictures played once, centred on one cell.
// Threads: built and discontinued on the main thread; stepped on the animator thread.
#include "anim/normal_animation.h"

#include "assets/pictures.h"
#include "game/board_size.h"
#include "game/globals.h"
#include "shell/globals.h"
#include "shell/swap_game.h"

namespace {

// start_animation centres the pictures on a cell; any other point names no cell.
int cell_centred_on(int x, int y) {
    const int col = (x - cell_centre_x(0)) / cell_step_x;
    const int row = (y - cell_centre_y(0)) / cell_step_y;
    if (col < 0 || col >= board_size || row < 0 || row >= board_size) return -1;
    if (cell_centre_x(col) != x || cell_centre_y(row) != y) return -1;
    return cell_index(col, row);
}

// The cell at rest: the background under it and the plain face of the given kind.
void draw_plain_face(int cell, int kind) {
    if (cell < 0) return;
    const int x = cell_left(cell_col(cell));
    const int y = cell_top(cell_row(cell));
    main_game->draw_noflip(x, y, game_backround, x, y, face_size, face_size);
    if (kind >= 0 && kind < max_face_kinds)
        main_game->draw_noflip(x, y, game_face[kind], 0, 0, 0, 0);
}

}  // namespace

Normal_Animation::Normal_Animation(int centre_x, int centre_y, SDL_Surface** frames)
    : centre_x(centre_x), centre_y(centre_y), frames(frames), shown_frame(-1), frame_clock(0.0),
      cell(cell_centred_on(centre_x, centre_y)), kind(cell >= 0 ? board[cell].load() : -1),
      finished(0) {}

// Entry 0 is never drawn: the first step shows entry 1. The step that meets the list's end
// puts the cell's plain face back: a blink or hint frame is not the face at rest (the face
// sets stamp their finish on the still faces only), and nothing else would redraw it. The
// face is the one the list was started for, not the board's: a move changes the board
// before it stops the blinks on its cells, and the swap or drop then draws those cells.
void Normal_Animation::display_next_image() {
    frame_clock += 1.0;
    int i = static_cast<int>(frame_clock);
    if (i == shown_frame) return;
    // An empty list ends at entry 0: looking at entry 1 would read past its terminator.
    if (frames == nullptr || (shown_frame < 0 && frames[0] == nullptr)) i = 0;
    shown_frame = i;
    SDL_Surface* picture = frames != nullptr ? frames[i] : nullptr;
    if (picture == nullptr) {
        draw_plain_face(cell, kind);
        return;
    }
    main_game->draw_noflip(centre_x - picture->w / 2, centre_y - picture->h / 2, picture, 0, 0, 0,
                           0);
}

int Normal_Animation::EOL() {
    if (shown_frame >= 0 && (frames == nullptr || frames[shown_frame] == nullptr)) return 1;
    return finished.load();
}

void Normal_Animation::discontinue() { finished.store(1); }
