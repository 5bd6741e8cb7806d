// assets/loading.cpp: loads pictures and clips from the checked bytes themselves,
// so that what SDL reads is what was checked, even if the file changes meanwhile.
// Threads: main thread.
#include "assets/loading.h"

#include <vector>

#include "assets/checks.h"

SDL_Surface* load_checked_bmp(const char* path) {
    std::vector<unsigned char> bytes;
    if (!read_asset_file(path, &bytes) || !bmp_is_safe(bytes.data(), bytes.size()))
        return nullptr;
    // The surface keeps no reference to the bytes.
    return SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
}

SDL_AudioSpec* load_checked_wav(const char* path, SDL_AudioSpec* spec, Uint8** samples,
                                Uint32* length) {
    std::vector<unsigned char> bytes;
    if (!read_asset_file(path, &bytes) || !wav_is_safe(bytes.data(), bytes.size()))
        return nullptr;
    return SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1,
                          spec, samples, length);
}

void set_white_key(SDL_Surface* picture) {
    if (picture != nullptr)
        SDL_SetColorKey(picture, SDL_SRCCOLORKEY, SDL_MapRGB(picture->format, 255, 255, 255));
}

SDL_Surface* load_keyed_bmp(const char* path) {
    if (path == nullptr) return nullptr;
    SDL_Surface* picture = load_checked_bmp(path);
    set_white_key(picture);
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
