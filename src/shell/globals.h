// shell/globals.h: the shell's globals.
// Threads: noted per word.
#pragma once

#include <SDL.h>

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

// Shared word. Set before drawing starts by a probe or test that compares pixels; read by
// both drawing threads. When true, every drawing and flip goes through SDL's own blitters
// and stretch: the reference that the faster ways must match pixel for pixel.
extern std::atomic<bool> sdl_drawing_only;

// How a fade waits between its steps: SDL_Delay in the game. Probes put a recorder here
// to read the canvas and the display after each step. Main thread only.
extern void (*fade_step_wait)(Uint32 ms);
