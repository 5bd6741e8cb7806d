// tests/shell/test_fast_blits.cpp: the game's own copy, fade blend and flip stretch give
// exactly SDL's pixels, compared live with SDL's blit and stretch on the same inputs:
// every canvas value under every alpha, random pictures, clipped places, odd sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "shell/display.h"
#include "shell/display_format.h"
#include "shell/fast_blits.h"
#include "shell/globals.h"
#include "shell/swap_game.h"
#include "support/test_game.h"

namespace {

constexpr Uint32 rgb_masks[3] = {0xff0000, 0x00ff00, 0x0000ff};  // as SDL loads a 24-bit BMP
constexpr Uint32 bgr_masks[3] = {0x0000ff, 0x00ff00, 0xff0000};
constexpr Uint32 gbr_masks[3] = {0x00ff00, 0xff0000, 0x0000ff};  // no order the blend fixes

SDL_Surface* surface_24(int w, int h, const Uint32 masks[3]) {
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, masks[0], masks[1], masks[2], 0);
}

SDL_Surface* surface_16(int w, int h, bool is_565 = true) {
    return is_565 ? SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xf800, 0x07e0, 0x001f, 0)
                  : SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0x7c00, 0x03e0, 0x001f, 0);
}

SDL_Surface* copy_of(SDL_Surface* s) { return SDL_ConvertSurface(s, s->format, SDL_SWSURFACE); }

bool is_565_canvas(Swap_Game* game) {
    const SDL_PixelFormat* f = game->video_surface->format;
    return f->BytesPerPixel == 2 && f->Rmask == 0xf800 && f->Gmask == 0x07e0 && f->Bmask == 0x1f;
}

void fill_random(SDL_Surface* s, std::mt19937& random) {
    for (int y = 0; y < s->h; y++) {
        Uint8* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int i = 0; i < s->w * s->format->BytesPerPixel; i++) row[i] = Uint8(random());
    }
}

// The first differing pixel as "x,y", or "" when every visible byte is the same.
std::string first_difference(SDL_Surface* a, SDL_Surface* b) {
    if (a->w != b->w || a->h != b->h) return "sizes differ";
    const int bpp = a->format->BytesPerPixel;
    for (int y = 0; y < a->h; y++) {
        const Uint8* p = static_cast<const Uint8*>(a->pixels) + y * a->pitch;
        const Uint8* q = static_cast<const Uint8*>(b->pixels) + y * b->pitch;
        for (int x = 0; x < a->w; x++)
            if (std::memcmp(p + x * bpp, q + x * bpp, bpp) != 0)
                return std::to_string(x) + "," + std::to_string(y);
    }
    return "";
}

// Which pixels of a canvas-sized surface to compare: those a flip shows, those it
// leaves out, or those on the rows it leaves out.
enum class Pixels { seen, unseen, unseen_rows };

// The first pixel of two canvas-sized surfaces that differs among those asked for, as
// "x,y", or "".
std::string first_difference_where(SDL_Surface* a, SDL_Surface* b, Pixels which) {
    for (int y = 0; y < canvas_height; y++) {
        const Uint8* p = static_cast<const Uint8*>(a->pixels) + y * a->pitch;
        const Uint8* q = static_cast<const Uint8*>(b->pixels) + y * b->pitch;
        for (int x = 0; x < canvas_width; x++) {
            const bool seen = canvas_pixel_seen(x, y);
            const bool asked = which == Pixels::seen     ? seen
                               : which == Pixels::unseen ? !seen
                                                         : display_y_showing(y) < 0;
            if (asked && std::memcmp(p + 2 * x, q + 2 * x, 2) != 0)
                return std::to_string(x) + "," + std::to_string(y);
        }
    }
    return "";
}

// Both canvases get the same random pixels, and the same clip rectangle or none.
void same_random_canvases(SDL_Surface* ours, SDL_Surface* sdls, std::mt19937& random,
                          bool clipped) {
    fill_random(ours, random);
    std::memcpy(sdls->pixels, ours->pixels, size_t(ours->pitch) * ours->h);
    const SDL_Rect clip = {90, 80, 300, 200};
    SDL_SetClipRect(ours, clipped ? &clip : nullptr);
    SDL_SetClipRect(sdls, clipped ? &clip : nullptr);
}

// A part of a picture (or all of it) blitted at a place, onto a canvas clipped or not.
struct Place {
    int sx, sy, sw, sh, x, y;
    bool whole, clipped;
};

// Blits the picture at each place both ways, onto the same random canvas, and compares.
template <size_t n>
void blit_at_places_like_sdl(bool (*blit)(SDL_Surface*, const SDL_Rect*, SDL_Surface*, Sint16,
                                          Sint16),
                             SDL_Surface* picture, SDL_Surface* ours, SDL_Surface* sdls,
                             std::mt19937& random, const Place (&cases)[n]) {
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sx << "," << c.sy << " " << c.sw << "x" << c.sh
                                        << " at " << c.x << "," << c.y);
        fill_random(picture, random);
        same_random_canvases(ours, sdls, random, c.clipped);
        SDL_Rect part = {Sint16(c.sx), Sint16(c.sy), Uint16(c.sw), Uint16(c.sh)};
        ASSERT_TRUE(blit(picture, c.whole ? nullptr : &part, ours, Sint16(c.x), Sint16(c.y)));
        SDL_Rect at = {Sint16(c.x), Sint16(c.y), 0, 0};
        SDL_BlitSurface(picture, c.whole ? nullptr : &part, sdls, &at);
        ASSERT_EQ(first_difference(ours, sdls), "");
    }
}

