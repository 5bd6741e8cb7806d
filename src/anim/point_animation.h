// anim/point_animation.h: a "+%d" text rising from the cell where a line scored.
// Threads: built on the main thread; stepped and destroyed on the animator thread.
#pragma once

#include <SDL.h>

#include <atomic>

class Point_Animation {
public:
    Point_Animation(int left, int top, int value);
    ~Point_Animation();
    Point_Animation(const Point_Animation&) = delete;
    Point_Animation& operator=(const Point_Animation&) = delete;
    void display_next_image();
    // Where the next display_next_image will draw (empty without a text).
    SDL_Rect next_image_area() const;
    int EOL();
    void discontinue();

    int value;
    int left, top;
    int end_top;
    SDL_Surface* text;  // owned
    std::atomic<int> finished;
};
