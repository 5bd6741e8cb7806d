// tools/art.cpp: drawing helpers shared by the asset generator; see art.h.
// Single-threaded.
#include "art.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

// Draws on cairo surfaces and turns the results into BMP files, then maps between the full canvas
// and display-sized pictures. Drawing goes through a Picture's context; the save functions read
// the surface back with pixel_at and give write_bmp a callback that settles each pixel's final
// colour. The paletted writer instead gathers all its pixels first, because its palette depends on
// the whole picture. Keyed files reserve pure white for transparency, so kept pixels are moved
// away from it by keep_off_white. Display_Plane is drawn in canvas coordinates at display size,
// and expand spreads its pixels back over canvas positions.
Rgb rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The context is created from image, so image has to stay declared before context in the class:
// members are initialised in declaration order.
Picture::Picture(int width, int height)
    : w(width), h(height), image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      context(cairo_create(image)) {
    // Fresh surfaces are transparent black; clear explicitly so nothing depends on that.
    cairo_save(context);
    cairo_set_operator(context, CAIRO_OPERATOR_CLEAR);
    cairo_paint(context);
    cairo_restore(context);
    // Chosen after the restore, so the face stays on the context for good; label_width and
    // draw_label set only the size and rely on it.
    cairo_select_font_face(context, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
}

Picture::~Picture() {
    // The context holds its own reference to the surface, so the pixels go only once both
    // references are dropped.
    cairo_destroy(context);
    cairo_surface_destroy(image);
}

void set_colour(cairo_t* cr, Rgb c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// Only adds a closed path; the caller fills or strokes it. The radius is cut to half the shorter
// side so that the corners cannot overlap: a 100 by 20 box asked for radius 30 gets 10, which
// makes its ends semicircles.
void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    radius = std::min(radius, std::min(w, h) / 2);
    // Without a fresh sub-path, cairo_arc would join any existing current point to the first
    // corner with a line. The straight sides come from that same joining between the four arcs.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Fills the path the caller has already built, and consumes it. Above y0 and below y1 the end
// colours simply continue, as cairo pads gradients by default.
void fill_vertical_gradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    // Drops only this function's reference. The context keeps its own, so the gradient remains the
    // current source until a caller sets another.
    cairo_pattern_destroy(p);
    cairo_new_path(cr);
}

// Returns the advance, which includes side bearings, whereas draw_label centres the ink. The font
// size set here stays on the context afterwards.
double label_width(cairo_t* cr, const std::string& text, double size) {
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    return ext.x_advance;
}

void draw_label(cairo_t* cr, const std::string& text, double size, double x, double y, Rgb fill,
                double outline_width, Rgb outline) {
    cairo_save(cr);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    // Centre the ink box, not the advance: capitals then sit exactly on the point.
    double left = x - ext.width / 2 - ext.x_bearing;
    // y_bearing is the offset from the baseline to the top of the ink, negative for letters above
    // it. With y = 50, height 10 and y_bearing -10 the baseline is 55 and the ink spans 45 to 55.
    double base = y - ext.height / 2 - ext.y_bearing;
    // cairo_save does not cover the path, so one left by the caller would otherwise be painted
    // with the text.
    cairo_new_path(cr);
    cairo_move_to(cr, left, base);
    cairo_text_path(cr, text.c_str());
    if (outline_width > 0) {
        set_colour(cr, outline);
        // A stroke is centred on the glyph edge and the fill then covers its inner half, so
        // doubling the width leaves outline_width visible outside.
        cairo_set_line_width(cr, outline_width * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    set_colour(cr, fill);
    cairo_fill(cr);
    cairo_restore(cr);
}

void crop_into(const Picture& from, int x, int y, Picture& into) {
    cairo_t* cr = into.cr();
    cairo_save(cr);
    // SOURCE replaces the target's pixels, alpha included, instead of blending with them. The size
    // of the crop is that of `into`.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, from.surface(), -x, -y);
    cairo_paint(cr);
    cairo_restore(cr);
}

namespace {

struct Pixel {
    int r, g, b, a;  // premultiplied, 0..255
};

// Does no bounds check: x and y must lie inside the picture. ARGB32 is a native-endian 32-bit word
// with alpha on top, so reading a whole word and shifting gives the right channels on any byte
// order.
Pixel pixel_at(const Picture& pic, int x, int y) {
    cairo_surface_flush(pic.surface());
    const unsigned char* data = cairo_image_surface_get_data(pic.surface());
    int stride = cairo_image_surface_get_stride(pic.surface());
    uint32_t v;
    std::memcpy(&v, data + y * stride + x * 4, 4);
    return {int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff), int(v >> 24)};
}

// Kept pixels that come out almost white would read as a fringe next to the key.
void keep_off_white(int& r, int& g, int& b) {
    // All three channels must be high: (250, 245, 240) becomes (234, 234, 234), while (255, 255,
    // 239) is left alone. Afterwards no colour can equal the white key.
    if (r >= 240 && g >= 240 && b >= 240) {
        r = std::min(r, 234);
        g = std::min(g, 234);
        b = std::min(b, 234);
    }
}

// Writes rows of (r, g, b) produced by `shade` into a 24-bit BMP.
template <typename Shade>
bool write_bmp(int w, int h, const std::string& path, Shade shade) {
    SDL_Surface* s =
        SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0x00ff0000, 0x0000ff00, 0x000000ff, 0);
    if (!s) return false;
    auto* bytes = static_cast<unsigned char*>(s->pixels);
    // Rows are pitch bytes apart, which can be more than w * 3, so both the clearing and the
    // addressing below go by pitch.
    std::memset(bytes, 0, size_t(s->pitch) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int r, g, b;
            shade(x, y, r, g, b);
            unsigned char* p = bytes + y * s->pitch + x * 3;
            p[0] = static_cast<unsigned char>(b);
            p[1] = static_cast<unsigned char>(g);
            p[2] = static_cast<unsigned char>(r);
        }
    }
    bool ok = SDL_SaveBMP(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace

bool save_opaque(const Picture& pic, const std::string& path) {
    return write_bmp(pic.width(), pic.height(), path, [&](int x, int y, int& r, int& g, int& b) {
        Pixel p = pixel_at(pic, x, y);
        r = p.r;  // premultiplied over black
        g = p.g;
        b = p.b;
    });
}

namespace {

// A kept pixel of a keyed picture over what lies beneath it in the game; see save_keyed.
void keyed_pixel(const Picture& pic, const Picture* backdrop, int bx, int by, Rgb matte, int x,
                 int y, int& r, int& g, int& b) {
    Pixel p = pixel_at(pic, x, y);
    // The file has no alpha, so coverage is decided here: 127 becomes the key, 128 is kept as a
    // solid pixel.
    if (p.a < 128) {
        r = g = b = 255;
        return;
    }
    int mr = int(std::lround(matte.r * 255)), mg = int(std::lround(matte.g * 255)),
        mb = int(std::lround(matte.b * 255));
    if (backdrop) {
        // Places beyond the backdrop's edge reuse its nearest edge pixel, which also keeps
        // pixel_at within bounds.
        Pixel q = pixel_at(*backdrop, std::clamp(bx + x, 0, backdrop->width() - 1),
                           std::clamp(by + y, 0, backdrop->height() - 1));
        mr = q.r;
        mg = q.g;
        mb = q.b;
    }
    // p is already premultiplied, so only the colour beneath is scaled, with 127 added to round.
    // For p.r = 100, p.a = 128 and mr = 200 this is 100 + 25527 / 255 = 200.
    r = p.r + (mr * (255 - p.a) + 127) / 255;
    g = p.g + (mg * (255 - p.a) + 127) / 255;
    b = p.b + (mb * (255 - p.a) + 127) / 255;
    keep_off_white(r, g, b);
}

using Colour = std::array<int, 3>;

struct Colour_Count {
    Colour c;
    long n;
};

// Median cut: splits the box whose colours spread widest, along that channel, at the
// median pixel, until there are `most` boxes or every box holds one colour (so a picture
// of few enough colours keeps them all exactly). Returns, for each box, its colours.
std::vector<std::vector<Colour_Count>> median_cut(std::vector<Colour_Count> colours, size_t most) {
    std::vector<std::vector<Colour_Count>> boxes;
    if (colours.empty()) return boxes;
    boxes.push_back(std::move(colours));
    auto spread = [](const std::vector<Colour_Count>& box, int& channel) {
        int widest = -1;
        for (int ch = 0; ch < 3; ++ch) {
            auto [lo, hi] = std::minmax_element(
                box.begin(), box.end(),
                [ch](const Colour_Count& a, const Colour_Count& b) { return a.c[ch] < b.c[ch]; });
            if (hi->c[ch] - lo->c[ch] > widest) {
                widest = hi->c[ch] - lo->c[ch];
                channel = ch;
            }
        }
        return widest;
    };
    while (boxes.size() < most) {
        // An index one past the end stands for "nothing to split".
        size_t pick = boxes.size();
        int pick_channel = 0, pick_spread = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            int channel = 0;
            int s = boxes[i].size() > 1 ? spread(boxes[i], channel) : 0;
            if (s > pick_spread) {
                pick = i;
                pick_spread = s;
                pick_channel = channel;
            }
        }
        if (pick == boxes.size()) break;  // every box holds a single colour
        std::vector<Colour_Count>& box = boxes[pick];
        const int ch = pick_channel;
        // Ties on the channel are broken by the whole colour, so the order, and with it the
        // palette, does not depend on how std::sort treats equal elements.
        std::sort(box.begin(), box.end(), [ch](const Colour_Count& a, const Colour_Count& b) {
            return a.c[ch] != b.c[ch] ? a.c[ch] < b.c[ch] : a.c < b.c;
        });
        long total = 0, half = 0;
        for (const Colour_Count& e : box) total += e.n;
        size_t cut = 1;
        // Stops before the last entry, so both halves always get at least one colour. Counts 1, 6,
        // 3 (total 10) cut after the second, as 2 * 7 >= 10; counts 1, 1, 8 never reach half and
        // also cut after the second.
        for (size_t i = 0; i + 1 < box.size(); ++i) {
            half += box[i].n;
            cut = i + 1;
            if (2 * half >= total) break;
        }
        std::vector<Colour_Count> upper(box.begin() + long(cut), box.end());
        box.resize(cut);
        // May reallocate boxes and leave `box` dangling, so it has to come after the last use of
        // `box`.
        boxes.push_back(std::move(upper));
    }
    return boxes;
}

}  // namespace

bool save_keyed(const Picture& pic, const std::string& path, const Picture* backdrop, int bx,
                int by, Rgb matte) {
    return write_bmp(pic.width(), pic.height(), path, [&](int x, int y, int& r, int& g, int& b) {
        keyed_pixel(pic, backdrop, bx, by, matte, x, y, r, g, b);
    });
}

bool save_keyed_paletted(const Picture& pic, const std::string& path, const Picture* backdrop,
                         int bx, int by, Rgb matte) {
    const int w = pic.width(), h = pic.height();
    std::vector<Colour> pixels(size_t(w) * h);
    std::map<Colour, long> counts;
    const Colour white = {255, 255, 255};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Colour& c = pixels[size_t(y) * w + x];
            keyed_pixel(pic, backdrop, bx, by, matte, x, y, c[0], c[1], c[2]);
            // White here can only mean the key, since keep_off_white has already lowered any kept
            // near-white pixel.
            if (c != white) ++counts[c];
        }
    }
    std::vector<Colour_Count> colours;
    for (const auto& [c, n] : counts) colours.push_back({c, n});

    // Entry 0 is the key; each box becomes one entry, the mean of its pixels.
    SDL_Color palette[256] = {};
    palette[0] = {255, 255, 255, 0};
    std::map<Colour, Uint8> entry_of;
    // 255 boxes and the key fill the 256 entries exactly, so i + 1 always fits a Uint8. A wholly
    // transparent picture yields no boxes.
    const auto boxes = median_cut(std::move(colours), 255);
    for (size_t i = 0; i < boxes.size(); ++i) {
        long sum[3] = {0, 0, 0}, n = 0;
        for (const Colour_Count& e : boxes[i]) {
            for (int ch = 0; ch < 3; ++ch) sum[ch] += e.c[ch] * e.n;
            n += e.n;
        }
        int mean[3];
        // Rounded mean weighted by pixel count: three pixels of 10 and one of 13 give (43 + 2) / 4
        // = 11. A box of one colour gets that colour back unchanged.
        for (int ch = 0; ch < 3; ++ch) mean[ch] = int((sum[ch] + n / 2) / n);
        // Needed again after averaging: (255, 255, 239) and (239, 255, 255) both pass on their
        // own, but their even mean (247, 255, 247) is near white.
        keep_off_white(mean[0], mean[1], mean[2]);
        palette[i + 1] = {Uint8(mean[0]), Uint8(mean[1]), Uint8(mean[2]), 0};
        for (const Colour_Count& e : boxes[i]) entry_of[e.c] = Uint8(i + 1);
    }

    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 8, 0, 0, 0, 0);
    if (!s) return false;
    SDL_SetColors(s, palette, 0, 256);
    auto* bytes = static_cast<unsigned char*>(s->pixels);
    std::memset(bytes, 0, size_t(s->pitch) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Colour& c = pixels[size_t(y) * w + x];
            // Each non-white colour was entered from its box above, so this lookup finds an entry
            // and never inserts one.
            bytes[y * s->pitch + x] = c == white ? 0 : entry_of[c];
        }
    bool ok = SDL_SaveBMP(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

bool save_hard_on(const Picture& pic, const std::string& path, Rgb matte) {
    return write_bmp(pic.width(), pic.height(), path, [&](int x, int y, int& r, int& g, int& b) {
        Pixel p = pixel_at(pic, x, y);
        if (p.a < 128) {
            // The matte is written as given, without keep_off_white, so a white matte stays white.
            r = int(std::lround(matte.r * 255));
            g = int(std::lround(matte.g * 255));
            b = int(std::lround(matte.b * 255));
            return;
        }
        // Undoes the premultiplication with rounding: 64 at alpha 128 gives 16384 / 128 = 128. The
        // test above guarantees p.a is at least 128, so there is no division by zero.
        r = std::min(255, (p.r * 255 + p.a / 2) / p.a);
        g = std::min(255, (p.g * 255 + p.a / 2) / p.a);
        b = std::min(255, (p.b * 255 + p.a / 2) / p.a);
        keep_off_white(r, g, b);
    });
}

bool save_hard_keyed(const Picture& pic, const std::string& path) {
    return write_bmp(pic.width(), pic.height(), path, [&](int x, int y, int& r, int& g, int& b) {
        Pixel p = pixel_at(pic, x, y);
        if (p.a < 128) {
            r = g = b = 255;
            return;
        }
        // Recovers the full colour of a part-covered edge pixel rather than blending it with
        // anything beneath, unlike keyed_pixel.
        r = std::min(255, (p.r * 255 + p.a / 2) / p.a);
        g = std::min(255, (p.g * 255 + p.a / 2) / p.a);
        b = std::min(255, (p.b * 255 + p.a / 2) / p.a);
        keep_off_white(r, g, b);
    });
}

// ---- the display -------------------------------------------------------------------

int display_row_of(int canvas_y) {
    // Built once, on the first call. Kept rows are marked first; a dropped row then copies the one
    // above only if that row is itself kept, so copies do not chain. If rows 0 and 3 were kept,
    // row 1 would repeat row 0 and row 2 would repeat row 3.
    static const std::vector<int> rows = [] {
        std::vector<int> of(canvas_h, -1);
        for (int y = 0; y < display_h; ++y) of[canvas_y_shown(y)] = y;
        // A dropped row repeats the kept row just above it, or else the one below.
        for (int r = 0; r < canvas_h; ++r)
            if (of[r] < 0 && r > 0 && of[r - 1] >= 0 && canvas_y_shown(of[r - 1]) == r - 1)
                of[r] = of[r - 1];
        // Runs upwards so that the row below is already settled when it is copied.
        for (int r = canvas_h - 1; r >= 0; --r)
            if (of[r] < 0) of[r] = r + 1 < canvas_h ? of[r + 1] : display_h - 1;
        return of;
    }();
    return rows[std::clamp(canvas_y, 0, canvas_h - 1)];
}

Display_Plane::Display_Plane() : Picture(display_w, display_h) { reset_transform(); }

void Display_Plane::reset_transform() const {
    cairo_identity_matrix(cr());
    // Lets callers use canvas positions, sizes and line widths throughout: the canvas's far corner
    // lands on the display's.
    cairo_scale(cr(), double(display_w) / canvas_w, double(display_h) / canvas_h);
}

// Copies whole premultiplied words, bypassing cairo. Rows are clamped by display_row_of but
// columns are not, so x to x + w must stay within the canvas.
std::unique_ptr<Picture> expand(const Display_Plane& plane, int x, int y, int w, int h) {
    auto out = std::make_unique<Picture>(w, h);
    // Direct access to the pixels requires pending drawing to be finished first.
    cairo_surface_flush(plane.surface());
    cairo_surface_flush(out->surface());
    const unsigned char* from = cairo_image_surface_get_data(plane.surface());
    const int from_stride = cairo_image_surface_get_stride(plane.surface());
    unsigned char* to = cairo_image_surface_get_data(out->surface());
    const int to_stride = cairo_image_surface_get_stride(out->surface());
    for (int j = 0; j < h; ++j) {
        const int dy = display_row_of(y + j);
        const int kept_row = canvas_y_shown(dy);
        for (int i = 0; i < w; ++i) {
            // Rounds down to the even column, whose display column is half of it. With x = 5,
            // canvas column 5 maps to 4, outside the rectangle, and stays transparent; columns 6
            // and 7 both take display column 3. A column's source is never to its right, while a
            // row's may lie above or below, hence the two-sided row test.
            const int kept_col = (x + i) & ~1;
            uint32_t v = 0;
            if (kept_col >= x && kept_row >= y && kept_row < y + h)
                std::memcpy(&v, from + dy * from_stride + (kept_col / 2) * 4, 4);
            std::memcpy(to + j * to_stride + i * 4, &v, 4);
        }
    }
    // Tells cairo the pixels were changed behind its back, so that later drawing does not use
    // stale contents.
    cairo_surface_mark_dirty(out->surface());
    return out;
}

std::unique_ptr<Picture> expand(const Display_Plane& plane) {
    return expand(plane, 0, 0, canvas_w, canvas_h);
}

void paint_over(const Display_Plane& plane, const Display_Plane& layer) {
    cairo_t* cr = plane.cr();
    cairo_save(cr);
    // Both surfaces are display-sized, so they must match pixel for pixel; under the plane's
    // canvas scale the layer would be shrunk a second time. The restore brings the caller's
    // transform back.
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, layer.surface(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}
