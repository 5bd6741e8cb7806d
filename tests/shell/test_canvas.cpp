// tests/shell/test_canvas.cpp: drawing onto the canvas, the flip onto the display, the
// backup, the guards and text, read back pixel by pixel. Main thread and two drawers.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "build_paths.h"
#include "shell/display.h"
#include "shell/swap_game.h"
#include "support/test_game.h"

namespace {

const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255}, black{0, 0, 0},
    yellow{255, 255, 0};

struct Box {
    int left, top, right, bottom;  // inclusive; left > right when nothing was found
};

// The part of a canvas box a flip shows, as the canvas pixels that bound it: the game's
// blits set only those.
Box seen_part(const Box& b) {
    return {b.left + (b.left & 1), first_seen_row(b.top), b.right - (b.right & 1),
            last_seen_row(b.bottom)};
}

// The bounding box of every canvas pixel a flip shows that differs from the backround
// colour.
Box changed_area(SDL_Surface* canvas, Rgb backround) {
    Box box{canvas->w, canvas->h, -1, -1};
    const Rgb bg = to_565(backround);
    for (int y = 0; y < canvas->h; y++)
        for (int x = 0; x < canvas->w; x++)
            if (canvas_pixel_seen(x, y) && !(pixel_at(canvas, x, y) == bg)) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

bool area_has(SDL_Surface* s, int x0, int y0, int w, int h, Rgb c) {
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++)
            if (pixel_at(s, x, y) == to_565(c)) return true;
    return false;
}

class Canvas : public ::testing::Test {
protected:
    void SetUp() override {
        game = test_game();
        ASSERT_NE(game->canvas, nullptr);
        fill_surface(game->canvas, white);
    }
    Swap_Game* game = nullptr;
};

TEST_F(Canvas, HasTheDisplaysSizeTwiceOverAndItsFormat) {
    EXPECT_EQ(game->video_surface->w, display_width);
    EXPECT_EQ(game->video_surface->h, display_height);
    EXPECT_EQ(game->canvas->w, canvas_width);
    EXPECT_EQ(game->canvas->h, canvas_height);
    SDL_PixelFormat* c = game->canvas->format;
    SDL_PixelFormat* d = game->video_surface->format;
    EXPECT_EQ(c->BitsPerPixel, d->BitsPerPixel);
    EXPECT_EQ(c->Rmask, d->Rmask);
    EXPECT_EQ(c->Gmask, d->Gmask);
    EXPECT_EQ(c->Bmask, d->Bmask);
}

TEST_F(Canvas, SourceRectangleSelectsWhatIsDrawn) {
    // Left half red, right half blue.
    SDL_Surface* picture = make_solid_picture(20, 10, red);
    SDL_Rect right = {10, 0, 10, 10};
    SDL_FillRect(picture, &right, SDL_MapRGB(picture->format, 0, 0, 255));

    struct Case {
        int sx, sy, sw, sh;
        Box expected;  // canvas area changed
        Rgb first;     // colour at the area's top-left corner
    };
    const Case cases[] = {
        {0, 0, 0, 0, {100, 50, 119, 59}, red},      // all zero: the whole picture
        {10, 0, 10, 10, {100, 50, 109, 59}, blue},  // only the right half, placed at (x, y)
        {0, 0, 0, 20, {640, 520, -1, -1}, white},   // zero width: nothing at all
        {0, 0, 5, 0, {640, 520, -1, -1}, white},    // zero height: nothing at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sx << "," << c.sy << "," << c.sw << "," << c.sh);
        fill_surface(game->canvas, white);
        game->draw_noflip(100, 50, picture, c.sx, c.sy, c.sw, c.sh);
        Box got = changed_area(game->canvas, white);
        const Box expected =
            c.expected.left <= c.expected.right ? seen_part(c.expected) : c.expected;
        EXPECT_EQ(got.left, expected.left);
        EXPECT_EQ(got.top, expected.top);
        EXPECT_EQ(got.right, expected.right);
        EXPECT_EQ(got.bottom, expected.bottom);
        if (got.right >= 0) {
            EXPECT_EQ(pixel_at(game->canvas, got.left, got.top), to_565(c.first));
        }
    }
    SDL_FreeSurface(picture);
}

