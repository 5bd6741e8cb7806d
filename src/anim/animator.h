// anim/animator.h: the animator thread of a screen and the single tick it repeats.
// Threads: animator_tick is the thread body; animator_one_tick runs on whichever thread
// calls it (the animator thread, or a test stepping ticks by hand).
#pragma once

class Screen_Layout;

constexpr double animator_tick_seconds = 0.05;
constexpr int animator_sleep_ms = 9;
// Looks after a tick that always come too early: 5 * 9 ms < 50 ms.
constexpr int animator_idle_looks = 5;
static_assert(animator_sleep_ms * animator_idle_looks < animator_tick_seconds * 1000);
constexpr int slot_poll_ms = 40;

// Services every slot of the screen once, in the fixed order, and flips at most once.
// Returns false when the energy bar has run out: the thread must end at once.
bool animator_one_tick(Screen_Layout* screen);

// Frees every animation the screen's slots hold and empties them, drawing nothing (a
// selector's wipe would land on a screen that may not be shown). Only while no animator
// thread runs: nothing else may touch the slots meanwhile.
void free_slots_quietly(Screen_Layout* screen);

// The thread body: one tick every 50 ms, measured from the end of the previous tick.
void animator_tick(Screen_Layout* screen);
