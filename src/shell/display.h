// shell/display.h: the display and canvas sizes, and how a flip maps one onto the other,
// defined once for the whole game, its tools and its tests.
// Threads: constants only.
#pragma once

constexpr int display_width = 320;
constexpr int display_height = 240;
constexpr int display_bits_per_pixel = 16;
constexpr int canvas_width = 640;
constexpr int canvas_height = 520;

// SDL's stretch steps through the source in 16.16 fixed point: the n-th row (or column) it
// draws takes source row (n * step) >> 16, step = (source size << 16) / drawn size.
constexpr int stretch_step(int source_size, int drawn_size) {
    return (source_size << 16) / drawn_size;
}
constexpr int stretch_source(int n, int step) { return (n * step) >> 16; }

constexpr int stretch_row_step = stretch_step(canvas_height, display_height);
constexpr int stretch_column_step = stretch_step(canvas_width, display_width);

// The canvas pixel a flip shows at display pixel (x, y): forward.
constexpr int canvas_x_shown(int display_x) {
    return stretch_source(display_x, stretch_column_step);
}
constexpr int canvas_y_shown(int display_y) { return stretch_source(display_y, stretch_row_step); }

// The first drawn line (row or column) whose source line is `source` or beyond.
constexpr int first_drawn_from(int source, int step) {
    return static_cast<int>(((static_cast<long long>(source) << 16) + step - 1) / step);
}

// The display column or row that shows a canvas column or row, or -1 when the flip
// leaves it out: inverse. A pixel the display never shows may hold anything.
constexpr int display_x_showing(int canvas_x) {
    const int x = first_drawn_from(canvas_x, stretch_column_step);
    return x < display_width && canvas_x_shown(x) == canvas_x ? x : -1;
}
constexpr int display_y_showing(int canvas_y) {
    const int y = first_drawn_from(canvas_y, stretch_row_step);
    return y < display_height && canvas_y_shown(y) == canvas_y ? y : -1;
}
constexpr bool canvas_pixel_seen(int canvas_x, int canvas_y) {
    return display_x_showing(canvas_x) >= 0 && display_y_showing(canvas_y) >= 0;
}

// The stretch keeps every other canvas column, from the first.
static_assert(stretch_column_step == 2 << 16, "the canvas is twice the display's width");

// Pointer positions arrive in display pixels; the screens work on the canvas. A press
// lands on the canvas row in proportion, which is not always the row the display shows.
constexpr int canvas_x_from_display(int x) { return 2 * x; }
constexpr int canvas_y_from_display(int y) { return (canvas_height * y) / display_height; }

// A display point whose press lands on canvas point (x, y): on its row, or, where no
// display row lands there, on the first row below that one does; on its column, or the
// one to its left.
constexpr int display_x_pressing(int canvas_x) { return canvas_x / 2; }
constexpr int display_y_pressing(int canvas_y) {
    return (canvas_y * display_height + canvas_height - 1) / canvas_height;
}
static_assert(canvas_y_from_display(display_y_pressing(101)) == 101 &&
                  canvas_y_from_display(display_y_pressing(102)) == 104,
              "a press lands on the row asked for or the first reachable one below it");