// A 256x256 canvas holding every 16-bit value once, pixel i = i, and a picture over it
// whose channels meet every canvas field with every component value:
//   red   c = i & 255          : each red field (i >> 11) spans 2048 pixels, all of i & 255;
//   green c = (i >> 11) | (i & 7) << 5: a green field value fixes bits 5..10 only, leaving
//                                all of bits 11..15 and 0..2 free;
//   blue  c = i >> 8           : a blue field value fixes bits 0..4 only.
// The channels of SDL's blend do not mix, so one blit checks every pair of each channel.
void fill_every_value(SDL_Surface* canvas) {
    for (int i = 0; i < 65536; i++)
        reinterpret_cast<Uint16*>(static_cast<Uint8*>(canvas->pixels) +
                                  (i >> 8) * canvas->pitch)[i & 255] = Uint16(i);
}

void fill_every_component(SDL_Surface* picture) {
    for (int i = 0; i < 65536; i++) {
        const Uint32 c =
            SDL_MapRGB(picture->format, Uint8(i), Uint8((i >> 11) | ((i & 7) << 5)), Uint8(i >> 8));
        Uint8* p = static_cast<Uint8*>(picture->pixels) + (i >> 8) * picture->pitch + (i & 255) * 3;
        p[0] = Uint8(c);
        p[1] = Uint8(c >> 8);
        p[2] = Uint8(c >> 16);
    }
}

struct Named_Blend {
    const char* name;
    bool (*blit)(SDL_Surface*, SDL_Surface*, Sint16, Sint16);
};

const Named_Blend fade_blends[] = {
    {"the game's", fast_alpha_blit},
};

TEST(FadeBlend, EveryCanvasValueUnderEveryAlphaIsSdlsBlend) {
    test_game();
    for (const Uint32* masks : {rgb_masks, bgr_masks}) {
        SCOPED_TRACE(masks == rgb_masks ? "RGB" : "BGR");
        SDL_Surface* picture = surface_24(256, 256, masks);
        fill_every_component(picture);
        SDL_Surface* ours = surface_16(256, 256);
        SDL_Surface* sdls = surface_16(256, 256);
        // Every alpha SDL blends with, which includes the fade's 0, 4, ... 148.
        for (int alpha = 0; alpha < 255; alpha++) {
            SCOPED_TRACE(alpha);
            SDL_SetAlpha(picture, SDL_SRCALPHA | SDL_RLEACCEL, Uint8(alpha));
            fill_every_value(sdls);
            SDL_Rect at = {0, 0, 0, 0};
            SDL_BlitSurface(picture, nullptr, sdls, &at);
            for (const auto& blend : fade_blends) {
                fill_every_value(ours);
                ASSERT_TRUE(blend.blit(picture, ours, 0, 0));
                ASSERT_EQ(first_difference(ours, sdls), "") << blend.name;
            }
        }
        for (SDL_Surface* s : {picture, ours, sdls}) SDL_FreeSurface(s);
    }
}

TEST(FadeBlend, RandomPicturesOfAnySizeAnywhereOnTheCanvasAsSdl) {
    test_game();
    for (const auto& blend : fade_blends) {
        SCOPED_TRACE(blend.name);
        std::mt19937 random(12);
        SDL_Surface* ours = surface_16(canvas_width, canvas_height);
        SDL_Surface* sdls = surface_16(canvas_width, canvas_height);
        const struct {
            int w, h, x, y;
            bool clipped;  // a clip rectangle smaller than the canvas
            const Uint32* masks;
        } cases[] = {
            {canvas_width, canvas_height, 0, 0, false, rgb_masks},  // the fade itself
            {canvas_width, canvas_height, 0, 0, true, rgb_masks},
            {1, 1, 5, 7, false, rgb_masks},
            {15, 3, 3, 1, false, bgr_masks},
            {17, 9, 630, 515, false, rgb_masks},
            {33, 40, -7, -3, false, gbr_masks},
            {641, 5, -1, 100, false, rgb_masks},
            {100, 60, 200, 150, true, gbr_masks},
            {48, 48, 600, -20, true, rgb_masks},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.x << "," << c.y);
            SDL_Surface* picture = surface_24(c.w, c.h, c.masks);
            fill_random(picture, random);
            same_random_canvases(ours, sdls, random, c.clipped);
            for (int alpha = 4; alpha <= 148; alpha += 36) {
                SDL_SetAlpha(picture, SDL_SRCALPHA | SDL_RLEACCEL, Uint8(alpha));
                ASSERT_TRUE(blend.blit(picture, ours, Sint16(c.x), Sint16(c.y)));
                SDL_Rect at = {Sint16(c.x), Sint16(c.y), 0, 0};
                SDL_BlitSurface(picture, nullptr, sdls, &at);
                ASSERT_EQ(first_difference(ours, sdls), "") << "alpha " << alpha;
            }
            SDL_FreeSurface(picture);
        }
        SDL_FreeSurface(ours);
        SDL_FreeSurface(sdls);
    }
}

// The backgrounds the fades blend are 24-bit BMPs as SDL loads them: the blend above
// is the one they get, so the proof covers the game's own fades.
TEST(FadeBlend, TheGamesBackgroundsAsLoadedTakeTheGamesBlend) {
    Swap_Game* game = test_game();
    SDL_Surface* background = SDL_LoadBMP("graphics/backround_instructions.bmp");
    ASSERT_NE(background, nullptr);
    SDL_SetAlpha(background, SDL_SRCALPHA | SDL_RLEACCEL, 100);
    SDL_Surface* before = copy_of(game->canvas);
    EXPECT_TRUE(fast_alpha_blit(background, game->canvas, 0, 0));
    SDL_Surface* expected = copy_of(before);
    SDL_BlitSurface(background, nullptr, expected, nullptr);
    EXPECT_EQ(first_difference(game->canvas, expected), "");
    for (SDL_Surface* s : {background, before, expected}) SDL_FreeSurface(s);
}

