// tools/screens.cpp: backgrounds, buttons, bars, the selector, the drop cover and the
// round banner. Single-threaded.
//
// Buttons appear only when the pointer reaches them, so each background carries its
// buttons' off look painted in place. Keyed pictures are composited against the very
// background they are drawn on, so their edges blend with it.
#include "art.h"
#include "makers.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

const int canvas_w = 640, canvas_h = 520;

const Rgb sky_top = rgb(30, 22, 74);
const Rgb sky_bottom = rgb(78, 36, 112);
const Rgb gold = rgb(238, 184, 60);
const Rgb gold_dark = rgb(110, 56, 10);
const Rgb panel = rgb(20, 15, 44);
const Rgb cream = rgb(255, 255, 203);  // the score counter's own box colour
const Rgb text_light = rgb(236, 228, 250);
const Rgb shadow = rgb(16, 8, 32);

// ---- layout the game draws to --------------------------------------------------

struct Button_Spec {
    const char* name;
    int x, y, w, h;
    const char* label;
    const char* sublabel;
};

const Button_Spec instructions_play = {"instructions_play", 384, 368, 200, 70, "PLAY", ""};
const Button_Spec playchoice_play = {"playchoice_play", 223, 414, 194, 70, "PLAY", ""};
const Button_Spec playchoice_moves = {"playchoice_moves", 74, 275, 230, 120, "MOVES",
                                      "no clock"};
const Button_Spec playchoice_time = {"playchoice_time", 335, 275, 230, 120, "TIME",
                                     "race the bar"};
const Button_Spec game_pause = {"game_pause", 22, 263, 166, 54, "PAUSE", ""};
const Button_Spec game_resume = {"game_resume", 22, 263, 166, 54, "RESUME", ""};
const Button_Spec game_sounds_off = {"game_sounds_off", 22, 325, 166, 54, "MUTE", ""};
const Button_Spec game_sounds_on = {"game_sounds_on", 22, 325, 166, 54, "SOUND", ""};
const Button_Spec game_newgame = {"game_newgame", 22, 387, 166, 54, "NEW GAME", ""};
const Button_Spec game_hint = {"game_hint", 22, 450, 166, 54, "HINT", ""};
const Button_Spec gameover_playagain = {"gameover_playagain", 220, 369, 220, 70, "PLAY AGAIN",
                                        ""};

// The mode markers frame the mode buttons: 5 px to the left, 4 px above.
const int select_x[2] = {69, 330}, select_y = 271, select_w = 240, select_h = 128;
const int button_radius = 14;

const int bar_x = 192, bar_y = 453, bar_w = 398, bar_h = 26;
const int load_bar_cx = 260, load_bar_cy = 380, load_bar_w = 360, load_bar_h = 44;
const int score_cx = 85, score_cy = 233, score_w = 144, score_h = 42;
const int board_x = 205, board_y = 60, cell_dx = 50, cell_dy = 47, face = 35;
const int banner_cx = 398, banner_cy = 242, banners = 8;

// ---- backdrops -------------------------------------------------------------------

