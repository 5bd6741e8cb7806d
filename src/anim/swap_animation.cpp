// anim/swap_animation.cpp: two neighbouring faces trading places, or going back sad.
// Threads: built and discontinued on the main thread; stepped on the animator thread,
// which also plays the arrival clip.
#include "anim/swap_animation.h"

#include <algorithm>

#include "assets/pictures.h"
#include "game/globals.h"
#include "shell/globals.h"
#include "shell/swap_game.h"
#include "ui/screen_layout.h"

namespace {

constexpr int swap_speed = 15;

Point cell_corner(int col, int row) { return Point{cell_left(col), cell_top(row)}; }

int sign(int v) { return (v > 0) - (v < 0); }

// Moves one coordinate by delta, never past the target in the direction of motion.
int advance(int pos, int delta, int target) {
    pos += delta;
    if ((delta > 0 && pos > target) || (delta < 0 && pos < target)) pos = target;
    return pos;
}

SDL_Surface* face_of(int kind) {
    return kind >= 0 && kind < max_face_kinds ? game_face[kind] : nullptr;
}

SDL_Surface* sad_of(int kind, int step) {
    if (kind < 0 || kind >= max_face_kinds || step < 0 || step >= frame_slots_per_kind) {
        return nullptr;
    }
    return game_face_sad[kind * frame_slots_per_kind + step];
}

void draw_at(SDL_Surface* picture, Point at) {
    main_game->draw_noflip(at.x, at.y, picture, 0, 0, 0, 0);
}

}  // namespace

// The caller has already exchanged the two cells on the board, so each face's kind is
// read from the cell it is heading for.
Swap_Animation::Swap_Animation(int col_a, int row_a, int col_b, int row_b, bool good)
    : index_a(cell_index(col_a, row_a)), index_b(cell_index(col_b, row_b)), col_a(col_a),
      row_a(row_a), col_b(col_b), row_b(row_b), pos_a(cell_corner(col_a, row_a)),
      pos_b(cell_corner(col_b, row_b)), target_a(cell_corner(col_b, row_b)),
      target_b(cell_corner(col_a, row_a)), kind_a(board[index_b].load()),
      kind_b(board[index_a].load()), good(good), bouncing(false), sad_step(0), dirty_rect(),
      shows_end(false), finished(0) {
    dirty_rect.x = static_cast<Sint16>(std::min(pos_a.x, pos_b.x));
    dirty_rect.y = static_cast<Sint16>(std::min(pos_a.y, pos_b.y));
    const bool one_column = col_a == col_b;
    dirty_rect.w = one_column ? face_size : cell_step_x + face_size;
    dirty_rect.h = one_column ? cell_step_y + face_size : face_size;
}

void Swap_Animation::draw_end_image() {
    draw_backround_under();
    const Point home_a = cell_corner(col_a, row_a);
    const Point home_b = cell_corner(col_b, row_b);
    draw_at(face_of(kind_a), good ? home_b : home_a);
    draw_at(face_of(kind_b), good ? home_a : home_b);
    shows_end = true;
}

void Swap_Animation::draw_backround_under() {
    main_game->draw_noflip(dirty_rect.x, dirty_rect.y, game_backround, dirty_rect.x, dirty_rect.y,
                           dirty_rect.w, dirty_rect.h);
}

void Swap_Animation::display_next_image() {
    const bool arrived = pos_a.x == target_a.x && pos_a.y == target_a.y;
    if (arrived && (good || bouncing)) {
        draw_end_image();
        finished.store(1);
        return;
    }

    draw_backround_under();
    if (bouncing) {
        // A sad list shorter than the way back holds its last picture.
        if (sad_of(kind_a, sad_step) != nullptr) {
            draw_at(sad_of(kind_a, sad_step), pos_a);
            draw_at(sad_of(kind_b, sad_step), pos_b);
            sad_step++;
        } else if (sad_step > 0) {
            draw_at(sad_of(kind_a, sad_step - 1), pos_a);
            draw_at(sad_of(kind_b, sad_step - 1), pos_b);
        } else {
            draw_at(face_of(kind_a), pos_a);
            draw_at(face_of(kind_b), pos_b);
        }
    } else {
        draw_at(face_of(kind_a), pos_a);
        draw_at(face_of(kind_b), pos_b);
    }

    // Face b always moves exactly opposite to face a.
    const int dx = sign(target_a.x - pos_a.x);
    const int dy = sign(target_a.y - pos_a.y);
    pos_a.x = advance(pos_a.x, swap_speed * dx, target_a.x);
    pos_a.y = advance(pos_a.y, swap_speed * dy, target_a.y);
    pos_b.x = advance(pos_b.x, -swap_speed * dx, target_b.x);
    pos_b.y = advance(pos_b.y, -swap_speed * dy, target_b.y);

    // Only face a decides arrival.
    if (pos_a.x != target_a.x || pos_a.y != target_a.y) return;
    if (good) {
        main_game->play_sound(sound_goodchoice);
    } else if (!bouncing) {
        bouncing = true;
        std::swap(target_a, target_b);
        main_game->play_sound(sound_badchoice);
    }
}

int Swap_Animation::EOL() { return finished.load(); }

void Swap_Animation::discontinue() { finished.store(1); }

bool Swap_Animation::is_swapping_index(int index) { return index == index_a || index == index_b; }