// What the blend does not cover is left to SDL, untouched here.
TEST(FadeBlend, OtherFormatsAndModesAreLeftToSdl) {
    test_game();
    std::mt19937 random(3);
    SDL_Surface* canvas = surface_16(64, 64);
    SDL_Surface* canvas_555 = surface_16(64, 64, false);
    SDL_Surface* deep = SDL_CreateRGBSurface(SDL_SWSURFACE, 16, 16, 32, 0xff0000, 0xff00, 0xff, 0);
    SDL_Surface* keyed = surface_24(16, 16, rgb_masks);
    SDL_SetColorKey(keyed, SDL_SRCCOLORKEY, 0);
    SDL_Surface* opaque = surface_24(16, 16, rgb_masks);
    SDL_SetAlpha(opaque, SDL_SRCALPHA, 255);
    SDL_Surface* plain = surface_24(16, 16, rgb_masks);
    for (SDL_Surface* s : {deep, keyed}) SDL_SetAlpha(s, SDL_SRCALPHA, 100);
    SDL_Surface* blended = surface_24(16, 16, rgb_masks);
    SDL_SetAlpha(blended, SDL_SRCALPHA, 100);
    const struct {
        const char* what;
        SDL_Surface *picture, *onto;
    } cases[] = {{"32-bit picture", deep, canvas},
                 {"colour key", keyed, canvas},
                 {"alpha 255", opaque, canvas},
                 {"no alpha", plain, canvas},
                 {"RGB 555 canvas", blended, canvas_555}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fill_random(c.picture, random);
        fill_random(c.onto, random);
        SDL_Surface* before = copy_of(c.onto);
        EXPECT_FALSE(fast_alpha_blit(c.picture, c.onto, 0, 0));
        EXPECT_EQ(first_difference(c.onto, before), "");
        SDL_FreeSurface(before);
    }
    for (SDL_Surface* s : {canvas, canvas_555, deep, keyed, opaque, plain, blended})
        SDL_FreeSurface(s);
}

// The real fade, through the game's drawing, with the fast way and with SDL's only: the
// same display after every step, and the same canvas where the display shows it; the
// opaque background that ends the fade makes the whole canvas the same.
TEST(FadeBlend, AFadeThroughTheGameShowsWhatSdlAloneShows) {
    Swap_Game* game = test_game();
    std::mt19937 random(5);
    SDL_Surface* background = SDL_LoadBMP("graphics/backround_intro2.bmp");
    ASSERT_NE(background, nullptr);
    fill_random(game->canvas, random);
    SDL_Surface* start = copy_of(game->canvas);
    std::vector<SDL_Surface*> shown[2];
    for (const bool sdl_only : {false, true}) {
        sdl_drawing_only = sdl_only;
        std::memcpy(game->canvas->pixels, start->pixels, size_t(start->pitch) * start->h);
        for (int alpha = 0; alpha <= 148; alpha += 4) {
            SDL_SetAlpha(background, SDL_SRCALPHA | SDL_RLEACCEL, Uint8(alpha));
            game->draw(0, 0, background, 0, 0, 0, 0);
            shown[sdl_only].push_back(copy_of(game->canvas));
            shown[sdl_only].push_back(copy_of(game->video_surface));
        }
        SDL_SetAlpha(background, SDL_SRCALPHA | SDL_RLEACCEL, 255);
        game->draw(0, 0, background, 0, 0, 0, 0);
        shown[sdl_only].push_back(copy_of(game->canvas));
    }
    sdl_drawing_only = false;
    const size_t steps = (shown[0].size() - 1) / 2;
    for (size_t i = 0; i < shown[0].size(); i++) {
        if (i == 2 * steps)
            EXPECT_EQ(first_difference(shown[0][i], shown[1][i]), "") << "canvas after the fade";
        else if (i % 2)
            EXPECT_EQ(first_difference(shown[0][i], shown[1][i]), "") << "display, step " << i / 2;
        else
            EXPECT_EQ(first_difference_where(shown[0][i], shown[1][i], Pixels::seen), "")
                << "seen canvas, step " << i / 2;
        SDL_FreeSurface(shown[0][i]);
        SDL_FreeSurface(shown[1][i]);
    }
    SDL_FreeSurface(start);
    SDL_FreeSurface(background);
}

