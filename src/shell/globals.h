// shell/globals.h: the shell's globals.
// Threads: noted per word.
#pragma once

#include <atomic>

class Swap_Game;

// The one game object. Set by main (or a test) right after construction, before any
// other thread can read it, and never changed afterwards.
extern Swap_Game* main_game;

// Id of the loading screen; made by main.
extern int screen_intro;

// Shared word. Written by the main thread (start_audio, the sound buttons); read by
// the main and animator threads in play_sound. 1 = clips play, 0 = silent.
extern std::atomic<int> sounds_on;
