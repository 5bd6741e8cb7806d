// game/score.h: move resolution and scoring: lines off the board, points, rising texts.
// Threads: main thread, except set_old_points, which the score counter calls on the
// animator thread.
#pragma once

int resolve_matches();
void score_line(int line_number, int length, int col, int row);
void update_score_display();
void set_old_points(int counted_to);
