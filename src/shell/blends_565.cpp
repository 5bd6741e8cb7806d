// shell/blends_565.cpp: the game's blends onto RGB 565 surfaces, exact to SDL's own: the
// fade of a 24-bit background over the canvas, and the keyed round banner with a palette.
// Threads: called under the canvas guards; no state of its own.
#include <cstring>

#include "shell/blit_rows.h"
#include "shell/fast_blits.h"

namespace {

// SDL blends each channel as d + (((c - d) * alpha + 255) >> 8) in unsigned ints, d being
// the canvas field widened by its loss (red << 3, green << 2, blue << 3), then keeps the
// top bits of the low byte. When c < d the unsigned product wraps, but the wrap only
// sets bits above the byte that the narrowing drops, so the low byte is the same as
// floor(((c - d) * alpha + 255) / 256) + d, which is
//     (c * alpha + d * (256 - alpha) + 255) >> 8,
// always between 0 and 65535: the blend fits 16-bit halves of a word without loss.

inline Uint16 blend_565(unsigned cr, unsigned cg, unsigned cb, Uint16 d, unsigned alpha) {
    const unsigned keep = 256 - alpha;
    const unsigned dr = (d >> 8) & 0xf8, dg = (d >> 3) & 0xfc, db = (d << 3) & 0xf8;
    const unsigned r = (cr * alpha + dr * keep + 255) >> 8;
    const unsigned g = (cg * alpha + dg * keep + 255) >> 8;
    const unsigned b = (cb * alpha + db * keep + 255) >> 8;
    return static_cast<Uint16>(((r << 8) & 0xf800) | ((g << 3) & 0x07e0) | (b >> 3));
}

// Two pixels at a time in 32-bit words (blit_rows.h): one channel of both pixels a word, a
// pixel in each 16-bit half. A channel's sum c * alpha + d * keep + 255 is at most 255 * 256 + 255 =
// 65535, so it never carries into the other half, and each half's field comes out
// already in its 565 place.
// Two canvas pixels `apart` pixels from each other, as one word.
inline Uint32 load_spaced(const Uint16* p, int apart) {
    return Uint32(p[0]) << first_half | Uint32(p[apart]) << second_half;
}
inline void store_spaced(Uint16* p, int apart, Uint32 d) {
    p[0] = Uint16(d >> first_half);
    p[apart] = Uint16(d >> second_half);
}

// A constant the compiler cannot see through stays in a register: ARM then masks a shifted
// word in one instruction (AND with a shifted operand) instead of a shift and an AND,
// and adds the rounding inside the multiply-accumulate.
inline Uint32 in_register(Uint32 value) {
#if defined(__GNUC__)
    __asm__("" : "+r"(value));
#endif
    return value;
}

// A pair's fields widened as SDL widens them, each in its lane's low byte: red and blue
// keep 5 bits, green 6. A pair's sum keeps its field in the lane's top bits.
constexpr Uint32 pair_wide_5 = 0x00f800f8, pair_wide_6 = 0x00fc00fc, pair_round = 0x00ff00ff;
constexpr Uint32 pair_top_5 = 0xf800f800, pair_top_6 = 0xfc00fc00;

// Each lane's top bits are the field: blue moved beside green, then both into their 565
// places (masks ARM takes as immediates).
inline Uint32 pack_pair_565(Uint32 r, Uint32 g, Uint32 b) {
    const Uint32 gb = (g & pair_top_6) | ((b & pair_top_5) >> 6);
    return (r & pair_top_5) | (gb >> 5);
}

template <class Offsets>
struct Pair_Blender {
    Uint32 alpha, keep, round, mask_f8, mask_fc;

    explicit Pair_Blender(unsigned a)
        : alpha(a), keep(256 - a), round(in_register(pair_round)),
          mask_f8(in_register(pair_wide_5)), mask_fc(in_register(pair_wide_6)) {}

