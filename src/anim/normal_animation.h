// anim/normal_animation.h: a list of pictures played once at one cell (blink, hint).
// Threads: built and discontinued on the main thread; stepped on the animator thread.
#pragma once

#include <SDL.h>

#include <atomic>

class Normal_Animation {
public:
    Normal_Animation(int centre_x, int centre_y, SDL_Surface** frames);
    void display_next_image();
    int EOL();
    void discontinue();

    int centre_x, centre_y;
    SDL_Surface** frames;  // null-terminated, not owned
    int shown_frame;
    double frame_clock;
    int cell;  // the cell centred on (centre_x, centre_y); -1 when none is
    int kind;  // the cell's kind when the list began: the face it ends on
    std::atomic<int> finished;
};
