// assets/loading.cpp: loads pictures and clips from the checked bytes themselves,
// so that what SDL reads is what was checked, even if the file changes meanwhile; opens
// fonts and measures their glyphs before any text is rendered with them.
// Threads: main thread; fonts under the caller's text lock.
#include "assets/loading.h"

#include <vector>

#include "assets/checks.h"

namespace {

// A damaged or hostile font whose glyphs come out far larger than its point size (a
// header claiming 16 units per em, say) is refused like a missing one: its score digits
// would cover the screen, and the widest of its texts would overrun SDL's 16-bit row
// pitch. Every glyph the game may write is measured; one that fails to load would fail
// to render as well, and is left to that.
bool font_fits_point_size(TTF_Font* font, int size) {
    if (!glyph_fits_point_size(size, 0, 0, TTF_FontDescent(font), TTF_FontAscent(font), 0))
        return false;
    for (Uint16 ch = ' '; ch <= '~'; ch++) {
        int min_x = 0, max_x = 0, min_y = 0, max_y = 0, advance = 0;
        if (TTF_GlyphMetrics(font, ch, &min_x, &max_x, &min_y, &max_y, &advance) != 0) continue;
        if (!glyph_fits_point_size(size, min_x, max_x, min_y, max_y, advance)) return false;
    }
    return true;
}

// The glyphs of the game's texts must keep inside their surfaces (SDL_ttf writes
// outside them otherwise); a glyph that does not load fails its text's rendering.
bool drawn_glyphs_stay_inside(TTF_Font* font) {
    const int ascent = TTF_FontAscent(font), descent = TTF_FontDescent(font);
    for (const char* c = drawn_text_characters; *c != '\0'; c++) {
        int min_x = 0, max_x = 0, min_y = 0, max_y = 0, advance = 0;
        if (TTF_GlyphMetrics(font, static_cast<Uint8>(*c), &min_x, &max_x, &min_y, &max_y,
                             &advance) != 0)
            continue;
        if (!glyph_stays_inside_text(ascent, descent, min_x, min_y, max_y, advance)) return false;
    }
    return true;
}

}  // namespace

Sdl_Library running_sdl_library() {
    // sdl12-compat numbers its releases from 1.2.50 on, past classic SDL's last 1.2.15.
    static const Sdl_Library running = [] {
        const SDL_version* v = SDL_Linked_Version();
        const bool compat = v != nullptr && v->major == 1 && v->minor == 2 && v->patch >= 50;
        return compat ? Sdl_Library::compat : Sdl_Library::classic;
    }();
    return running;
}

SDL_Surface* load_checked_bmp(const char* path) {
    std::vector<unsigned char> bytes;
    if (!read_asset_file(path, &bytes) ||
        !bmp_is_safe(bytes.data(), bytes.size(), running_sdl_library()))
        return nullptr;
    // The surface keeps no reference to the bytes.
    return SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
}

SDL_AudioSpec* load_checked_wav(const char* path, SDL_AudioSpec* spec, Uint8** samples,
                                Uint32* length) {
    std::vector<unsigned char> bytes;
    if (!read_asset_file(path, &bytes) ||
        !wav_is_safe(bytes.data(), bytes.size(), running_sdl_library()))
        return nullptr;
    return SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, spec,
                          samples, length);
}

bool prepare_checked_font(TTF_Font* font, int size) {
    // A kerning pair moves the pen back by any amount the font likes: off, so that the
    // glyph bounds alone decide where text lands. The game's own font looks the same.
    TTF_SetFontKerning(font, 0);
    return font_fits_point_size(font, size) && drawn_glyphs_stay_inside(font);
}

void set_white_key(SDL_Surface* picture) {
    if (picture != nullptr)
        SDL_SetColorKey(picture, SDL_SRCCOLORKEY, SDL_MapRGB(picture->format, 255, 255, 255));
}

SDL_Surface* load_keyed_bmp(const char* path) {
    if (path == nullptr) return nullptr;
    SDL_Surface* picture = load_checked_bmp(path);
    set_white_key(picture);
    return picture;
}
