// shell/fast_blits.cpp: the canvas's frequent blits and the flip, exact to SDL's own.
// Threads: called under the canvas guards; no state of its own.
#include "shell/fast_blits.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Where a blit lands once clipped: from (sx, sy) of the picture to (dx, dy), w x h.
struct Blit_Area {
    int sx, sy, dx, dy, w, h;
};

// SDL_UpperBlit's clipping, step for step (the place is a Sint16 there too): the source
// rectangle to the picture, then the place to the destination's clip rectangle. False
// when nothing is left to draw.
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

// Neither surface in video memory nor locked by someone (SDL refuses a blit then).
bool plain_memory(const SDL_Surface* a, const SDL_Surface* b) {
    return a != b && !SDL_MUSTLOCK(a) && !SDL_MUSTLOCK(b) && a->locked == 0 && b->locked == 0 &&
           (a->flags & SDL_HWSURFACE) == 0 && (b->flags & SDL_HWSURFACE) == 0;
}

bool same_format(const SDL_PixelFormat* a, const SDL_PixelFormat* b) {
    return a->BitsPerPixel == b->BitsPerPixel && a->BytesPerPixel == b->BytesPerPixel &&
           a->Rmask == b->Rmask && a->Gmask == b->Gmask && a->Bmask == b->Bmask &&
           a->Amask == b->Amask;
}

Uint8* pixel_address(SDL_Surface* s, int x, int y) {
    return static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
}

// ---- the fade's blend --------------------------------------------------------------
//
// SDL blends each channel as d + (((c - d) * alpha + 255) >> 8) in unsigned ints, d being
// the canvas field widened by its loss (red << 3, green << 2, blue << 3), then keeps the
// top bits of the low byte. When c < d the unsigned product wraps, but the wrap only
// sets bits above the byte that the narrowing drops, so the low byte is the same as
// floor(((c - d) * alpha + 255) / 256) + d, which is
//     (c * alpha + d * (256 - alpha) + 255) >> 8,
// always between 0 and 65535: the blend fits 16-bit lanes without loss.

constexpr int bytes_24 = 3;

// Byte offsets of red, green and blue within a 24-bit picture's pixel.
struct Channel_Offsets {
    int r, g, b;
};

inline Uint16 blend_565(unsigned cr, unsigned cg, unsigned cb, Uint16 d, unsigned alpha) {
    const unsigned keep = 256 - alpha;
    const unsigned dr = (d >> 8) & 0xf8, dg = (d >> 3) & 0xfc, db = (d << 3) & 0xf8;
    const unsigned r = (cr * alpha + dr * keep + 255) >> 8;
    const unsigned g = (cg * alpha + dg * keep + 255) >> 8;
    const unsigned b = (cb * alpha + db * keep + 255) >> 8;
    return static_cast<Uint16>(((r << 8) & 0xf800) | ((g << 3) & 0x07e0) | (b >> 3));
}

inline Uint16 blend_565(const Uint8* from, const Channel_Offsets& at, Uint16 d, unsigned alpha) {
    return blend_565(from[at.r], from[at.g], from[at.b], d, alpha);
}

// A keyed picture with a palette: each palette entry's channels, 256 of each (black past
// the palette's end), and the key.
struct Palette_Channels {
    Uint16 r[256], g[256], b[256];
    Uint8 key;
};

#if defined(__SSE2__)
void blend_keyed_row_plain(const Uint8* from, Uint16* to, int n, const Palette_Channels& p,
                           unsigned alpha) {
    for (int i = 0; i < n; i++) {
        const Uint8 c = from[i];
        if (c != p.key) to[i] = blend_565(p.r[c], p.g[c], p.b[c], to[i], alpha);
    }
}
#endif

// Each palette entry's channels times alpha, plus the rounding (at most 255 * 254 + 255:
// 16 bits), side by side so that one address reaches all three.
struct Premultiplied_Palette {
    Uint16 rgb[256][4];
    Uint8 key;
};

void premultiply(const Palette_Channels& p, unsigned alpha, Premultiplied_Palette* out) {
    for (int i = 0; i < 256; i++) {
        out->rgb[i][0] = Uint16(p.r[i] * alpha + 255);
        out->rgb[i][1] = Uint16(p.g[i] * alpha + 255);
        out->rgb[i][2] = Uint16(p.b[i] * alpha + 255);
        out->rgb[i][3] = 0;
    }
    out->key = p.key;
}

