// game/move_finder.h: can a face be moved one step into a line of three?
// Threads: main thread only; reads the board. No SDL here.
#pragma once

int move_available_at(int col, int row);
// 1 with the first movable cell in column-major order written out, else 0.
int find_hint_cell(int* col, int* row);
