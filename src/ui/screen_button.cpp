// ui/screen_button.cpp: a button's hot area, its off and over pictures and its hover state.
// Threads: main thread only; drawing goes through the canvas guards.
#include "ui/screen_button.h"

#include "assets/loading.h"
#include "shell/globals.h"
#include "shell/swap_game.h"

Screen_Button::Screen_Button()
    : img_over(nullptr), img_off(nullptr), active(1), hover(0), x(0), y(0), w(0), h(0) {}

void Screen_Button::load_mouse_over_img(const char* path) { img_over = load_keyed_bmp(path); }

void Screen_Button::load_mouse_off_img(const char* path) {
    img_off = load_keyed_bmp(path);
    if (img_off == nullptr) return;
    if (w == 0) w = img_off->w;
    if (h == 0) h = img_off->h;
}

void Screen_Button::override_boundaries(int x_, int y_, int width, int height) {
    x = x_;
    y = y_;
    if (width != 0) w = width;
    if (height != 0) h = height;
}

// Both edges belong to the button: it spans w + 1 by h + 1 canvas points.
bool Screen_Button::within_boundary(int cx, int cy) {
    return x <= cx && cx <= x + w && y <= cy && cy <= y + h;
}

int Screen_Button::test_for_draw(int cx, int cy) {
    const bool inside = within_boundary(cx, cy);
    if (hover) {
        if (inside) return 0;
        hover = 0;
        if (img_off != nullptr) main_game->draw(x, y, img_off, 0, 0, 0, 0);
        return 1;
    }
    if (!inside) return 0;
    hover = 1;
    if (img_over != nullptr) main_game->draw(x, y, img_over, 0, 0, 0, 0);
    return 2;
}

int Screen_Button::is_active() { return active; }

void Screen_Button::activate() {
    active = 1;
    if (img_off == nullptr) return;
    hover = 0;
    main_game->draw(x, y, img_off, 0, 0, 0, 0);
}

void Screen_Button::deactivate() { active = 0; }
