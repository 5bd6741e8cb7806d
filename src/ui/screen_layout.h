// ui/screen_layout.h: one screen: background, buttons, callbacks, and its animator.
// Threads: the main thread runs every operation; the animator thread (anim/animator.cpp)
// reads and empties the slots and clears animator_thread.
#pragma once

#include <SDL.h>

#include <atomic>
#include <thread>

#include "game/board_size.h"

class Screen_Button;
class Normal_Animation;
class Drop_Animation;
class Selector_Animation;
class Swap_Animation;
class Round_Animation;
class Score_Animation;
class Score_Disolve_Animation;
class Point_Animation;

constexpr int max_buttons = 100;
constexpr int max_point_anims = 12;

class Screen_Layout {
public:
    Screen_Layout();

    void load_backround(const char* path);
    SDL_Surface* get_backround();
    void set_load_func(void (*func)());
    void set_buttonpress_func(void (*func)(int));
    void set_buttonover_func(void (*func)(int, bool));
    // Told, through the event loop, that the time-mode energy ran out in the given game.
    void set_energy_out_func(void (*func)(int game));
    // The new button's id, or -1 when the screen already holds max_buttons.
    int make_button(int x, int y, const char* off_path, int width, int height);
    Screen_Button* get_button(int id);
    void show();
    void do_mousepress(int x, int y);     // display coordinates
    void do_mousemovement(int x, int y);  // display coordinates
    void do_energy_out(int game);

    // Animator (anim/animator.cpp). Main thread only.
    void start_animation(int index, SDL_Surface** frames);
    void start_drop_row_animation(int col, int to_row, int from_row);
    void start_swap_animation(int col1, int row1, int col2, int row2, bool good);
    void start_selector_animation(int index);
    void stop_selector_animation();
    void start_point_animation(int col, int row, int value);
    void start_round_animation(int round);
    void start_score_animation(int from, int to);
    void start_score_disolve_animation();
    void start_animator_engine();
    void stop_animator_engine();
    void pause_while_drop();

    int button_count;
    Screen_Button* buttons[max_buttons];
    SDL_Surface* backround;

    // Shared words. animator_thread: set by start_animator_engine (main), cleared by the
    // animator thread as its very last act; default id = no thread. animator_running:
    // written by the main thread only, read by the animator; 1 = keep running.
    std::atomic<std::thread::id> animator_thread;
    std::atomic<int> animator_running;

    // Slots, shared words. The main thread stores only into an empty slot, and only an
    // animation that is fully built; the animator thread alone destroys an animation and
    // sets its slot back to null.
    std::atomic<Normal_Animation*> cell_anims[board_cells];
    std::atomic<Drop_Animation*> drop_anims[board_size];
    std::atomic<Selector_Animation*> selector_anim;
    std::atomic<Swap_Animation*> swap_anim;
    std::atomic<Round_Animation*> round_anim;
    std::atomic<Score_Animation*> score_anim;
    std::atomic<Score_Disolve_Animation*> disolve_anim;
    std::atomic<Point_Animation*> point_anims[max_point_anims];

    void (*load_func)();
    void (*buttonpress_func)(int);
    void (*buttonover_func)(int, bool);
    void (*energy_out_func)(int);
};
