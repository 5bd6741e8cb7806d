// tests/support/game_screen_check.h: once play has settled, the game screen must show the
// game as it stands. Threads: the test's own (the main thread); it waits for, or stops,
// the game screen's animator thread.
#pragma once

#include <gtest/gtest.h>

// Lets the game screen's animations end: waits for the animator thread when one runs, or
// else steps its ticks here. Time mode's energy bar never ends and is not waited for.
// Then compares the canvas, pixel for pixel, with a fresh drawing of the game screen as it
// stands (background, the active buttons, every cell's plain face from the board, the
// score box showing `points`, the bar), and the display with that drawing's flip.
// A running animator is stopped for the comparison, so that the canvas stands still, and
// started again afterwards (with the energy bar again in time mode).
// Fails when something still runs after deadline_ms: a selected cell keeps its selector.
::testing::AssertionResult game_screen_shows_game_as_it_stands(int deadline_ms = 20000);

// Draws that fresh drawing onto the canvas and flips: for a test that sets the game's state
// by hand and needs the screen to show it before play. Main thread, no animator drawing.
void draw_game_screen_as_it_stands();
