// shell/display.h: the display and canvas sizes, defined once for the whole game.
// Threads: constants only.
#pragma once

constexpr int display_width = 320;
constexpr int display_height = 240;
constexpr int display_bits_per_pixel = 16;
constexpr int canvas_width = 640;
constexpr int canvas_height = 520;

// Pointer positions arrive in display pixels; the screens work on the canvas.
constexpr int canvas_x_from_display(int x) { return 2 * x; }
constexpr int canvas_y_from_display(int y) { return (canvas_height * y) / display_height; }