// Without SSE2 (the handheld), two pixels at a time in 32-bit words: one channel of both
// pixels a word, a pixel in each 16-bit half. A channel's sum c * alpha + d * keep + 255
// is at most 255 * 256 + 255 = 65535, so it never carries into the other half, and each
// half's field comes out already in its 565 place.
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
constexpr int first_half = 0, second_half = 16;  // where each pixel of a pair sits
#else
constexpr int first_half = 16, second_half = 0;
#endif

// Two canvas pixels as one word. ARM cores before ARMv6 have no unaligned word access
// (GCC makes the copy a call there): two 16-bit accesses instead.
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

// The channel offsets fixed at compile time, for the common byte orders.
template <int R, int G, int B>
struct Fixed_Offsets {
    static constexpr int r = R, g = G, b = B;
};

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

    // Two canvas pixels d (a word) under the two picture pixels at from.
    Uint32 blend(const Uint8* from, Uint32 d, const Offsets& at) const {
        const auto pair_of = [from](int offset) {
            return Uint32(from[offset]) << first_half | Uint32(from[bytes_24 + offset])
                                                            << second_half;
        };
        // Each field widened as SDL widens it, in its lane's low byte; each sum in two
        // multiply-accumulates (kept so: regrouped, the rounding costs an add).
        const Uint32 r = pair_of(at.r) * alpha + in_register(((d >> 8) & mask_f8) * keep + round);
        const Uint32 g = pair_of(at.g) * alpha + in_register(((d >> 3) & mask_fc) * keep + round);
        const Uint32 b = pair_of(at.b) * alpha + in_register(((d << 3) & mask_f8) * keep + round);
        return pack_pair_565(r, g, b);
    }
};

template <class Offsets>
void blend_row_pairs(const Uint8* from, Uint16* to, int n, const Offsets& at, unsigned alpha) {
    const Pair_Blender<Offsets> blender(alpha);
    int i = 0;
    // Four pixels a round: two words of the canvas.
    for (; i + 4 <= n; i += 4, from += 4 * bytes_24) {
        const Uint32 d0 = load_pair(to + i), d1 = load_pair(to + i + 2);
        store_pair(to + i, blender.blend(from, d0, at));
        store_pair(to + i + 2, blender.blend(from + 2 * bytes_24, d1, at));
    }
    if (i + 2 <= n) {
        store_pair(to + i, blender.blend(from, load_pair(to + i), at));
        i += 2;
        from += 2 * bytes_24;
    }
    if (i < n) to[i] = blend_565(from[at.r], from[at.g], from[at.b], to[i], alpha);
}

// The banner without SSE2: two pixels a word where neither is keyed, as the fade's rows,
// with the palette's channels taken premultiplied.
Uint16 blend_premultiplied(const Uint16* c, Uint16 d, unsigned keep) {
    const unsigned r = (c[0] + ((d >> 8) & 0xf8) * keep) >> 8;
    const unsigned g = (c[1] + ((d >> 3) & 0xfc) * keep) >> 8;
    const unsigned b = (c[2] + ((d << 3) & 0xf8) * keep) >> 8;
    return static_cast<Uint16>(((r << 8) & 0xf800) | ((g << 3) & 0x07e0) | (b >> 3));
}

void blend_keyed_row_pairs(const Uint8* from, Uint16* to, int n, const Premultiplied_Palette& p,
                           unsigned alpha) {
    const Uint32 keep = 256 - alpha, mask_f8 = in_register(pair_wide_5),
                 mask_fc = in_register(pair_wide_6);
    const unsigned key = p.key;
    int i = 0;
    for (; i + 2 <= n; i += 2) {
        const unsigned c0 = from[i], c1 = from[i + 1];
        const Uint16* e0 = p.rgb[c0];
        const Uint16* e1 = p.rgb[c1];
        if (c0 != key && c1 != key) {
            const Uint32 d = load_pair(to + i);
            const Uint32 r = (Uint32(e0[0]) << first_half | Uint32(e1[0]) << second_half) +
                             ((d >> 8) & mask_f8) * keep;
            const Uint32 g = (Uint32(e0[1]) << first_half | Uint32(e1[1]) << second_half) +
                             ((d >> 3) & mask_fc) * keep;
            const Uint32 b = (Uint32(e0[2]) << first_half | Uint32(e1[2]) << second_half) +
                             ((d << 3) & mask_f8) * keep;
            store_pair(to + i, pack_pair_565(r, g, b));
        } else if (c0 != key) {
            to[i] = blend_premultiplied(e0, to[i], keep);
        } else if (c1 != key) {
            to[i + 1] = blend_premultiplied(e1, to[i + 1], keep);
        }
    }
    if (i < n && from[i] != key) to[i] = blend_premultiplied(p.rgb[from[i]], to[i], keep);
}