TEST_F(Canvas, PicturesAreClippedAtTheCanvasEdges) {
    SDL_Surface* picture = make_solid_picture(40, 40, red);
    game->draw_noflip(-20, canvas_height - 20, picture, 0, 0, 0, 0);
    EXPECT_EQ(pixel_at(game->canvas, 0, last_seen_row(canvas_height - 1)), to_565(red));
    EXPECT_EQ(pixel_at(game->canvas, 19, canvas_height - 20), to_565(red));
    EXPECT_EQ(pixel_at(game->canvas, 20, canvas_height - 1), to_565(white));
    SDL_FreeSurface(picture);
}

TEST_F(Canvas, OnlyAFlipUpdatesTheDisplayEvenWithoutAPicture) {
    game->flip_screen();
    SDL_Surface* picture = make_solid_picture(canvas_width, canvas_height, green);
    game->draw_noflip(0, 0, picture, 0, 0, 0, 0);
    EXPECT_EQ(pixel_at(game->video_surface, 160, 120), to_565(white));
    game->draw(0, 0, nullptr, 0, 0, 0, 0);
    EXPECT_EQ(pixel_at(game->video_surface, 160, 120), to_565(green));
    SDL_FreeSurface(picture);
}

TEST_F(Canvas, FlipShowsEveryOtherColumnAndTheStretchedRows) {
    // Every canvas pixel names its row (red and green) and its column's low bits (blue).
    SDL_Surface* canvas = game->canvas;
    SDL_LockSurface(canvas);
    for (int y = 0; y < canvas->h; y++)
        for (int x = 0; x < canvas->w; x++) {
            Uint16* p =
                reinterpret_cast<Uint16*>(static_cast<Uint8*>(canvas->pixels) + y * canvas->pitch) +
                x;
            *p = static_cast<Uint16>(
                SDL_MapRGB(canvas->format, (y & 31) << 3, ((y >> 5) & 63) << 2, (x & 31) << 3));
        }
    SDL_UnlockSurface(canvas);
    ASSERT_EQ(canvas->format->BytesPerPixel, 2);

    game->flip_screen();
    for (int y = 0; y < display_height; y++)
        for (int x = 0; x < display_width; x++) {
            Rgb shown = pixel_at(game->video_surface, x, y);
            Rgb source = pixel_at(canvas, 2 * x, canvas_y_shown(y));
            if (!(shown == source)) {
                ADD_FAILURE() << "display (" << x << "," << y << ") is not canvas (" << 2 * x << ","
                              << canvas_y_shown(y) << ")";
                return;
            }
        }
}

TEST_F(Canvas, BackupAndRestoreGiveTheCanvasBack) {
    SDL_Surface* stripe = make_solid_picture(canvas_width, 10, blue);
    game->draw_noflip(0, 200, stripe, 0, 0, 0, 0);
    game->backup_screen();
    ASSERT_NE(game->backup_canvas, nullptr);
    SDL_Surface* overlay = make_solid_picture(300, 300, red);
    game->draw_noflip(100, 100, overlay, 0, 0, 0, 0);
    ASSERT_EQ(pixel_at(game->canvas, 150, 205), to_565(red));

    game->unbackup_screen();
    EXPECT_EQ(pixel_at(game->canvas, 150, 205), to_565(blue));
    EXPECT_EQ(pixel_at(game->canvas, 150, 150), to_565(white));
    EXPECT_EQ(changed_area(game->canvas, white).top, first_seen_row(200));
    EXPECT_EQ(changed_area(game->canvas, white).bottom, last_seen_row(209));

    // The backup is made once and kept, and restoring twice changes nothing more.
    SDL_Surface* kept = game->backup_canvas;
    game->backup_screen();
    game->unbackup_screen();
    EXPECT_EQ(game->backup_canvas, kept);
    EXPECT_EQ(pixel_at(game->canvas, 150, 205), to_565(blue));
    SDL_FreeSurface(stripe);
    SDL_FreeSurface(overlay);
}

