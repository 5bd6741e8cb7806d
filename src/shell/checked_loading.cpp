// shell/checked_loading.cpp: loads pictures and clips from the checked bytes themselves,
// so that what SDL reads is what was checked, even if the file changes meanwhile.
// Threads: main thread.
#include "shell/checked_loading.h"

#include <vector>

#include "shell/asset_checks.h"

SDL_Surface* load_checked_bmp(const char* path) {
    std::vector<unsigned char> bytes;
    if (!read_asset_file(path, &bytes) || !bmp_is_safe(bytes.data(), bytes.size()))
        return nullptr;
    // The surface keeps no reference to the bytes.
    return SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
}

SDL_AudioSpec* load_checked_wav(const char* path, SDL_AudioSpec* spec, Uint8** samples,
                                Uint32* length) {
    std::vector<unsigned char> bytes;
    if (!read_asset_file(path, &bytes) || !wav_is_safe(bytes.data(), bytes.size()))
        return nullptr;
    return SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1,
                          spec, samples, length);
}
