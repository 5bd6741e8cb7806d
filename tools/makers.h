// tools/makers.h: the three parts of the asset generator, each writing its files
// under the run directory given as `root` (ending in '/'). Single-threaded.
#pragma once

#include "art.h"

#include <cairo.h>

#include <string>

// The one flat colour under every face on the board; faces carry it in their corners.
// Light enough for the game's black rising points: relative luminance about 0.72, so
// black on it has a contrast of about 15:1.
const Rgb board_tile = {226 / 255.0, 220 / 255.0, 240 / 255.0};

bool make_sounds(const std::string& root);
bool make_faces(const std::string& root);
bool make_screens(const std::string& root);
// The desktop launcher's icon: a PNG of size x size pixels for the menus, not read by
// the game.
bool make_desktop_icon(const std::string& path, int size);

// Paints the still face of `kind` with its top-left corner at (x, y), `scale` times
// its size in the game: the title screens show the cast.
void paint_face(cairo_t* cr, int kind, double x, double y, double scale);