// Every pixel a different-looking 16-bit value, so that anything out of place shows.
void fill_with_many_values(SDL_Surface* s) {
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; y++) {
        Uint16* row = reinterpret_cast<Uint16*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; x++) row[x] = static_cast<Uint16>(y * 331 + x * 7919);
    }
    SDL_UnlockSurface(s);
}

SDL_Surface* copy_of(SDL_Surface* s) { return SDL_ConvertSurface(s, s->format, SDL_SWSURFACE); }

// Two canvases alike on every pixel a flip shows.
bool same_seen_pixels(SDL_Surface* a, SDL_Surface* b) {
    if (a->w != canvas_width || b->w != canvas_width || a->h != canvas_height ||
        b->h != canvas_height)
        return false;
    const int bytes = a->format->BytesPerPixel;
    for (int n = 0; n < display_height; n++) {
        const int y = canvas_y_shown(n);
        const Uint8* p = static_cast<const Uint8*>(a->pixels) + y * a->pitch;
        const Uint8* q = static_cast<const Uint8*>(b->pixels) + y * b->pitch;
        for (int m = 0; m < display_width; m++) {
            const int at = canvas_x_shown(m) * bytes;
            if (std::memcmp(p + at, q + at, bytes) != 0) return false;
        }
    }
    return true;
}

TEST_F(Canvas, RectangleBackupsPutBackTheirRectanglesEvenOverlappingOrOffTheEdge) {
    fill_with_many_values(game->canvas);
    SDL_Surface* before = copy_of(game->canvas);
    const SDL_Rect areas[] = {{100, 100, 60, 40}, {130, 120, 60, 40}, {-20, 500, 50, 40},
                              {620, -10, 40, 30}, {700, 10, 5, 5},    {200, 200, 0, 9}};
    // All saved before anything is drawn over them, as the animator does.
    for (const SDL_Rect& a : areas) game->backup_rect(a);
    SDL_Surface* cover = make_solid_picture(60, 40, red);
    for (const SDL_Rect& a : areas) game->draw_noflip(a.x, a.y, cover, 0, 0, a.w, a.h);
    SDL_Surface* outside = make_solid_picture(10, 10, blue);
    game->draw_noflip(300, 300, outside, 0, 0, 0, 0);
    ASSERT_EQ(pixel_at(game->canvas, 150, first_seen_row(130)), to_565(red));
    ASSERT_EQ(pixel_at(game->canvas, 0, last_seen_row(519)), to_565(red));

    // Put back in another order than saved: each pixel holds what it held at the save.
    for (const int i : {1, 4, 0, 3, 2, 5}) game->unbackup_rect(areas[i]);
    SDL_Surface* expected = copy_of(before);
    SDL_Rect at = {300, 300, 0, 0};
    SDL_BlitSurface(outside, nullptr, expected, &at);
    EXPECT_TRUE(same_seen_pixels(game->canvas, expected));
    for (SDL_Surface* s : {before, cover, outside, expected}) SDL_FreeSurface(s);
}

