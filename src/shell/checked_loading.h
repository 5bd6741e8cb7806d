// shell/checked_loading.h: SDL's BMP and WAV loaders behind the asset checks: a file that
// fails them is treated as a missing one. Threads: main thread (start-up loading).
#pragma once

#include <SDL.h>

// The picture at path, or null when it is missing, unreadable or refused by bmp_is_safe.
SDL_Surface* load_checked_bmp(const char* path);

// SDL_LoadWAV on the file at path, or null when it is missing, unreadable or refused by
// wav_is_safe. Release the samples with SDL_FreeWAV.
SDL_AudioSpec* load_checked_wav(const char* path, SDL_AudioSpec* spec, Uint8** samples,
                                Uint32* length);
