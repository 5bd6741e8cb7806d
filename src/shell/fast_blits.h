// shell/fast_blits.h: the blits and the stretch the game does often, written for the formats
// it uses, each giving exactly the pixels SDL's own blit or stretch gives. Each returns false,
// touching nothing, when it does not handle the surfaces as they are; the caller then
// asks SDL. Threads: called under the canvas guards (see canvas.cpp).
#pragma once

#include <SDL.h>

// SDL_UpperBlit(src, srcrect, dst, {x, y}) for an opaque picture of the same format as
// dst (SDL's plain copy): rows copied byte for byte, clipped as SDL clips. srcrect may
// be null for the whole picture.
bool fast_copy_blit(SDL_Surface* src, const SDL_Rect* srcrect, SDL_Surface* dst, Sint16 x,
                    Sint16 y);

// SDL_UpperBlit(src, nullptr, dst, {x, y}) for a 24-bit picture (8-bit channels in any
// order, no colour key) with per-surface alpha below 255 onto a 16-bit RGB 565 surface:
// the fade of a background over the canvas.
bool fast_alpha_blit(SDL_Surface* src, SDL_Surface* dst, Sint16 x, Sint16 y);

// fast_alpha_blit as a core without SSE2 runs it (plain C, no vector code), on any
// machine: for its exactness tests and its benchmark.
bool fast_alpha_blit_portable(SDL_Surface* src, SDL_Surface* dst, Sint16 x, Sint16 y);

// SDL_UpperBlit(src, srcrect, dst, {x, y}) for the same 24-bit pictures drawn opaque
// onto a 16-bit RGB 565 surface: a background shown whole.
bool fast_convert_blit(SDL_Surface* src, const SDL_Rect* srcrect, SDL_Surface* dst, Sint16 x,
                       Sint16 y);

// fast_convert_blit for the same pictures keyed (without runs): the loading screen's bar.
bool fast_keyed_convert_blit(SDL_Surface* src, const SDL_Rect* srcrect, SDL_Surface* dst, Sint16 x,
                             Sint16 y);

// SDL_UpperBlit(src, nullptr, dst, {x, y}) for a keyed picture with a palette and
// per-surface alpha below 255 onto a 16-bit RGB 565 surface: the round banner.
bool fast_keyed_palette_blit(SDL_Surface* src, SDL_Surface* dst, Sint16 x, Sint16 y);

// fast_keyed_palette_blit as a core without SSE2 runs it, on any machine (for its tests).
bool fast_keyed_palette_blit_portable(SDL_Surface* src, SDL_Surface* dst, Sint16 x, Sint16 y);

// SDL_SoftStretch(src, nullptr, dst, nullptr) for two surfaces of 16 bits a pixel: the
// flip of the canvas onto the display.
bool fast_stretch(SDL_Surface* src, SDL_Surface* dst);