void blend_row_plain(const Uint8* from, Uint16* to, int n, const Channel_Offsets& at,
                     unsigned alpha) {
    switch (at.r * 9 + at.g * 3 + at.b) {
    case 2 * 9 + 1 * 3 + 0: blend_row_pairs(from, to, n, Fixed_Offsets<2, 1, 0>(), alpha); break;
    case 0 * 9 + 1 * 3 + 2: blend_row_pairs(from, to, n, Fixed_Offsets<0, 1, 2>(), alpha); break;
    default: blend_row_pairs(from, to, n, at, alpha); break;
    }
}

// Opaque, SDL keeps the top bits of each channel.
void convert_row_plain(const Uint8* from, Uint16* to, int n, const Channel_Offsets& at) {
    for (int i = 0; i < n; i++, from += bytes_24)
        to[i] = static_cast<Uint16>(((from[at.r] << 8) & 0xf800) | ((from[at.g] << 3) & 0x07e0) |
                                    (from[at.b] >> 3));
}

// Keyed: a pixel whose three bytes, read as SDL reads them, make the key is skipped.
template <class Offsets>
void convert_keyed_row_fixed(const Uint8* from, Uint16* to, int n, const Offsets& at, Uint32 key) {
    for (int i = 0; i < n; i++, from += bytes_24) {
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
        const Uint32 pixel = from[0] | from[1] << 8 | from[2] << 16;
#else
        const Uint32 pixel = from[0] << 16 | from[1] << 8 | from[2];
#endif
        if (pixel != key)
            to[i] = static_cast<Uint16>(((from[at.r] << 8) & 0xf800) |
                                        ((from[at.g] << 3) & 0x07e0) | (from[at.b] >> 3));
    }
}

void convert_keyed_row(const Uint8* from, Uint16* to, int n, const Channel_Offsets& at,
                       Uint32 key) {
    switch (at.r * 9 + at.g * 3 + at.b) {
    case 2 * 9 + 1 * 3 + 0:
        convert_keyed_row_fixed(from, to, n, Fixed_Offsets<2, 1, 0>(), key);
        break;
    case 0 * 9 + 1 * 3 + 2:
        convert_keyed_row_fixed(from, to, n, Fixed_Offsets<0, 1, 2>(), key);
        break;
    default: convert_keyed_row_fixed(from, to, n, at, key); break;
    }
}

#if defined(__SSE2__)

// One round of interleaving the two halves of 48 bytes: byte j moves to 2j mod 47.
inline void interleave_halves(__m128i& a, __m128i& b, __m128i& c) {
    const __m128i a2 = _mm_unpacklo_epi8(a, _mm_unpackhi_epi64(b, b));
    const __m128i b2 = _mm_unpacklo_epi8(_mm_unpackhi_epi64(a, a), c);
    const __m128i c2 = _mm_unpacklo_epi8(b, _mm_unpackhi_epi64(c, c));
    a = a2;
    b = b2;
    c = c2;
}

// 16 pixels of 24 bits into three vectors of one byte each: four rounds move byte j to
// 16 * j mod 47, that is byte k of pixel m to place 16 * k + m.
inline void split_channels(const Uint8* from, __m128i planes[3]) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 32));
    interleave_halves(a, b, c);
    interleave_halves(a, b, c);
    interleave_halves(a, b, c);
    interleave_halves(a, b, c);
    planes[0] = a;
    planes[1] = b;
    planes[2] = c;
}

// Eight pixels' 8-bit channels (in 16-bit lanes) narrowed into RGB 565.
inline __m128i pack_565(__m128i r, __m128i g, __m128i b) {
    return _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_slli_epi16(r, 8),
                                                   _mm_set1_epi16(static_cast<short>(0xf800))),
                                     _mm_and_si128(_mm_slli_epi16(g, 3), _mm_set1_epi16(0x07e0))),
                        _mm_srli_epi16(b, 3));
}