// Each of the game's blits, asked for the seen pixels of a canvas-sized surface, sets
// those as SDL's blit does and leaves every other pixel as it was: at odd and even
// places, off the edges, clipped, from parts of the picture.
TEST(SeenPixels, EachBlitSetsWhatAFlipShowsAsSdlAndNothingElse) {
    test_game();
    std::mt19937 random(21);
    using Blit = bool (*)(SDL_Surface*, const SDL_Rect*, SDL_Surface*, Sint16, Sint16, Drawn);
    SDL_Surface* copied = surface_16(70, 51);
    SDL_Surface* converted = surface_24(71, 50, bgr_masks);
    SDL_Surface* keyed = surface_24(69, 53, rgb_masks);
    SDL_Surface* faded = surface_24(73, 49, bgr_masks);
    SDL_Surface* banner = SDL_CreateRGBSurface(SDL_SWSURFACE, 67, 47, 8, 0, 0, 0, 0);
    SDL_Color palette[256];
    for (int k = 0; k < 256; k++) palette[k] = {Uint8(k * 7), Uint8(255 - k), Uint8(k ^ 0x5a), 0};
    SDL_SetColors(banner, palette, 0, 256);
    SDL_Surface* text = SDL_CreateRGBSurface(SDL_SWSURFACE, 65, 45, 8, 0, 0, 0, 0);
    SDL_SetColors(text, palette, 0, 256);
    const struct {
        const char* what;
        SDL_Surface* picture;
        Blit blit;
    } blits[] = {
        {"copy", copied, fast_copy_blit},
        {"conversion", converted, fast_convert_blit},
        {"keyed conversion", keyed, fast_keyed_convert_blit},
        {"fade", faded,
         [](SDL_Surface* p, const SDL_Rect* part, SDL_Surface* d, Sint16 x, Sint16 y, Drawn n) {
             return part == nullptr && fast_alpha_blit(p, d, x, y, n);
         }},
        {"banner", banner,
         [](SDL_Surface* p, const SDL_Rect* part, SDL_Surface* d, Sint16 x, Sint16 y, Drawn n) {
             return part == nullptr && fast_keyed_palette_blit(p, d, x, y, n);
         }},
        {"text", text, fast_keyed_palette_copy_blit},
    };
    const Place places[] = {
        {0, 0, 0, 0, 10, 20, true, false},     {0, 0, 0, 0, 11, 13, true, false},
        {0, 0, 0, 0, -3, -5, true, false},     {0, 0, 0, 0, 601, 500, true, false},
        {0, 0, 0, 0, 85, 75, true, true},      {3, 5, 31, 21, 101, 99, false, false},
        {4, 1, 40, 30, 380, 276, false, true},
    };
    SDL_Surface* ours = surface_16(canvas_width, canvas_height);
    SDL_Surface* sdls = surface_16(canvas_width, canvas_height);
    for (const auto& b : blits) {
        for (const auto& c : places) {
            if (!c.whole && (b.picture == faded || b.picture == banner)) continue;
            SCOPED_TRACE(testing::Message()
                         << b.what << " at " << c.x << "," << c.y << (c.clipped ? " clipped" : ""));
            fill_random(b.picture, random);
            if (b.picture == keyed) SDL_SetColorKey(keyed, SDL_SRCCOLORKEY, 0x102030);
            if (b.picture == faded) SDL_SetAlpha(faded, SDL_SRCALPHA, 100);
            if (b.picture == banner) {
                SDL_SetColorKey(banner, SDL_SRCCOLORKEY, 7);
                SDL_SetAlpha(banner, SDL_SRCALPHA, 150);
            }
            if (b.picture == text) SDL_SetColorKey(text, SDL_SRCCOLORKEY, 0);
            same_random_canvases(ours, sdls, random, c.clipped);
            SDL_Surface* before = copy_of(ours);
            SDL_Rect part = {Sint16(c.sx), Sint16(c.sy), Uint16(c.sw), Uint16(c.sh)};
            ASSERT_TRUE(b.blit(b.picture, c.whole ? nullptr : &part, ours, Sint16(c.x), Sint16(c.y),
                               Drawn::seen));
            SDL_Rect at = {Sint16(c.x), Sint16(c.y), 0, 0};
            SDL_BlitSurface(b.picture, c.whole ? nullptr : &part, sdls, &at);
            EXPECT_EQ(first_difference_where(ours, sdls, Pixels::seen), "") << "a seen pixel";
            // A copy takes whole rows: cheaper than stepping over the unseen columns.
            EXPECT_EQ(first_difference_where(
                          ours, before, b.picture == copied ? Pixels::unseen_rows : Pixels::unseen),
                      "")
                << "an unseen pixel";
            SDL_FreeSurface(before);
        }
    }
    // Another size than the canvas's has no seen grid: drawn whole.
    SDL_Surface* small_ours = surface_16(100, 90);
    SDL_Surface* small_sdls = surface_16(100, 90);
    fill_random(copied, random);
    fill_random(small_ours, random);
    std::memcpy(small_sdls->pixels, small_ours->pixels, size_t(small_ours->pitch) * small_ours->h);
    ASSERT_TRUE(fast_copy_blit(copied, nullptr, small_ours, 5, 5, Drawn::seen));
    SDL_Rect at = {5, 5, 0, 0};
    SDL_BlitSurface(copied, nullptr, small_sdls, &at);
    EXPECT_EQ(first_difference(small_ours, small_sdls), "");
    for (SDL_Surface* s :
         {copied, converted, keyed, faded, banner, text, ours, sdls, small_ours, small_sdls})
        SDL_FreeSurface(s);
}

// Pictures whose unseen pixels differ from their seen ones, drawn through the game both
// ways over the same canvas: the same display, the same canvas where the display shows
// it. A blit that set a wrong row or column would show an unseen pixel's colour.
TEST(SeenPixels, PicturesDrawnThroughTheGameShowWhatSdlAloneShows) {
    Swap_Game* game = test_game();
    std::mt19937 random(23);
    SDL_PixelFormat* f = game->canvas->format;
    SDL_Surface* copied = SDL_CreateRGBSurface(SDL_SWSURFACE, 90, 61, f->BitsPerPixel, f->Rmask,
                                               f->Gmask, f->Bmask, f->Amask);
    SDL_Surface* converted = surface_24(91, 60, bgr_masks);
    SDL_Surface* keyed = surface_24(89, 63, bgr_masks);
    SDL_Surface* faded = surface_24(canvas_width, canvas_height, bgr_masks);
    SDL_Surface* banner = SDL_CreateRGBSurface(SDL_SWSURFACE, 87, 57, 8, 0, 0, 0, 0);
    SDL_Color palette[256];
    for (int k = 0; k < 256; k++) palette[k] = {Uint8(k), Uint8(k * 3), Uint8(255 - k), 0};
    SDL_SetColors(banner, palette, 0, 256);
    const struct {
        const char* what;
        SDL_Surface* picture;
        int x, y;
    } cases[] = {
        {"copy", copied, 33, 17}, {"conversion", converted, 120, 200}, {"keyed", keyed, 251, 401},
        {"fade", faded, 0, 0},    {"banner", banner, 301, 150},
    };
    SDL_Surface* start = copy_of(game->canvas);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SDL_Surface* p = c.picture;
        // Seen pixels one colour, unseen another (or, for the keyed pictures, the key).
        const Uint8 key_index = 3;
        const Uint32 key = SDL_MapRGB(p->format, 1, 2, 3);
        for (int y = 0; y < p->h; y++) {
            for (int x = 0; x < p->w; x++) {
                const bool seen = canvas_pixel_seen(c.x + x, c.y + y);
                Uint8* at =
                    static_cast<Uint8*>(p->pixels) + y * p->pitch + x * p->format->BytesPerPixel;
                if (p == banner) {
                    *at = seen ? Uint8(200 + (x + y) % 50) : Uint8(10 + x % 2);
                    continue;
                }
                const Uint32 v = seen ? SDL_MapRGB(p->format, 240, Uint8(4 * x), 20)
                                      : SDL_MapRGB(p->format, 10, 250, Uint8(4 * y));
                std::memcpy(at, &v, p->format->BytesPerPixel);  // little-endian machines
            }
        }
        if (p == keyed) SDL_SetColorKey(keyed, SDL_SRCCOLORKEY, key);
        if (p == faded) SDL_SetAlpha(faded, SDL_SRCALPHA | SDL_RLEACCEL, 96);
        if (p == banner) {
            SDL_SetColorKey(banner, SDL_SRCCOLORKEY, key_index);
            SDL_SetAlpha(banner, SDL_SRCALPHA | SDL_RLEACCEL, 120);
        }
        fill_random(start, random);
        SDL_Surface* canvas[2];
        SDL_Surface* display[2];
        for (const bool sdl_only : {false, true}) {
            sdl_drawing_only = sdl_only;
            std::memcpy(game->canvas->pixels, start->pixels, size_t(start->pitch) * start->h);
            game->draw(c.x, c.y, p, 0, 0, 0, 0);
            canvas[sdl_only] = copy_of(game->canvas);
            display[sdl_only] = copy_of(game->video_surface);
        }
        sdl_drawing_only = false;
        EXPECT_EQ(first_difference(display[0], display[1]), "") << "display";
        EXPECT_EQ(first_difference_where(canvas[0], canvas[1], Pixels::seen), "") << "seen canvas";
        // The game's own blit did the drawing: the unseen rows are as they were.
        EXPECT_EQ(first_difference_where(canvas[0], start, Pixels::unseen_rows), "")
            << "unseen canvas";
        for (SDL_Surface* s : {canvas[0], canvas[1], display[0], display[1]}) SDL_FreeSurface(s);
    }
    for (SDL_Surface* s : {copied, converted, keyed, faded, banner, start}) SDL_FreeSurface(s);
}

