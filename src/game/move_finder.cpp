// game/move_finder.cpp: could a face be moved one step into a line of three, and where first?
// Threads: main thread only; reads the board, never changes it. No SDL here.
// Coordinates are trusted: callers pass cells on the board.
#include "game/move_finder.h"

#include "game/globals.h"

namespace {

// The two cells, relative to the moving face, that must hold its kind for one way of
// completing a line at its target. The window that would hold the face's old cell is
// missing on purpose: after the swap that cell holds the other face.
struct Pattern {
    int dcol1, drow1, dcol2, drow2;
};

constexpr Pattern patterns[] = {
    // moved right, to (c+1, r): along the row beyond it, then in column c+1 (bottom, middle, top)
    {2, 0, 3, 0},
    {1, -2, 1, -1},
    {1, -1, 1, 1},
    {1, 1, 1, 2},
    // moved left, to (c-1, r)
    {-2, 0, -3, 0},
    {-1, -2, -1, -1},
    {-1, -1, -1, 1},
    {-1, 1, -1, 2},
    // moved down, to (c, r+1): along the column beyond it, then in row r+1 (right, middle, left end)
    {0, 2, 0, 3},
    {-2, 1, -1, 1},
    {-1, 1, 1, 1},
    {1, 1, 2, 1},
    // moved up, to (c, r-1)
    {0, -2, 0, -3},
    {-2, -1, -1, -1},
    {-1, -1, 1, -1},
    {1, -1, 2, -1},
};

bool on_board(int col, int row) {
    return col >= 0 && col < board_size && row >= 0 && row < board_size;
}

}  // namespace

int move_available_at(int col, int row) {
    const int k = board[cell_index(col, row)].load();
    for (const Pattern& p : patterns) {
        const int col1 = col + p.dcol1, row1 = row + p.drow1;
        const int col2 = col + p.dcol2, row2 = row + p.drow2;
        // A pattern counts only when both its cells are on the board; off-board cells are never read.
        if (on_board(col1, row1) && on_board(col2, row2) &&
            board[cell_index(col1, row1)].load() == k && board[cell_index(col2, row2)].load() == k)
            return 1;
    }
    return 0;
}

int find_hint_cell(int* col, int* row) {
    for (int c = 0; c < board_size; ++c) {
        for (int r = 0; r < board_size; ++r) {
            if (move_available_at(c, r)) {
                *col = c;
                *row = r;
                return 1;
            }
        }
    }
    return 0;
}
