// tools/screens.cpp: backgrounds, buttons, bars, the selector, the drop cover and the
// round banner. Single-threaded.
//
// Buttons appear only when the pointer reaches them, so each background carries its
// buttons' off look painted in place. Keyed pictures are composited against the very
// background they are drawn on, so their edges blend with it.
//
// Everything the game shows at one fixed place is drawn at display size and expanded
// onto the canvas (see Display_Plane), so the display shows exactly what was drawn. The
// selector is shown around every cell, so it is drawn on the canvas with strokes thick
// enough for any of the board's rows.
#include "art.h"
#include "assets/places.h"
#include "makers.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const Rgb sky_top = rgb(30, 22, 74);
const Rgb sky_bottom = rgb(78, 36, 112);
const Rgb gold = rgb(238, 184, 60);
const Rgb gold_dark = rgb(110, 56, 10);
const Rgb panel = rgb(20, 15, 44);
const Rgb cream = rgb(score_box_colour.r, score_box_colour.g, score_box_colour.b);
const Rgb text_light = rgb(236, 228, 250);
const Rgb shadow = rgb(16, 8, 32);
// Between the tiles: light as well, since the rising points reach over the gaps.
const Rgb board_gap = rgb(186, 176, 218);
const Rgb selector_colour = rgb(196, 0, 96);

// ---- layout the game draws to --------------------------------------------------

struct Button_Spec {
    const char* name;
    int x, y, w, h;
    const char* label;
    const char* sublabel;
};

constexpr Button_Spec button_at(const char* name, const Canvas_Box& box, const char* label,
                                const char* sublabel = "") {
    return Button_Spec{name, box.x, box.y, box.w, box.h, label, sublabel};
}

const Button_Spec instructions_play =
    button_at("instructions_play", instructions_play_button, "PLAY");
const Button_Spec playchoice_play = button_at("playchoice_play", playchoice_play_button, "PLAY");
const Button_Spec playchoice_moves =
    button_at("playchoice_moves", playchoice_moves_button, "MOVES", "no clock");
const Button_Spec playchoice_time =
    button_at("playchoice_time", playchoice_time_button, "TIME", "race the bar");
const Button_Spec game_pause = button_at("game_pause", pause_button, "PAUSE");
const Button_Spec game_resume = button_at("game_resume", pause_button, "RESUME");
const Button_Spec game_sounds_off = button_at("game_sounds_off", sound_button, "MUTE");
const Button_Spec game_sounds_on = button_at("game_sounds_on", sound_button, "SOUND");
const Button_Spec game_newgame = button_at("game_newgame", new_game_button, "NEW GAME");
const Button_Spec game_hint = button_at("game_hint", hint_button, "HINT");
const Button_Spec gameover_playagain =
    button_at("gameover_playagain", gameover_playagain_button, "PLAY AGAIN");

const int select_x[2] = {moves_marker_x, time_marker_x}, select_y = mode_marker_y,
          select_w = mode_marker_width, select_h = mode_marker_height;
const int button_radius = 14;

const int bar_x = progress_bar.x, bar_y = progress_bar.y, bar_w = progress_bar.w,
          bar_h = progress_bar.h;
const int load_bar_cx = load_bar_centre_x, load_bar_cy = load_bar_centre_y,
          load_bar_w = load_bar_width, load_bar_h = load_bar_height;
const int score_cx = score_box_centre_x, score_cy = score_box_centre_y, score_w = score_box_width,
          score_h = score_box_height;
const int board_x = board_left, board_y = board_top, cell_dx = cell_step_x, cell_dy = cell_step_y,
          face = face_size;
const int banner_cx = round_banner_centre_x, banner_cy = round_banner_centre_y, banners = 8;

// ---- backdrops -------------------------------------------------------------------