// The round banner: a keyed picture with a palette and per-surface alpha. Pixel i shows
// palette entry (i & 255) ^ (i >> 8) over canvas value i: whichever field of the canvas
// is fixed, the bits left free run the entry through all 256, and each channel of the
// palette is a permutation of 0..255, so every component meets every field value.
TEST(BannerBlend, EveryCanvasValueUnderEveryAlphaAndBothKeysIsSdlsBlend) {
    test_game();
    SDL_Surface* picture = SDL_CreateRGBSurface(SDL_SWSURFACE, 256, 256, 8, 0, 0, 0, 0);
    SDL_Color palette[256];
    for (int k = 0; k < 256; k++) palette[k] = {Uint8(k), Uint8(255 - k), Uint8(k ^ 0x55), 0};
    SDL_SetColors(picture, palette, 0, 256);
    for (int i = 0; i < 65536; i++)
        static_cast<Uint8*>(picture->pixels)[(i >> 8) * picture->pitch + (i & 255)] =
            Uint8((i & 255) ^ (i >> 8));
    SDL_Surface* ours = surface_16(256, 256);
    SDL_Surface* sdls = surface_16(256, 256);
    // Two pixels a word where neither is keyed: pairs of every kind meet in each row.
    const Named_Blend banner_blends[] = {
        {"the game's", fast_keyed_palette_blit},
    };
    for (int alpha = 0; alpha < 255; alpha++) {
        SCOPED_TRACE(alpha);
        for (const Uint32 key : {255u, 0u}) {  // each entry is blended under one of them
            SDL_SetColorKey(picture, SDL_SRCCOLORKEY, key);
            SDL_SetAlpha(picture, SDL_SRCALPHA | SDL_RLEACCEL, Uint8(alpha));
            fill_every_value(sdls);
            SDL_BlitSurface(picture, nullptr, sdls, nullptr);
            for (const auto& blend : banner_blends) {
                SCOPED_TRACE(blend.name);
                fill_every_value(ours);
                ASSERT_TRUE(blend.blit(picture, ours, 0, 0));
                ASSERT_EQ(first_difference(ours, sdls), "") << "key " << key;
            }
        }
    }
    for (SDL_Surface* s : {picture, ours, sdls}) SDL_FreeSurface(s);
}

// Shown opaque (a background drawn whole after its fade), every 24-bit colour narrows as
// SDL narrows it; pieces and clipped places as SDL clips them.
TEST(OpaqueBackground, EveryColourAndPlaceIsSdlsConversion) {
    test_game();
    std::mt19937 random(13);
    for (const Uint32* masks : {rgb_masks, bgr_masks}) {
        SCOPED_TRACE(masks == rgb_masks ? "RGB" : "BGR");
        SDL_Surface* picture = surface_24(256, 256, masks);
        SDL_Surface* ours = surface_16(256, 256);
        SDL_Surface* sdls = surface_16(256, 256);
        for (int red = 0; red < 256; red++) {
            for (int i = 0; i < 65536; i++) {
                const Uint32 c = SDL_MapRGB(picture->format, Uint8(red), Uint8(i >> 8), Uint8(i));
                Uint8* p = static_cast<Uint8*>(picture->pixels) + (i >> 8) * picture->pitch +
                           (i & 255) * 3;
                p[0] = Uint8(c);
                p[1] = Uint8(c >> 8);
                p[2] = Uint8(c >> 16);
            }
            // Opaque with alpha 255 set, as a background is after its fade, and without.
            SDL_SetAlpha(picture, red % 2 ? SDL_SRCALPHA | SDL_RLEACCEL : 0, 255);
            ASSERT_TRUE(fast_convert_blit(picture, nullptr, ours, 0, 0));
            SDL_BlitSurface(picture, nullptr, sdls, nullptr);
            ASSERT_EQ(first_difference(ours, sdls), "") << "red " << red;
        }
        for (SDL_Surface* s : {picture, ours, sdls}) SDL_FreeSurface(s);
    }

    SDL_Surface* picture = surface_24(canvas_width, canvas_height, rgb_masks);
    SDL_Surface* ours = surface_16(canvas_width, canvas_height);
    SDL_Surface* sdls = surface_16(canvas_width, canvas_height);
    const Place cases[] = {
        {0, 0, 0, 0, 0, 0, true, false},       {0, 0, 0, 0, 0, 0, true, true},
        {0, 0, 0, 0, -13, 7, true, false},     {5, 3, 17, 9, 620, 515, false, false},
        {-4, -4, 100, 30, 1, 2, false, false}, {600, 500, 100, 100, 33, 44, false, true},
    };
    blit_at_places_like_sdl(fast_convert_blit, picture, ours, sdls, random, cases);
    // Blended or keyed, it is not this conversion.
    SDL_SetAlpha(picture, SDL_SRCALPHA, 100);
    EXPECT_FALSE(fast_convert_blit(picture, nullptr, ours, 0, 0));
    SDL_SetAlpha(picture, 0, 255);
    SDL_SetColorKey(picture, SDL_SRCCOLORKEY, 0);
    EXPECT_FALSE(fast_convert_blit(picture, nullptr, ours, 0, 0));
    for (SDL_Surface* s : {picture, ours, sdls}) SDL_FreeSurface(s);
}

