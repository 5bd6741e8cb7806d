// anim/round_animation.h: the round banner: grows, holds with "Round%d", shrinks.
// Threads: built and discontinued on the main thread; stepped and destroyed on the
// animator thread.
#pragma once

#include <SDL.h>

#include <atomic>

class Round_Animation {
public:
    explicit Round_Animation(int round);
    ~Round_Animation();
    Round_Animation(const Round_Animation&) = delete;
    Round_Animation& operator=(const Round_Animation&) = delete;
    void display_next_image();
    // Where the next display_next_image will draw: the box around its picture and text
    // (empty when it draws nothing).
    SDL_Rect next_image_area() const;
    int EOL();
    void discontinue();

    int round;
    SDL_Surface* text;  // owned
    bool holding;
    bool shrinking;
    int hold_ticks;
    int frame;
    std::atomic<int> finished;

private:
    // The state after the next step, and what that step draws.
    struct Step {
        int frame;
        bool holding, shrinking;
        int hold_ticks;
        bool with_text;
        bool ends;
    };
    Step next_step() const;
};
