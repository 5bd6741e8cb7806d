// fuzz/fuzz_picture.cpp: a picture file as the game takes it: read and checked, loaded
// by SDL, then drawn as the game draws its pictures: opaque at a few places (whole, in
// part like the load bar, and fading in), keyed like the buttons and faces, keyed with
// alpha like the round banner, and converted to the display's format and stored as runs.
// A picture the check lets through must load: the check is to say what SDL will do.
#include <SDL.h>

#include <cstdint>

#include "fuzz_game.h"
#include "assets/checks.h"
#include "assets/loading.h"
#include "shell/display.h"
#include "shell/display_format.h"
#include "shell/swap_game.h"

namespace {

void draw_around(Swap_Game* game, SDL_Surface* picture) {
    const int w = picture->w, h = picture->h;
    game->draw_noflip(0, 0, picture, 0, 0, 0, 0);
    game->draw_noflip(-w / 2, -h / 3, picture, 0, 0, 0, 0);
    game->draw_noflip(canvas_width - w / 2, canvas_height - h / 2, picture, 0, 0, 0, 0);
    game->draw_noflip(17, 33, picture, 0, 0, w * 23 / 40, h);
    game->draw_noflip(5, 5, picture, w / 3, h / 4, w, h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Swap_Game* game = fuzz_game();
    const std::string path = write_input("picture.bmp", data, size);

    SDL_Surface* opaque = load_checked_bmp(path.c_str());
    if (opaque == nullptr) {
        if (bmp_is_safe(data, size, running_sdl_library())) __builtin_trap();
        return 0;
    }
    draw_around(game, opaque);
    for (int alpha : {0, 77, 255}) {
        SDL_SetAlpha(opaque, SDL_SRCALPHA | SDL_RLEACCEL, static_cast<Uint8>(alpha));
        game->draw_noflip(0, 0, opaque, 0, 0, 0, 0);
    }
    SDL_FreeSurface(opaque);

    SDL_Surface* keyed = load_keyed_bmp(path.c_str());
    if (keyed == nullptr) return 0;
    draw_around(game, keyed);
    SDL_SetAlpha(keyed, SDL_SRCALPHA | SDL_RLEACCEL, 180);
    draw_around(game, keyed);
    SDL_SetAlpha(keyed, 0, 255);

    SDL_Surface* display = in_display_format(keyed);
    if ((display->flags & SDL_SRCCOLORKEY) != 0)
        SDL_SetColorKey(display, SDL_SRCCOLORKEY | SDL_RLEACCEL, display->format->colorkey);
    draw_around(game, display);
    game->flip_screen();
    SDL_FreeSurface(display);
    return 0;
}
