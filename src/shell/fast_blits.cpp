// shell/fast_blits.cpp: the canvas's plain copy and the conversion of 24-bit and keyed
// palette pictures, exact to SDL's own, and the clipping and format tests every blit of the game shares.
// The blends are in blends_565.cpp, the flip's stretch in stretch.cpp.
// Threads: called under the canvas guards; no state of its own.
#include <cstring>
#include <type_traits>

#include "shell/blit_rows.h"
#include "shell/fast_blits.h"

// SDL_UpperBlit's clipping, step for step (the place is a Sint16 there too): the source
// rectangle to the picture, then the place to the destination's clip rectangle.
bool clip_like_sdl(const SDL_Surface* src, const SDL_Rect* srcrect, const SDL_Surface* dst,
                   Sint16 x, Sint16 y, Blit_Area* area) {
    int srcx = 0, srcy = 0, w = src->w, h = src->h;
    if (srcrect != nullptr) {
        srcx = srcrect->x;
        w = srcrect->w;
        if (srcx < 0) {
            w += srcx;
            x = static_cast<Sint16>(x - srcx);
            srcx = 0;
        }
        if (src->w - srcx < w) w = src->w - srcx;
        srcy = srcrect->y;
        h = srcrect->h;
        if (srcy < 0) {
            h += srcy;
            y = static_cast<Sint16>(y - srcy);
            srcy = 0;
        }
        if (src->h - srcy < h) h = src->h - srcy;
    }
    const SDL_Rect& clip = dst->clip_rect;
    int d = clip.x - x;
    if (d > 0) {
        w -= d;
        x = static_cast<Sint16>(x + d);
        srcx += d;
    }
    d = x + w - clip.x - clip.w;
    if (d > 0) w -= d;
    d = clip.y - y;
    if (d > 0) {
        h -= d;
        y = static_cast<Sint16>(y + d);
        srcy += d;
    }
    d = y + h - clip.y - clip.h;
    if (d > 0) h -= d;
    if (w <= 0 || h <= 0) return false;
    *area = {srcx, srcy, x, y, w, h};
    return true;
}

bool plain_memory(const SDL_Surface* a, const SDL_Surface* b) {
    return a != b && !SDL_MUSTLOCK(a) && !SDL_MUSTLOCK(b) && a->locked == 0 && b->locked == 0 &&
           (a->flags & SDL_HWSURFACE) == 0 && (b->flags & SDL_HWSURFACE) == 0;
}

bool is_rgb_565(const SDL_PixelFormat* f) {
    return f->BytesPerPixel == 2 && f->Rmask == 0xf800 && f->Gmask == 0x07e0 &&
           f->Bmask == 0x001f && f->Amask == 0;
}

