// shell/stretch.cpp: the flip's stretch of the canvas onto the display, exact to
// SDL_SoftStretch, which steps through rows and columns as shell/display.h writes down.
// Threads: called under the canvas guards; no state of its own.
#include <cstdint>
#include <cstring>

#include "shell/blit_rows.h"
#include "shell/display.h"
#include "shell/fast_blits.h"

namespace {

void stretch_row_any(const Uint16* from, int from_w, Uint16* to, int to_w) {
    const int step = stretch_step(from_w, to_w);
    for (int n = 0; n < to_w; n++) to[n] = from[stretch_source(n, step)];
}

// The first pixels of two words of 16-bit pixels, as one word.
inline Uint32 even_halves(Uint32 a, Uint32 b) {
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    return (a & 0xffff) | (b << 16);
#else
    return (a & 0xffff0000) | (b >> 16);
#endif
}

// Exactly half as wide: every other pixel, from the first.
void stretch_row_halves(const Uint16* from, Uint16* to, int to_w) {
    int i = 0;
    // Two display pixels to a 32-bit store, the even pixels of two source words, when
    // both rows allow word accesses (always, for surfaces SDL makes).
    if (i < to_w && reinterpret_cast<std::uintptr_t>(to) % 4 != 0) {
        to[0] = from[0];
        i = 1;
    }
    if (reinterpret_cast<std::uintptr_t>(from) % 4 == 0) {
        constexpr int step = 16;
        for (; i + step <= to_w; i += step) {
            const Uint8* in = static_cast<const Uint8*>(__builtin_assume_aligned(from + 2 * i, 4));
            Uint8* out = static_cast<Uint8*>(__builtin_assume_aligned(to + i, 4));
#pragma GCC unroll 8
            for (int k = 0; k < step / 2; k++) {
                Uint32 a, b;
                std::memcpy(&a, in + 8 * k, sizeof a);
                std::memcpy(&b, in + 8 * k + 4, sizeof b);
                const Uint32 pair = even_halves(a, b);
                std::memcpy(out + 4 * k, &pair, sizeof pair);
            }
        }
    }
    for (; i < to_w; i++) to[i] = from[2 * i];
}

}  // namespace

bool fast_stretch(SDL_Surface* src, SDL_Surface* dst) {
    if (src->format->BitsPerPixel != dst->format->BitsPerPixel || src->format->BytesPerPixel != 2 ||
        dst->format->BytesPerPixel != 2 || src == dst || src->w <= 0 || src->h <= 0 ||
        dst->w <= 0 || dst->h <= 0)
        return false;
    if (SDL_MUSTLOCK(dst) && SDL_LockSurface(dst) < 0) return false;
    if (SDL_MUSTLOCK(src) && SDL_LockSurface(src) < 0) {
        if (SDL_MUSTLOCK(dst)) SDL_UnlockSurface(dst);
        return false;
    }
    const bool halves = src->w == 2 * dst->w;
    const int step = stretch_step(src->h, dst->h);
    for (int row = 0; row < dst->h; row++) {
        const Uint16* from = row_565(src, 0, stretch_source(row, step));
        Uint16* to = row_565(dst, 0, row);
        if (halves)
            stretch_row_halves(from, to, dst->w);
        else
            stretch_row_any(from, src->w, to, dst->w);
    }
    if (SDL_MUSTLOCK(src)) SDL_UnlockSurface(src);
    if (SDL_MUSTLOCK(dst)) SDL_UnlockSurface(dst);
    return true;
}
