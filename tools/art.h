// tools/art.h: drawing helpers shared by the asset generator: cairo pictures,
// lettering, and BMP writing with the game's white colour key. Single-threaded.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>

#include "shell/display.h"

struct Rgb {
    double r, g, b;  // 0..1
};

Rgb rgb(int r, int g, int b);
Rgb mix(Rgb a, Rgb b, double t);

// An ARGB picture with its cairo context; frees both when it goes.
class Picture {
public:
    Picture(int width, int height);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    cairo_t* cr() const { return context; }
    cairo_surface_t* surface() const { return image; }
    int width() const { return w; }
    int height() const { return h; }

private:
    int w, h;
    cairo_surface_t* image;
    cairo_t* context;
};

void set_colour(cairo_t* cr, Rgb c, double alpha = 1.0);
void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double radius);
void fill_vertical_gradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom);

// Bold lettering centred on (x, y), optionally with an outline drawn beneath.
void draw_label(cairo_t* cr, const std::string& text, double size, double x, double y, Rgb fill,
                double outline_width = 0.0, Rgb outline = {0, 0, 0});
double label_width(cairo_t* cr, const std::string& text, double size);

// Writes an opaque 24-bit BMP.
bool save_opaque(const Picture& pic, const std::string& path);

// Writes a 24-bit BMP whose transparent parts are pure white. Each pixel at least half
// covered is composited over the matching pixel of `backdrop` at (bx, by) (or over
// `matte` when backdrop is null) so its edge blends with what lies beneath in the game;
// the rest becomes pure white. No kept pixel is left near white.
bool save_keyed(const Picture& pic, const std::string& path, const Picture* backdrop, int bx,
                int by, Rgb matte = {0, 0, 0});

// As save_keyed, but written with a palette (8 bits a pixel): the game blends the round
// banner half see-through, which SDL does far faster from a palette than from 24 bits.
// Entry 0 is the pure white key and no other entry is near white. Up to 255 other colours
// are kept exactly; a picture of more is reduced by median cut.
bool save_keyed_paletted(const Picture& pic, const std::string& path, const Picture* backdrop,
                         int bx, int by, Rgb matte = {0, 0, 0});

// Writes a keyed overlay with hard edges: opaque pixels keep their own colour.
bool save_hard_keyed(const Picture& pic, const std::string& path);

// Writes an opaque 24-bit BMP with hard edges over `matte`: pixels at least half covered
// keep their own colour, the rest become the matte.
bool save_hard_on(const Picture& pic, const std::string& path, Rgb matte);

// Copies the rectangle (x, y, w, h) of `from` into a new opaque picture.
void crop_into(const Picture& from, int x, int y, Picture& into);

// ---- the display -------------------------------------------------------------------
// Every flip stretches the 640x520 canvas onto the 320x240 display by keeping the even
// columns and the canvas rows canvas_y_shown(y) (shell/display.h). Pictures the game
// draws at one fixed place are drawn at display size and expanded, so that the stretch gives back exactly
// what was drawn: each dropped canvas row repeats a kept neighbour, each odd column its
// even neighbour.
const int canvas_w = canvas_width, canvas_h = canvas_height;
const int display_w = display_width, display_h = display_height;

// The display row that shows canvas row y, or that of the kept neighbour it repeats.
int display_row_of(int canvas_y);

// A display-sized picture, drawn in canvas coordinates.
class Display_Plane : public Picture {
public:
    Display_Plane();
    // The transform back to canvas coordinates, after a caller changed it.
    void reset_transform() const;
};

// The rectangle (x, y, w, h) of the canvas as the expanded plane fills it. Canvas pixels
// that would repeat a pixel outside the rectangle are left transparent, so the expanded
// background beneath (which repeats the same neighbour) shows there.
std::unique_ptr<Picture> expand(const Display_Plane& plane, int x, int y, int w, int h);
std::unique_ptr<Picture> expand(const Display_Plane& plane);

// Paints `layer` (display-sized) over `plane`.
void paint_over(const Display_Plane& plane, const Display_Plane& layer);
