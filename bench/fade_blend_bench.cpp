// bench/fade_blend_bench.cpp: one fade's blends, canvas-sized, for callgrind or the ARM
// counting plugin to count per pixel. "seen" blends the pixels a flip shows, as the fade
// does; "all" blends every pixel of the canvas.
//   vorlix_fade_blend_bench seen|all [steps]
//   valgrind --tool=callgrind vorlix_fade_blend_bench seen   (then callgrind_annotate
//   --inclusive=yes: fast_alpha_blit's count / (steps x pixels blended))
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "shell/display.h"
#include "shell/fast_blits.h"

int main(int argc, char** argv) {
    const bool seen = argc > 1 && std::strcmp(argv[1], "seen") == 0;
    if (argc < 2 || (!seen && std::strcmp(argv[1], "all") != 0)) {
        std::fprintf(stderr, "usage: %s seen|all [steps]\n", argv[0]);
        return 2;
    }
    const int steps = argc > 2 ? std::atoi(argv[2]) : 38;
    // The canvas's size and the backgrounds' format as loaded (24-bit BMP order).
    const int w = canvas_width, h = canvas_height;
    SDL_Surface* picture = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xff0000, 0xff00, 0xff, 0);
    SDL_Surface* canvas = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xf800, 0x07e0, 0x001f, 0);
    if (picture == nullptr || canvas == nullptr) return 1;
    std::mt19937 random(7);
    for (int y = 0; y < h; y++) {
        Uint8* p = static_cast<Uint8*>(picture->pixels) + y * picture->pitch;
        for (int x = 0; x < w * 3; x++) p[x] = Uint8(random());
        Uint8* c = static_cast<Uint8*>(canvas->pixels) + y * canvas->pitch;
        for (int x = 0; x < w * 2; x++) c[x] = Uint8(random());
    }
    for (int step = 0; step < steps; step++) {
        SDL_SetAlpha(picture, SDL_SRCALPHA, Uint8(4 * (step + 1)));
        const bool done = fast_alpha_blit(picture, canvas, 0, 0, seen ? Drawn::seen : Drawn::all);
        if (!done) return 1;
    }
    Uint32 sum = 0;
    for (int y = 0; y < h; y++) {
        const Uint16* c = reinterpret_cast<const Uint16*>(static_cast<Uint8*>(canvas->pixels) +
                                                          y * canvas->pitch);
        for (int x = 0; x < w; x++) sum = sum * 31 + c[x];
    }
    std::printf("%d steps of %dx%d, canvas sum %08x\n", steps, w, h, unsigned(sum));
    SDL_FreeSurface(picture);
    SDL_FreeSurface(canvas);
    return 0;
}
