// Where this build tree keeps what the tests and probes look for: written by CMake into
// build_paths.cpp, the one file that holds the paths, so that no other object depends on
// where the checkout is and another checkout finds them in the compiler cache.
#pragma once

extern const char vorlix_run_dir[];     // the game's run directory, with its assets
extern const char vorlix_source_dir[];  // the checkout
extern const char vorlix_binary_dir[];  // the build tree
extern const char vorlix_generator[];   // the asset generator
// A cross build's tests run under user-mode emulation: the emulator's words, or empty.
extern const char vorlix_test_emulator[];
