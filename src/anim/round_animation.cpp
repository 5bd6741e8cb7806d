// anim/round_animation.cpp: the round banner: grows, holds ten steps with "Round%d", shrinks.
// Threads: built and discontinued on the main thread; stepped and destroyed on the
// animator thread.
#include "anim/round_animation.h"

#include <algorithm>
#include <cstdio>

#include "assets/pictures.h"
#include "assets/places.h"
#include "shell/globals.h"
#include "shell/swap_game.h"

namespace {

constexpr int hold_steps = 10;

void draw_centred(SDL_Surface* picture) {
    if (picture == nullptr) return;
    main_game->draw_noflip(round_banner_centre_x - picture->w / 2,
                           round_banner_centre_y - picture->h / 2, picture, 0, 0, 0, 0);
}

SDL_Rect centred_area(SDL_Surface* picture) {
    if (picture == nullptr) return SDL_Rect{0, 0, 0, 0};
    return SDL_Rect{static_cast<Sint16>(round_banner_centre_x - picture->w / 2),
                    static_cast<Sint16>(round_banner_centre_y - picture->h / 2),
                    static_cast<Uint16>(picture->w), static_cast<Uint16>(picture->h)};
}

// The smallest rectangle holding both; an empty one adds nothing.
SDL_Rect bounding_box(const SDL_Rect& a, const SDL_Rect& b) {
    if (a.w == 0 || a.h == 0) return b;
    if (b.w == 0 || b.h == 0) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return SDL_Rect{static_cast<Sint16>(x0), static_cast<Sint16>(y0), static_cast<Uint16>(x1 - x0),
                    static_cast<Uint16>(y1 - y0)};
}

// Entry 0 of the list is never drawn.
SDL_Surface* banner_frame(int frame) {
    return frame > 0 && frame < round_img_slots ? game_round_img[frame] : nullptr;
}

}  // namespace

// Blue 254, not 255: a pure white text would vanish wherever white is the colour key.
Round_Animation::Round_Animation(int round)
    : round(round), text(nullptr), holding(false), shrinking(false), hold_ticks(0), frame(0),
      finished(0) {
    char words[32];
    std::snprintf(words, sizeof words, "Round%d", round);
    text = main_game->make_text(words, 40, 255, 255, 254);
}

Round_Animation::~Round_Animation() {
    if (text != nullptr) SDL_FreeSurface(text);
}

// Grows while the list has a next picture; the step that finds its end is the first of
// the held ones; then shrinks, and finishes when no picture is left to show.
Round_Animation::Step Round_Animation::next_step() const {
    Step step{frame, holding, shrinking, hold_ticks, false, false};
    if (!step.holding && !step.shrinking) {
        if (banner_frame(step.frame + 1) != nullptr) {
            step.frame++;
            return step;
        }
        step.shrinking = true;
        step.holding = true;
    }
    if (step.holding) {
        step.with_text = true;
        step.hold_ticks++;
        if (step.hold_ticks >= hold_steps) step.holding = false;
        return step;
    }
    step.frame--;
    step.ends = banner_frame(step.frame) == nullptr;
    return step;
}

void Round_Animation::display_next_image() {
    const Step step = next_step();
    frame = step.frame;
    holding = step.holding;
    shrinking = step.shrinking;
    hold_ticks = step.hold_ticks;
    draw_centred(banner_frame(frame));
    if (step.with_text) draw_centred(text);
    if (step.ends) finished.store(1);
}

SDL_Rect Round_Animation::next_image_area() const {
    const Step step = next_step();
    SDL_Rect area = centred_area(banner_frame(step.frame));
    if (step.with_text) area = bounding_box(area, centred_area(text));
    return area;
}

int Round_Animation::EOL() { return finished.load(); }

void Round_Animation::discontinue() { finished.store(1); }
