// anim/swap_animation.h: two neighbouring faces trading places, or going back sad.
// Threads: built and discontinued on the main thread; stepped on the animator thread.
#pragma once

#include <SDL.h>

#include <atomic>

struct Point {
    int x, y;
};

class Swap_Animation {
public:
    Swap_Animation(int col_a, int row_a, int col_b, int row_b, bool good);
    void display_next_image();
    int EOL();
    void discontinue();
    bool is_swapping_index(int index);
    // The faces at rest where the swap leaves them: exchanged after a good swap, each on
    // its own cell after a bad one. Animator thread.
    void draw_end_image();

    int index_a, index_b;
    int col_a, row_a, col_b, row_b;
    Point pos_a, pos_b;
    Point target_a, target_b;
    int kind_a, kind_b;
    bool good;
    bool bouncing;
    int sad_step;
    SDL_Rect dirty_rect;
    bool shows_end;  // the end image is on the canvas; the animator thread's own
    std::atomic<int> finished;

private:
    void draw_backround_under();
};
