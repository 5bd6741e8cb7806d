// tests/frontend/start_up_once.h: runs the real start-up chain once per test program, its
// pauses recorded and its fades stepped instead of waited, and what the chain looked like
// at each pause.
#pragma once

#include <SDL.h>

#include <vector>

struct Start_Up_Pause {
    Uint32 ms;
    int current_screen;
    int screen_count;
    int sound_count;
};

// Makes the loading screen as main does and shows it, in the run directory; only the
// first call runs anything. Returns the pauses in order.
const std::vector<Start_Up_Pause>& start_up_once();
