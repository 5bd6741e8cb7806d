// game/board.h: board and line rules: runs, their removal, dealing, and the swap tests.
// Threads: every function here runs on the main thread, which alone writes the board; the
// animator reads its cells meanwhile (game/globals.h). No SDL here.
// Coordinates are trusted: callers pass cells on the board.
#pragma once

// The fewest kinds a board can be dealt with: with fewer, no deal can ever be free of runs.
constexpr int min_faces_in_play = 3;

struct Run {
    bool vertical;  // along a column (rows row..row+length-1), else along a row
    int col;        // first cell: top of a vertical run, left end of a horizontal one
    int row;
    int length;  // 3..8
};

// The first run in scan order (cell-index order; vertical before horizontal at a cell).
// Returns false when the board holds none.
bool find_first_run(Run* run);
void collapse_column(int col, int bottom_row, int gap);
// Called after each column a run leaves has collapsed, with the lowest row that changed.
using Column_Collapsed = void (*)(int col, int bottom_row, const Run& run);
// The collapses of one run, column by column from the left; no score or animation here,
// but `collapsed`, when given, hears of each column before the next one collapses.
void remove_run(const Run& run, Column_Collapsed collapsed = nullptr);
void remove_runs();
void fill_board();
int cell_in_run(int col, int row);
int cells_adjacent(int col1, int row1, int col2, int row2);