// A keyed picture with a palette and per-surface alpha: every palette component over every
// canvas field value, at every alpha SDL blends with, keyed pixels left alone.
TEST_F(Canvas, PalettedPicturesWithAlphaBlendExactlyAsSdlBlendsThem) {
    SDL_Surface* picture = SDL_CreateRGBSurface(SDL_SWSURFACE, 256, 64, 8, 0, 0, 0, 0);
    SDL_Color palette[256];
    for (int i = 0; i < 256; i++)  // each channel takes all 256 values
        palette[i] = {Uint8(i), Uint8(255 - i), Uint8((i * 7) & 255), 0};
    SDL_SetColors(picture, palette, 0, 256);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 256; x++)
            static_cast<Uint8*>(picture->pixels)[y * picture->pitch + x] = x;
    // Beneath: each row one value of every field (red and blue 5 bits, green 6).
    auto paint_beneath = [](SDL_Surface* s, int left, int top) {
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 256; x++) {
                if (left + x < 0 || left + x >= s->w || top + y < 0 || top + y >= s->h) continue;
                const Uint16 v = static_cast<Uint16>(((y & 31) << 11) | (y << 5) | ((63 - y) & 31));
                reinterpret_cast<Uint16*>(static_cast<Uint8*>(s->pixels) +
                                          (top + y) * s->pitch)[left + x] = v;
            }
    };
    ASSERT_EQ(game->canvas->format->Rmask, 0xf800u);
    SDL_Surface* expected = copy_of(game->canvas);
    const struct { int x, y; } places[] = {{100, 100}, {-30, 490}, {600, -20}};
    int checked = 0;
    for (int alpha = 0; alpha < 255; alpha++) {
        SCOPED_TRACE(alpha);
        SDL_SetAlpha(picture, SDL_SRCALPHA, static_cast<Uint8>(alpha));
        for (const Uint32 key : {255u, 0u}) {  // each index is drawn under one of the keys
            SDL_SetColorKey(picture, SDL_SRCCOLORKEY, key);
            for (const auto& p : places) {
                fill_with_many_values(game->canvas);
                paint_beneath(game->canvas, p.x, p.y);
                fill_with_many_values(expected);
                paint_beneath(expected, p.x, p.y);
                game->draw_noflip(p.x, p.y, picture, 0, 0, 0, 0);
                SDL_Rect at = {static_cast<Sint16>(p.x), static_cast<Sint16>(p.y), 0, 0};
                SDL_BlitSurface(picture, nullptr, expected, &at);
                ASSERT_TRUE(same_seen_pixels(game->canvas, expected)) << p.x << "," << p.y;
                checked++;
            }
        }
    }
    EXPECT_EQ(checked, 255 * 2 * 3);

    // The same picture in 24 bits blends alike: a banner written with a palette looks the same.
    SDL_SetAlpha(picture, SDL_SRCALPHA, 150);
    SDL_SetColorKey(picture, SDL_SRCCOLORKEY, 255);
    SDL_Surface* deep = SDL_CreateRGBSurface(SDL_SWSURFACE, 256, 64, 24, 0xff0000, 0xff00, 0xff, 0);
    SDL_SetAlpha(picture, 0, 255);
    SDL_SetColorKey(picture, 0, 0);
    SDL_BlitSurface(picture, nullptr, deep, nullptr);
    SDL_SetColorKey(deep, SDL_SRCCOLORKEY,
                    SDL_MapRGB(deep->format, palette[255].r, palette[255].g, palette[255].b));
    SDL_SetAlpha(deep, SDL_SRCALPHA, 150);
    SDL_SetColorKey(picture, SDL_SRCCOLORKEY, 255);
    SDL_SetAlpha(picture, SDL_SRCALPHA, 150);
    fill_with_many_values(game->canvas);
    paint_beneath(game->canvas, 100, 100);
    fill_with_many_values(expected);
    paint_beneath(expected, 100, 100);
    game->draw_noflip(100, 100, picture, 0, 0, 0, 0);
    SDL_Rect at = {100, 100, 0, 0};
    SDL_BlitSurface(deep, nullptr, expected, &at);
    EXPECT_TRUE(same_seen_pixels(game->canvas, expected));
    for (SDL_Surface* s : {picture, deep, expected}) SDL_FreeSurface(s);
}

