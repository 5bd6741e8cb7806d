// tests/support/test_game.h: the one Swap_Game of a test program, and pixel probes.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>

class Swap_Game;

// Constructs the game once per test program (headless unless the environment says
// otherwise) and stores it in main_game.
Swap_Game* test_game();

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// The colour of a pixel of any surface, as 8-bit components.
Rgb pixel_at(SDL_Surface* surface, int x, int y);
// The game's blits set only the canvas pixels a flip shows (shell/display.h); the others
// hold whatever was there. On a canvas-sized surface, whether (x, y) is one that counts;
// on any other surface every pixel counts.
bool pixel_counts(const SDL_Surface* surface, int x, int y);
// The first canvas row or column at or after y (x) that a flip shows, the last at or
// before it: a probe inside a drawn area that must land on a pixel the game sets.
int first_seen_row(int y);
int last_seen_row(int y);
inline int first_seen_column(int x) { return x + (x & 1); }
inline int last_seen_column(int x) { return x - (x & 1); }
// A canvas point as the display shows it: the colour of the seen pixel nearest to (x, y)
// (its even column at or to the left, the nearest seen row).
Rgb seen_pixel_at(SDL_Surface* canvas, int x, int y);
// The colour reduced to what a 16-bit RGB 565 pixel can hold.
Rgb to_565(Rgb c);
// Fills a whole surface with one colour.
void fill_surface(SDL_Surface* surface, Rgb c);
// A new surface in the canvas's format, filled with one colour; the caller frees it.
SDL_Surface* make_solid_picture(int w, int h, Rgb c);

// Waits for what the animator thread does; the deadline only keeps a broken build from
// hanging the run. False when the deadline came first.
bool wait_for(const std::function<bool()>& done, Uint32 deadline_ms = 10000);
