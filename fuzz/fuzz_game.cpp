// fuzz/fuzz_game.cpp: the headless game of the fuzz targets and their scratch files.
#include "fuzz_game.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "shell/globals.h"
#include "shell/swap_game.h"

namespace {

// A directory of this process's own, emptied and removed at exit.
struct Scratch {
    std::string dir;
    std::vector<std::string> files;

    Scratch() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/vorlix-fuzz-XXXXXX";
        if (mkdtemp(&pattern[0]) == nullptr) std::abort();
        dir = pattern;
    }

    ~Scratch() {
        for (const std::string& f : files) unlink(f.c_str());
        rmdir(dir.c_str());
    }
};

}  // namespace

Swap_Game* fuzz_game() {
    static Swap_Game* game = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        Swap_Game* g = new Swap_Game();
        // The device's thread would mix at times of its own: closed, and mixed by hand.
        SDL_CloseAudio();
        main_game = g;
        return g;
    }();
    return game;
}

std::string write_input(const char* name, const std::uint8_t* data, std::size_t size) {
    static Scratch scratch;
    const std::string path = scratch.dir + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    bool known = false;
    for (const std::string& p : scratch.files) known = known || p == path;
    if (!known) scratch.files.push_back(path);
    return path;
}
