// anim/selector_animation.h: the frame pulsing around the first selected cell.
// Threads: built and discontinued on the main thread; stepped and destroyed (which
// wipes it) on the animator thread.
#pragma once

#include <SDL.h>

#include <atomic>

#include "assets/places.h"

class Selector_Animation {
public:
    explicit Selector_Animation(int index);
    ~Selector_Animation();
    Selector_Animation(const Selector_Animation&) = delete;
    Selector_Animation& operator=(const Selector_Animation&) = delete;
    void display_next_image();
    int EOL();
    void discontinue();
    // Frees the backdrop without drawing: for an animation abandoned with its thread.
    void release_quietly();

    int column, row;
    int left, top;
    SDL_Surface* backdrop;  // owned
    double angle;
    std::atomic<int> finished;
};
