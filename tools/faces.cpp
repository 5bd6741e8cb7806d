// tools/faces.cpp: the face pictures and the overlay templates laid over them
// (main finish, blink, hint, sad). Single-threaded.
//
// Every face shares one eye and mouth layout, so that one set of templates fits every
// kind; kinds differ in outline shape as well as colour, for players who cannot tell
// the colours apart.
//
// A face is shown at every row of the board, and each row keeps its own set of canvas
// rows on the display (and only every second column): so no part of a face is thinner
// than three rows or two columns, and nothing of it vanishes on any row. Faces are
// opaque squares carrying the board's tile colour in their corners, with a hard-edged
// dark outline, so the frames composed from them (on black) show no square either.
#include "art.h"
#include "makers.h"

#include <cmath>
#include <string>

namespace {

const int face_size = 35;
const int kinds = 10;

// Shared features, in face pixels.
const double eye_x[2] = {11.5, 23.5};
const double eye_y = 14.5;
const double eye_r = 4.6;
const double pupil_r = 2.7;
const double mouth_x = 17.5, mouth_y = 21.0, mouth_r = 6.0;
const double outline_width = 3.6;

const Rgb ink = rgb(28, 20, 40);
const Rgb outline = rgb(44, 28, 60);
const Rgb eye_white = rgb(232, 232, 236);
const Rgb lid = rgb(150, 128, 168);

void star_path(cairo_t* cr, double cx, double cy, int points, double outer, double inner,
               double turn) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        double a = turn + M_PI * i / points;
        double r = (i % 2) ? inner : outer;
        cairo_line_to(cr, cx + r * std::sin(a), cy - r * std::cos(a));
    }
    cairo_close_path(cr);
}

void polygon_path(cairo_t* cr, double cx, double cy, int sides, double r, double turn) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < sides; ++i) {
        double a = turn + 2 * M_PI * i / sides;
        cairo_line_to(cr, cx + r * std::sin(a), cy - r * std::cos(a));
    }
    cairo_close_path(cr);
}

// The silhouette of each kind: circle, square, diamond, shield, hexagon, star, heart,
// flower, cat and ghost.
void shape_path(cairo_t* cr, int kind) {
    const double c = 17.5;
    cairo_new_path(cr);
    switch (kind) {
    case 0: cairo_arc(cr, c, c, 16, 0, 2 * M_PI); break;
    case 1: rounded_rect(cr, 2, 2, 31, 31, 6); break;
    case 2:
        cairo_move_to(cr, c, 0.5);
        cairo_line_to(cr, 34.5, c);
        cairo_line_to(cr, c, 34.5);
        cairo_line_to(cr, 0.5, c);
        cairo_close_path(cr);
        break;
    case 3:  // a shield, point down
        cairo_move_to(cr, 1.5, 2.5);
        cairo_line_to(cr, 33.5, 2.5);
        cairo_curve_to(cr, 33.5, 20, 26, 28, c, 34);
        cairo_curve_to(cr, 9, 28, 1.5, 20, 1.5, 2.5);
        cairo_close_path(cr);
        break;
    case 4: polygon_path(cr, c, c, 6, 17.5, M_PI / 2); break;
    case 5: star_path(cr, c, 18.5, 5, 18, 12.5, 0); break;
    case 6:  // heart
        cairo_move_to(cr, c, 34);
        cairo_curve_to(cr, 10, 27, 0.5, 21, 0.5, 11.5);
        cairo_arc(cr, 9.5, 10.5, 9, M_PI, 1.75 * M_PI);
        cairo_line_to(cr, c, 6.5);
        cairo_arc(cr, 25.5, 10.5, 9, 1.25 * M_PI, 2 * M_PI);
        cairo_curve_to(cr, 34.5, 21, 25, 27, c, 34);
        cairo_close_path(cr);
        break;
    case 7: {  // flower: a ring of petals around a disc; only the outer edge is traced,
               // so that the outline follows it and not the petals' inner arcs
        const double at = 11.5, petal = 6.0;
        // Neighbouring petals cross on the line between them, this far from the centre.
        const double half = M_PI / 8;
        const double cross =
            at * std::cos(half) + std::sqrt(petal * petal - std::pow(at * std::sin(half), 2));
        for (int i = 0; i < 8; ++i) {
            const double a = M_PI * i / 4 + M_PI / 8;
            const double px = c + at * std::sin(a), py = c - at * std::cos(a);
            const double from_x = c + cross * std::sin(a - half) - px,
                         from_y = c - cross * std::cos(a - half) - py;
            const double to_x = c + cross * std::sin(a + half) - px,
                         to_y = c - cross * std::cos(a + half) - py;
            double from = std::atan2(from_y, from_x), to = std::atan2(to_y, to_x);
            while (to < from) to += 2 * M_PI;
            cairo_arc(cr, px, py, petal, from, to);
        }
        cairo_close_path(cr);
        break;
    }
    case 8:  // cat: a rounded head with two ears
        cairo_move_to(cr, 3, 14);
        cairo_line_to(cr, 3, 0.5);
        cairo_line_to(cr, 13, 7);
        cairo_line_to(cr, 22, 7);
        cairo_line_to(cr, 32, 0.5);
        cairo_line_to(cr, 32, 14);
        cairo_curve_to(cr, 36, 26, 30, 33, c, 33);
        cairo_curve_to(cr, 5, 33, -1, 26, 3, 14);
        cairo_close_path(cr);
        break;
    default:  // ghost: round top, wavy hem
        cairo_move_to(cr, 2.5, 33);
        cairo_line_to(cr, 2.5, 16);
        cairo_arc(cr, c, 16, 15, M_PI, 2 * M_PI);
        cairo_line_to(cr, 32.5, 33);
        for (int i = 0; i < 3; ++i) {
            double x0 = 32.5 - i * 10;
            cairo_curve_to(cr, x0 - 2, 28, x0 - 3, 28, x0 - 5, 31);
            cairo_curve_to(cr, x0 - 7, 34, x0 - 8, 34, x0 - 10, 33);
        }
        cairo_close_path(cr);
        break;
    }
}

