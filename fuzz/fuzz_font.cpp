// fuzz/fuzz_font.cpp: a font file as the game takes it: opened and checked at each size
// the game uses, then every kind of text the game draws rendered and drawn with it.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <cstdio>

#include "fuzz_game.h"
#include "assets/loading.h"
#include "shell/swap_game.h"

namespace {

// The loader's percentage and the score in the score bar, the game over score, the
// rising points and the round banner.
constexpr int text_sizes[] = {16, 30, 32, 40};
const char* const texts[] = {"0%",          "100%", "57%",  "0",      "1234567",
                             "-2147483648", "+3",   "+150", "Round1", "Round12"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Swap_Game* game = fuzz_game();
    const std::string path = write_input("font.ttf", data, size);

    for (int size_pt : text_sizes) {
        TTF_Font* font = TTF_OpenFont(path.c_str(), size_pt);
        if (font == nullptr) continue;
        if (!prepare_checked_font(font, size_pt)) {
            TTF_CloseFont(font);
            continue;
        }
        // In the game's own slot, so that its text calls find it there.
        game->fonts[size_pt] = font;
        for (const char* text : texts) {
            SDL_Surface* rendered = game->make_text(text, size_pt, 0, 0, 0);
            if (rendered != nullptr) SDL_FreeSurface(rendered);
            game->draw_text_noflip(320, 260, text, size_pt, true, true, -1, -1, -1);
            game->draw_text_noflip(85, 233, text, size_pt, true, true, 255, 255, 203);
        }
        game->fonts[size_pt] = nullptr;
        TTF_CloseFont(font);
    }
    return 0;
}
