// anim/score_disolve_animation.h: the energy bar of time mode draining one unit a tick.
// Threads: built and discontinued on the main thread; stepped on the animator thread.
#pragma once

#include <atomic>

class Score_Disolve_Animation {
public:
    Score_Disolve_Animation();
    void display_next_image();
    int EOL();
    void discontinue();

    std::atomic<int> finished;
};