// One channel of eight pixels: d + ceil((c - d) * alpha / 256) as d - floor((d - c) *
// alpha / 256), the product taken as ((d - c) << 7) * (2 * alpha) >> 16, exact in 16-bit
// lanes ((d - c) << 7 and 2 * alpha both fit).
inline __m128i mix(__m128i c, __m128i d, __m128i alpha2) {
    return _mm_sub_epi16(d, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(d, c), 7), alpha2));
}

// Eight canvas pixels blended with eight picture pixels given as 16-bit channel lanes.
inline __m128i blend_8(__m128i d, __m128i cr, __m128i cg, __m128i cb, __m128i alpha2) {
    const __m128i dr = _mm_and_si128(_mm_srli_epi16(d, 8), _mm_set1_epi16(0xf8));
    const __m128i dg = _mm_and_si128(_mm_srli_epi16(d, 3), _mm_set1_epi16(0xfc));
    const __m128i db = _mm_and_si128(_mm_slli_epi16(d, 3), _mm_set1_epi16(0xf8));
    return pack_565(mix(cr, dr, alpha2), mix(cg, dg, alpha2), mix(cb, db, alpha2));
}

// R, G, B: the byte of each channel within the picture's pixel.
template <int R, int G, int B>
void blend_row_sse2(const Uint8* from, Uint16* to, int n, unsigned alpha) {
    const __m128i alpha2 = _mm_set1_epi16(static_cast<short>(2 * alpha));
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 16 <= n; i += 16, from += 16 * bytes_24) {
        __m128i planes[3];
        split_channels(from, planes);
        __m128i* out = reinterpret_cast<__m128i*>(to + i);
        const __m128i d0 = _mm_loadu_si128(out);
        const __m128i d1 = _mm_loadu_si128(out + 1);
        _mm_storeu_si128(
            out, blend_8(d0, _mm_unpacklo_epi8(planes[R], zero), _mm_unpacklo_epi8(planes[G], zero),
                         _mm_unpacklo_epi8(planes[B], zero), alpha2));
        _mm_storeu_si128(out + 1, blend_8(d1, _mm_unpackhi_epi8(planes[R], zero),
                                          _mm_unpackhi_epi8(planes[G], zero),
                                          _mm_unpackhi_epi8(planes[B], zero), alpha2));
    }
    blend_row_plain(from, to + i, n - i, Channel_Offsets{R, G, B}, alpha);
}

// Eight palette entries' channels gathered into 16-bit lanes.
#define VORLIX_GATHER(k)                        \
    do {                                        \
        const unsigned c = from[i + (k)];       \
        cr = _mm_insert_epi16(cr, p.r[c], (k)); \
        cg = _mm_insert_epi16(cg, p.g[c], (k)); \
        cb = _mm_insert_epi16(cb, p.b[c], (k)); \
    } while (0)

void blend_keyed_row(const Uint8* from, Uint16* to, int n, const Palette_Channels& p,
                     unsigned alpha) {
    const __m128i alpha2 = _mm_set1_epi16(static_cast<short>(2 * alpha));
    const __m128i key = _mm_set1_epi16(p.key);
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i index =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + i)), zero);
        const __m128i keyed = _mm_cmpeq_epi16(index, key);
        __m128i cr = zero, cg = zero, cb = zero;
        VORLIX_GATHER(0);
        VORLIX_GATHER(1);
        VORLIX_GATHER(2);
        VORLIX_GATHER(3);
        VORLIX_GATHER(4);
        VORLIX_GATHER(5);
        VORLIX_GATHER(6);
        VORLIX_GATHER(7);
        __m128i* out = reinterpret_cast<__m128i*>(to + i);
        const __m128i d = _mm_loadu_si128(out);
        const __m128i mixed = blend_8(d, cr, cg, cb, alpha2);
        _mm_storeu_si128(out,
                         _mm_or_si128(_mm_and_si128(keyed, d), _mm_andnot_si128(keyed, mixed)));
    }
    blend_keyed_row_plain(from + i, to + i, n - i, p, alpha);
}

#undef VORLIX_GATHER

