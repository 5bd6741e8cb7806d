// game/score.cpp: move resolution: lines off the board one by one, their points and texts.
// Threads: main thread, except set_old_points (animator thread). No SDL here.
#include "game/score.h"

#include "game/globals.h"

int resolve_matches() { return 0; }
void score_line(int, int, int, int) {}
void update_score_display() {}
void set_old_points() { old_points.store(points.load()); }
