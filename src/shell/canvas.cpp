// shell/canvas.cpp: the 640x520 canvas, its guards, its backup, the flip and text.
// Threads: main and animator threads both draw; every blit and flip takes the guards.
#include <algorithm>
#include <mutex>

#include "assets/checks.h"
#include "assets/loading.h"
#include "shell/display.h"
#include "shell/fast_blits.h"
#include "shell/globals.h"
#include "shell/swap_game.h"

namespace {

const char font_path[] = "graphics/fonts/arialbd.ttf";

// Sizes whose font was refused. Read and written under text_busy.
bool refused_font_sizes[font_slots] = {};

// The font system shares its caches between calls, and the score texts of the animator
// may render while the main thread draws text: one text operation at a time.
std::mutex text_busy;

SDL_Surface* make_surface_like(SDL_Surface* model, Uint32 flags, int w, int h) {
    SDL_PixelFormat* f = model->format;
    return SDL_CreateRGBSurface(flags, w, h, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask,
                                f->Amask);
}

// The backup is made on first use and kept; null while it cannot be made. Made under
// the blit guard, since either drawing thread may be first to ask for it.
SDL_Surface* backup_of(Swap_Game& game) {
    std::lock_guard<std::recursive_mutex> guard(game.blit_busy);
    if (game.backup_canvas == nullptr) {
        game.backup_canvas = make_surface_like(game.canvas, SDL_HWSURFACE | SDL_SRCCOLORKEY,
                                               game.canvas->w, game.canvas->h);
        if (game.backup_canvas != nullptr)
            SDL_SetAlpha(game.backup_canvas, SDL_SRCALPHA | SDL_RLEACCEL, 255);
    }
    return game.backup_canvas;
}

SDL_Color colour_of(int red, int green, int blue) {
    SDL_Color c;
    c.r = static_cast<Uint8>(red & 255);
    c.g = static_cast<Uint8>(green & 255);
    c.b = static_cast<Uint8>(blue & 255);
    c.unused = 0;
    return c;
}

}  // namespace

int Swap_Game::guarded_blit(SDL_Surface* src, SDL_Rect* src_rect, SDL_Surface* dst,
                            SDL_Rect* dst_rect) {
    std::lock_guard<std::recursive_mutex> guard(blit_busy);
    return SDL_UpperBlit(src, src_rect, dst, dst_rect);
}

void Swap_Game::hold_canvas() { blit_busy.lock(); }

void Swap_Game::release_canvas() { blit_busy.unlock(); }

void Swap_Game::draw_noflip(int x, int y, SDL_Surface* picture, int sx, int sy, int sw, int sh) {
    if (picture == nullptr || canvas == nullptr) return;
    SDL_Rect dst;
    dst.x = static_cast<Sint16>(x);
    dst.y = static_cast<Sint16>(y);
    dst.w = 0;
    dst.h = 0;
    const bool whole = sx == 0 && sy == 0 && sw == 0 && sh == 0;
    // A rectangle with a zero side but another value set is taken as given: it draws nothing.
    SDL_Rect src;
    src.x = static_cast<Sint16>(sx);
    src.y = static_cast<Sint16>(sy);
    src.w = static_cast<Uint16>(sw);
    src.h = static_cast<Uint16>(sh);
    SDL_Rect* part = whole ? nullptr : &src;

    std::lock_guard<std::recursive_mutex> guard(blit_busy);
    if (!sdl_drawing_only.load(std::memory_order_relaxed)) {
        // The same pixels as SDL's blit where the display shows them, without its cost per
        // pixel: opaque pictures of the canvas's format are copied row by row; 24-bit
        // backgrounds shown or faded in, the loading bar, rendered text and the banner are
        // converted or blended by the game's own code. A picture that covers the canvas
        // (a screen's background) is put down whole, once a screen: after it the canvas is
        // SDL's on every pixel, not only on those the flip shows.
        const Drawn drawn =
            whole && x == 0 && y == 0 && picture->w >= canvas->w && picture->h >= canvas->h
                ? Drawn::all
                : Drawn::seen;
        if (fast_copy_blit(picture, part, canvas, dst.x, dst.y, drawn)) return;
        if (fast_convert_blit(picture, part, canvas, dst.x, dst.y, drawn)) return;
        if (fast_keyed_convert_blit(picture, part, canvas, dst.x, dst.y, drawn)) return;
        if (fast_keyed_palette_copy_blit(picture, part, canvas, dst.x, dst.y, drawn)) return;
        // The fade: a blend over the whole canvas, 38 times a screen.
        if (whole && fast_alpha_blit(picture, canvas, dst.x, dst.y, Drawn::seen)) return;
        if (whole && fast_keyed_palette_blit(picture, canvas, dst.x, dst.y, Drawn::seen)) return;
    }
    guarded_blit(picture, part, canvas, &dst);
}

void Swap_Game::draw(int x, int y, SDL_Surface* picture, int sx, int sy, int sw, int sh) {
    draw_noflip(x, y, picture, sx, sy, sw, sh);
    flip_screen();
}

void Swap_Game::flip_screen() {
    if (canvas == nullptr || video_surface == nullptr) return;
    // The flip reads the whole canvas, so it also keeps blits off it while it runs; the
    // blit guard is taken first, as the animator does when it holds the canvas and flips.
    std::lock_guard<std::recursive_mutex> canvas_guard(blit_busy);
    std::lock_guard<std::mutex> guard(flip_busy);
    if (sdl_drawing_only.load(std::memory_order_relaxed) || !fast_stretch(canvas, video_surface))
        SDL_SoftStretch(canvas, nullptr, video_surface, nullptr);
    SDL_Flip(video_surface);
}