template <int R, int G, int B>
void convert_row_sse2(const Uint8* from, Uint16* to, int n) {
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 16 <= n; i += 16, from += 16 * bytes_24) {
        __m128i planes[3];
        split_channels(from, planes);
        __m128i* out = reinterpret_cast<__m128i*>(to + i);
        _mm_storeu_si128(
            out, pack_565(_mm_unpacklo_epi8(planes[R], zero), _mm_unpacklo_epi8(planes[G], zero),
                          _mm_unpacklo_epi8(planes[B], zero)));
        _mm_storeu_si128(out + 1, pack_565(_mm_unpackhi_epi8(planes[R], zero),
                                           _mm_unpackhi_epi8(planes[G], zero),
                                           _mm_unpackhi_epi8(planes[B], zero)));
    }
    convert_row_plain(from, to + i, n - i, Channel_Offsets{R, G, B});
}

void convert_row(const Uint8* from, Uint16* to, int n, const Channel_Offsets& at) {
    switch (at.r * 9 + at.g * 3 + at.b) {
    case 2 * 9 + 1 * 3 + 0: convert_row_sse2<2, 1, 0>(from, to, n); break;
    case 0 * 9 + 1 * 3 + 2: convert_row_sse2<0, 1, 2>(from, to, n); break;
    default: convert_row_plain(from, to, n, at); break;
    }
}

void blend_row(const Uint8* from, Uint16* to, int n, const Channel_Offsets& at, unsigned alpha) {
    switch (at.r * 9 + at.g * 3 + at.b) {
    case 2 * 9 + 1 * 3 + 0: blend_row_sse2<2, 1, 0>(from, to, n, alpha); break;  // BMP order
    case 0 * 9 + 1 * 3 + 2: blend_row_sse2<0, 1, 2>(from, to, n, alpha); break;
    default: blend_row_plain(from, to, n, at, alpha); break;
    }
}

#else

void convert_row(const Uint8* from, Uint16* to, int n, const Channel_Offsets& at) {
    convert_row_plain(from, to, n, at);
}

void blend_row(const Uint8* from, Uint16* to, int n, const Channel_Offsets& at, unsigned alpha) {
    blend_row_plain(from, to, n, at, alpha);
}

#endif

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

// ---- the flip's stretch -------------------------------------------------------------
//
// SDL_SoftStretch steps through rows and columns in 16.16 fixed point: the n-th row (or
// column) drawn takes source row (n * inc) >> 16, inc = (source size << 16) / drawn size.

void stretch_row_any(const Uint16* from, int from_w, Uint16* to, int to_w) {
    int pos = 0x10000;
    const int inc = (from_w << 16) / to_w;
    Uint16 pixel = 0;
    for (int i = to_w; i > 0; --i) {
        while (pos >= 0x10000) {
            pixel = *from++;
            pos -= 0x10000;
        }
        *to++ = pixel;
        pos += inc;
    }
}

#if !defined(__SSE2__)
// The first pixels of two words of 16-bit pixels, as one word.
inline Uint32 even_halves(Uint32 a, Uint32 b) {
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    return (a & 0xffff) | (b << 16);
#else
    return (a & 0xffff0000) | (b >> 16);
#endif
}
#endif

// Exactly half as wide: every other pixel, from the first.
void stretch_row_halves(const Uint16* from, Uint16* to, int to_w) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= to_w; i += 8) {
        const __m128i* in = reinterpret_cast<const __m128i*>(from + 2 * i);
        // The even pixels are the low halves of each 32-bit pair: sign-extended, they pack
        // back to 16 bits unchanged.
        const __m128i lo = _mm_srai_epi32(_mm_slli_epi32(_mm_loadu_si128(in), 16), 16);
        const __m128i hi = _mm_srai_epi32(_mm_slli_epi32(_mm_loadu_si128(in + 1), 16), 16);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_packs_epi32(lo, hi));
    }
#else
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
#endif
    for (; i < to_w; i++) to[i] = from[2 * i];
}

}  // namespace

