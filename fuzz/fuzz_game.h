// fuzz/fuzz_game.h: what the fuzz targets share: the one headless game they run the
// bytes through, and the file each input is written to, so that the game reads it the
// way it reads its assets. Threads: the fuzzer's one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Swap_Game;

// The game, made on first use: dummy video, its canvas, and no sound device (the targets
// mix by hand, so that each input runs the same way every time). Stored in main_game.
Swap_Game* fuzz_game();

// Writes the bytes to a file of this name in the process's own scratch directory and
// returns its path.
std::string write_input(const char* name, const std::uint8_t* data, std::size_t size);