TEST_F(Canvas, TwoThreadsDrawingAndFlippingTogetherLeaveAConsistentCanvas) {
    SDL_Surface* left = make_solid_picture(canvas_width / 2, canvas_height, red);
    SDL_Surface* right = make_solid_picture(canvas_width / 2, canvas_height, blue);
    auto drawer = [this](SDL_Surface* picture, int x) {
        for (int i = 0; i < 200; i++) {
            game->draw_noflip(x, 0, picture, 0, 0, 0, 0);
            if (i % 10 == 0) game->flip_screen();
            if (i % 50 == 0) {
                game->backup_screen();
                game->unbackup_screen();
            }
        }
    };
    std::thread a(drawer, left, 0);
    std::thread b(drawer, right, canvas_width / 2);
    a.join();
    b.join();
    game->flip_screen();
    EXPECT_EQ(pixel_at(game->canvas, 0, 0), to_565(red));
    // The last pixel the display shows: the canvas's last row is one it leaves out.
    EXPECT_EQ(pixel_at(game->canvas, canvas_x_shown(display_width - 1),
                       canvas_y_shown(display_height - 1)),
              to_565(blue));
    EXPECT_EQ(pixel_at(game->video_surface, 0, 0), to_565(red));
    EXPECT_EQ(pixel_at(game->video_surface, display_width - 1, display_height - 1), to_565(blue));
    SDL_FreeSurface(left);
    SDL_FreeSurface(right);
}

TEST_F(Canvas, HeldCanvasKeepsTheOtherThreadsDrawingOffUntilReleased) {
    SDL_Surface* picture = make_solid_picture(10, 10, red);
    std::atomic<bool> drawn{false};
    game->hold_canvas();
    // The holder may still draw and flip.
    game->draw(0, 0, picture, 0, 0, 0, 0);
    std::thread other([&] {
        game->draw_noflip(100, 100, picture, 0, 0, 0, 0);
        drawn = true;
    });
    SDL_Delay(50);
    EXPECT_FALSE(drawn);
    const int seen_y = first_seen_row(100);
    EXPECT_EQ(pixel_at(game->canvas, 100, seen_y), to_565(white));
    game->release_canvas();
    other.join();
    EXPECT_EQ(pixel_at(game->canvas, 100, seen_y), to_565(red));
    EXPECT_EQ(pixel_at(game->canvas, 0, 0), to_565(red));
    SDL_FreeSurface(picture);
}

// Text needs the font of the run directory.
class Text : public Canvas {
protected:
    void SetUp() override {
        Canvas::SetUp();
        SDL_Surface* probe = game->make_text("x", 16, 0, 0, 0);
        ASSERT_NE(probe, nullptr) << "graphics/fonts/arialbd.ttf must open in the run directory";
        SDL_FreeSurface(probe);
    }
};

TEST_F(Text, EachSizeOpensOnceAndOnlySizesWithASlotExist) {
    SDL_Surface* first = game->make_text("Round1", 23, 0, 0, 0);
    ASSERT_NE(first, nullptr);
    TTF_Font* opened = game->fonts[23];
    ASSERT_NE(opened, nullptr);
    SDL_Surface* second = game->make_text("Round2", 23, 0, 0, 0);
    EXPECT_EQ(game->fonts[23], opened);
    SDL_FreeSurface(first);
    SDL_FreeSurface(second);

    for (int size : {-1, font_slots, 1000}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(game->make_text("7", size, 0, 0, 0), nullptr);
        game->draw_text_noflip(100, 100, "7", size, false, false, 0, 0, 0);
        EXPECT_EQ(changed_area(game->canvas, white).right, -1);
    }
}

TEST_F(Text, MadeTextHasTheColourAsked) {
    SDL_Surface* text = game->make_text("H", 40, 0x1ff, 0, 0x100 + 200);  // low 8 bits count
    ASSERT_NE(text, nullptr);
    bool found = false;
    for (int y = 0; y < text->h && !found; y++)
        for (int x = 0; x < text->w && !found; x++)
            found = pixel_at(text, x, y) == Rgb{255, 0, 200};
    EXPECT_TRUE(found);
    SDL_FreeSurface(text);
}