bool fast_copy_blit(SDL_Surface* src, const SDL_Rect* srcrect, SDL_Surface* dst, Sint16 x,
                    Sint16 y) {
    const SDL_PixelFormat* f = src->format;
    const bool keyed = (src->flags & SDL_SRCCOLORKEY) != 0;
    const bool blended =
        (src->flags & SDL_SRCALPHA) != 0 && (f->alpha != SDL_ALPHA_OPAQUE || f->Amask != 0);
    if (keyed || blended || (src->flags & SDL_RLEACCEL) != 0 || f->BytesPerPixel < 2 ||
        !same_format(f, dst->format) || !plain_memory(src, dst))
        return false;
    Blit_Area a;
    if (!clip_like_sdl(src, srcrect, dst, x, y, &a)) return true;
    const size_t bytes = static_cast<size_t>(a.w) * f->BytesPerPixel;
    for (int line = 0; line < a.h; line++)
        std::memcpy(pixel_address(dst, a.dx, a.dy + line), pixel_address(src, a.sx, a.sy + line),
                    bytes);
    return true;
}

namespace {

// A 24-bit picture without runs (and without key unless keyed), onto an RGB 565 surface:
// where its channels are.
bool deep_onto_565(const SDL_Surface* src, const SDL_Surface* dst, Channel_Offsets* at,
                   bool keyed = false) {
    const SDL_PixelFormat* f = src->format;
    const SDL_PixelFormat* t = dst->format;
    const Uint32 key_flag = (src->flags & SDL_SRCCOLORKEY) != 0;
    return key_flag == Uint32(keyed) && (src->flags & SDL_RLEACCEL) == 0 && f->BitsPerPixel == 24 &&
           f->BytesPerPixel == bytes_24 && f->Amask == 0 &&
           byte_of(f->Rmask, f->Rshift, f->Rloss, &at->r) &&
           byte_of(f->Gmask, f->Gshift, f->Gloss, &at->g) &&
           byte_of(f->Bmask, f->Bshift, f->Bloss, &at->b) && t->BytesPerPixel == 2 &&
           t->Rmask == 0xf800 && t->Gmask == 0x07e0 && t->Bmask == 0x001f && t->Amask == 0 &&
           plain_memory(src, dst);
}

}  // namespace

namespace {

using Blend_Row = void (*)(const Uint8*, Uint16*, int, const Channel_Offsets&, unsigned);

bool alpha_blit(SDL_Surface* src, SDL_Surface* dst, Sint16 x, Sint16 y, Blend_Row blend) {
    Channel_Offsets at{};
    const Uint8 alpha = src->format->alpha;
    if ((src->flags & SDL_SRCALPHA) == 0 || alpha == SDL_ALPHA_OPAQUE ||
        !deep_onto_565(src, dst, &at))
        return false;
    Blit_Area a;
    // At alpha 0 SDL leaves the canvas as it is.
    if (alpha == 0 || !clip_like_sdl(src, nullptr, dst, x, y, &a)) return true;
    for (int line = 0; line < a.h; line++)
        blend(pixel_address(src, a.sx, a.sy + line),
              reinterpret_cast<Uint16*>(pixel_address(dst, a.dx, a.dy + line)), a.w, at, alpha);
    return true;
}

}  // namespace

bool fast_alpha_blit(SDL_Surface* src, SDL_Surface* dst, Sint16 x, Sint16 y) {
    return alpha_blit(src, dst, x, y, blend_row);
}

bool fast_alpha_blit_portable(SDL_Surface* src, SDL_Surface* dst, Sint16 x, Sint16 y) {
    return alpha_blit(src, dst, x, y, blend_row_plain);
}

bool fast_convert_blit(SDL_Surface* src, const SDL_Rect* srcrect, SDL_Surface* dst, Sint16 x,
                       Sint16 y) {
    Channel_Offsets at{};
    if (((src->flags & SDL_SRCALPHA) != 0 && src->format->alpha != SDL_ALPHA_OPAQUE) ||
        !deep_onto_565(src, dst, &at))
        return false;
    Blit_Area a;
    if (!clip_like_sdl(src, srcrect, dst, x, y, &a)) return true;
    for (int line = 0; line < a.h; line++)
        convert_row(pixel_address(src, a.sx, a.sy + line),
                    reinterpret_cast<Uint16*>(pixel_address(dst, a.dx, a.dy + line)), a.w, at);
    return true;
}

