// fuzz/fuzz_clip.cpp: a clip file as the game takes it: read and checked, loaded by SDL,
// converted to the device's format, then played and mixed to its end. A clip the check
// lets through must load: the check is to say what SDL will do.
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "fuzz_game.h"
#include "assets/checks.h"
#include "assets/loading.h"
#include "shell/swap_game.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Swap_Game* game = fuzz_game();
    const std::string path = write_input("clip.wav", data, size);
    if (wav_is_safe(data, size, running_sdl_library())) {
        SDL_AudioSpec spec;
        Uint8* samples = nullptr;
        Uint32 length = 0;
        if (load_checked_wav(path.c_str(), &spec, &samples, &length) == nullptr) __builtin_trap();
        SDL_FreeWAV(samples);
    }

    const int id = game->make_sound(path.c_str());
    if (id < 0) return 0;

    // Twice over its length, in the device's buffers: it ends, and then stays quiet.
    game->play_sound(id);
    std::vector<Uint8> stream(4096);
    const Uint32 buffers = game->sounds[id].length / stream.size() + 2;
    for (Uint32 i = 0; i < buffers; i++) {
        std::fill(stream.begin(), stream.end(), 0);
        mix_clips(nullptr, stream.data(), static_cast<int>(stream.size()));
    }
    if (game->sounds[id].position != game->sounds[id].length) __builtin_trap();

    // The clip table is the game's: emptied for the next input.
    SDL_free(game->sounds[id].samples);
    game->sounds[id] = Sound_Clip{};
    game->sound_count = id;
    return 0;
}