TEST_F(Text, PlacementAndBoxes) {
    SDL_Surface* probe = game->make_text("+120", 32, 0, 0, 0);
    ASSERT_NE(probe, nullptr);
    const int w = probe->w, h = probe->h;
    SDL_FreeSurface(probe);

    struct Case {
        bool centre_x, centre_y;
        int r, g, b;
        int left, top;  // expected top-left corner of the text's rectangle
        bool boxed;
        Rgb box;
    };
    const Case cases[] = {
        {true, true, 0, 255, 0, 300 - w / 2, 200 - h / 2, true, green},
        {false, false, 0, 255, 0, 300, 200, true, green},
        {true, false, 255, 0, 0, 300 - w / 2, 200, true, red},
        {false, true, -1, -1, 0, 300, 200 - h / 2, true, yellow},
        {true, true, -1, -1, -1, 300 - w / 2, 200 - h / 2, false, white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.centre_x << c.centre_y << " " << c.r << "," << c.g << "," << c.b);
        fill_surface(game->canvas, white);
        game->draw_text_noflip(300, 200, "+120", 32, c.centre_x, c.centre_y, c.r, c.g, c.b);
        Box got = changed_area(game->canvas, white);
        if (c.boxed) {
            // The box fills the text's rectangle exactly, as far as the display shows it.
            const Box expected = seen_part({c.left, c.top, c.left + w - 1, c.top + h - 1});
            EXPECT_EQ(got.left, expected.left);
            EXPECT_EQ(got.top, expected.top);
            EXPECT_EQ(got.right, expected.right);
            EXPECT_EQ(got.bottom, expected.bottom);
            EXPECT_TRUE(area_has(game->canvas, c.left, c.top, w, h, c.box));
        } else {
            // Bare text lies within the rectangle and leaves the backround showing.
            EXPECT_GE(got.left, c.left);
            EXPECT_GE(got.top, c.top);
            EXPECT_LE(got.right, c.left + w - 1);
            EXPECT_LE(got.bottom, c.top + h - 1);
            EXPECT_TRUE(area_has(game->canvas, c.left, c.top, w, h, white));
        }
        // The text itself is black whatever the box colour.
        EXPECT_TRUE(area_has(game->canvas, c.left, c.top, w, h, black));
        for (Rgb other : {red, green, yellow})
            if (!(c.boxed && other == c.box)) {
                EXPECT_FALSE(area_has(game->canvas, c.left, c.top, w, h, other));
            }
    }
}

TEST_F(Text, ABoxHidesTheTextBeneathItBareTextDoesNot) {
    game->draw_text_noflip(100, 100, "888", 40, false, false, -1, -1, -1);
    game->draw_text_noflip(100, 100, "1", 40, false, false, 255, 255, 203);
    SDL_Surface* one = game->make_text("1", 40, 0, 0, 0);
    SDL_Surface* eights = game->make_text("888", 40, 0, 0, 0);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(eights, nullptr);
    // Inside the "1" box only the "1" shows; beyond it the rest of "888" stays.
    int black_in_box = 0;
    for (int y = 100; y < 100 + one->h; y++)
        for (int x = 100; x < 100 + one->w; x++)
            if (pixel_at(game->canvas, x, y) == to_565(black)) black_in_box++;
    int black_in_one = 0;
    for (int y = 0; y < one->h; y++)
        for (int x = 0; x < one->w; x++)
            if (pixel_at(one, x, y) == black) black_in_one++;
    EXPECT_EQ(black_in_box, black_in_one);
    EXPECT_TRUE(area_has(game->canvas, 100 + one->w, 100, eights->w - one->w, eights->h, black));

    // Without a box the two texts mix: more black than either alone.
    fill_surface(game->canvas, white);
    game->draw_text_noflip(100, 100, "888", 40, false, false, -1, -1, -1);
    game->draw_text_noflip(100, 100, "1", 40, false, false, -1, -1, -1);
    int black_mixed = 0;
    for (int y = 100; y < 100 + one->h; y++)
        for (int x = 100; x < 100 + one->w; x++)
            if (pixel_at(game->canvas, x, y) == to_565(black)) black_mixed++;
    EXPECT_GT(black_mixed, black_in_one);
    SDL_FreeSurface(one);
    SDL_FreeSurface(eights);
}

