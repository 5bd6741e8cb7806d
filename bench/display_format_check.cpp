// bench/display_format_check.cpp: shows that a picture kept in the display's format draws
// exactly as the picture it was converted from: every BMP of the run directory, loaded
// keyed and unkeyed, is drawn both ways onto the same noisy canvas and the results are
// compared byte for byte.
//   vorlix_display_format_check     (exit status 0 when every picture draws the same)
#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "assets/loading.h"
#include "probe_game.h"
#include "shell/display_format.h"
#include "shell/globals.h"
#include "shell/swap_game.h"

namespace {

void find_bmps(const std::string& dir, std::vector<std::string>* out) {
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = dir + "/" + name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bmp") == 0)
            out->push_back(path);
        else
            find_bmps(path, out);
    }
    closedir(d);
}

SDL_Surface* noisy_canvas(int w, int h) {
    SDL_PixelFormat* f = main_game->canvas->format;
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, f->BitsPerPixel, f->Rmask, f->Gmask,
                                          f->Bmask, f->Amask);
    std::srand(3);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < s->pitch; x++)
            static_cast<Uint8*>(s->pixels)[y * s->pitch + x] = static_cast<Uint8>(std::rand());
    return s;
}

bool same(SDL_Surface* a, SDL_Surface* b) {
    return std::memcmp(a->pixels, b->pixels, static_cast<size_t>(a->pitch) * a->h) == 0;
}

}  // namespace

int main() {
    if (!make_headless_game()) return 1;
    std::vector<std::string> paths;
    find_bmps("graphics", &paths);
    int differ = 0, converted = 0, kept = 0;
    for (const std::string& path : paths) {
        for (bool keyed : {false, true}) {
            SDL_Surface* original =
                keyed ? load_keyed_bmp(path.c_str()) : SDL_LoadBMP(path.c_str());
            SDL_Surface* second = keyed ? load_keyed_bmp(path.c_str()) : SDL_LoadBMP(path.c_str());
            if (original == nullptr || second == nullptr) continue;
            SDL_Surface* copy = in_display_format(second);
            (copy == second ? kept : converted)++;
            SDL_Surface* a = noisy_canvas(original->w, original->h);
            SDL_Surface* b = noisy_canvas(original->w, original->h);
            SDL_BlitSurface(original, nullptr, a, nullptr);
            SDL_BlitSurface(copy, nullptr, b, nullptr);
            if (!same(a, b)) {
                std::printf("DIFFERS: %s (%s)\n", path.c_str(), keyed ? "keyed" : "opaque");
                differ++;
            }
            SDL_FreeSurface(a);
            SDL_FreeSurface(b);
            SDL_FreeSurface(original);
            SDL_FreeSurface(copy);
        }
    }
    // A near white that 16 bits would round onto the key must keep its picture as loaded.
    SDL_Surface* near_white =
        SDL_CreateRGBSurface(SDL_SWSURFACE, 2, 1, 24, 0xff0000, 0xff00, 0xff, 0);
    SDL_FillRect(near_white, nullptr, SDL_MapRGB(near_white->format, 255, 255, 255));
    SDL_Rect one = {1, 0, 1, 1};
    SDL_FillRect(near_white, &one, SDL_MapRGB(near_white->format, 250, 254, 250));
    SDL_SetColorKey(near_white, SDL_SRCCOLORKEY, SDL_MapRGB(near_white->format, 255, 255, 255));
    if (in_display_format(near_white) != near_white) {
        std::printf("DIFFERS: a near-white picture was converted\n");
        differ++;
    }
    std::printf(
        "%zu pictures, drawn keyed and opaque: %d converted, %d kept as loaded, %d differ\n",
        paths.size(), converted, kept, differ);
    return differ == 0 ? 0 : 1;
}
