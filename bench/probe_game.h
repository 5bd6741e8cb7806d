// bench/probe_game.h: the real game made headless for the probes and benchmarks: SDL's
// dummy drivers, the run directory, and the start-up chain with its pauses skipped.
// Threads: main thread.
#pragma once

#include <SDL.h>

#include <cstdint>

class Screen_Layout;

// Sets SDL_VIDEODRIVER and SDL_AUDIODRIVER to dummy unless already set, enters the run
// directory and makes main_game. False when the run directory cannot be entered.
bool make_headless_game();

// Runs main's start-up chain (the loading screen and its loader, the second title, the
// fades) up to the instructions screen. The loader's own pauses and the fades' sleeps
// between steps (which cost no processor time) are skipped, unless a probe has put its
// own recorder in fade_step_wait. Each pause the loader would take is handed to
// on_pause instead, when given. on_backround_drawn, when given, watches the first
// screen's background draw (see watch_backround_draws).
void run_start_up(void (*on_pause)(Uint32 ms) = nullptr,
                  void (*on_backround_drawn)(int screen) = nullptr);

// Shows the game screen without its load callback: background only, no animator thread,
// a settled board dealt from the given seed, moves mode, round 1. For stepping ticks by hand.
Screen_Layout* show_still_game_screen(unsigned seed);

// Frees whatever the game screen's slots hold, without letting a selector draw.
void empty_game_slots();

// Starts, on the still game screen, everything one tick can have live at once: all eight
// columns falling from above the board, the score counting, twelve rising texts and the
// round banner.
void start_heaviest_tick(Screen_Layout* screen);

// FNV-1a over the visible bytes of each row of a surface.
std::uint64_t checksum_of(SDL_Surface* surface);

// FNV-1a over the canvas pixels a flip shows (shell/display.h), row by row.
std::uint64_t seen_checksum_of(SDL_Surface* canvas);

// Calls on_drawn each time a screen made so far has drawn its background, before its
// load callback runs: the moment the canvas is that background and nothing else. Screens
// made later are watched from a later call.
void watch_backround_draws(void (*on_drawn)(int screen));
