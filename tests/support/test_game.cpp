// tests/support/test_game.cpp: the shared game object and pixel helpers of the tests.
#include "support/test_game.h"

#include <algorithm>
#include <cstdlib>

#include "shell/display.h"
#include "shell/globals.h"
#include "shell/swap_game.h"

// Builds one game on first use and gives tests ways to probe, fill and wait on surfaces. The
// static initializer runs once; it sets the dummy drivers before constructing the game, and
// setenv's final 0 keeps any driver already chosen in the environment. The row probes map a canvas
// row to a display row and back, and seen_pixel_at combines them with pixel_at.
Swap_Game* test_game() {
    static Swap_Game* game = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        Swap_Game* g = new Swap_Game();
        main_game = g;
        return g;
    }();
    return game;
}

Rgb pixel_at(SDL_Surface* surface, int x, int y) {
    SDL_LockSurface(surface);
    const int bpp = surface->format->BytesPerPixel;
    // Rows are stepped by pitch, since SDL may pad them beyond w * bpp bytes.
    const Uint8* p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * bpp;
    Uint32 value = 0;
    switch (bpp) {
    case 1: value = *p; break;
    case 2: value = *reinterpret_cast<const Uint16*>(p); break;
    case 3: value = p[0] | (p[1] << 8) | (p[2] << 16); break;
    default: value = *reinterpret_cast<const Uint32*>(p); break;
    }
    SDL_UnlockSurface(surface);
    Uint8 r, g, b;
    SDL_GetRGB(value, surface->format, &r, &g, &b);
    return Rgb{r, g, b};
}

Rgb to_565(Rgb c) {
    // Expand back to 8 bits the way SDL does, so both sides compare alike.
    auto expand5 = [](int v) {
        // The top bits refill the low ones, so full scale stays full: 255 gives 31, then 248 | 7 =
        // 255, while 203 gives 25, then 200 | 6 = 206.
        v >>= 3;
        return (v << 3) | (v >> 2);
    };
    auto expand6 = [](int v) {
        v >>= 2;
        return (v << 2) | (v >> 4);
    };
    return Rgb{expand5(c.r), expand6(c.g), expand5(c.b)};
}

void fill_surface(SDL_Surface* surface, Rgb c) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, c.r, c.g, c.b));
}

SDL_Surface* make_solid_picture(int w, int h, Rgb c) {
    SDL_PixelFormat* f = test_game()->canvas->format;
    SDL_Surface* s =
        SDL_CreateRGBSurface(0, w, h, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
    fill_surface(s, c);
    return s;
}

bool wait_for(const std::function<bool()>& done, Uint32 deadline_ms) {
    const Uint32 deadline = SDL_GetTicks() + deadline_ms;
    while (!done()) {
        // Checked only after done() fails, so the condition is tested at least once, even with a
        // zero deadline.
        if (SDL_GetTicks() > deadline) return false;
        SDL_Delay(1);
    }
    return true;
}

bool pixel_counts(const SDL_Surface* surface, int x, int y) {
    return surface->w != canvas_width || surface->h != canvas_height || canvas_pixel_seen(x, y);
}

Rgb seen_pixel_at(SDL_Surface* canvas, int x, int y) {
    // Clamped so that a y below the last seen row still finds a row.
    const int below = first_seen_row(std::min(y, last_seen_row(canvas_height - 1)));
    const int above = last_seen_row(std::max(y, 0));
    // A tie goes to the lower row.
    const int row = below - y <= y - above ? below : above;
    return pixel_at(canvas, x - (x & 1), row);
}

int first_seen_row(int y) { return canvas_y_shown(first_drawn_from(y, stretch_row_step)); }

int last_seen_row(int y) {
    return canvas_y_shown(std::min(first_drawn_from(y + 1, stretch_row_step), display_height) - 1);
}