void Swap_Game::backup_screen() {
    if (canvas == nullptr) return;
    SDL_Surface* backup = backup_of(*this);
    if (backup == nullptr) return;
    SDL_Rect dst = {0, 0, static_cast<Uint16>(canvas->w), static_cast<Uint16>(canvas->h)};
    guarded_blit(canvas, nullptr, backup, &dst);
}

void Swap_Game::unbackup_screen() {
    if (canvas == nullptr) return;
    SDL_Surface* backup = backup_of(*this);
    if (backup == nullptr) return;
    SDL_Rect dst = {0, 0, static_cast<Uint16>(canvas->w), static_cast<Uint16>(canvas->h)};
    guarded_blit(backup, nullptr, canvas, &dst);
}

// The part of `area` that lies on the canvas; false when none does.
bool Swap_Game::clip_to_canvas(const SDL_Rect& area, SDL_Rect* clipped) {
    if (canvas == nullptr) return false;
    const int x0 = std::max(0, static_cast<int>(area.x));
    const int y0 = std::max(0, static_cast<int>(area.y));
    const int x1 = std::min(canvas->w, area.x + static_cast<int>(area.w));
    const int y1 = std::min(canvas->h, area.y + static_cast<int>(area.h));
    if (x0 >= x1 || y0 >= y1) return false;
    *clipped = {static_cast<Sint16>(x0), static_cast<Sint16>(y0), static_cast<Uint16>(x1 - x0),
                static_cast<Uint16>(y1 - y0)};
    return true;
}

// The backup keeps each rectangle at its canvas place, so rectangles saved together may
// overlap: each pixel holds the same saved value whichever of them copied it last. Both
// surfaces share one format: the fast copy takes them, and copies the seen rows only.
void Swap_Game::copy_rect(SDL_Surface* from, SDL_Surface* to, const SDL_Rect& area) {
    SDL_Rect part;
    if (!clip_to_canvas(area, &part)) return;
    std::lock_guard<std::recursive_mutex> guard(blit_busy);
    const Drawn drawn = sdl_drawing_only.load(std::memory_order_relaxed) ? Drawn::all : Drawn::seen;
    if (!fast_copy_blit(from, &part, to, part.x, part.y, drawn)) {
        SDL_Rect at = part;
        SDL_UpperBlit(from, &part, to, &at);
    }
}

void Swap_Game::backup_rect(const SDL_Rect& area) {
    if (canvas == nullptr) return;
    SDL_Surface* backup = backup_of(*this);
    if (backup != nullptr) copy_rect(canvas, backup, area);
}

void Swap_Game::unbackup_rect(const SDL_Rect& area) {
    if (canvas == nullptr) return;
    SDL_Surface* backup = backup_of(*this);
    if (backup != nullptr) copy_rect(backup, canvas, area);
}

TTF_Font* Swap_Game::font_of_size(int size) {
    // Only sizes with a slot are served: any other size has no font.
    if (size < 0 || size >= font_slots) return nullptr;
    if (fonts[size] == nullptr && !refused_font_sizes[size]) {
        TTF_Font* font = TTF_OpenFont(font_path, size);
        if (font != nullptr && !prepare_checked_font(font, size)) {
            // The file will not mend itself: refused once, not opened again for the size.
            TTF_CloseFont(font);
            font = nullptr;
            refused_font_sizes[size] = true;
        }
        fonts[size] = font;
    }
    return fonts[size];
}

SDL_Surface* Swap_Game::make_text(const char* text, int size, int red, int green, int blue) {
    std::lock_guard<std::mutex> guard(text_busy);
    TTF_Font* font = font_of_size(size);
    if (font == nullptr || text == nullptr) return nullptr;
    return TTF_RenderText_Solid(font, text, colour_of(red, green, blue));
}

void Swap_Game::draw_text_noflip(int x, int y, const char* text, int size, bool centre_x,
                                 bool centre_y, int red, int green, int blue) {
    if (canvas == nullptr) return;
    SDL_Surface* rendered = make_text(text, size, 0, 0, 0);
    if (rendered == nullptr) return;

    SDL_Surface* box = nullptr;
    if (!(red == -1 && green == -1 && blue == -1)) {
        box = make_surface_like(canvas, SDL_HWSURFACE | SDL_SRCCOLORKEY, rendered->w, rendered->h);
        if (box != nullptr) {
            SDL_FillRect(box, nullptr, SDL_MapRGB(box->format, red & 255, green & 255, blue & 255));
            SDL_Rect at = {0, 0, 0, 0};
            guarded_blit(rendered, nullptr, box, &at);
        }
    }

    if (centre_x) x -= rendered->w / 2;
    if (centre_y) y -= rendered->h / 2;
    SDL_Rect dst = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    guarded_blit(box != nullptr ? box : rendered, nullptr, canvas, &dst);

    SDL_FreeSurface(rendered);
    if (box != nullptr) SDL_FreeSurface(box);
}

void Swap_Game::draw_text(int x, int y, const char* text, int size, bool centre_x, bool centre_y,
                          int red, int green, int blue) {
    draw_text_noflip(x, y, text, size, centre_x, centre_y, red, green, blue);
    flip_screen();
}