namespace {

bool keyed_palette_blit(SDL_Surface* src, SDL_Surface* dst, Sint16 x, Sint16 y, bool portable) {
    const SDL_PixelFormat* f = src->format;
    const SDL_PixelFormat* t = dst->format;
    const Uint32 both = SDL_SRCALPHA | SDL_SRCCOLORKEY;
    if ((src->flags & both) != both || (src->flags & SDL_RLEACCEL) != 0 ||
        f->alpha == SDL_ALPHA_OPAQUE || f->BytesPerPixel != 1 || f->BitsPerPixel != 8 ||
        f->palette == nullptr || f->colorkey > 255 || t->BytesPerPixel != 2 || t->Rmask != 0xf800 ||
        t->Gmask != 0x07e0 || t->Bmask != 0x001f || t->Amask != 0 || !plain_memory(src, dst))
        return false;
    Blit_Area a;
    if (!clip_like_sdl(src, nullptr, dst, x, y, &a)) return true;
    Palette_Channels p;
    const SDL_Palette* palette = f->palette;
    for (int i = 0; i < 256; i++) {
        const SDL_Color c = i < palette->ncolors ? palette->colors[i] : SDL_Color{0, 0, 0, 0};
        p.r[i] = c.r;
        p.g[i] = c.g;
        p.b[i] = c.b;
    }
    p.key = static_cast<Uint8>(f->colorkey);
#if defined(__SSE2__)
    if (!portable) {
        for (int line = 0; line < a.h; line++)
            blend_keyed_row(pixel_address(src, a.sx, a.sy + line),
                            reinterpret_cast<Uint16*>(pixel_address(dst, a.dx, a.dy + line)), a.w,
                            p, f->alpha);
        return true;
    }
#else
    (void)portable;
#endif
    Premultiplied_Palette times_alpha;
    premultiply(p, f->alpha, &times_alpha);
    for (int line = 0; line < a.h; line++)
        blend_keyed_row_pairs(pixel_address(src, a.sx, a.sy + line),
                              reinterpret_cast<Uint16*>(pixel_address(dst, a.dx, a.dy + line)), a.w,
                              times_alpha, f->alpha);
    return true;
}

}  // namespace

bool fast_keyed_convert_blit(SDL_Surface* src, const SDL_Rect* srcrect, SDL_Surface* dst, Sint16 x,
                             Sint16 y) {
    Channel_Offsets at{};
    // Blended (alpha below 255) it is another blit of SDL's.
    // Asked to be kept as runs (encoded at SDL's first blit), it is left to SDL's runs.
    if ((src->flags & SDL_RLEACCELOK) != 0 ||
        ((src->flags & SDL_SRCALPHA) != 0 && src->format->alpha != SDL_ALPHA_OPAQUE) ||
        !deep_onto_565(src, dst, &at, true))
        return false;
    Blit_Area a;
    if (!clip_like_sdl(src, srcrect, dst, x, y, &a)) return true;
    for (int line = 0; line < a.h; line++)
        convert_keyed_row(pixel_address(src, a.sx, a.sy + line),
                          reinterpret_cast<Uint16*>(pixel_address(dst, a.dx, a.dy + line)), a.w, at,
                          src->format->colorkey);
    return true;
}

bool fast_keyed_palette_blit(SDL_Surface* src, SDL_Surface* dst, Sint16 x, Sint16 y) {
    return keyed_palette_blit(src, dst, x, y, false);
}

bool fast_keyed_palette_blit_portable(SDL_Surface* src, SDL_Surface* dst, Sint16 x, Sint16 y) {
    return keyed_palette_blit(src, dst, x, y, true);
}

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
    int pos = 0x10000;
    const int inc = (src->h << 16) / dst->h;
    int src_row = 0;
    const Uint16* from = nullptr;
    for (int row = 0; row < dst->h; row++) {
        while (pos >= 0x10000) {
            from = reinterpret_cast<const Uint16*>(pixel_address(src, 0, src_row));
            ++src_row;
            pos -= 0x10000;
        }
        Uint16* to = reinterpret_cast<Uint16*>(pixel_address(dst, 0, row));
        if (halves)
            stretch_row_halves(from, to, dst->w);
        else
            stretch_row_any(from, src->w, to, dst->w);
        pos += inc;
    }
    if (SDL_MUSTLOCK(src)) SDL_UnlockSurface(src);
    if (SDL_MUSTLOCK(dst)) SDL_UnlockSurface(dst);
    return true;
}
