// ui/screen_button.cpp: a button's hot area, its off and over pictures and its hover state.
// Threads: main thread only; drawing goes through the canvas guards.
#include "ui/screen_button.h"

#include "shell/checked_loading.h"
#include "shell/globals.h"
#include "shell/swap_game.h"

SDL_Surface* load_keyed_bmp(const char* path) {
    if (path == nullptr) return nullptr;
    SDL_Surface* picture = load_checked_bmp(path);
    if (picture != nullptr)
        SDL_SetColorKey(picture, SDL_SRCCOLORKEY, SDL_MapRGB(picture->format, 255, 255, 255));
    return picture;
}

namespace {

Uint32 pixel_value(const SDL_Surface* s, int x, int y) {
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    switch (s->format->BytesPerPixel) {
    case 1: return *p;
    case 2: return *reinterpret_cast<const Uint16*>(p);
    case 3: return p[0] | (p[1] << 8) | (p[2] << 16);
    default: return *reinterpret_cast<const Uint32*>(p);
    }
}

// Does a colour of the original other than its key become the copy's key?
bool key_swallows_colour(SDL_Surface* original, SDL_Surface* copy) {
    bool swallowed = false;
    SDL_LockSurface(original);
    SDL_LockSurface(copy);
    for (int y = 0; y < original->h && !swallowed; y++)
        for (int x = 0; x < original->w && !swallowed; x++)
            swallowed = pixel_value(original, x, y) != original->format->colorkey &&
                        pixel_value(copy, x, y) == copy->format->colorkey;
    SDL_UnlockSurface(copy);
    SDL_UnlockSurface(original);
    return swallowed;
}

}  // namespace

SDL_Surface* in_display_format(SDL_Surface* picture) {
    if (picture == nullptr || SDL_GetVideoSurface() == nullptr) return picture;
    SDL_Surface* copy = SDL_DisplayFormat(picture);
    if (copy == nullptr) return picture;
    if ((picture->flags & SDL_SRCCOLORKEY) != 0 && key_swallows_colour(picture, copy)) {
        SDL_FreeSurface(copy);
        return picture;
    }
    SDL_FreeSurface(picture);
    return copy;
}

Screen_Button::Screen_Button()
    : img_over(nullptr), img_off(nullptr), active(1), hover(0), x(0), y(0), w(0), h(0) {}

void Screen_Button::load_mouse_over_img(const char* path) { img_over = load_keyed_bmp(path); }

void Screen_Button::load_mouse_off_img(const char* path) {
    img_off = load_keyed_bmp(path);
    if (img_off == nullptr) return;
    if (w == 0) w = img_off->w;
    if (h == 0) h = img_off->h;
}

void Screen_Button::override_boundaries(int x_, int y_, int width, int height) {
    x = x_;
    y = y_;
    if (width != 0) w = width;
    if (height != 0) h = height;
}

// Both edges belong to the button: it spans w + 1 by h + 1 canvas points.
bool Screen_Button::within_boundary(int cx, int cy) {
    return x <= cx && cx <= x + w && y <= cy && cy <= y + h;
}

int Screen_Button::test_for_draw(int cx, int cy) {
    const bool inside = within_boundary(cx, cy);
    if (hover) {
        if (inside) return 0;
        hover = 0;
        if (img_off != nullptr) main_game->draw(x, y, img_off, 0, 0, 0, 0);
        return 1;
    }
    if (!inside) return 0;
    hover = 1;
    if (img_over != nullptr) main_game->draw(x, y, img_over, 0, 0, 0, 0);
    return 2;
}

int Screen_Button::is_active() { return active; }

void Screen_Button::activate() {
    active = 1;
    if (img_off == nullptr) return;
    hover = 0;
    main_game->draw(x, y, img_off, 0, 0, 0, 0);
}

void Screen_Button::deactivate() { active = 0; }