TEST_F(Text, DrawTextFlips) {
    game->flip_screen();
    game->draw_text(320, 260, "Round", 40, true, true, 0, 0, 255);
    EXPECT_EQ(pixel_at(game->video_surface, 160, 121),
              pixel_at(game->canvas, 320, canvas_y_shown(121)));
    EXPECT_TRUE(area_has(game->video_surface, 140, 110, 40, 20, blue));
}

// The text font's design, read from the glyph table the build draws it from: each glyph
// 3 by 5 cells, each cell a block of canvas pixels whose size depends on the point size.
struct Font_Design {
    std::map<int, std::pair<int, int>> cells;         // point size: columns, rows of a cell
    std::map<char, std::vector<std::string>> glyphs;  // '#' ink, '.' paper, top row first
};

Font_Design read_font_design() {
    Font_Design design;
    std::ifstream table(std::string(vorlix_source_dir) + "/tools/font/glyphs.txt");
    std::string line;
    std::vector<std::string>* glyph = nullptr;
    while (std::getline(table, line)) {
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first == "#") continue;
        if (first == "cell") {
            int size = 0, columns = 0, rows = 0;
            words >> size >> columns >> rows;
            design.cells[size] = {columns, rows};
        } else if (first == "glyph") {
            std::string which;
            words >> which;
            glyph = which.size() == 1  ? &design.glyphs[which[0]]
                    : which == "space" ? &design.glyphs[' ']
                                       : nullptr;
        } else if (glyph != nullptr) {
            glyph->push_back(first);
        }
    }
    return design;
}

constexpr int glyph_columns = 3, glyph_rows = 5;

// Where a text drawn at (left, top) puts its ink, by the design: each character takes
// four cells' width, its three cells of ink half a cell in; the ink stands on the
// baseline, a point size below the top.
struct Designed_Text {
    const Font_Design& design;
    std::string text;
    int size, left, top;

    int cell_w() const { return design.cells.at(size).first; }
    int cell_h() const { return design.cells.at(size).second; }
    int advance() const { return (glyph_columns + 1) * cell_w(); }
    int ink_top() const { return top + size - glyph_rows * cell_h(); }
    // The character and cell at a canvas point, or false outside every ink cell's place.
    bool cell_at(int x, int y, std::size_t* index, int* column, int* row) const {
        const int dx = x - left, dy = y - ink_top();
        if (dx < 0 || dy < 0 || dy >= glyph_rows * cell_h()) return false;
        *index = static_cast<std::size_t>(dx / advance());
        const int in = dx % advance() - cell_w() / 2;
        if (*index >= text.size() || in < 0 || in >= glyph_columns * cell_w()) return false;
        *column = in / cell_w();
        *row = dy / cell_h();
        return true;
    }
    bool ink_at(int x, int y) const {
        std::size_t i = 0;
        int column = 0, row = 0;
        return cell_at(x, y, &i, &column, &row) &&
               design.glyphs.at(text[i])[static_cast<std::size_t>(row)][column] == '#';
    }
};