// Keyed (the loading bar), each pixel is SDL's narrowing unless its three bytes make the
// key: pixels one bit off the key are drawn, at clipped places and from parts of the
// picture as SDL clips them.
TEST(KeyedPicture, PixelsOffTheKeyNarrowAsSdlsKeyedBlitAndTheKeyIsSkipped) {
    test_game();
    std::mt19937 random(17);
    const Place places[] = {
        {0, 0, 0, 0, 3, 5, true, false},
        {0, 0, 0, 0, -20, 490, true, true},
        {7, 3, 101, 40, 600, 10, false, false},
        {-3, -2, 60, 30, 100, 100, false, true},
    };
    for (const Uint32* masks : {rgb_masks, bgr_masks}) {
        SCOPED_TRACE(masks == rgb_masks ? "RGB" : "BGR");
        SDL_Surface* picture = surface_24(150, 60, masks);
        SDL_Surface* ours = surface_16(canvas_width, canvas_height);
        SDL_Surface* sdls = surface_16(canvas_width, canvas_height);
        for (const Uint32 key : {SDL_MapRGB(picture->format, 255, 255, 255),
                                 SDL_MapRGB(picture->format, 10, 200, 30)}) {
            SDL_SetColorKey(picture, SDL_SRCCOLORKEY, key);
            for (const auto& c : places) {
                SCOPED_TRACE(testing::Message() << "key " << key << " at " << c.x << "," << c.y);
                // A third the key, a third one bit off it, a third anything.
                for (int y = 0; y < picture->h; y++) {
                    for (int x = 0; x < picture->w; x++) {
                        const int kind = int(random() % 3);
                        const Uint32 v = kind == 0   ? key
                                         : kind == 1 ? key ^ (1u << (random() % 24))
                                                     : Uint32(random() & 0xffffff);
                        Uint8* p =
                            static_cast<Uint8*>(picture->pixels) + y * picture->pitch + x * 3;
                        // The bytes SDL reads back as this pixel value.
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
                        const Uint8 bytes[3] = {Uint8(v), Uint8(v >> 8), Uint8(v >> 16)};
#else
                        const Uint8 bytes[3] = {Uint8(v >> 16), Uint8(v >> 8), Uint8(v)};
#endif
                        std::memcpy(p, bytes, 3);
                    }
                }
                same_random_canvases(ours, sdls, random, c.clipped);
                SDL_Rect part = {Sint16(c.sx), Sint16(c.sy), Uint16(c.sw), Uint16(c.sh)};
                ASSERT_TRUE(fast_keyed_convert_blit(picture, c.whole ? nullptr : &part, ours,
                                                    Sint16(c.x), Sint16(c.y)));
                SDL_Rect at = {Sint16(c.x), Sint16(c.y), 0, 0};
                SDL_BlitSurface(picture, c.whole ? nullptr : &part, sdls, &at);
                ASSERT_EQ(first_difference(ours, sdls), "");
            }
        }
        // As runs, or blended, it is another blit of SDL's; unkeyed it is the plain one.
        SDL_SetColorKey(picture, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0);
        EXPECT_FALSE(fast_keyed_convert_blit(picture, nullptr, ours, 0, 0));
        SDL_SetColorKey(picture, SDL_SRCCOLORKEY, 0);
        SDL_SetAlpha(picture, SDL_SRCALPHA, 100);
        EXPECT_FALSE(fast_keyed_convert_blit(picture, nullptr, ours, 0, 0));
        SDL_SetAlpha(picture, 0, 255);
        SDL_SetColorKey(picture, 0, 0);
        EXPECT_FALSE(fast_keyed_convert_blit(picture, nullptr, ours, 0, 0));
        for (SDL_Surface* s : {picture, ours, sdls}) SDL_FreeSurface(s);
    }
}

