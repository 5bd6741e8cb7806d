// shell/blit_rows.h: what the game's own blits share: SDL's clipping, the surfaces they
// take, where a 24-bit picture keeps its channels, and which rows and columns of the
// destination a blit sets. Threads: no state.
#pragma once

#include <SDL.h>

#include <cstring>

#include "shell/display.h"
#include "shell/fast_blits.h"

// Where a blit lands once clipped: from (sx, sy) of the picture to (dx, dy), w x h.
struct Blit_Area {
    int sx, sy, dx, dy, w, h;
};

// SDL_UpperBlit's clipping, step for step. False when nothing is left to draw.
bool clip_like_sdl(const SDL_Surface* src, const SDL_Rect* srcrect, const SDL_Surface* dst,
                   Sint16 x, Sint16 y, Blit_Area* area);

// Neither surface in video memory nor locked by someone (SDL refuses a blit then).
bool plain_memory(const SDL_Surface* a, const SDL_Surface* b);

// 16 bits a pixel, red 5, green 6, blue 5 bits, no alpha: the canvas and the display.
bool is_rgb_565(const SDL_PixelFormat* f);

inline Uint8* pixel_address(SDL_Surface* s, int x, int y) {
    return static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
}

inline Uint16* row_565(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<Uint16*>(pixel_address(s, x, y));
}

constexpr int bytes_24 = 3;

// Two 16-bit pixels in one 32-bit word: where each pixel of a pair sits.
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
constexpr int first_half = 0, second_half = 16;
#else
constexpr int first_half = 16, second_half = 0;
#endif

// Two neighbouring canvas pixels as one word. ARM cores before ARMv6 have no unaligned
// word access (GCC makes the copy a call there): two 16-bit accesses instead.
#if defined(__arm__) && !defined(__ARM_FEATURE_UNALIGNED)
inline Uint32 load_pair(const Uint16* p) {
    return Uint32(p[0]) << first_half | Uint32(p[1]) << second_half;
}
inline void store_pair(Uint16* p, Uint32 d) {
    p[0] = Uint16(d >> first_half);
    p[1] = Uint16(d >> second_half);
}
#else
inline Uint32 load_pair(const Uint16* p) {
    Uint32 d;
    std::memcpy(&d, p, sizeof d);
    return d;
}
inline void store_pair(Uint16* p, Uint32 d) { std::memcpy(p, &d, sizeof d); }
#endif

// Byte offsets of red, green and blue within a 24-bit picture's pixel.
struct Channel_Offsets {
    int r, g, b;
};

// The same offsets fixed at compile time, for the common byte orders.
template <int R, int G, int B>
struct Fixed_Offsets {
    static constexpr int r = R, g = G, b = B;
};

// A 24-bit picture without runs (and without key unless keyed) onto an RGB 565 surface:
// where its channels are.
bool deep_onto_565(const SDL_Surface* src, const SDL_Surface* dst, Channel_Offsets* at,
                   bool keyed = false);

// Calls row(offsets) with the offsets fixed at compile time for the byte orders BMP
// pictures come in (BGR, as SDL loads them, and RGB), or as given for any other.
template <class Row>
void with_channel_order(const Channel_Offsets& at, Row&& row) {
    if (at.r == 2 && at.g == 1 && at.b == 0)
        row(Fixed_Offsets<2, 1, 0>());
    else if (at.r == 0 && at.g == 1 && at.b == 2)
        row(Fixed_Offsets<0, 1, 2>());
    else
        row(at);
}

// The columns of a row a blit sets: from `skip` pixels into the area, every `step`-th.
struct Drawn_Columns {
    int skip, step;
};

// Whether only the seen pixels of dst are set: dst is the canvas's size, and asked so.
inline bool seen_only(const SDL_Surface* dst, Drawn drawn) {
    return drawn == Drawn::seen && dst->w == canvas_width && dst->h == canvas_height;
}

inline Drawn_Columns drawn_columns(const Blit_Area& a, bool seen) {
    // The seen columns are the even ones.
    return seen ? Drawn_Columns{a.dx & 1, 2} : Drawn_Columns{0, 1};
}

// Calls row(line) for each line of the area (0 to a.h - 1) that is drawn: every line, or
// only those whose canvas row a flip shows.
template <class Row>
void for_each_drawn_row(const Blit_Area& a, bool seen, Row&& row) {
    if (!seen) {
        for (int line = 0; line < a.h; line++) row(line);
        return;
    }
    for (int n = first_drawn_from(a.dy, stretch_row_step); n < display_height; n++) {
        const int y = canvas_y_shown(n);
        if (y >= a.dy + a.h) break;
        row(y - a.dy);
    }
}
