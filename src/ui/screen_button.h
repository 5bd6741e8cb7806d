// ui/screen_button.h: a hot area on the canvas with optional off and over pictures.
// Threads: main thread only.
#pragma once

#include <SDL.h>

class Screen_Button {
public:
    Screen_Button();

    void load_mouse_over_img(const char* path);
    void load_mouse_off_img(const char* path);
    void override_boundaries(int x, int y, int width, int height);
    bool within_boundary(int cx, int cy);
    // 0 no change, 1 the pointer left, 2 the pointer entered.
    int test_for_draw(int cx, int cy);
    int is_active();
    void activate();
    void deactivate();

    SDL_Surface* img_over;
    SDL_Surface* img_off;
    int active;
    int hover;
    int x, y;
    int w, h;
};
