// tests/game/game_screen_fixture.h: a headless game screen wired to the game's callbacks.
// Threads: the test's own; no animator thread runs unless a test starts one, so started
// animations stay in their slots to be read and are freed by the fixture.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "anim/animator.h"
#include "anim/drop_animation.h"
#include "anim/normal_animation.h"
#include "anim/point_animation.h"
#include "anim/round_animation.h"
#include "anim/score_animation.h"
#include "anim/score_disolve_animation.h"
#include "anim/selector_animation.h"
#include "anim/swap_animation.h"
#include "assets/places.h"
#include "assets/pictures.h"
#include "frontend/globals.h"
#include "frontend/loader.h"
#include "game/board_picture.h"
#include "game/board_size.h"
#include "game/game_flow.h"
#include "game/globals.h"
#include "shell/display.h"
#include "shell/globals.h"
#include "shell/swap_game.h"
#include "support/test_game.h"
#include "ui/screen_button.h"
#include "ui/screen_layout.h"

// Display coordinates that the screen maps into the cell's button.
inline void cell_display_point(int col, int row, int* x, int* y) {
    *x = display_x_pressing(cell_centre_x(col));
    *y = display_y_pressing(cell_centre_y(row));
}

class Game_Screen_Test : public ::testing::Test {
protected:
    static constexpr int face_kinds = 10;

    static void SetUpTestSuite() {
        static bool made = false;
        if (made) return;
        made = true;
        Swap_Game* game = test_game();
        screen_game = game->make_screen("graphics/backround_game.bmp");
        game_backround = game->get_screen(screen_game)->get_backround();
        screen_gameover = game->make_screen("graphics/backround_gameover.bmp");
        screen_playchoice = game->make_screen("graphics/backround_playchoice.bmp");
        // Control buttons in the loader's order and places, without pictures; the rest of
        // the screen as start-up wires it.
        auto make_control = [game](const Canvas_Box& place) {
            return game->get_screen(screen_game)
                ->make_button(place.x, place.y, nullptr, place.w, place.h);
        };
        screen_game_button_pause = make_control(pause_button);
        screen_game_button_resume = make_control(pause_button);
        screen_game_button_sound_off = make_control(sound_button);
        screen_game_button_sound_on = make_control(sound_button);
        screen_game_button_new_game = make_control(new_game_button);
        screen_game_button_hint = make_control(hint_button);
        wire_game_screen();

        for (int kind = 0; kind < max_face_kinds; ++kind) {
            const Rgb colour{(kind * 37) % 256, (kind * 91) % 256, 255 - kind * 11};
            game_face[kind] = make_solid_picture(face_size, face_size, colour);
            game_face_blink[kind * frame_slots_per_kind] = game_face[kind];
            game_face_hint[kind * frame_slots_per_kind] = game_face[kind];
            game_face_sad[kind * frame_slots_per_kind] = game_face[kind];
        }
    }

    void SetUp() override {
        screen = test_game()->get_screen(screen_game);
        screen->stop_animator_engine();
        free_slots();
        test_game()->current_screen = screen_game;
        reset_game_state();
        face_max = face_kinds;
        // Round 1 of moves mode under way, its targets out of reach: no move ends the round
        // unless a test lowers them.
        faces_in_play = 5;
        game_round = 1;
        win_points.store(100000);
        timer_win_points.store(100000);
        sounds_on.store(1);
        button(screen_game_button_pause)->activate();
        button(screen_game_button_resume)->deactivate();
        button(screen_game_button_sound_off)->activate();
        button(screen_game_button_sound_on)->deactivate();
        std::srand(1);
    }

    void TearDown() override {
        screen->stop_animator_engine();
        free_slots();
    }

    // Without a thread nothing empties the slots; the test owns what they hold.
    void free_slots() { free_slots_quietly(screen); }

    Screen_Button* button(int id) { return screen->get_button(id); }

    void press_cell(int col, int row) {
        int x = 0;
        int y = 0;
        cell_display_point(col, row, &x, &y);
        screen->do_mousepress(x, y);
    }

    // A press 10 px inside a control button's corner.
    void press_inside(const Canvas_Box& place) { press_at_canvas(place.x + 10, place.y + 10); }

    void press_at_canvas(int cx, int cy) {
        screen->do_mousepress(display_x_pressing(cx), display_y_pressing(cy));
    }

    void move_to_canvas(int cx, int cy) {
        screen->do_mousemovement(display_x_pressing(cx), display_y_pressing(cy));
    }

    // Two presses: the first cell, then its neighbour.
    void swap_cells(int col1, int row1, int col2, int row2) {
        press_cell(col1, row1);
        press_cell(col2, row2);
    }

    bool showing(int id) { return test_game()->current_screen == id; }

    Screen_Layout* screen = nullptr;
};
