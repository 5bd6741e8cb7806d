// tools/art.h: drawing helpers shared by the asset generator: cairo pictures,
// lettering, and BMP writing with the game's white colour key. Single-threaded.
#pragma once

#include <cairo.h>

#include <string>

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
void draw_label(cairo_t* cr, const std::string& text, double size, double x, double y,
                Rgb fill, double outline_width = 0.0, Rgb outline = {0, 0, 0});
double label_width(cairo_t* cr, const std::string& text, double size);

// Copies picture `part` onto `onto` at (x, y).
void paste(const Picture& onto, const Picture& part, int x, int y);

// Writes an opaque 24-bit BMP.
bool save_opaque(const Picture& pic, const std::string& path);

// Writes a 24-bit BMP whose transparent parts are pure white. Each pixel at least half
// covered is composited over the matching pixel of `backdrop` at (bx, by) (or over
// `matte` when backdrop is null) so its edge blends with what lies beneath in the game;
// the rest becomes pure white. No kept pixel is left near white.
bool save_keyed(const Picture& pic, const std::string& path, const Picture* backdrop,
                int bx, int by, Rgb matte = {0, 0, 0});

// As save_keyed, but written with a palette (8 bits a pixel): the game blends the round
// banner half see-through, which SDL does far faster from a palette than from 24 bits.
// Entry 0 is the pure white key and no other entry is near white. Up to 255 other colours
// are kept exactly; a picture of more is reduced by median cut.
bool save_keyed_paletted(const Picture& pic, const std::string& path, const Picture* backdrop,
                         int bx, int by, Rgb matte = {0, 0, 0});

// Writes a keyed overlay with hard edges: opaque pixels keep their own colour.
bool save_hard_keyed(const Picture& pic, const std::string& path);

// Copies the rectangle (x, y, w, h) of `from` into a new opaque picture.
void crop_into(const Picture& from, int x, int y, Picture& into);
