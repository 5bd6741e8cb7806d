// anim/score_animation.h: the score counter counting up, with the progress bar.
// Threads: built and retargeted (set_new_new_score) on the main thread; stepped on the
// animator thread. target and step are shared words for that reason.
#pragma once

#include <atomic>

class Score_Animation {
public:
    Score_Animation(int from, int to);
    void display_next_image();
    int EOL();
    void discontinue();
    void set_new_new_score(int to);

    std::atomic<int> shown;  // written by the animator, read by set_new_new_score
    std::atomic<int> target;
    std::atomic<int> step;
    std::atomic<int> finished;
};