// A fixed little generator, so the scattered decorations are the same every build.
uint32_t next_random(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

void paint_sky(cairo_t* cr, uint32_t seed) {
    cairo_rectangle(cr, 0, 0, canvas_w, canvas_h);
    fill_vertical_gradient(cr, 0, canvas_h, sky_top, sky_bottom);
    // Soft glowing bubbles drifting across the night.
    uint32_t state = seed;
    for (int i = 0; i < 26; ++i) {
        double x = next_random(state) % canvas_w;
        double y = next_random(state) % canvas_h;
        double r = 10 + next_random(state) % 46;
        double a = 0.04 + (next_random(state) % 60) / 1000.0;
        cairo_pattern_t* glow = cairo_pattern_create_radial(x, y, 0, x, y, r);
        cairo_pattern_add_color_stop_rgba(glow, 0, 0.85, 0.7, 1.0, a);
        cairo_pattern_add_color_stop_rgba(glow, 1, 0.85, 0.7, 1.0, 0);
        cairo_set_source(cr, glow);
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
    }
    // Small stars.
    for (int i = 0; i < 40; ++i) {
        double x = next_random(state) % canvas_w;
        double y = next_random(state) % canvas_h;
        set_colour(cr, rgb(230, 214, 255), 0.35 + (next_random(state) % 40) / 100.0);
        cairo_arc(cr, x, y, 1.2 + (next_random(state) % 10) / 10.0, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

void paint_panel(cairo_t* cr, double x, double y, double w, double h, double radius, Rgb fill,
                 double fill_alpha = 1.0) {
    rounded_rect(cr, x + 3, y + 4, w, h, radius);
    set_colour(cr, shadow, 0.45);
    cairo_fill(cr);
    rounded_rect(cr, x, y, w, h, radius);
    set_colour(cr, fill, fill_alpha);
    cairo_fill_preserve(cr);
    set_colour(cr, gold);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

void title(cairo_t* cr, const std::string& text, double size, double x, double y) {
    draw_label(cr, text, size, x + 3, y + 4, shadow, size / 14, shadow);
    draw_label(cr, text, size, x, y, rgb(255, 214, 90), size / 14, gold_dark);
}

// Light text with a dark edge, shrunk if needed so it fits `max_w`.
void caption(cairo_t* cr, const std::string& text, double size, double x, double y,
             double max_w = 600) {
    while (size > 16 && label_width(cr, text, size) > max_w) size -= 1;
    draw_label(cr, text, size, x, y, text_light, 2.5, shadow);
}

// ---- pictures at fixed places --------------------------------------------------

// A picture the game draws with its top-left corner at (x, y): painted in its own
// coordinates onto a display-sized layer, and expanded as the canvas holds it there.
struct Overlay {
    Display_Plane layer;
    std::unique_ptr<Picture> canvas;
};

std::unique_ptr<Overlay> overlay(int x, int y, int w, int h,
                                 const std::function<void(cairo_t*)>& paint) {
    auto o = std::make_unique<Overlay>();
    cairo_t* cr = o->layer.cr();
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    paint(cr);
    cairo_restore(cr);
    o->canvas = expand(o->layer, x, y, w, h);
    return o;
}

// For one picture the game draws at x and at a place an odd number of columns away: each
// column from the picture as drawn at the place whose display shows that column.
std::unique_ptr<Picture> shared_columns(const Picture& at_x, int x, const Picture& at_other) {
    auto out = std::make_unique<Picture>(at_x.width(), at_x.height());
    for (int i = 0; i < at_x.width(); ++i) {
        const Picture& from = (x + i) % 2 == 0 ? at_x : at_other;
        cairo_t* cr = out->cr();
        cairo_save(cr);
        cairo_rectangle(cr, i, 0, 1, at_x.height());
        cairo_clip(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, from.surface(), 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    return out;
}

// ---- buttons ---------------------------------------------------------------------

void paint_button(cairo_t* cr, const Button_Spec& b, bool over) {
    Rgb top = over ? rgb(255, 232, 120) : rgb(255, 186, 56);
    Rgb bottom = over ? rgb(255, 160, 44) : rgb(224, 110, 24);
    rounded_rect(cr, 2, 2, b.w - 4, b.h - 4, button_radius - 2);
    fill_vertical_gradient(cr, 0, b.h, top, bottom);
    // A glassy band over the upper half.
    rounded_rect(cr, 7, 6, b.w - 14, b.h * 0.40, button_radius - 6);
    set_colour(cr, rgb(255, 250, 230), over ? 0.45 : 0.3);
    cairo_fill(cr);
    rounded_rect(cr, 2, 2, b.w - 4, b.h - 4, button_radius - 2);
    set_colour(cr, over ? rgb(150, 62, 0) : gold_dark);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    Rgb ink = rgb(66, 24, 4);
    double max_w = b.w - 22;
    double size = b.sublabel[0] ? 40 : 30;
    while (size > 18 && label_width(cr, b.label, size) > max_w) size -= 1;
    double label_y = b.sublabel[0] ? b.h * 0.38 : b.h / 2.0;
    draw_label(cr, b.label, size, b.w / 2.0, label_y, ink);
    if (b.sublabel[0]) {
        double sub = 26;
        while (sub > 16 && label_width(cr, b.sublabel, sub) > max_w) sub -= 1;
        draw_label(cr, b.sublabel, sub, b.w / 2.0, b.h * 0.74, rgb(96, 36, 8));
    }
}

// Saves the off and over pictures of `b`, edges blended with `screen`, then paints the
// off look onto the screen where the button sits.
bool make_button(const std::string& dir, const Button_Spec& b, const Display_Plane& screen,
                 bool paint_in) {
    auto off = overlay(b.x, b.y, b.w, b.h, [&](cairo_t* cr) { paint_button(cr, b, false); });
    auto over = overlay(b.x, b.y, b.w, b.h, [&](cairo_t* cr) { paint_button(cr, b, true); });
    auto backdrop = expand(screen);
    bool ok = save_keyed(*off->canvas, dir + b.name + "_off.bmp", backdrop.get(), b.x, b.y);
    ok = save_keyed(*over->canvas, dir + b.name + "_over.bmp", backdrop.get(), b.x, b.y) && ok;
    if (paint_in) paint_over(screen, off->layer);
    return ok;
}

// ---- bars ------------------------------------------------------------------------

enum class Bar_Fill { trough, energy, loader_empty, loader_full };

void paint_bar(cairo_t* cr, int w, int h, Bar_Fill fill) {
    double r = h / 2.0 - 1;
    rounded_rect(cr, 2, 2, w - 4, h - 4, r);
    cairo_pattern_t* p = nullptr;
    switch (fill) {
    case Bar_Fill::trough:
        fill_vertical_gradient(cr, 0, h, rgb(14, 10, 30), rgb(44, 34, 80));
        break;
    case Bar_Fill::energy:
        p = cairo_pattern_create_linear(0, 0, w, 0);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.25, 0.78, 0.35);
        cairo_pattern_add_color_stop_rgb(p, 0.6, 0.85, 0.86, 0.25);
        cairo_pattern_add_color_stop_rgb(p, 1, 1.0, 0.62, 0.18);
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_new_path(cr);
        rounded_rect(cr, 7, 5, w - 14, h * 0.32, r / 2);
        set_colour(cr, rgb(255, 255, 230), 0.35);
        cairo_fill(cr);
        break;
    case Bar_Fill::loader_empty:
        fill_vertical_gradient(cr, 0, h, rgb(204, 196, 232), rgb(228, 222, 244));
        break;
    case Bar_Fill::loader_full:
        p = cairo_pattern_create_linear(0, 0, 0, h);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.80, 0.95, 0.62);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.55, 0.84, 0.44);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        break;
    }
    if (p) cairo_pattern_destroy(p);
    rounded_rect(cr, 2, 2, w - 4, h - 4, r);
    set_colour(cr, fill == Bar_Fill::loader_empty || fill == Bar_Fill::loader_full
                       ? rgb(70, 40, 110)
                       : gold);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
}

// Saves a bar of `fill` drawn at (x, y), edges blended with `backdrop` (the expanded
// screen); returns its overlay.
std::unique_ptr<Overlay> make_bar(const std::string& path, const Picture& backdrop, int x, int y,
                                  int w, int h, Bar_Fill fill, bool& ok) {
    auto bar = overlay(x, y, w, h, [&](cairo_t* cr) { paint_bar(cr, w, h, fill); });
    ok = save_keyed(*bar->canvas, path, &backdrop, x, y) && ok;
    return bar;
}

// ---- screens ---------------------------------------------------------------------

bool make_loader(const std::string& root) {
    Display_Plane intro;
    cairo_t* cr = intro.cr();
    paint_sky(cr, 11);
    title(cr, "VORLIX", 104, load_bar_cx, 150);
    caption(cr, "a puzzle of faces", 30, load_bar_cx, 232);
    // The cast, gathered on the right.
    paint_face(cr, 0, 440, 250, 3.2);
    paint_face(cr, 7, 520, 140, 2.2);
    paint_face(cr, 2, 530, 420, 2.0);
    caption(cr, "LOADING", 28, load_bar_cx, 330);

    const std::string g = root + "graphics/";
    bool ok = true;
    auto backdrop = expand(intro);
    make_bar(g + "loaded_bar.bmp", *backdrop, load_bar_cx - load_bar_w / 2,
             load_bar_cy - load_bar_h / 2, load_bar_w, load_bar_h, Bar_Fill::loader_full, ok);
    // Opening frames: the empty bar widens from the middle to its full size; the game
    // centres each on the bar's centre.
    for (int i = 0; i <= 5; ++i) {
        int w = load_bar_w * (i + 1) / 6;
        int h = i == 5 ? load_bar_h : load_bar_h - 2 * (5 - i);
        make_bar(g + "load_bar_" + std::to_string(i) + ".bmp", *backdrop, load_bar_cx - w / 2,
                 load_bar_cy - h / 2, w, h, Bar_Fill::loader_empty, ok);
    }
    ok = save_opaque(*backdrop, g + "backround_intro.bmp") && ok;

    // The window icon is never on the display: drawn at its own size.
    Picture icon(32, 32);
    rounded_rect(icon.cr(), 0, 0, 32, 32, 7);
    fill_vertical_gradient(icon.cr(), 0, 32, sky_top, sky_bottom);
    paint_face(icon.cr(), 0, 1, 1, 30.0 / 35.0);
    ok = save_opaque(icon, g + "icon.bmp") && ok;
    return ok;
}

bool make_intro2(const std::string& root) {
    Display_Plane pic;
    cairo_t* cr = pic.cr();
    paint_sky(cr, 23);
    title(cr, "VORLIX", 120, 320, 130);
    caption(cr, "Match three faces in a row!", 34, 320, 225);
    // The whole cast on parade.
    for (int k = 0; k < 10; ++k) {
        double x = 22 + k * 61, y = 290 + ((k % 2) ? 34 : 0);
        paint_face(cr, k, x, y, 1.6);
    }
    caption(cr, "swap - match - cascade", 28, 320, 455);
    return save_opaque(*expand(pic), root + "graphics/backround_intro2.bmp");
}

bool make_instructions(const std::string& root) {
    Display_Plane pic;
    cairo_t* cr = pic.cr();
    paint_sky(cr, 37);
    title(cr, "HOW TO PLAY", 50, 320, 52);
    paint_panel(cr, 24, 94, 592, 252, 18, panel, 0.75);
    const char* lines[] = {
        "Swap two faces side by side.",  "Line up 3 or more of a kind.",
        "Chains score more and more.",   "MOVES: reach each round's score.",
        "TIME: keep the energy bar up.",
    };
    for (int i = 0; i < 5; ++i) caption(cr, lines[i], 30, 320, 126 + i * 48, 560);
    // A little demonstration: three alike in a row.
    for (int i = 0; i < 3; ++i) paint_face(cr, 5, 60 + i * 90, 364, 1.6);
    caption(cr, "3 alike in a row!", 28, 184, 462, 320);
    return make_button(root + "graphics/buttons/", instructions_play, pic, true) &&
           save_opaque(*expand(pic), root + "graphics/backround_instructions.bmp");
}

// The ring of a mode marker: everything of its box outside the mode button, with a
// little room, so that a hovered button and the marker never share a pixel.
void paint_select(cairo_t* cr, bool chosen) {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    rounded_rect(cr, 0, 0, select_w, select_h, button_radius + 4);
    rounded_rect(cr, 3, 2, playchoice_moves.w + 4, playchoice_moves.h + 4, button_radius + 2);
    if (chosen) {
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, select_h);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.45, 1.0, 0.55);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.15, 0.8, 0.35);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    } else {
        set_colour(cr, rgb(60, 44, 104));
        cairo_fill(cr);
    }
}

bool make_playchoice(const std::string& root) {
    Display_Plane pic;
    cairo_t* cr = pic.cr();
    paint_sky(cr, 41);
    title(cr, "CHOOSE YOUR GAME", 48, 320, 56);
    double mid[2] = {select_x[0] + select_w / 2.0, select_x[1] + select_w / 2.0};
    paint_panel(cr, 44, 108, 270, 142, 16, panel, 0.7);
    paint_panel(cr, 326, 108, 270, 142, 16, panel, 0.7);
    caption(cr, "Score enough", 28, mid[0] - 10, 140, 250);
    caption(cr, "to pass each", 28, mid[0] - 10, 178, 250);
    caption(cr, "round.", 28, mid[0] - 10, 216, 250);
    caption(cr, "Lines refill", 28, mid[1] + 11, 140, 250);
    caption(cr, "the draining", 28, mid[1] + 11, 178, 250);
    caption(cr, "energy bar.", 28, mid[1] + 11, 216, 250);

    const std::string dir = root + "graphics/buttons/";
    bool ok = make_button(dir, playchoice_moves, pic, true);
    ok = make_button(dir, playchoice_time, pic, true) && ok;
    ok = make_button(dir, playchoice_play, pic, true) && ok;
    // Both rings drawn unchosen in the background; the game marks the chosen one. The
    // chosen ring is one picture drawn at both places, which lie an odd number of
    // columns apart: the display shows its odd columns at one place and its even ones
    // at the other, so each column comes from the place that shows it (the unchosen
    // rings likewise, so that either covers the other exactly).
    const auto backdrop = expand(pic);
    const auto both = [&](bool chosen) {
        std::array<std::unique_ptr<Overlay>, 2> at;
        for (int i = 0; i < 2; ++i)
            at[i] = overlay(select_x[i], select_y, select_w, select_h,
                            [=](cairo_t* c) { paint_select(c, chosen); });
        return at;
    };
    auto chosen = both(true);
    auto unchosen = both(false);
    Picture under[2] = {Picture(select_w, select_h), Picture(select_w, select_h)};
    for (int i = 0; i < 2; ++i) crop_into(*backdrop, select_x[i], select_y, under[i]);
    auto shared_under = shared_columns(under[0], select_x[0], under[1]);
    ok = save_keyed(*shared_columns(*chosen[0]->canvas, select_x[0], *chosen[1]->canvas),
                    dir + "playchoice_select.bmp", shared_under.get(), 0, 0) &&
         ok;
    auto unchosen_shared = shared_columns(*unchosen[0]->canvas, select_x[0], *unchosen[1]->canvas);
    for (const char* name : {"playchoice_moves_select_off.bmp", "playchoice_time_select_off.bmp"})
        ok = save_keyed(*unchosen_shared, dir + name, shared_under.get(), 0, 0) && ok;
    for (int i = 0; i < 2; ++i) paint_over(pic, unchosen[i]->layer);
    return save_opaque(*expand(pic), root + "graphics/backround_playchoice.bmp") && ok;
}

bool make_gameover(const std::string& root) {
    Display_Plane pic;
    cairo_t* cr = pic.cr();
    paint_sky(cr, 53);
    title(cr, "GAME OVER", 84, 320, 110);
    paint_face(cr, 6, 40, 190, 2.0);
    paint_face(cr, 3, 530, 190, 2.0);
    // The final score is printed in black, centred on its place: the label and the box
    // centre there too.
    const int box_w = 280, box_h = 66;
    caption(cr, "YOUR SCORE", 34, final_score_centre_x, final_score_centre_y - box_h / 2 - 34);
    paint_panel(cr, final_score_centre_x - box_w / 2, final_score_centre_y - box_h / 2, box_w,
                box_h, 16, cream);
    return make_button(root + "graphics/buttons/", gameover_playagain, pic, true) &&
           save_opaque(*expand(pic), root + "graphics/backround_gameover.bmp");
}

// The black "+%d" a line scores starts at its cell's corner and rises 30 px; at size 32
// its ink reaches about 65 px to the right and from 7 px below its top down. The light
// board reaches that far, so the points read wherever they rise.
const int points_rise = 30, points_ink_top = 7, points_width = 65;

void paint_board(cairo_t* cr) {
    const int left = board_x - 12, top = board_y - points_rise + points_ink_top - 6;
    const int right = board_x + cell_dx * 7 + points_width + 8;
    const int bottom = board_y + cell_dy * 7 + face + 14;
    paint_panel(cr, left, top, right - left, bottom - top, 16, board_gap);
    for (int col = 0; col < 8; ++col) {
        for (int row = 0; row < 8; ++row) {
            double x = board_x + cell_dx * col, y = board_y + cell_dy * row;
            // One flat colour under every face: faces carry it in their corners, so they
            // may be drawn anywhere on the board and the frames of their animations
            // never show a square around them. Light, so that the black rising points
            // read on it; never black, which the selector's wipe would skip.
            rounded_rect(cr, x - 4, y - 4, face + 8, face + 8, 7);
            set_colour(cr, board_tile);
            cairo_fill(cr);
        }
    }
}

bool make_game(const std::string& root) {
    Display_Plane pic;
    cairo_t* cr = pic.cr();
    paint_sky(cr, 67);
    title(cr, "VORLIX", 40, 97, 36);
    paint_face(cr, 0, 28, 74, 1.15);
    paint_face(cr, 7, 71, 100, 1.15);
    paint_face(cr, 2, 114, 74, 1.15);
    caption(cr, "SCORE", 30, score_cx, 188);
    rounded_rect(cr, score_cx - score_w / 2 - 4, score_cy - score_h / 2 - 4, score_w + 8,
                 score_h + 8, 12);
    set_colour(cr, gold);
    cairo_fill(cr);
    rounded_rect(cr, score_cx - score_w / 2, score_cy - score_h / 2, score_w, score_h, 9);
    set_colour(cr, cream);
    cairo_fill(cr);
    paint_board(cr);

    const std::string g = root + "graphics/";
    const std::string dir = g + "buttons/";
    bool ok = true;
    // Pause and mute are the active ones when the screen is first shown.
    for (const Button_Spec* b : {&game_pause, &game_resume, &game_sounds_off, &game_sounds_on,
                                 &game_newgame, &game_hint}) {
        bool paint_in = b != &game_resume && b != &game_sounds_on;
        ok = make_button(dir, *b, pic, paint_in) && ok;
    }

    {
        auto backdrop = expand(pic);
        auto empty = make_bar(g + "game_progress_bar_empty.bmp", *backdrop, bar_x, bar_y, bar_w,
                              bar_h, Bar_Fill::trough, ok);
        make_bar(g + "game_progress_bar.bmp", *backdrop, bar_x, bar_y, bar_w, bar_h,
                 Bar_Fill::energy, ok);
        paint_over(pic, empty->layer);
    }
    auto canvas = expand(pic);

    // The selector: a ring kept clear of the hole its backdrop leaves over the face. It is
    // shown around every cell, at every row's own set of shown canvas rows, so it is
    // drawn on the canvas, each side at least five rows and columns thick.
    {
        Picture sel(selector_width, selector_height);
        cairo_t* sc = sel.cr();
        cairo_set_fill_rule(sc, CAIRO_FILL_RULE_EVEN_ODD);
        rounded_rect(sc, 0, 0, selector_width, selector_height, 9);
        cairo_rectangle(sc, selector_inset, selector_inset, selector_hole_width,
                        selector_hole_height);
        set_colour(sc, selector_colour);
        cairo_fill(sc);
        ok = save_keyed(sel, g + "game_selector.bmp", canvas.get(), board_x - selector_inset,
                        board_y - selector_inset) &&
             ok;
    }

    // The round banner, growing frame by frame; drawn half see-through over the board,
    // so it is kept with a palette. Dark, so the white round text reads on it.
    for (int i = 0; i < banners; ++i) {
        const int w = 60 + 40 * i, h = 24 + 11 * i;
        auto banner = overlay(banner_cx - w / 2, banner_cy - h / 2, w, h, [&](cairo_t* bc) {
            rounded_rect(bc, 2, 2, w - 4, h - 4, std::min(18, h / 2));
            fill_vertical_gradient(bc, 0, h, rgb(60, 22, 128), rgb(26, 8, 70));
            rounded_rect(bc, 2, 2, w - 4, h - 4, std::min(18, h / 2));
            set_colour(bc, gold);
            cairo_set_line_width(bc, 4);
            cairo_stroke(bc);
        });
        ok = save_keyed_paletted(*banner->canvas, g + "game_round_" + std::to_string(i) + ".bmp",
                                 canvas.get(), banner_cx - w / 2, banner_cy - h / 2) &&
             ok;
    }

    // The drop cover is the background itself over the band above the board.
    Picture cover(2 + cell_dx * 7 + face + 2, board_y);
    crop_into(*canvas, drop_cover_x, 0, cover);
    ok = save_keyed(cover, g + "game_dropcover.bmp", nullptr, 0, 0) && ok;
    return save_opaque(*canvas, g + "backround_game.bmp") && ok;
}

}  // namespace

bool make_screens(const std::string& root) {
    bool ok = make_loader(root);
    ok = make_intro2(root) && ok;
    ok = make_instructions(root) && ok;
    ok = make_playchoice(root) && ok;
    ok = make_gameover(root) && ok;
    ok = make_game(root) && ok;
    return ok;
}

bool make_desktop_icon(const std::string& path, int size) {
    // Drawn on a 64-unit square and scaled, so every size shows the same picture.
    const double unit = 64;
    Picture icon(size, size);
    cairo_scale(icon.cr(), size / unit, size / unit);
    rounded_rect(icon.cr(), 0, 0, unit, unit, 14);
    fill_vertical_gradient(icon.cr(), 0, unit, sky_top, sky_bottom);
    paint_face(icon.cr(), 0, 2, 2, 60.0 / 35.0);
    return cairo_surface_write_to_png(icon.surface(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}
