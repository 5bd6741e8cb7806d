// frontend/menus.cpp: callbacks of the second title, instructions, mode-choice and
// game-over screens. Threads: main thread only; no animator runs while they draw.
#include "frontend/menus.h"

#include <cstdio>

#include "assets/loading.h"
#include "assets/pictures.h"
#include "assets/places.h"
#include "frontend/globals.h"
#include "game/board.h"
#include "game/globals.h"
#include "shell/globals.h"
#include "shell/swap_game.h"

namespace {

constexpr Uint32 title_ms = 3000;
constexpr int score_text_size = 30;

void draw_marker(int x, SDL_Surface* picture) {
    main_game->draw(x, mode_marker_y, picture, 0, 0, 0, 0);
}

}  // namespace

void load_screen_intro2() {
    start_up_wait(title_ms);
    main_game->fade_screen(screen_instructions);
}

void button_screen_instructions(int id) {
    if (id == screen_instructions_button_play) main_game->load_screen(screen_playchoice);
}

// Every visit opens on moves, whatever the last game was played in.
void load_screen_playchoice() {
    set_white_key(playchoice_select_img);
    set_white_key(playchoice_select_moves_img);
    set_white_key(playchoice_select_time_img);
    playchoice_option = 0;
    select_play_mode(screen_playchoice_button_moves);
}

void button_screen_playchoice(int id) {
    if (id != screen_playchoice_button_play) {
        select_play_mode(id);
        return;
    }
    // With fewer face kinds than a board needs, the faces beyond them would be blank:
    // the game is not started, and start-up has already said why on standard output.
    if (face_max < min_faces_in_play) {
        std::printf("error: a game needs at least %d face pictures, %d found\n", min_faces_in_play,
                    face_max);
        return;
    }
    main_game->load_screen(screen_game);
}

// A press on the mode already chosen draws nothing.
void select_play_mode(int id) {
    if (id == screen_playchoice_button_moves) {
        if (playchoice_option != 0) return;
        playchoice_option = 1;
        draw_marker(moves_marker_x, playchoice_select_img);
        draw_marker(time_marker_x, playchoice_select_time_img);
    } else {
        if (playchoice_option != 1) return;
        playchoice_option = 0;
        draw_marker(moves_marker_x, playchoice_select_moves_img);
        draw_marker(time_marker_x, playchoice_select_img);
    }
}

void load_screen_gameover() {
    char text[16];
    std::snprintf(text, sizeof text, "%d", points.load());
    main_game->draw_text(final_score_centre_x, final_score_centre_y, text, score_text_size, true,
                         true, -1, -1, -1);
}

void button_screen_gameover(int id) {
    if (id == screen_gameover_button_playagain) main_game->load_screen(screen_playchoice);
}