    // Two canvas pixels d (a word) under the two picture pixels at from and from + apart
    // bytes.
    Uint32 blend(const Uint8* from, int apart, Uint32 d, const Offsets& at) const {
        const auto pair_of = [from, apart](int offset) {
            return Uint32(from[offset]) << first_half | Uint32(from[apart + offset]) << second_half;
        };
        // Each field widened as SDL widens it, in its lane's low byte; each sum in two
        // multiply-accumulates (kept so: regrouped, the rounding costs an add).
        const Uint32 r = pair_of(at.r) * alpha + in_register(((d >> 8) & mask_f8) * keep + round);
        const Uint32 g = pair_of(at.g) * alpha + in_register(((d >> 3) & mask_fc) * keep + round);
        const Uint32 b = pair_of(at.b) * alpha + in_register(((d << 3) & mask_f8) * keep + round);
        return pack_pair_565(r, g, b);
    }
};

// Every pixel of a row.
template <class Offsets>
void blend_row(const Uint8* from, Uint16* to, int n, const Offsets& at, unsigned alpha) {
    const Pair_Blender<Offsets> blender(alpha);
    int i = 0;
    // Four pixels a round: two words of the canvas.
    for (; i + 4 <= n; i += 4, from += 4 * bytes_24) {
        const Uint32 d0 = load_pair(to + i), d1 = load_pair(to + i + 2);
        store_pair(to + i, blender.blend(from, bytes_24, d0, at));
        store_pair(to + i + 2, blender.blend(from + 2 * bytes_24, bytes_24, d1, at));
    }
    if (i + 2 <= n) {
        store_pair(to + i, blender.blend(from, bytes_24, load_pair(to + i), at));
        i += 2;
        from += 2 * bytes_24;
    }
    if (i < n) to[i] = blend_565(from[at.r], from[at.g], from[at.b], to[i], alpha);
}

// Every other pixel of a row, from the first: two of them a word.
template <class Offsets>
void blend_row_every_other(const Uint8* from, Uint16* to, int n, const Offsets& at,
                           unsigned alpha) {
    const Pair_Blender<Offsets> blender(alpha);
    constexpr int apart = 2 * bytes_24;
    int i = 0;
    // Four pixels a round: two words.
    for (; i + 6 < n; i += 8, from += 8 * bytes_24) {
        const Uint32 d0 = load_spaced(to + i, 2), d1 = load_spaced(to + i + 4, 2);
        store_spaced(to + i, 2, blender.blend(from, apart, d0, at));
        store_spaced(to + i + 4, 2, blender.blend(from + 2 * apart, apart, d1, at));
    }
    if (i + 2 < n) {
        store_spaced(to + i, 2, blender.blend(from, apart, load_spaced(to + i, 2), at));
        i += 4;
        from += 4 * bytes_24;
    }
    if (i < n) to[i] = blend_565(from[at.r], from[at.g], from[at.b], to[i], alpha);
}

// A keyed picture with a palette: each entry's channels times alpha, plus the rounding
// (at most 255 * 254 + 255: 16 bits), side by side so that one address reaches all three.
struct Premultiplied_Palette {
    Uint16 rgb[256][4];
    Uint8 key;
};

void premultiply(const SDL_Palette* palette, Uint8 key, unsigned alpha,
                 Premultiplied_Palette* out) {
    for (int i = 0; i < 256; i++) {
        // Black past the palette's end.
        const SDL_Color c = i < palette->ncolors ? palette->colors[i] : SDL_Color{0, 0, 0, 0};
        out->rgb[i][0] = Uint16(c.r * alpha + 255);
        out->rgb[i][1] = Uint16(c.g * alpha + 255);
        out->rgb[i][2] = Uint16(c.b * alpha + 255);
        out->rgb[i][3] = 0;
    }
    out->key = key;
}

Uint16 blend_premultiplied(const Uint16* c, Uint16 d, unsigned keep) {
    const unsigned r = (c[0] + ((d >> 8) & 0xf8) * keep) >> 8;
    const unsigned g = (c[1] + ((d >> 3) & 0xfc) * keep) >> 8;
    const unsigned b = (c[2] + ((d << 3) & 0xf8) * keep) >> 8;
    return static_cast<Uint16>(((r << 8) & 0xf800) | ((g << 3) & 0x07e0) | (b >> 3));
}

// Two pixels a word where neither is keyed, as the fade's rows, with the palette's
// channels taken premultiplied: the pixels `apart` from each other, every `apart`-th.
template <int apart>
void blend_keyed_row(const Uint8* from, Uint16* to, int n, const Premultiplied_Palette& p,
                     unsigned alpha) {
    const Uint32 keep = 256 - alpha, mask_f8 = in_register(pair_wide_5),
                 mask_fc = in_register(pair_wide_6);
    const unsigned key = p.key;
    int i = 0;
    for (; i + apart < n; i += 2 * apart) {
        const unsigned c0 = from[i], c1 = from[i + apart];
        const Uint16* e0 = p.rgb[c0];
        const Uint16* e1 = p.rgb[c1];
        if (c0 != key && c1 != key) {
            const Uint32 d = apart == 1 ? load_pair(to + i) : load_spaced(to + i, apart);
            const Uint32 r = (Uint32(e0[0]) << first_half | Uint32(e1[0]) << second_half) +
                             ((d >> 8) & mask_f8) * keep;
            const Uint32 g = (Uint32(e0[1]) << first_half | Uint32(e1[1]) << second_half) +
                             ((d >> 3) & mask_fc) * keep;
            const Uint32 b = (Uint32(e0[2]) << first_half | Uint32(e1[2]) << second_half) +
                             ((d << 3) & mask_f8) * keep;
            if (apart == 1)
                store_pair(to + i, pack_pair_565(r, g, b));
            else
                store_spaced(to + i, apart, pack_pair_565(r, g, b));
        } else if (c0 != key) {
            to[i] = blend_premultiplied(e0, to[i], keep);
        } else if (c1 != key) {
            to[i + apart] = blend_premultiplied(e1, to[i + apart], keep);
        }
    }
    if (i < n && from[i] != key) to[i] = blend_premultiplied(p.rgb[from[i]], to[i], keep);
}

}  // namespace

