// anim/point_animation.cpp: a "+%d" text rising 5 px a step from a cell's corner.
// Threads: built on the main thread (the text is rendered once, here); stepped and
// destroyed on the animator thread.
#include "anim/point_animation.h"

#include <cstdio>

#include "shell/globals.h"
#include "shell/swap_game.h"

Point_Animation::Point_Animation(int left, int top, int value)
    : value(value), left(left), top(top), end_top(top - 30), text(nullptr), finished(0) {
    char words[32];
    std::snprintf(words, sizeof words, "+%d", value);
    text = main_game->make_text(words, 32, 0, 0, 0);
}

Point_Animation::~Point_Animation() {
    if (text != nullptr) SDL_FreeSurface(text);
}

// Drawn seven times, 0 to 30 px above the start; the animator's restore wipes each one.
void Point_Animation::display_next_image() {
    main_game->draw_noflip(left, top, text, 0, 0, 0, 0);
    top -= 5;
    if (top < end_top) finished.store(1);
}

// Taken before the step: the step draws at the present top, then rises.
SDL_Rect Point_Animation::next_image_area() const {
    if (text == nullptr) return SDL_Rect{0, 0, 0, 0};
    return SDL_Rect{static_cast<Sint16>(left), static_cast<Sint16>(top),
                    static_cast<Uint16>(text->w), static_cast<Uint16>(text->h)};
}

int Point_Animation::EOL() { return finished.load(); }

void Point_Animation::discontinue() { finished.store(1); }
