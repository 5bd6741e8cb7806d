// anim/drop_animation.h: the faces of one column falling into rows 0..to_row.
// Threads: built and discontinued on the main thread; stepped on the animator thread.
#pragma once

#include <atomic>

#include "game/board_size.h"

class Drop_Animation {
public:
    Drop_Animation(int column, int to_row, int from_row);
    void display_next_image();
    int EOL();
    void discontinue();
    int get_to();

    int column;
    int to_row;
    int from_row;
    int column_x;
    int bottom_y;
    int target_y[board_size];
    int current_y[board_size];  // the animator thread's own once stepping has begun
    std::atomic<int> landed;    // what the main thread may read of current_y
    std::atomic<int> finished;
};

// Hides the faces still above the board. Drawn once a tick, after the last column that
// moved (the animator's drop step).
void draw_drop_cover();