// A fixed little generator, so the scattered decorations are the same every build.
uint32_t next_random(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

void paint_sky(const Picture& pic, uint32_t seed) {
    cairo_t* cr = pic.cr();
    cairo_rectangle(cr, 0, 0, pic.width(), pic.height());
    fill_vertical_gradient(cr, 0, pic.height(), sky_top, sky_bottom);
    // Soft glowing bubbles drifting across the night.
    uint32_t state = seed;
    for (int i = 0; i < 26; ++i) {
        double x = next_random(state) % pic.width();
        double y = next_random(state) % pic.height();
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
        double x = next_random(state) % pic.width();
        double y = next_random(state) % pic.height();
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

// ---- buttons ---------------------------------------------------------------------

std::unique_ptr<Picture> button_picture(const Button_Spec& b, bool over) {
    auto pic = std::make_unique<Picture>(b.w, b.h);
    cairo_t* cr = pic->cr();
    Rgb top = over ? rgb(255, 232, 120) : rgb(255, 186, 56);
    Rgb bottom = over ? rgb(255, 160, 44) : rgb(224, 110, 24);
    rounded_rect(cr, 1.5, 1.5, b.w - 3, b.h - 3, button_radius - 1.5);
    fill_vertical_gradient(cr, 0, b.h, top, bottom);
    // A glassy band over the upper half.
    rounded_rect(cr, 6, 5, b.w - 12, b.h * 0.42, button_radius - 5);
    set_colour(cr, rgb(255, 250, 230), over ? 0.45 : 0.3);
    cairo_fill(cr);
    rounded_rect(cr, 1.5, 1.5, b.w - 3, b.h - 3, button_radius - 1.5);
    set_colour(cr, over ? rgb(150, 62, 0) : gold_dark);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    Rgb ink = rgb(66, 24, 4);
    double max_w = b.w - 22;
    double size = b.sublabel[0] ? 40 : 30;
    while (size > 18 && label_width(cr, b.label, size) > max_w) size -= 1;
    double label_y = b.sublabel[0] ? b.h * 0.38 : b.h / 2.0;
    draw_label(cr, b.label, size, b.w / 2.0, label_y + 1.5, rgb(255, 226, 150));
    draw_label(cr, b.label, size, b.w / 2.0, label_y, ink);
    if (b.sublabel[0]) {
        double sub = 26;
        while (sub > 16 && label_width(cr, b.sublabel, sub) > max_w) sub -= 1;
        draw_label(cr, b.sublabel, sub, b.w / 2.0, b.h * 0.74, rgb(96, 36, 8));
    }
    return pic;
}

// Saves the off and over pictures of `b`, edges blended with `screen`, then paints the
// off look onto the screen where the button sits.
bool make_button(const std::string& dir, const Button_Spec& b, const Picture& screen,
                 bool paint_in) {
    auto off = button_picture(b, false);
    auto over = button_picture(b, true);
    bool ok = save_keyed(*off, dir + b.name + "_off.bmp", &screen, b.x, b.y);
    ok = save_keyed(*over, dir + b.name + "_over.bmp", &screen, b.x, b.y) && ok;
    if (paint_in) paste(screen, *off, b.x, b.y);
    return ok;
}

// ---- bars ------------------------------------------------------------------------

enum class Bar_Fill { trough, energy, loader_empty, loader_full };

std::unique_ptr<Picture> bar_picture(int w, int h, Bar_Fill fill) {
    auto pic = std::make_unique<Picture>(w, h);
    cairo_t* cr = pic->cr();
    double r = h / 2.0 - 1;
    rounded_rect(cr, 1.5, 1.5, w - 3, h - 3, r);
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
        rounded_rect(cr, 6, 4, w - 12, h * 0.35, r / 2);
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
    rounded_rect(cr, 1.5, 1.5, w - 3, h - 3, r);
    set_colour(cr, fill == Bar_Fill::loader_empty || fill == Bar_Fill::loader_full
                       ? rgb(70, 40, 110)
                       : gold);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    return pic;
}

// ---- screens ---------------------------------------------------------------------

bool make_loader(const std::string& root, Picture& intro) {
    cairo_t* cr = intro.cr();
    paint_sky(intro, 11);
    title(cr, "VORLIX", 104, load_bar_cx, 150);
    caption(cr, "a puzzle of faces", 30, load_bar_cx, 232);
    // The cast, gathered on the right.
    paint_face(cr, 0, 440, 250, 3.2);
    paint_face(cr, 7, 520, 140, 2.2);
    paint_face(cr, 2, 530, 420, 2.0);
    caption(cr, "LOADING", 28, load_bar_cx, 330);

    const std::string g = root + "graphics/";
    bool ok = true;
    auto full = bar_picture(load_bar_w, load_bar_h, Bar_Fill::loader_full);
    int left = load_bar_cx - load_bar_w / 2, top = load_bar_cy - load_bar_h / 2;
    ok = save_keyed(*full, g + "loaded_bar.bmp", &intro, left, top) && ok;
    // Opening frames: the empty bar widens from the middle to its full size.
    for (int i = 0; i <= 5; ++i) {
        int w = load_bar_w * (i + 1) / 6;
        int h = i == 5 ? load_bar_h : load_bar_h - 2 * (5 - i);
        auto frame = bar_picture(w, h, Bar_Fill::loader_empty);
        ok = save_keyed(*frame, g + "load_bar_" + std::to_string(i) + ".bmp", &intro,
                        load_bar_cx - w / 2, load_bar_cy - h / 2) &&
             ok;
    }
    ok = save_opaque(intro, g + "backround_intro.bmp") && ok;

    Picture icon(32, 32);
    rounded_rect(icon.cr(), 0, 0, 32, 32, 7);
    fill_vertical_gradient(icon.cr(), 0, 32, sky_top, sky_bottom);
    paint_face(icon.cr(), 0, 1, 1, 30.0 / 35.0);
    ok = save_opaque(icon, g + "icon.bmp") && ok;
    return ok;
}

bool make_intro2(const std::string& root) {
    Picture pic(canvas_w, canvas_h);
    cairo_t* cr = pic.cr();
    paint_sky(pic, 23);
    title(cr, "VORLIX", 120, 320, 130);
    caption(cr, "Match three faces in a row!", 34, 320, 225);
    // The whole cast on parade.
    for (int k = 0; k < 10; ++k) {
        double x = 22 + k * 61, y = 290 + ((k % 2) ? 34 : 0);
        paint_face(cr, k, x, y, 1.6);
    }
    caption(cr, "swap - match - cascade", 28, 320, 455);
    return save_opaque(pic, root + "graphics/backround_intro2.bmp");
}

bool make_instructions(const std::string& root) {
    Picture pic(canvas_w, canvas_h);
    cairo_t* cr = pic.cr();
    paint_sky(pic, 37);
    title(cr, "HOW TO PLAY", 50, 320, 52);
    paint_panel(cr, 24, 94, 592, 252, 18, panel, 0.75);
    const char* lines[] = {
        "Swap two faces side by side.",
        "Line up 3 or more of a kind.",
        "Chains score more and more.",
        "MOVES: reach each round's score.",
        "TIME: keep the energy bar up.",
    };
    for (int i = 0; i < 5; ++i) caption(cr, lines[i], 30, 320, 126 + i * 48, 560);
    // A little demonstration: three alike in a row.
    for (int i = 0; i < 3; ++i) paint_face(cr, 5, 60 + i * 90, 364, 1.6);
    caption(cr, "3 alike in a row!", 28, 184, 462, 320);
    return make_button(root + "graphics/buttons/", instructions_play, pic, true) &&
           save_opaque(pic, root + "graphics/backround_instructions.bmp");
}

// The ring of a mode marker: everything of its box outside the mode button.
std::unique_ptr<Picture> select_picture(bool chosen) {
    auto pic = std::make_unique<Picture>(select_w, select_h);
    cairo_t* cr = pic->cr();
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    rounded_rect(cr, 0, 0, select_w, select_h, button_radius + 4);
    rounded_rect(cr, 5, 4, playchoice_moves.w, playchoice_moves.h, button_radius);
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
    return pic;
}

bool make_playchoice(const std::string& root) {
    Picture pic(canvas_w, canvas_h);
    cairo_t* cr = pic.cr();
    paint_sky(pic, 41);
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
    // Both rings drawn unchosen in the background; the game marks the chosen one.
    auto chosen = select_picture(true);
    auto unchosen = select_picture(false);
    ok = save_keyed(*chosen, dir + "playchoice_select.bmp", &pic, select_x[0], select_y) && ok;
    ok = save_keyed(*unchosen, dir + "playchoice_moves_select_off.bmp", &pic, select_x[0],
                    select_y) &&
         ok;
    ok = save_keyed(*unchosen, dir + "playchoice_time_select_off.bmp", &pic, select_x[1],
                    select_y) &&
         ok;
    paste(pic, *unchosen, select_x[0], select_y);
    paste(pic, *unchosen, select_x[1], select_y);
    return save_opaque(pic, root + "graphics/backround_playchoice.bmp") && ok;
}

bool make_gameover(const std::string& root) {
    Picture pic(canvas_w, canvas_h);
    cairo_t* cr = pic.cr();
    paint_sky(pic, 53);
    title(cr, "GAME OVER", 84, 320, 110);
    paint_face(cr, 6, 40, 190, 2.0);
    paint_face(cr, 3, 530, 190, 2.0);
    caption(cr, "YOUR SCORE", 34, 305, 238);
    // The final score is printed in black, centred on (305, 305).
    paint_panel(cr, 165, 272, 280, 66, 16, cream);
    return make_button(root + "graphics/buttons/", gameover_playagain, pic, true) &&
           save_opaque(pic, root + "graphics/backround_gameover.bmp");
}

void paint_board(cairo_t* cr) {
    const int left = board_x - 12, top = board_y - 14;
    const int right = board_x + cell_dx * 7 + face + 12, bottom = board_y + cell_dy * 7 + face + 14;
    paint_panel(cr, left, top, right - left, bottom - top, 16, panel);
    for (int col = 0; col < 8; ++col) {
        for (int row = 0; row < 8; ++row) {
            double x = board_x + cell_dx * col, y = board_y + cell_dy * row;
            // Tiles all but black: the animation frames of a face are drawn on black, but
            // black itself is the see-through colour of the selector's wiping backdrop,
            // so the tiles must stay clear of it even at 16 bits.
            rounded_rect(cr, x - 4, y - 4, face + 8, face + 8, 7);
            set_colour(cr, rgb(8, 8, 16));
            cairo_fill(cr);
            cairo_rectangle(cr, x, y, face, face);
            cairo_fill(cr);
        }
    }
}

bool make_game(const std::string& root) {
    Picture pic(canvas_w, canvas_h);
    cairo_t* cr = pic.cr();
    paint_sky(pic, 67);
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

    auto empty = bar_picture(bar_w, bar_h, Bar_Fill::trough);
    auto full = bar_picture(bar_w, bar_h, Bar_Fill::energy);
    ok = save_keyed(*empty, g + "game_progress_bar_empty.bmp", &pic, bar_x, bar_y) && ok;
    ok = save_keyed(*full, g + "game_progress_bar.bmp", &pic, bar_x, bar_y) && ok;
    paste(pic, *empty, bar_x, bar_y);

    // The selector: a ring kept clear of the hole its backdrop leaves over the face.
    {
        Picture sel(49, 47);
        cairo_t* sc = sel.cr();
        cairo_set_fill_rule(sc, CAIRO_FILL_RULE_EVEN_ODD);
        rounded_rect(sc, 0, 0, 49, 47, 9);
        cairo_rectangle(sc, 5, 5, 39, 37);
        set_colour(sc, rgb(255, 226, 70));
        cairo_fill(sc);
        ok = save_keyed(sel, g + "game_selector.bmp", &pic, board_x - 5, board_y - 5) && ok;
    }

    // The round banner, growing frame by frame; drawn half see-through over the board,
    // so it is kept with a palette.
    for (int i = 0; i < banners; ++i) {
        int w = 60 + 40 * i, h = 24 + 11 * i;
        Picture banner(w, h);
        cairo_t* bc = banner.cr();
        rounded_rect(bc, 1.5, 1.5, w - 3, h - 3, std::min(18, h / 2));
        fill_vertical_gradient(bc, 0, h, rgb(120, 60, 200), rgb(50, 20, 110));
        rounded_rect(bc, 1.5, 1.5, w - 3, h - 3, std::min(18, h / 2));
        set_colour(bc, gold);
        cairo_set_line_width(bc, 3);
        cairo_stroke(bc);
        ok = save_keyed_paletted(banner, g + "game_round_" + std::to_string(i) + ".bmp",
                                 &pic, banner_cx - w / 2, banner_cy - h / 2) &&
             ok;
    }

    // The drop cover is the background itself over the band above the board.
    Picture cover(2 + cell_dx * 7 + face + 2, board_y);
    crop_into(pic, board_x - 2, 0, cover);
    ok = save_keyed(cover, g + "game_dropcover.bmp", nullptr, 0, 0) && ok;
    return save_opaque(pic, g + "backround_game.bmp") && ok;
}

}  // namespace

bool make_screens(const std::string& root) {
    Picture intro(canvas_w, canvas_h);
    bool ok = make_loader(root, intro);
    ok = make_intro2(root) && ok;
    ok = make_instructions(root) && ok;
    ok = make_playchoice(root) && ok;
    ok = make_gameover(root) && ok;
    ok = make_game(root) && ok;
    return ok;
}

bool make_desktop_icon(const std::string& path) {
    Picture icon(64, 64);
    rounded_rect(icon.cr(), 0, 0, 64, 64, 14);
    fill_vertical_gradient(icon.cr(), 0, 64, sky_top, sky_bottom);
    paint_face(icon.cr(), 0, 2, 2, 60.0 / 35.0);
    return cairo_surface_write_to_png(icon.surface(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}
