// anim/drop_animation.cpp: the faces of one column falling 40 px a step into rows 0..to_row.
// Threads: built (rand) and discontinued on the main thread; stepped on the animator thread,
// which reads the board at every step while the main thread may change it.
#include "anim/drop_animation.h"

#include <algorithm>
#include <cstdlib>

#include "assets/pictures.h"
#include "assets/places.h"
#include "game/globals.h"
#include "shell/globals.h"
#include "shell/swap_game.h"
#include "ui/screen_layout.h"

namespace {

constexpr int fall_per_step = 40;

}  // namespace

// rand() is called bottom row first, once for each row whose face comes from above, so a
// seeded game replays the same fall.
Drop_Animation::Drop_Animation(int column, int to_row, int from_row)
    : column(column), to_row(to_row), from_row(from_row), column_x(cell_left(column)),
      bottom_y(cell_top(to_row)), target_y(), current_y(), landed(0), finished(0) {
    for (int r = 0; r <= to_row; r++) target_y[r] = cell_top(r);
    current_y[to_row] = from_row < 0 ? board_top - (std::rand() % 50) : cell_top(from_row);
    for (int r = to_row - 1; r >= 0; r--) {
        const int source = r - (to_row - from_row);
        if (source >= 0) {
            current_y[r] = cell_top(source);
        } else {
            // A new face, at least 48 px above the one below: more than a row apart.
            current_y[r] = current_y[r + 1] - 48 - (std::rand() % 200);
        }
    }
    landed.store(current_y[0] >= target_y[0] ? 1 : 0);
}

void Drop_Animation::display_next_image() {
    // Only the strip above the column's bottom falling row: the cells below keep theirs.
    main_game->draw_noflip(column_x, 0, game_backround, column_x, 0, face_size,
                           bottom_y + face_size);
    for (int r = 0; r <= to_row; r++) {
        if (current_y[r] > target_y[r]) continue;
        current_y[r] = std::min(current_y[r] + fall_per_step, target_y[r]);
        const int kind = board[cell_index(column, r)].load();
        if (kind >= 0 && kind < max_face_kinds) {
            main_game->draw_noflip(column_x, current_y[r], game_face[kind], 0, 0, 0, 0);
        }
    }
    if (current_y[0] >= target_y[0]) landed.store(1);
}

void draw_drop_cover() { main_game->draw_noflip(drop_cover_x, 0, dropcover, 0, 0, 0, 0); }

// Row 0 always has the longest way, so the strip has landed when row 0 has. The main
// thread asks too (whether a new drop may replace this one), so the answer is kept in an
// atomic rather than read from current_y, which the animator is writing.
int Drop_Animation::EOL() {
    if (landed.load()) return 1;
    return finished.load();
}

void Drop_Animation::discontinue() { finished.store(1); }

int Drop_Animation::get_to() { return to_row; }
