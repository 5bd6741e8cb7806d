// tests/frontend/fixture_files.h: small picture directories written by a test, and a scope
// that works inside one. Threads: the test's own.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "support/test_game.h"

struct Dot {
    int x, y;
    Rgb colour;
};

// Writes a 24-bit BMP of one colour with a few single pixels set; makes the directories.
void write_bmp(const std::string& path, int w, int h, Rgb fill, const std::vector<Dot>& dots = {});

// A fresh temporary directory made the working directory for the scope's life; removed after.
class Fixture_Directory {
public:
    Fixture_Directory();
    ~Fixture_Directory();
    Fixture_Directory(const Fixture_Directory&) = delete;
    Fixture_Directory& operator=(const Fixture_Directory&) = delete;

private:
    std::string previous;
    std::string path;
};
