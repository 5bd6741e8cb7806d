// shell/fast_blits.h: the blits and the stretch the game does often, written for the formats
// it uses, each giving exactly the pixels SDL's own blit or stretch gives. Each returns false,
// touching nothing, when it does not handle the surfaces as they are; the caller then
// asks SDL. Threads: called under the canvas guards (see canvas.cpp).
#pragma once

#include <SDL.h>

// Which pixels of the destination a blit sets. A flip shows only some of the canvas's
// pixels (shell/display.h), and nothing copies an unseen pixel onto a seen one, so a blit
// onto the canvas may leave the unseen ones as they are. `seen` applies to a destination
// of the canvas's size only; any other is drawn whole.
enum class Drawn { all, seen };

// SDL_UpperBlit(src, srcrect, dst, {x, y}) for an opaque picture of the same format as
// dst (SDL's plain copy): rows copied byte for byte, clipped as SDL clips. srcrect may
// be null for the whole picture.
bool fast_copy_blit(SDL_Surface* src, const SDL_Rect* srcrect, SDL_Surface* dst, Sint16 x, Sint16 y,
                    Drawn drawn);

// SDL_UpperBlit(src, nullptr, dst, {x, y}) for a 24-bit picture (8-bit channels in any
// order, no colour key) with per-surface alpha below 255 onto a 16-bit RGB 565 surface:
// the fade of a background over the canvas.
bool fast_alpha_blit(SDL_Surface* src, SDL_Surface* dst, Sint16 x, Sint16 y, Drawn drawn);

// SDL_UpperBlit(src, srcrect, dst, {x, y}) for the same 24-bit pictures drawn opaque
// onto a 16-bit RGB 565 surface: a background shown whole.
bool fast_convert_blit(SDL_Surface* src, const SDL_Rect* srcrect, SDL_Surface* dst, Sint16 x,
                       Sint16 y, Drawn drawn);

// fast_convert_blit for the same pictures keyed (without runs): the loading screen's bar.
bool fast_keyed_convert_blit(SDL_Surface* src, const SDL_Rect* srcrect, SDL_Surface* dst, Sint16 x,
                             Sint16 y, Drawn drawn);

// Every pixel of a 24-bit picture (its key and alpha aside: the conversion to the
// display's format copies them all) into an RGB 565 surface of the same size.
bool fast_convert_copy(SDL_Surface* src, SDL_Surface* dst);

// SDL_UpperBlit(src, srcrect, dst, {x, y}) for an opaque keyed picture with a full
// palette (without runs) onto a 16-bit RGB 565 surface: text as SDL_ttf renders it.
bool fast_keyed_palette_copy_blit(SDL_Surface* src, const SDL_Rect* srcrect, SDL_Surface* dst,
                                  Sint16 x, Sint16 y, Drawn drawn);

// SDL_UpperBlit(src, nullptr, dst, {x, y}) for a keyed picture with a palette and
// per-surface alpha below 255 onto a 16-bit RGB 565 surface: the round banner.
bool fast_keyed_palette_blit(SDL_Surface* src, SDL_Surface* dst, Sint16 x, Sint16 y, Drawn drawn);

// The same blits setting every pixel, as SDL does.
inline bool fast_copy_blit(SDL_Surface* src, const SDL_Rect* srcrect, SDL_Surface* dst, Sint16 x,
                           Sint16 y) {
    return fast_copy_blit(src, srcrect, dst, x, y, Drawn::all);
}
inline bool fast_alpha_blit(SDL_Surface* src, SDL_Surface* dst, Sint16 x, Sint16 y) {
    return fast_alpha_blit(src, dst, x, y, Drawn::all);
}
inline bool fast_convert_blit(SDL_Surface* src, const SDL_Rect* srcrect, SDL_Surface* dst, Sint16 x,
                              Sint16 y) {
    return fast_convert_blit(src, srcrect, dst, x, y, Drawn::all);
}
inline bool fast_keyed_convert_blit(SDL_Surface* src, const SDL_Rect* srcrect, SDL_Surface* dst,
                                    Sint16 x, Sint16 y) {
    return fast_keyed_convert_blit(src, srcrect, dst, x, y, Drawn::all);
}
inline bool fast_keyed_palette_copy_blit(SDL_Surface* src, const SDL_Rect* srcrect,
                                         SDL_Surface* dst, Sint16 x, Sint16 y) {
    return fast_keyed_palette_copy_blit(src, srcrect, dst, x, y, Drawn::all);
}
inline bool fast_keyed_palette_blit(SDL_Surface* src, SDL_Surface* dst, Sint16 x, Sint16 y) {
    return fast_keyed_palette_blit(src, dst, x, y, Drawn::all);
}

// SDL_SoftStretch(src, nullptr, dst, nullptr) for two surfaces of 16 bits a pixel: the
// flip of the canvas onto the display.
bool fast_stretch(SDL_Surface* src, SDL_Surface* dst);