// Rendered text: an opaque keyed picture with a palette. Every entry narrows as SDL maps
// it, the key is skipped, at clipped places and from parts as SDL clips them; with runs,
// blended, unkeyed or with a short palette it is SDL's.
TEST(KeyedPalettePicture, EveryEntryIsSdlsMappingAndTheKeyIsSkipped) {
    test_game();
    std::mt19937 random(19);
    SDL_Surface* picture = SDL_CreateRGBSurface(SDL_SWSURFACE, 256, 40, 8, 0, 0, 0, 0);
    SDL_Color palette[256];
    for (int k = 0; k < 256; k++) palette[k] = {Uint8(k), Uint8(k * 5), Uint8(255 - k), 0};
    SDL_SetColors(picture, palette, 0, 256);
    SDL_Surface* ours = surface_16(canvas_width, canvas_height);
    SDL_Surface* sdls = surface_16(canvas_width, canvas_height);
    const Place places[] = {
        {0, 0, 0, 0, 3, 5, true, false},
        {0, 0, 0, 0, -20, 500, true, true},
        {7, 3, 101, 30, 600, 10, false, false},
        {-3, -2, 60, 30, 100, 100, false, true},
    };
    for (const Uint32 key : {0u, 255u, 77u}) {
        SDL_SetColorKey(picture, SDL_SRCCOLORKEY, key);
        for (const auto& c : places) {
            SCOPED_TRACE(testing::Message() << "key " << key << " at " << c.x << "," << c.y);
            // Every entry on each row, shuffled differently each time.
            for (int y = 0; y < picture->h; y++) {
                Uint8* row = static_cast<Uint8*>(picture->pixels) + y * picture->pitch;
                for (int x = 0; x < 256; x++) row[x] = Uint8(x);
                std::shuffle(row, row + 256, random);
            }
            same_random_canvases(ours, sdls, random, c.clipped);
            SDL_Rect part = {Sint16(c.sx), Sint16(c.sy), Uint16(c.sw), Uint16(c.sh)};
            ASSERT_TRUE(fast_keyed_palette_copy_blit(picture, c.whole ? nullptr : &part, ours,
                                                     Sint16(c.x), Sint16(c.y)));
            SDL_Rect at = {Sint16(c.x), Sint16(c.y), 0, 0};
            SDL_BlitSurface(picture, c.whole ? nullptr : &part, sdls, &at);
            ASSERT_EQ(first_difference(ours, sdls), "");
        }
    }
    SDL_SetAlpha(picture, SDL_SRCALPHA, 255);  // alpha 255 is still opaque
    EXPECT_TRUE(fast_keyed_palette_copy_blit(picture, nullptr, ours, 0, 0));
    SDL_SetAlpha(picture, SDL_SRCALPHA, 100);
    EXPECT_FALSE(fast_keyed_palette_copy_blit(picture, nullptr, ours, 0, 0));
    SDL_SetAlpha(picture, 0, 255);
    SDL_SetColorKey(picture, 0, 0);
    EXPECT_FALSE(fast_keyed_palette_copy_blit(picture, nullptr, ours, 0, 0));
    SDL_Surface* short_palette = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 8, 0, 0, 0, 0);
    short_palette->format->palette->ncolors = 2;
    SDL_SetColorKey(short_palette, SDL_SRCCOLORKEY, 0);
    EXPECT_FALSE(fast_keyed_palette_copy_blit(short_palette, nullptr, ours, 0, 0));
    for (SDL_Surface* s : {picture, ours, sdls, short_palette}) SDL_FreeSurface(s);
}