const Rgb face_colour[kinds] = {
    rgb(232, 64, 64),  rgb(64, 124, 236),  rgb(246, 204, 40), rgb(58, 184, 84),  rgb(164, 84, 218),
    rgb(248, 140, 36), rgb(242, 112, 176), rgb(48, 200, 212), rgb(176, 116, 64), rgb(132, 146, 184),
};

void draw_eyes(cairo_t* cr) {
    for (double x : eye_x) {
        cairo_arc(cr, x, eye_y, eye_r, 0, 2 * M_PI);
        set_colour(cr, eye_white);
        cairo_fill(cr);
        cairo_arc(cr, x + 0.5, eye_y + 0.9, pupil_r, 0, 2 * M_PI);
        set_colour(cr, ink);
        cairo_fill(cr);
    }
}

void draw_smile(cairo_t* cr) {
    cairo_new_path(cr);
    cairo_move_to(cr, mouth_x - mouth_r, mouth_y);
    cairo_line_to(cr, mouth_x + mouth_r, mouth_y);
    cairo_arc(cr, mouth_x, mouth_y, mouth_r, 0, M_PI);
    cairo_close_path(cr);
    set_colour(cr, rgb(96, 24, 40));
    cairo_save(cr);
    cairo_clip_preserve(cr);
    cairo_fill(cr);
    // the tongue, three rows tall
    cairo_arc(cr, mouth_x, mouth_y + 8.0, 5.0, 0, 2 * M_PI);
    set_colour(cr, rgb(236, 110, 120));
    cairo_fill(cr);
    cairo_restore(cr);
}

