// anim/round_animation.cpp: the round banner: grows, holds ten steps with "Round%d", shrinks.
// Threads: built and discontinued on the main thread; stepped and destroyed on the
// animator thread.
#include "anim/round_animation.h"

#include <cstdio>

#include "frontend/globals.h"
#include "shell/globals.h"
#include "shell/swap_game.h"

namespace {

constexpr int banner_x = 398, banner_y = 242;
constexpr int hold_steps = 10;

void draw_centred(SDL_Surface* picture) {
    if (picture == nullptr) return;
    main_game->draw_noflip(banner_x - picture->w / 2, banner_y - picture->h / 2, picture, 0, 0,
                           0, 0);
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

void Round_Animation::display_next_image() {
    if (!holding && !shrinking) {
        frame++;
        if (banner_frame(frame) != nullptr) {
            draw_centred(banner_frame(frame));
            return;
        }
        // The list has ended: this step is the first of the held ones.
        frame--;
        shrinking = true;
        holding = true;
    }
    if (holding) {
        draw_centred(banner_frame(frame));
        draw_centred(text);
        hold_ticks++;
        if (hold_ticks >= hold_steps) holding = false;
        return;
    }
    frame--;
    if (banner_frame(frame) != nullptr) {
        draw_centred(banner_frame(frame));
    } else {
        finished.store(1);
    }
}

int Round_Animation::EOL() { return finished.load(); }

void Round_Animation::discontinue() { finished.store(1); }