namespace {

bool same_format(const SDL_PixelFormat* a, const SDL_PixelFormat* b) {
    return a->BitsPerPixel == b->BitsPerPixel && a->BytesPerPixel == b->BytesPerPixel &&
           a->Rmask == b->Rmask && a->Gmask == b->Gmask && a->Bmask == b->Bmask &&
           a->Amask == b->Amask;
}

// The byte of a 24-bit pixel that holds an 8-bit channel, as SDL reads the pixel.
bool byte_of(Uint32 mask, Uint8 shift, Uint8 loss, int* offset) {
    if (loss != 0 || shift % 8 != 0 || shift > 16 || mask != (0xffu << shift)) return false;
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    *offset = shift / 8;
#else
    *offset = 2 - shift / 8;
#endif
    return true;
}

// Opaque, SDL keeps the top bits of each channel.
template <class Offsets>
inline Uint16 narrow_565(const Uint8* from, const Offsets& at) {
    return static_cast<Uint16>(((from[at.r] << 8) & 0xf800) | ((from[at.g] << 3) & 0x07e0) |
                               (from[at.b] >> 3));
}

// Steps are 1 or 2 (every pixel, or the seen ones), fixed at compile time.
template <int step>
using Step = std::integral_constant<int, step>;

template <class Offsets, int step>
void convert_row(const Uint8* from, Uint16* to, int n, const Offsets& at, Step<step>) {
    int i = 0;
    if (step == 1) {
        // Two pixels a store.
        for (; i + 2 <= n; i += 2, from += 2 * bytes_24)
            store_pair(to + i, Uint32(narrow_565(from, at)) << first_half |
                                   Uint32(narrow_565(from + bytes_24, at)) << second_half);
        if (i < n) to[i] = narrow_565(from, at);
        return;
    }
    for (; i < n; i += step) to[i] = narrow_565(from + i * bytes_24, at);
}

// Keyed: a pixel whose three bytes, read as SDL reads them, make the key is skipped.
template <class Offsets, int step>
void convert_keyed_row(const Uint8* from, Uint16* to, int n, const Offsets& at, Uint32 key,
                       Step<step>) {
    for (int i = 0; i < n; i += step) {
        const Uint8* p = from + i * bytes_24;
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
        const Uint32 pixel = p[0] | p[1] << 8 | p[2] << 16;
#else
        const Uint32 pixel = p[0] << 16 | p[1] << 8 | p[2];
#endif
        if (pixel != key) to[i] = narrow_565(p, at);
    }
}

// The drawn rows of a conversion of 24-bit pixels, through row(from, to, n, offsets, step).
template <class Row>
void convert_area(SDL_Surface* src, SDL_Surface* dst, const Blit_Area& a, const Channel_Offsets& at,
                  Drawn drawn, Row&& row) {
    const bool seen = seen_only(dst, drawn);
    const Drawn_Columns c = drawn_columns(a, seen);
    const auto rows = [&](const auto& offsets, auto step) {
        for_each_drawn_row(a, seen, [&](int line) {
            row(pixel_address(src, a.sx + c.skip, a.sy + line),
                row_565(dst, a.dx + c.skip, a.dy + line), a.w - c.skip, offsets, step);
        });
    };
    with_channel_order(at, [&](const auto& offsets) {
        if (c.step == 1)
            rows(offsets, Step<1>());
        else
            rows(offsets, Step<2>());
    });
}

}  // namespace

bool deep_onto_565(const SDL_Surface* src, const SDL_Surface* dst, Channel_Offsets* at,
                   bool keyed) {
    const SDL_PixelFormat* f = src->format;
    const Uint32 key_flag = (src->flags & SDL_SRCCOLORKEY) != 0;
    return key_flag == Uint32(keyed) && (src->flags & SDL_RLEACCEL) == 0 && f->BitsPerPixel == 24 &&
           f->BytesPerPixel == bytes_24 && f->Amask == 0 &&
           byte_of(f->Rmask, f->Rshift, f->Rloss, &at->r) &&
           byte_of(f->Gmask, f->Gshift, f->Gloss, &at->g) &&
           byte_of(f->Bmask, f->Bshift, f->Bloss, &at->b) && is_rgb_565(dst->format) &&
           plain_memory(src, dst);
}

bool fast_copy_blit(SDL_Surface* src, const SDL_Rect* srcrect, SDL_Surface* dst, Sint16 x, Sint16 y,
                    Drawn drawn) {
    const SDL_PixelFormat* f = src->format;
    const bool keyed = (src->flags & SDL_SRCCOLORKEY) != 0;
    const bool blended =
        (src->flags & SDL_SRCALPHA) != 0 && (f->alpha != SDL_ALPHA_OPAQUE || f->Amask != 0);
    if (keyed || blended || (src->flags & SDL_RLEACCEL) != 0 || f->BytesPerPixel < 2 ||
        !same_format(f, dst->format) || !plain_memory(src, dst))
        return false;
    Blit_Area a;
    if (!clip_like_sdl(src, srcrect, dst, x, y, &a)) return true;
    // Whole rows: a row copy costs less than stepping over the unseen columns.
    const size_t bytes = static_cast<size_t>(a.w) * f->BytesPerPixel;
    for_each_drawn_row(a, seen_only(dst, drawn), [&](int line) {
        std::memcpy(pixel_address(dst, a.dx, a.dy + line), pixel_address(src, a.sx, a.sy + line),
                    bytes);
    });
    return true;
}

bool fast_convert_blit(SDL_Surface* src, const SDL_Rect* srcrect, SDL_Surface* dst, Sint16 x,
                       Sint16 y, Drawn drawn) {
    Channel_Offsets at{};
    if (((src->flags & SDL_SRCALPHA) != 0 && src->format->alpha != SDL_ALPHA_OPAQUE) ||
        !deep_onto_565(src, dst, &at))
        return false;
    Blit_Area a;
    if (!clip_like_sdl(src, srcrect, dst, x, y, &a)) return true;
    convert_area(src, dst, a, at, drawn,
                 [](const Uint8* from, Uint16* to, int n, const auto& offsets, auto step) {
                     convert_row(from, to, n, offsets, step);
                 });
    return true;
}

