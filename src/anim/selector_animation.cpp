// anim/selector_animation.cpp: the selector frame pulsing around the first selected cell.
// Threads: built and discontinued on the main thread; stepped and destroyed (which wipes
// it) on the animator thread. Only this animation draws game_selector or changes its alpha.
#include "anim/selector_animation.h"

#include <cmath>

#include "assets/pictures.h"
#include "assets/places.h"
#include "game/board_size.h"
#include "shell/globals.h"
#include "shell/swap_game.h"
#include "ui/screen_layout.h"

namespace {

constexpr int hole_x = selector_inset, hole_y = selector_inset, hole_w = selector_hole_width,
              hole_h = selector_hole_height;

SDL_Surface* make_backdrop(int left, int top) {
    SDL_Surface* video = SDL_GetVideoSurface();
    if (video == nullptr) return nullptr;
    SDL_PixelFormat* f = video->format;
    SDL_Surface* backdrop =
        SDL_CreateRGBSurface(SDL_HWSURFACE | SDL_SRCCOLORKEY, selector_width, selector_height,
                             f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
    if (backdrop == nullptr) return nullptr;

    if (game_backround != nullptr) {
        SDL_Rect from = {static_cast<Sint16>(left), static_cast<Sint16>(top), selector_width,
                         selector_height};
        SDL_Rect to = {0, 0, 0, 0};
        // The animator may be blitting the same background onto the canvas, and a blit
        // rewrites the source's blit map: keep the canvas held for this one copy.
        main_game->hold_canvas();
        SDL_BlitSurface(game_backround, &from, backdrop, &to);
        main_game->release_canvas();
    }
    SDL_Rect hole = {hole_x, hole_y, hole_w, hole_h};
    const Uint32 black = SDL_MapRGBA(backdrop->format, 0, 0, 0, 0);
    SDL_FillRect(backdrop, &hole, black);
    SDL_SetColorKey(backdrop, SDL_SRCCOLORKEY, black);
    return backdrop;
}

}  // namespace

Selector_Animation::Selector_Animation(int index)
    : column(cell_col(index)), row(cell_row(index)), left(cell_left(column) - selector_inset),
      top(cell_top(row) - selector_inset), backdrop(nullptr), angle(0.0), finished(0) {
    backdrop = make_backdrop(left, top);
}

// Wipes the selector: the backdrop restores the frame around the face, not the face.
Selector_Animation::~Selector_Animation() {
    if (backdrop == nullptr) return;
    main_game->draw_noflip(left, top, backdrop, 0, 0, 0, 0);
    SDL_FreeSurface(backdrop);
}

void Selector_Animation::release_quietly() {
    if (backdrop != nullptr) SDL_FreeSurface(backdrop);
    backdrop = nullptr;
}

void Selector_Animation::display_next_image() {
    if (backdrop != nullptr) main_game->draw_noflip(left, top, backdrop, 0, 0, 0, 0);
    // A pulse of 30 steps; the constant is 3.14159, so alpha peaks at 204, not 205.
    const int alpha = (static_cast<int>(std::fabs(std::sin(angle)) * 155.0) + 50) & 255;
    if (game_selector != nullptr) {
        SDL_SetAlpha(game_selector, SDL_SRCALPHA | SDL_RLEACCEL, static_cast<Uint8>(alpha));
    }
    angle += 3.14159 / 30;
    main_game->draw_noflip(left, top, game_selector, 0, 0, 0, 0);
}

int Selector_Animation::EOL() { return finished.load(); }

void Selector_Animation::discontinue() { finished.store(1); }