bool fast_alpha_blit(SDL_Surface* src, SDL_Surface* dst, Sint16 x, Sint16 y, Drawn drawn) {
    Channel_Offsets at{};
    const Uint8 alpha = src->format->alpha;
    if ((src->flags & SDL_SRCALPHA) == 0 || alpha == SDL_ALPHA_OPAQUE ||
        !deep_onto_565(src, dst, &at))
        return false;
    Blit_Area a;
    // At alpha 0 SDL leaves the canvas as it is.
    if (alpha == 0 || !clip_like_sdl(src, nullptr, dst, x, y, &a)) return true;
    // On the canvas the fade blends only the pixels a flip shows: a blend reads no pixel
    // but its own, and no copy carries an unseen pixel onto a seen one, so the others
    // cannot reach the display before the screen's opaque background covers them all.
    const bool seen = seen_only(dst, drawn);
    const Drawn_Columns c = drawn_columns(a, seen);
    with_channel_order(at, [&](const auto& offsets) {
        for_each_drawn_row(a, seen, [&](int line) {
            const Uint8* from = pixel_address(src, a.sx + c.skip, a.sy + line);
            Uint16* to = row_565(dst, a.dx + c.skip, a.dy + line);
            if (seen)
                blend_row_every_other(from, to, a.w - c.skip, offsets, alpha);
            else
                blend_row(from, to, a.w, offsets, alpha);
        });
    });
    return true;
}

bool fast_keyed_palette_blit(SDL_Surface* src, SDL_Surface* dst, Sint16 x, Sint16 y, Drawn drawn) {
    const SDL_PixelFormat* f = src->format;
    const Uint32 both = SDL_SRCALPHA | SDL_SRCCOLORKEY;
    if ((src->flags & both) != both || (src->flags & SDL_RLEACCEL) != 0 ||
        f->alpha == SDL_ALPHA_OPAQUE || f->BytesPerPixel != 1 || f->BitsPerPixel != 8 ||
        f->palette == nullptr || f->colorkey > 255 || !is_rgb_565(dst->format) ||
        !plain_memory(src, dst))
        return false;
    Blit_Area a;
    if (!clip_like_sdl(src, nullptr, dst, x, y, &a)) return true;
    Premultiplied_Palette p;
    premultiply(f->palette, static_cast<Uint8>(f->colorkey), f->alpha, &p);
    const bool seen = seen_only(dst, drawn);
    const Drawn_Columns c = drawn_columns(a, seen);
    for_each_drawn_row(a, seen, [&](int line) {
        const Uint8* from = pixel_address(src, a.sx + c.skip, a.sy + line);
        Uint16* to = row_565(dst, a.dx + c.skip, a.dy + line);
        if (seen)
            blend_keyed_row<2>(from, to, a.w - c.skip, p, f->alpha);
        else
            blend_keyed_row<1>(from, to, a.w, p, f->alpha);
    });
    return true;
}