bool fast_keyed_convert_blit(SDL_Surface* src, const SDL_Rect* srcrect, SDL_Surface* dst, Sint16 x,
                             Sint16 y, Drawn drawn) {
    Channel_Offsets at{};
    // Blended (alpha below 255) it is another blit of SDL's.
    // Asked to be kept as runs (encoded at SDL's first blit), it is left to SDL's runs.
    if ((src->flags & SDL_RLEACCELOK) != 0 ||
        ((src->flags & SDL_SRCALPHA) != 0 && src->format->alpha != SDL_ALPHA_OPAQUE) ||
        !deep_onto_565(src, dst, &at, true))
        return false;
    Blit_Area a;
    if (!clip_like_sdl(src, srcrect, dst, x, y, &a)) return true;
    const Uint32 key = src->format->colorkey;
    convert_area(src, dst, a, at, drawn,
                 [key](const Uint8* from, Uint16* to, int n, const auto& offsets, auto step) {
                     convert_keyed_row(from, to, n, offsets, key, step);
                 });
    return true;
}

bool fast_keyed_palette_copy_blit(SDL_Surface* src, const SDL_Rect* srcrect, SDL_Surface* dst,
                                  Sint16 x, Sint16 y, Drawn drawn) {
    const SDL_PixelFormat* f = src->format;
    // SDL maps the palette's entries only up to its size: a full palette leaves no index
    // unmapped.
    if ((src->flags & SDL_SRCCOLORKEY) == 0 || (src->flags & SDL_RLEACCEL) != 0 ||
        ((src->flags & SDL_SRCALPHA) != 0 && f->alpha != SDL_ALPHA_OPAQUE) ||
        f->BytesPerPixel != 1 || f->BitsPerPixel != 8 || f->palette == nullptr ||
        f->palette->ncolors != 256 || f->colorkey > 255 || !is_rgb_565(dst->format) ||
        !plain_memory(src, dst))
        return false;
    Blit_Area a;
    if (!clip_like_sdl(src, srcrect, dst, x, y, &a)) return true;
    Uint16 colour[256];
    for (int i = 0; i < 256; i++) {
        const SDL_Color& c = f->palette->colors[i];
        colour[i] = static_cast<Uint16>(((c.r << 8) & 0xf800) | ((c.g << 3) & 0x07e0) | (c.b >> 3));
    }
    const Uint32 key = f->colorkey;
    const bool seen = seen_only(dst, drawn);
    const Drawn_Columns c = drawn_columns(a, seen);
    for_each_drawn_row(a, seen, [&](int line) {
        const Uint8* from = pixel_address(src, a.sx + c.skip, a.sy + line);
        Uint16* to = row_565(dst, a.dx + c.skip, a.dy + line);
        for (int i = 0; i < a.w - c.skip; i += c.step)
            if (from[i] != key) to[i] = colour[from[i]];
    });
    return true;
}

bool fast_convert_copy(SDL_Surface* src, SDL_Surface* dst) {
    const SDL_PixelFormat* f = src->format;
    Channel_Offsets at{};
    if ((src->flags & SDL_RLEACCEL) != 0 || f->BitsPerPixel != 24 || f->BytesPerPixel != bytes_24 ||
        f->Amask != 0 || !byte_of(f->Rmask, f->Rshift, f->Rloss, &at.r) ||
        !byte_of(f->Gmask, f->Gshift, f->Gloss, &at.g) ||
        !byte_of(f->Bmask, f->Bshift, f->Bloss, &at.b) || !is_rgb_565(dst->format) ||
        src->w != dst->w || src->h != dst->h || !plain_memory(src, dst))
        return false;
    const Blit_Area a = {0, 0, 0, 0, src->w, src->h};
    convert_area(src, dst, a, at, Drawn::all,
                 [](const Uint8* from, Uint16* to, int n, const auto& offsets, auto step) {
                     convert_row(from, to, n, offsets, step);
                 });
    return true;
}
