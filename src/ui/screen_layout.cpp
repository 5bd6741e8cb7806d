// ui/screen_layout.cpp: a screen's background, buttons and the dispatch of pointer events.
// Threads: main thread only (the animator operations live in anim/animator.cpp).
#include "ui/screen_layout.h"

#include "assets/loading.h"
#include "shell/display.h"
#include "shell/globals.h"
#include "shell/swap_game.h"
#include "ui/screen_button.h"

Screen_Layout::Screen_Layout()
    : button_count(0), buttons{}, backround(nullptr), animator_thread(std::thread::id()),
      animator_running(0), load_func(nullptr), buttonpress_func(nullptr), buttonover_func(nullptr),
      energy_out_func(nullptr) {
    for (auto& slot : cell_anims) slot = nullptr;
    for (auto& slot : drop_anims) slot = nullptr;
    selector_anim = nullptr;
    swap_anim = nullptr;
    round_anim = nullptr;
    score_anim = nullptr;
    disolve_anim = nullptr;
    for (auto& slot : point_anims) slot = nullptr;
}

// Backgrounds are drawn opaque and whole: no colour key.
void Screen_Layout::load_backround(const char* path) { backround = load_checked_bmp(path); }

SDL_Surface* Screen_Layout::get_backround() { return backround; }

void Screen_Layout::set_load_func(void (*func)()) { load_func = func; }

void Screen_Layout::set_buttonpress_func(void (*func)(int)) { buttonpress_func = func; }

void Screen_Layout::set_buttonover_func(void (*func)(int, bool)) { buttonover_func = func; }

void Screen_Layout::set_energy_out_func(void (*func)(int)) { energy_out_func = func; }

int Screen_Layout::make_button(int x, int y, const char* off_path, int width, int height) {
    // The table is fixed: a button beyond it is refused rather than written past the end.
    if (button_count >= max_buttons) return -1;
    const int id = button_count;
    Screen_Button* button = new Screen_Button();
    buttons[id] = button;
    button->override_boundaries(x, y, width, height);
    // After the boundaries, so that a button made with size 0 takes its picture's size.
    if (off_path != nullptr) button->load_mouse_off_img(off_path);
    button_count++;
    return id;
}

Screen_Button* Screen_Layout::get_button(int id) {
    if (id < 0 || id >= button_count) return nullptr;
    return buttons[id];
}

// Hover flags survive a change of screen on purpose: the first motion reports the leave.
void Screen_Layout::show() {
    if (backround != nullptr) main_game->draw(0, 0, backround, 0, 0, 0, 0);
    if (load_func != nullptr) load_func();
}

void Screen_Layout::do_mousepress(int x, int y) {
    const int cx = canvas_x_from_display(x);
    const int cy = canvas_y_from_display(y);
    if (buttonpress_func == nullptr) return;
    for (int id = 0; id < button_count; id++) {
        Screen_Button* button = buttons[id];
        if (button->is_active() && button->within_boundary(cx, cy)) {
            buttonpress_func(id);
            return;
        }
    }
}

// Every active button with a picture follows the pointer on every motion, so that none
// stays lit after the pointer has left it. The hover callback still hears one change a
// motion, told after the walk: it may show another screen. A button without pictures that
// changes after that first one is not tested, so its change (a face entered) is reported
// at the next motion instead of being lost.
void Screen_Layout::do_mousemovement(int x, int y) {
    const int cx = canvas_x_from_display(x);
    const int cy = canvas_y_from_display(y);
    int changed_id = -1;
    int change = 0;
    for (int id = 0; id < button_count; id++) {
        Screen_Button* button = buttons[id];
        if (!button->is_active()) continue;
        const bool has_pictures = button->img_off != nullptr || button->img_over != nullptr;
        if (buttonover_func != nullptr && change != 0 && !has_pictures) continue;
        const int result = button->test_for_draw(cx, cy);
        if (change == 0 && result != 0) {
            changed_id = id;
            change = result;
        }
    }
    if (buttonover_func != nullptr && change != 0) buttonover_func(changed_id, change == 2);
}

void Screen_Layout::do_energy_out(int game) {
    if (energy_out_func != nullptr) energy_out_func(game);
}
