// game/board_size.h: the board's dimensions and where its cells sit on the canvas.
// Threads: constants only. No SDL here.
#pragma once

constexpr int board_size = 8;  // columns, and rows
constexpr int board_cells = board_size * board_size;

constexpr int cell_index(int col, int row) { return col * board_size + row; }
constexpr int cell_col(int index) { return index / board_size; }
constexpr int cell_row(int index) { return index % board_size; }

// A face is face_size square, its top-left corner at (cell_left(col), cell_top(row)).
constexpr int face_size = 35;
constexpr int board_left = 205;
constexpr int board_top = 60;
constexpr int cell_step_x = 50;
constexpr int cell_step_y = 47;
constexpr int cell_left(int col) { return board_left + cell_step_x * col; }
constexpr int cell_top(int row) { return board_top + cell_step_y * row; }
constexpr int cell_centre_x(int col) { return cell_left(col) + face_size / 2; }
constexpr int cell_centre_y(int row) { return cell_top(row) + face_size / 2; }
