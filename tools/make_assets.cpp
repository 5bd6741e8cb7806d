// tools/make_assets.cpp: the build-time asset generator. Draws every picture and
// synthesises every clip the game reads, into the run directory given as its argument.
// Single-threaded; the output depends on nothing but this code, so runs repeat exactly.
#include "makers.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// The sizes desktops ask for, each as <theme>/NxN/apps/vorlix.png.
const int desktop_icon_sizes[] = {48, 64, 128, 256};

bool make_desktop_icons(const std::string& theme_dir) {
    bool ok = true;
    for (int size : desktop_icon_sizes) {
        std::string dir =
            theme_dir + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        std::error_code err;
        std::filesystem::create_directories(dir, err);
        ok = !err && make_desktop_icon(dir + "/vorlix.png", size) && ok;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s RUN_DIR [ICON_THEME_DIR]\n", argv[0]);
        return 2;
    }
    std::string root = argv[1];
    if (root.empty() || root.back() != '/') root += '/';
    std::error_code err;
    for (const char* dir : {"graphics/buttons", "graphics/faces", "graphics/fonts", "sounds"}) {
        std::filesystem::create_directories(root + dir, err);
        if (err) {
            std::fprintf(stderr, "make_assets: cannot create %s%s\n", root.c_str(), dir);
            return 1;
        }
    }
    bool ok = make_sounds(root);
    ok = make_faces(root) && ok;
    ok = make_screens(root) && ok;
    if (argc == 3) ok = make_desktop_icons(argv[2]) && ok;
    if (!ok) {
        std::fprintf(stderr, "make_assets: could not write every file under %s\n", root.c_str());
        return 1;
    }
    return 0;
}
