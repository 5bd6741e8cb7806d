// assets/loading.h: SDL's BMP and WAV loaders and SDL_ttf's font opening behind the asset
// checks (a file that fails them is treated as a missing one), white as the transparent
// colour. Threads: main thread (start-up
// loading); fonts under the caller's text lock.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include "assets/checks.h"

// The SDL 1.2 this process runs on, for the checks. The launcher may put sdl12-compat
// first on LD_LIBRARY_PATH, so the same binary runs on either, and only the library that
// was loaded can tell: classic SDL 1.2 ends at version 1.2.15, while sdl12-compat reports
// 1.2.50 and later. Decided on the first call, from SDL_Linked_Version; any thread.
Sdl_Library running_sdl_library();

// The picture at path, or null when it is missing, unreadable or refused by bmp_is_safe
// for the running library.
SDL_Surface* load_checked_bmp(const char* path);

// SDL_LoadWAV on the file at path, or null when it is missing, unreadable or refused by
// wav_is_safe for the running library. Release the samples with SDL_FreeWAV.
SDL_AudioSpec* load_checked_wav(const char* path, SDL_AudioSpec* spec, Uint8** samples,
                                Uint32* length);

// Makes a font just opened at the point size safe to render the game's texts with:
// kerning off, and every glyph measured. False when it must be refused (the caller closes
// it): a glyph beyond glyph_fits_point_size for any printable character, or outside
// glyph_stays_inside_text for one the game draws.
bool prepare_checked_font(TTF_Font* font, int size);

// Pure white becomes the picture's transparent colour; a null picture is left alone.
void set_white_key(SDL_Surface* picture);

// Loads a BMP with pure white as its transparent colour; null when it does not load.
SDL_Surface* load_keyed_bmp(const char* path);