// `crisp`: the silhouette and its outline without antialiasing, for the face pictures,
// whose every edge pixel must be the outline itself, neither tile nor body.
void draw_face(cairo_t* cr, int kind, bool crisp) {
    Rgb base = face_colour[kind];
    const cairo_antialias_t antialias = cairo_get_antialias(cr);
    if (crisp) cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    shape_path(cr, kind);
    cairo_pattern_t* shade = cairo_pattern_create_radial(12, 10, 2, 17.5, 17.5, 22);
    Rgb light = mix(base, rgb(255, 255, 255), 0.45);
    Rgb dark = mix(base, rgb(0, 0, 0), 0.35);
    cairo_pattern_add_color_stop_rgb(shade, 0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(shade, 0.45, base.r, base.g, base.b);
    cairo_pattern_add_color_stop_rgb(shade, 1, dark.r, dark.g, dark.b);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
    cairo_set_antialias(cr, antialias);
    draw_eyes(cr);
    draw_smile(cr);
    // The outline last, so that no feature breaks it; it lies inside the silhouette,
    // so it is as thick everywhere.
    if (crisp) cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    shape_path(cr, kind);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    set_colour(cr, outline);
    // The diamond's edges run at 45 degrees, where a thinner band is as many rows and
    // columns thick as the others' and leaves its eyes room.
    cairo_set_line_width(cr, (kind == 2 ? outline_width / std::sqrt(2.0) : outline_width) * 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cairo_restore(cr);
    cairo_set_antialias(cr, antialias);
}

// ---- templates -------------------------------------------------------------------

// Lids over both eyes, closed by `amount` (0 open .. 1 shut); `droop` tilts them down
// towards the outer corners for the sad look.
void draw_lids(cairo_t* cr, double amount, double droop) {
    for (int side = 0; side < 2; ++side) {
        double x = eye_x[side];
        double r = eye_r + 0.9;
        cairo_save(cr);
        cairo_arc(cr, x, eye_y, r, 0, 2 * M_PI);
        cairo_clip(cr);
        double edge = eye_y - r + amount * 2 * r;
        double tilt = side == 0 ? droop : -droop;  // outer corner lower
        // The lid's edge sags in the middle, like a real lid.
        double sag = 1.6 * amount;
        cairo_move_to(cr, x - r - 1, eye_y - r - 1);
        cairo_line_to(cr, x + r + 1, eye_y - r - 1);
        cairo_line_to(cr, x + r + 1, edge - tilt);
        cairo_curve_to(cr, x + r / 2, edge - tilt / 2 + sag, x - r / 2, edge + tilt / 2 + sag,
                       x - r - 1, edge + tilt);
        cairo_close_path(cr);
        cairo_pattern_t* shade = cairo_pattern_create_linear(0, eye_y - r, 0, eye_y + r);
        cairo_pattern_add_color_stop_rgb(shade, 0, lid.r, lid.g, lid.b);
        Rgb low = mix(lid, ink, 0.45);
        cairo_pattern_add_color_stop_rgb(shade, 1, low.r, low.g, low.b);
        cairo_set_source(cr, shade);
        cairo_fill(cr);
        cairo_pattern_destroy(shade);
        if (amount > 0.05) {
            // The lash line along the lid's edge.
            double lash = std::fmin(edge, eye_y + r - 2.2);
            cairo_move_to(cr, x - r - 1, lash + tilt);
            cairo_curve_to(cr, x - r / 2, lash + tilt / 2 + sag, x + r / 2, lash - tilt / 2 + sag,
                           x + r + 1, lash - tilt);
            set_colour(cr, ink);
            cairo_set_line_width(cr, 3.0);
            cairo_stroke(cr);
        }
        cairo_restore(cr);
    }
}

void draw_sparkle(cairo_t* cr, double x, double y, double r, Rgb colour) {
    star_path(cr, x, y, 4, r, r * 0.3, 0);
    set_colour(cr, rgb(150, 80, 0));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke_preserve(cr);
    set_colour(cr, colour);
    cairo_fill(cr);
}

// A golden ring of radius r, with sparkles at the corners once it is big.
void draw_hint(cairo_t* cr, double r, double width, double sparkle) {
    if (r > 0) {
        cairo_arc(cr, 17.5, 17.5, r, 0, 2 * M_PI);
        set_colour(cr, rgb(150, 80, 0));
        cairo_set_line_width(cr, width + 2.4);
        cairo_stroke_preserve(cr);
        set_colour(cr, rgb(255, 214, 64));
        cairo_set_line_width(cr, width);
        cairo_stroke(cr);
    }
    if (sparkle > 0) {
        const double at[4][2] = {{5, 5}, {30, 5}, {5, 30}, {30, 30}};
        for (const auto& p : at) draw_sparkle(cr, p[0], p[1], sparkle, rgb(255, 236, 140));
    }
}

void draw_sad(cairo_t* cr, int step) {
    // Brows raised at the inner ends.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    set_colour(cr, ink);
    cairo_set_line_width(cr, 3.0);
    cairo_move_to(cr, 6.5, 8.5);
    cairo_line_to(cr, 14.5, 5.5);
    cairo_move_to(cr, 28.5, 8.5);
    cairo_line_to(cr, 20.5, 5.5);
    cairo_stroke(cr);
    // A downturned open mouth over the smile, which it hides entirely.
    cairo_new_path(cr);
    cairo_move_to(cr, mouth_x - mouth_r - 0.6, mouth_y);
    cairo_line_to(cr, mouth_x + mouth_r + 0.6, mouth_y);
    cairo_arc(cr, mouth_x, mouth_y, mouth_r + 0.6, 0, M_PI);
    cairo_close_path(cr);
    set_colour(cr, rgb(80, 20, 36));
    cairo_fill(cr);
    cairo_move_to(cr, mouth_x - 8, 29.5);
    cairo_curve_to(cr, mouth_x - 8, 16.0, mouth_x + 8, 16.0, mouth_x + 8, 29.5);
    cairo_curve_to(cr, mouth_x + 4, 27.0, mouth_x - 4, 27.0, mouth_x - 8, 29.5);
    cairo_close_path(cr);
    set_colour(cr, rgb(80, 20, 36));
    cairo_fill(cr);
    if (step >= 1) draw_lids(cr, 0.35, 1.5);
    if (step >= 2) {
        // A tear that wells up and then runs down the cheek.
        double y = step == 2 ? 21.5 : 26.5;
        double size = step == 2 ? 2.4 : 3.0;
        cairo_move_to(cr, 6.5, y - size * 2.2);
        cairo_curve_to(cr, 6.5 + size, y - size * 0.5, 6.5 + size, y + size, 6.5, y + size);
        cairo_curve_to(cr, 6.5 - size, y + size, 6.5 - size, y - size * 0.5, 6.5, y - size * 2.2);
        cairo_close_path(cr);
        set_colour(cr, rgb(24, 70, 150));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke_preserve(cr);
        set_colour(cr, rgb(96, 176, 248));
        cairo_fill(cr);
    }
}

// The main finish: a gloss streak, kept inside every kind's silhouette and clear of
// its outline. (Catchlights in the eyes would be too small to survive the display.)
void draw_finish(cairo_t* cr) {
    cairo_save(cr);
    for (int k = 0; k < kinds; ++k) {
        // Each silhouette shrunk a little about the centre, so no edge pixel is touched.
        cairo_save(cr);
        cairo_translate(cr, 17.5, 17.5);
        cairo_scale(cr, 0.72, 0.72);
        cairo_translate(cr, -17.5, -17.5);
        shape_path(cr, k);
        cairo_restore(cr);
        cairo_clip(cr);
    }
    cairo_save(cr);
    cairo_translate(cr, 13.0, 8.0);
    cairo_rotate(cr, -0.45);
    cairo_scale(cr, 4.6, 1.9);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    set_colour(cr, rgb(234, 232, 228));
    cairo_fill(cr);
    cairo_restore(cr);
}

bool save_face_template(const std::string& path, void (*paint)(cairo_t*, double, double), double a,
                        double b) {
    Picture pic(face_size, face_size);
    paint(pic.cr(), a, b);
    return save_hard_keyed(pic, path);
}

}  // namespace

void paint_face(cairo_t* cr, int kind, double x, double y, double scale) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    draw_face(cr, kind % kinds, false);
    draw_finish(cr);
    cairo_restore(cr);
}