// A picture copied into the display's format by the game's conversion is the surface
// SDL_DisplayFormat makes: its pixels (the key's and the blended ones too), flags, key,
// alpha and clip rectangle, for both byte orders, keyed, blended and clipped pictures.
TEST(DisplayFormat, TheCopyIsSdlsDisplayFormatCopy) {
    Swap_Game* game = test_game();
    ASSERT_TRUE(is_565_canvas(game));
    std::mt19937 random(29);
    const struct {
        const char* what;
        const Uint32* masks;
        Uint32 key_flags;  // 0: no key
        Uint32 alpha_flags;
        Uint8 alpha;
        bool clipped;
    } cases[] = {
        {"plain", rgb_masks, 0, 0, 255, false},
        {"BGR", bgr_masks, 0, 0, 255, false},
        {"other order", gbr_masks, 0, 0, 255, false},
        {"keyed", bgr_masks, SDL_SRCCOLORKEY, 0, 255, false},
        {"keyed, runs asked", rgb_masks, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0, 255, true},
        {"blended", bgr_masks, 0, SDL_SRCALPHA, 120, false},
        {"keyed and blended", bgr_masks, SDL_SRCCOLORKEY, SDL_SRCALPHA | SDL_RLEACCEL, 60, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SDL_Surface* picture = surface_24(53, 37, c.masks);
        fill_random(picture, random);
        const Uint32 key = SDL_MapRGB(picture->format, 255, 255, 255);
        // Some pixels the key itself.
        for (int i = 0; i < 40; i++) {
            Uint8* p =
                static_cast<Uint8*>(picture->pixels) + (i % 37) * picture->pitch + (i * 7 % 53) * 3;
            std::memset(p, 255, 3);
        }
        if (c.key_flags != 0) SDL_SetColorKey(picture, c.key_flags, key);
        if (c.alpha_flags != 0) SDL_SetAlpha(picture, c.alpha_flags, c.alpha);
        const SDL_Rect clip = {3, 4, 40, 20};
        if (c.clipped) SDL_SetClipRect(picture, &clip);
        // The game's conversion takes these pictures (not SDL's, under another name).
        SDL_Surface* probe = surface_16(picture->w, picture->h);
        EXPECT_TRUE(fast_convert_copy(picture, probe));
        SDL_FreeSurface(probe);
        SDL_Surface* ours = display_format_copy(picture);
        SDL_Surface* sdls = SDL_DisplayFormat(picture);
        ASSERT_NE(ours, nullptr);
        ASSERT_NE(sdls, nullptr);
        EXPECT_EQ(ours->flags, sdls->flags);
        EXPECT_EQ(ours->format->colorkey, sdls->format->colorkey);
        EXPECT_EQ(ours->format->alpha, sdls->format->alpha);
        EXPECT_EQ(ours->format->BitsPerPixel, sdls->format->BitsPerPixel);
        EXPECT_EQ(ours->format->Rmask, sdls->format->Rmask);
        EXPECT_EQ(ours->clip_rect.x, sdls->clip_rect.x);
        EXPECT_EQ(ours->clip_rect.y, sdls->clip_rect.y);
        EXPECT_EQ(ours->clip_rect.w, sdls->clip_rect.w);
        EXPECT_EQ(ours->clip_rect.h, sdls->clip_rect.h);
        EXPECT_EQ(first_difference(ours, sdls), "");
        for (SDL_Surface* s : {picture, ours, sdls}) SDL_FreeSurface(s);
    }
}

TEST(Flip, StretchIsSdlsStretchOnRandomCanvasesInEveryFormItTakes) {
    test_game();
    std::mt19937 random(7);
    const struct {
        int from_w, from_h, to_w, to_h;
        bool is_565;
    } cases[] = {
        {canvas_width, canvas_height, display_width, display_height, true},  // the flip
        {canvas_width, canvas_height, display_width, display_height, false},
        {641, 519, 320, 240, true},  // not exactly halves: the general step
        {17, 3, 8, 9, true},         // fewer rows than drawn
        {320, 240, 320, 240, true},
        {30, 20, 64, 50, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from_w << "x" << c.from_h << " to " << c.to_w << "x"
                                        << c.to_h << (c.is_565 ? " 565" : " 555"));
        SDL_Surface* from = surface_16(c.from_w, c.from_h, c.is_565);
        SDL_Surface* ours = surface_16(c.to_w, c.to_h, c.is_565);
        SDL_Surface* sdls = surface_16(c.to_w, c.to_h, c.is_565);
        for (int round = 0; round < 3; round++) {
            fill_random(from, random);
            ASSERT_TRUE(fast_stretch(from, ours));
            ASSERT_EQ(SDL_SoftStretch(from, nullptr, sdls, nullptr), 0);
            ASSERT_EQ(first_difference(ours, sdls), "");
        }
        for (SDL_Surface* s : {from, ours, sdls}) SDL_FreeSurface(s);
    }
    // Rows that start off a word boundary (surfaces made over the caller's pixels): the
    // halving takes whole words only where both rows allow them.
    std::vector<Uint32> from_words(1024), to_words(1024);
    for (const int from_off : {0, 1}) {
        for (const int to_off : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "off by " << from_off << " and " << to_off);
            Uint16* from_pixels = reinterpret_cast<Uint16*>(from_words.data()) + from_off;
            Uint16* to_pixels = reinterpret_cast<Uint16*>(to_words.data()) + to_off;
            const int w = 2 * 37, h = 6;  // odd display rows: both ends take single pixels
            SDL_Surface* from = SDL_CreateRGBSurfaceFrom(from_pixels, w, h, 16, 2 * w + 2, 0xf800,
                                                         0x07e0, 0x001f, 0);
            SDL_Surface* ours = SDL_CreateRGBSurfaceFrom(to_pixels, w / 2, h / 2, 16, w + 2, 0xf800,
                                                         0x07e0, 0x001f, 0);
            SDL_Surface* sdls = surface_16(w / 2, h / 2);
            fill_random(from, random);
            ASSERT_TRUE(fast_stretch(from, ours));
            ASSERT_EQ(SDL_SoftStretch(from, nullptr, sdls, nullptr), 0);
            ASSERT_EQ(first_difference(ours, sdls), "");
            for (SDL_Surface* s : {from, ours, sdls}) SDL_FreeSurface(s);
        }
    }
    // Other depths are left to SDL.
    SDL_Surface* deep = SDL_CreateRGBSurface(SDL_SWSURFACE, 64, 52, 32, 0xff0000, 0xff00, 0xff, 0);
    SDL_Surface* shallow =
        SDL_CreateRGBSurface(SDL_SWSURFACE, 32, 24, 32, 0xff0000, 0xff00, 0xff, 0);
    EXPECT_FALSE(fast_stretch(deep, shallow));
    SDL_FreeSurface(deep);
    SDL_FreeSurface(shallow);
}

TEST(Flip, TheGamesFlipShowsWhatSdlsStretchShows) {
    Swap_Game* game = test_game();
    std::mt19937 random(9);
    SDL_Surface* expected = copy_of(game->video_surface);
    for (int round = 0; round < 3; round++) {
        fill_random(game->canvas, random);
        game->flip_screen();
        SDL_SoftStretch(game->canvas, nullptr, expected, nullptr);
        ASSERT_EQ(first_difference(game->video_surface, expected), "");
    }
    SDL_FreeSurface(expected);
}

TEST(Copy, OpaquePicturesOfTheCanvasFormatCopyAsSdlCopiesThem) {
    test_game();
    std::mt19937 random(11);
    SDL_Surface* picture = surface_16(70, 50);
    SDL_Surface* ours = surface_16(canvas_width, canvas_height);
    SDL_Surface* sdls = surface_16(canvas_width, canvas_height);
    SDL_SetAlpha(picture, SDL_SRCALPHA, 255);  // alpha 255 is still a plain copy
    const Place cases[] = {
        {0, 0, 0, 0, 10, 20, true, false},       {0, 0, 0, 0, -30, 500, true, false},
        {0, 0, 0, 0, 600, -10, true, true},      {10, 5, 30, 20, 100, 100, false, false},
        {-5, -8, 30, 20, 3, 4, false, false},    {60, 40, 30, 20, 630, 510, false, false},
        {20, 10, 200, 200, 95, 85, false, true}, {0, 0, 0, 9, 50, 50, false, false},
    };
    blit_at_places_like_sdl(fast_copy_blit, picture, ours, sdls, random, cases);
    // Keyed, blended or differently made pictures are left to SDL.
    SDL_Surface* other = surface_16(8, 8, false);
    EXPECT_FALSE(fast_copy_blit(other, nullptr, ours, 0, 0));
    SDL_SetAlpha(picture, SDL_SRCALPHA, 200);
    EXPECT_FALSE(fast_copy_blit(picture, nullptr, ours, 0, 0));
    SDL_SetAlpha(picture, 0, 255);
    SDL_SetColorKey(picture, SDL_SRCCOLORKEY, 0);
    EXPECT_FALSE(fast_copy_blit(picture, nullptr, ours, 0, 0));
    for (SDL_Surface* s : {picture, ours, sdls, other}) SDL_FreeSurface(s);
}

}  // namespace
