// tests/frontend/fixture_files.cpp: writing fixture pictures and working inside a temp dir.
#include "fixture_files.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

// Gives tests picture files with known pixels and a scratch directory to keep them in. Relative
// paths resolve inside that directory while a Fixture_Directory lives, because its constructor
// changes the process's working directory.
void write_bmp(const std::string& path, int w, int h, Rgb fill, const std::vector<Dot>& dots) {
    fs::create_directories(fs::path(path).parent_path());
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xff0000, 0x00ff00, 0x0000ff, 0);
    fill_surface(s, fill);
    for (const Dot& d : dots) {
        SDL_Rect r{static_cast<Sint16>(d.x), static_cast<Sint16>(d.y), 1, 1};
        SDL_FillRect(s, &r, SDL_MapRGB(s->format, d.colour.r, d.colour.g, d.colour.b));
    }
    if (SDL_SaveBMP(s, path.c_str()) != 0) throw std::runtime_error("cannot write " + path);
    SDL_FreeSurface(s);
}

Fixture_Directory::Fixture_Directory() : previous(fs::current_path()) {
    std::string pattern = (fs::temp_directory_path() / "vorlix_frontend_XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real name only after this call.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = pattern;
    fs::current_path(path);
}

Fixture_Directory::~Fixture_Directory() {
    // Leaves the directory before deleting it; filesystem errors go to the ignored code rather
    // than being thrown from a destructor.
    fs::current_path(previous);
    std::error_code ignored;
    fs::remove_all(path, ignored);
}