bool make_faces(const std::string& root) {
    const std::string dir = root + "graphics/faces/";
    bool ok = true;
    for (int k = 0; k < kinds; ++k) {
        Picture pic(face_size, face_size);
        draw_face(pic.cr(), k, true);
        ok = save_hard_on(pic, dir + "face" + std::to_string(k) + ".bmp", board_tile) && ok;
    }
    {
        Picture pic(face_size, face_size);
        draw_finish(pic.cr());
        ok = save_hard_keyed(pic, dir + "main_template.bmp") && ok;
    }
    // Blink: entry 0 is never shown; the last entry is blank, so the face is left open.
    const double blink[6] = {0.4, 0.75, 1.0, 1.0, 0.55, 0.0};
    for (int i = 0; i < 6; ++i) {
        ok = save_face_template(
                 dir + "blink_template" + std::to_string(i) + ".bmp",
                 [](cairo_t* cr, double amount, double) {
                     if (amount > 0) draw_lids(cr, amount, 0);
                 },
                 blink[i], 0) &&
             ok;
    }
    // Hint: a ring grows out to the cell's edge, sparkles flash, then it clears.
    const double ring[6][3] = {{8, 3, 0},      {11, 3, 0},  {14, 3, 3.5},
                               {15.5, 3, 4.5}, {0, 0, 5.5}, {0, 0, 0}};
    for (int i = 0; i < 6; ++i) {
        Picture pic(face_size, face_size);
        draw_hint(pic.cr(), ring[i][0], ring[i][1], ring[i][2]);
        ok = save_hard_keyed(pic, dir + "hint_template" + std::to_string(i) + ".bmp") && ok;
    }
    // Sad: the swap back shows entries 0..3, one a step.
    for (int i = 0; i < 4; ++i) {
        Picture pic(face_size, face_size);
        draw_sad(pic.cr(), i);
        ok = save_hard_keyed(pic, dir + "sad_template" + std::to_string(i) + ".bmp") && ok;
    }
    return ok;
}
