// shell/display_format.cpp: pictures copied once into the display's format.
// Threads: main thread (start-up).
#include "shell/display_format.h"

#include "shell/fast_blits.h"
#include "shell/globals.h"

namespace {

Uint32 pixel_value(const SDL_Surface* s, int x, int y) {
    const Uint8* p =
        static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    switch (s->format->BytesPerPixel) {
    case 1: return *p;
    case 2: return *reinterpret_cast<const Uint16*>(p);
    case 3: return p[0] | (p[1] << 8) | (p[2] << 16);
    default: return *reinterpret_cast<const Uint32*>(p);
    }
}

// Does a colour of the original other than its key become the copy's key? The copy's
// key is rare: the original is read only where the copy holds it.
bool key_swallows_colour(SDL_Surface* original, SDL_Surface* copy) {
    bool swallowed = false;
    SDL_LockSurface(original);
    SDL_LockSurface(copy);
    const Uint32 key = copy->format->colorkey;
    for (int y = 0; y < original->h && !swallowed; y++) {
        if (copy->format->BytesPerPixel == 2) {
            const Uint16* row = reinterpret_cast<const Uint16*>(
                static_cast<const Uint8*>(copy->pixels) + y * copy->pitch);
            for (int x = 0; x < copy->w && !swallowed; x++)
                swallowed =
                    row[x] == key && pixel_value(original, x, y) != original->format->colorkey;
            continue;
        }
        for (int x = 0; x < original->w && !swallowed; x++)
            swallowed = pixel_value(copy, x, y) == key &&
                        pixel_value(original, x, y) != original->format->colorkey;
    }
    SDL_UnlockSurface(copy);
    SDL_UnlockSurface(original);
    return swallowed;
}

}  // namespace

SDL_Surface* display_format_copy(SDL_Surface* picture) {
    SDL_Surface* video = SDL_GetVideoSurface();
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (video == nullptr || info == nullptr) return nullptr;
    const SDL_PixelFormat* f = video->format;
    // SDL_DisplayFormat's flags: a copy in video memory when the display blits there, the
    // picture's key, alpha and wish for runs.
    const bool in_video_memory = (video->flags & SDL_HWSURFACE) != 0 && info->blit_hw != 0;
    if (sdl_drawing_only.load(std::memory_order_relaxed) || in_video_memory ||
        picture->format->BitsPerPixel != 24 || f->Amask != 0)
        return SDL_DisplayFormat(picture);
    const Uint32 flags =
        SDL_SWSURFACE | (picture->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA | SDL_RLEACCELOK));
    SDL_Surface* copy = SDL_CreateRGBSurface(flags, picture->w, picture->h, f->BitsPerPixel,
                                             f->Rmask, f->Gmask, f->Bmask, f->Amask);
    if (copy == nullptr) return nullptr;
    if (!fast_convert_copy(picture, copy)) {
        SDL_FreeSurface(copy);
        return SDL_DisplayFormat(picture);
    }
    // Then SDL_ConvertSurface's own steps: the clip rectangle, the key as the same colour
    // in the copy's format, the alpha.
    SDL_SetClipRect(copy, &picture->clip_rect);
    if ((picture->flags & SDL_SRCCOLORKEY) != 0) {
        Uint8 r, g, b;
        SDL_GetRGB(picture->format->colorkey, picture->format, &r, &g, &b);
        SDL_SetColorKey(
            copy, (picture->flags & (SDL_SRCCOLORKEY | SDL_RLEACCELOK)) | (flags & SDL_RLEACCELOK),
            SDL_MapRGB(copy->format, r, g, b));
    }
    if ((picture->flags & SDL_SRCALPHA) != 0)
        SDL_SetAlpha(copy,
                     (picture->flags & (SDL_SRCALPHA | SDL_RLEACCELOK)) | (flags & SDL_RLEACCELOK),
                     picture->format->alpha);
    return copy;
}

SDL_Surface* in_display_format(SDL_Surface* picture) {
    if (picture == nullptr || SDL_GetVideoSurface() == nullptr) return picture;
    SDL_Surface* copy = display_format_copy(picture);
    if (copy == nullptr) return picture;
    if ((picture->flags & SDL_SRCCOLORKEY) != 0 && key_swallows_colour(picture, copy)) {
        SDL_FreeSurface(copy);
        return picture;
    }
    SDL_FreeSurface(picture);
    return copy;
}
