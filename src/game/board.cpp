// game/board.cpp: board and line rules: finding runs, removing them, dealing a settled board.
// Threads: main thread writes; the animator reads cells mid-tick. No SDL here.
// Coordinates are trusted: callers pass cells on the board.
#include "game/board.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "game/globals.h"

namespace {

int kind_at(int col, int row) { return board[cell_index(col, row)].load(); }

// New cells are drawn from at least min_faces_in_play kinds: with one kind a deal can never
// settle and with two it may redraw for a long time; with three, settling takes about forty
// removals on average and a few hundred at worst. Whoever starts a round must therefore have
// that many face pictures; the front end refuses to start a game with fewer.
int draw_kind() { return std::rand() % std::max(faces_in_play, min_faces_in_play); }

// Cells of kind k from (col, row) onwards by (dcol, drow), stopping at the edge.
int count_same(int col, int row, int dcol, int drow, int k) {
    int count = 0;
    while (col < board_size && row < board_size && kind_at(col, row) == k) {
        ++count;
        col += dcol;
        row += drow;
    }
    return count;
}

bool holds(int col, int row, int k) {
    return col >= 0 && col < board_size && row >= 0 && row < board_size && kind_at(col, row) == k;
}

}  // namespace

bool find_first_run(Run* run) {
    for (int col = 0; col < board_size; ++col) {
        for (int row = 0; row < board_size; ++row) {
            const int k = kind_at(col, row);
            const int down = count_same(col, row, 0, 1, k);
            if (down >= 3) {
                *run = Run{true, col, row, down};
                return true;
            }
            const int right = count_same(col, row, 1, 0, k);
            if (right >= 3) {
                *run = Run{false, col, row, right};
                return true;
            }
        }
    }
    return false;
}

void collapse_column(int col, int bottom_row, int gap) {
    // Bottom up, so each cell is read before it is overwritten; the lowest new cell is drawn first.
    for (int row = bottom_row; row >= 0; --row) {
        const int kind = row - gap >= 0 ? kind_at(col, row - gap) : draw_kind();
        board[cell_index(col, row)].store(kind);
    }
}

void remove_run(const Run& run, Column_Collapsed collapsed) {
    const int bottom_row = run.vertical ? run.row + run.length - 1 : run.row;
    const int gap = run.vertical ? run.length : 1;
    const int last_col = run.vertical ? run.col : run.col + run.length - 1;
    for (int col = run.col; col <= last_col; ++col) {
        collapse_column(col, bottom_row, gap);
        if (collapsed != nullptr) collapsed(col, bottom_row, run);
    }
}

void remove_runs() {
    // Rescan from the first cell after each removal: fallen and new cells may form runs anywhere.
    Run run;
    while (find_first_run(&run)) remove_run(run);
}

void fill_board() {
    // Settled, but not necessarily playable: the round's start deals again when no move is left.
    for (int cell = 0; cell < board_cells; ++cell) board[cell].store(draw_kind());
    remove_runs();
}

int cell_in_run(int col, int row) {
    const int k = kind_at(col, row);
    // The three vertical windows through the cell, then the three horizontal ones.
    for (int first = row - 2; first <= row; ++first) {
        if (first >= 0 && first + 2 < board_size && holds(col, first, k) &&
            holds(col, first + 1, k) && holds(col, first + 2, k))
            return 1;
    }
    for (int first = col - 2; first <= col; ++first) {
        if (first >= 0 && first + 2 < board_size && holds(first, row, k) &&
            holds(first + 1, row, k) && holds(first + 2, row, k))
            return 1;
    }
    return 0;
}

int cells_adjacent(int col1, int row1, int col2, int row2) {
    for (int coord : {col1, row1, col2, row2}) {
        if (coord < 0 || coord >= board_size) return 0;
    }
    return std::abs(col1 - col2) + std::abs(row1 - row2) == 1 ? 1 : 0;
}