// The display after the game's text path draws a text at (left, top) and flips: '#' for
// black, '.' for anything else.
std::vector<std::string> displayed_text(Swap_Game* game, const char* text, int size, int left,
                                        int top) {
    fill_surface(game->canvas, white);
    game->draw_text_noflip(left, top, text, size, false, false, -1, -1, -1);
    game->flip_screen();
    SDL_Surface* display = game->video_surface;
    const Uint16 black_pixel = static_cast<Uint16>(SDL_MapRGB(display->format, 0, 0, 0));
    std::vector<std::string> rows;
    for (int y = 0; y < display_height; y++) {
        const Uint16* pixels = reinterpret_cast<const Uint16*>(
            static_cast<const Uint8*>(display->pixels) + y * display->pitch);
        std::string row;
        for (int x = 0; x < display_width; x++) row += pixels[x] == black_pixel ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// Every text the game draws, at its size: the score box, the loading percentage, the
// final score, the points a line earns, the round banner; each with every digit.
struct Text_Kind {
    const char* what;
    int size;
    const char* text;
};
const Text_Kind text_kinds[] = {
    {"score box", 16, "1234567890"},         {"percentage", 16, "1234567890%"},
    {"final score", 30, "1234567890"},       {"points", 32, "+1234567890"},
    {"round banner", 40, "Round1234567890"},
};

// Whatever column parity and row of the flip's 13-row pattern a text lands on, the
// display shows each of its glyphs cell for cell as designed: every cell of ink and of
// paper keeps at least one seen pixel, and each seen pixel has its cell's colour.
TEST_F(Text, EveryTextShowsItsGlyphsCellForCellOnTheDisplay) {
    const Font_Design design = read_font_design();
    ASSERT_FALSE(design.glyphs.empty()) << "the glyph table must be readable";
    for (const Text_Kind& kind : text_kinds) {
        SCOPED_TRACE(kind.what);
        ASSERT_EQ(design.cells.count(kind.size), 1u) << "no cell size for " << kind.size;
        const std::string text = kind.text;
        for (char c : text) ASSERT_EQ(design.glyphs.count(c), 1u) << "no glyph for " << c;

        // The text's surface has the design's size: its characters' advances, and the
        // point size plus the baseline row.
        SDL_Surface* made = game->make_text(kind.text, kind.size, 0, 0, 0);
        ASSERT_NE(made, nullptr);
        const int advance = (glyph_columns + 1) * design.cells.at(kind.size).first;
        EXPECT_EQ(made->w, advance * static_cast<int>(text.size()));
        EXPECT_EQ(made->h, kind.size + 1);
        SDL_FreeSurface(made);

        for (int left : {60, 61})
            for (int top = 200; top < 213; top++) {
                const Designed_Text designed{design, text, kind.size, left, top};
                const std::vector<std::string> shown =
                    displayed_text(game, kind.text, kind.size, left, top);
                // Which display pixels each cell got: none would be a stroke or gap lost.
                std::map<std::tuple<std::size_t, int, int>, int> seen_in_cell;
                int wrong = 0;
                std::string first_wrong;
                for (int y = 0; y < display_height; y++)
                    for (int x = 0; x < display_width; x++) {
                        const int cx = canvas_x_shown(x), cy = canvas_y_shown(y);
                        std::size_t i = 0;
                        int column = 0, row = 0;
                        if (designed.cell_at(cx, cy, &i, &column, &row))
                            seen_in_cell[{i, column, row}]++;
                        const bool ink = shown[static_cast<std::size_t>(y)][x] == '#';
                        if (ink != designed.ink_at(cx, cy) && wrong++ == 0)
                            first_wrong = "display (" + std::to_string(x) + ", " +
                                          std::to_string(y) + ") shows " + (ink ? "ink" : "paper");
                    }
                EXPECT_EQ(wrong, 0) << "drawn at (" << left << ", " << top << "): " << wrong
                                    << " pixels differ from the design, first " << first_wrong;
                for (std::size_t i = 0; i < text.size(); i++)
                    for (int row = 0; row < glyph_rows; row++)
                        for (int column = 0; column < glyph_columns; column++)
                            EXPECT_GT((seen_in_cell[{i, column, row}]), 0)
                                << "'" << text[i] << "' drawn at (" << left << ", " << top
                                << ") loses its cell " << column << ", " << row;
            }
    }
}

// And the ten digits look different from each other on the display at every size, as
// the player sees them, wherever they land.
TEST_F(Text, TheTenDigitsStayDistinctOnTheDisplay) {
    for (int size : {16, 30, 32, 40})
        for (int left : {100, 101})
            for (int top = 200; top < 213; top++) {
                std::vector<std::vector<std::string>> shown;
                for (char d = '0'; d <= '9'; d++) {
                    const char text[] = {d, '\0'};
                    shown.push_back(displayed_text(game, text, size, left, top));
                }
                for (int a = 0; a < 10; a++)
                    for (int b = a + 1; b < 10; b++)
                        EXPECT_NE(shown[a], shown[b])
                            << a << " and " << b << " look alike at size " << size << ", drawn at ("
                            << left << ", " << top << ")";
            }
}

}  // namespace
