// frontend/loader.cpp: the start-up loader: every screen, button, picture and clip, with the
// progress bar on the loading screen. Threads: main thread, before any animator exists.
#include "frontend/loader.h"

#include <cstdio>
#include <iterator>

#include "assets/loading.h"
#include "assets/pictures.h"
#include "assets/places.h"
#include "frontend/face_sets.h"
#include "frontend/globals.h"
#include "frontend/menus.h"
#include "game/board.h"
#include "game/board_size.h"
#include "game/game_flow.h"
#include "game/globals.h"
#include "shell/display_format.h"
#include "shell/globals.h"
#include "shell/swap_game.h"
#include "ui/screen_button.h"
#include "ui/screen_layout.h"

namespace {

constexpr int progress_text_size = 16;
constexpr Uint32 opening_frame_ms = 20;
constexpr Uint32 before_title_ms = 2000;

void draw_centred(SDL_Surface* picture, bool flip) {
    const int x = picture != nullptr ? load_bar_centre_x - picture->w / 2 : 0;
    const int y = picture != nullptr ? load_bar_centre_y - picture->h / 2 : 0;
    if (flip)
        main_game->draw(x, y, picture, 0, 0, 0, 0);
    else
        main_game->draw_noflip(x, y, picture, 0, 0, 0, 0);
}

// Named buttons take their size from their off picture.
int make_named_button(int screen, const Canvas_Box& place, const char* off_path) {
    return main_game->get_screen(screen)->make_button(place.x, place.y, off_path, 0, 0);
}

void load_over_picture(int screen, int button, const char* over_path) {
    Screen_Button* b = main_game->get_screen(screen)->get_button(button);
    if (b != nullptr) b->load_mouse_over_img(over_path);
}

// The faces are read here, so this is where too few of them is noticed.
void load_faces_and_check() {
    load_faces();
    if (face_max < min_faces_in_play)
        std::printf(
            "error: %d face pictures found (graphics/faces/face0.bmp on), the game needs "
            "at least %d; it will not start a game\n",
            face_max, min_faces_in_play);
}

// The 40 steps behind the progress bar, in the order the bar counts them.
using Load_Step = void (*)();
const Load_Step load_steps[] = {
    [] { screen_intro2 = main_game->make_screen("graphics/backround_intro2.bmp"); },
    [] {
        screen_game = main_game->make_screen("graphics/backround_game.bmp");
        game_backround = main_game->get_screen(screen_game)->get_backround();
    },
    [] { screen_gameover = main_game->make_screen("graphics/backround_gameover.bmp"); },
    [] { screen_instructions = main_game->make_screen("graphics/backround_instructions.bmp"); },
    [] { screen_playchoice = main_game->make_screen("graphics/backround_playchoice.bmp"); },
    [] {
        screen_instructions_button_play =
            make_named_button(screen_instructions, instructions_play_button,
                              "graphics/buttons/instructions_play_off.bmp");
    },
    [] {
        load_over_picture(screen_instructions, screen_instructions_button_play,
                          "graphics/buttons/instructions_play_over.bmp");
    },
    [] {
        screen_playchoice_button_play = make_named_button(
            screen_playchoice, playchoice_play_button, "graphics/buttons/playchoice_play_off.bmp");
    },
    [] {
        load_over_picture(screen_playchoice, screen_playchoice_button_play,
                          "graphics/buttons/playchoice_play_over.bmp");
    },
    [] {
        screen_playchoice_button_moves =
            make_named_button(screen_playchoice, playchoice_moves_button,
                              "graphics/buttons/playchoice_moves_off.bmp");
    },
    [] {
        load_over_picture(screen_playchoice, screen_playchoice_button_moves,
                          "graphics/buttons/playchoice_moves_over.bmp");
    },
    [] {
        screen_playchoice_button_time = make_named_button(
            screen_playchoice, playchoice_time_button, "graphics/buttons/playchoice_time_off.bmp");
    },
    [] {
        load_over_picture(screen_playchoice, screen_playchoice_button_time,
                          "graphics/buttons/playchoice_time_over.bmp");
    },
    [] {
        screen_game_button_pause =
            make_named_button(screen_game, pause_button, "graphics/buttons/game_pause_off.bmp");
    },
    [] {
        load_over_picture(screen_game, screen_game_button_pause,
                          "graphics/buttons/game_pause_over.bmp");
    },
    [] {
        screen_game_button_resume =
            make_named_button(screen_game, pause_button, "graphics/buttons/game_resume_off.bmp");
    },
    [] {
        load_over_picture(screen_game, screen_game_button_resume,
                          "graphics/buttons/game_resume_over.bmp");
    },
    [] {
        screen_game_button_sound_off = make_named_button(
            screen_game, sound_button, "graphics/buttons/game_sounds_off_off.bmp");
    },
    [] {
        load_over_picture(screen_game, screen_game_button_sound_off,
                          "graphics/buttons/game_sounds_off_over.bmp");
    },
    [] {
        screen_game_button_sound_on =
            make_named_button(screen_game, sound_button, "graphics/buttons/game_sounds_on_off.bmp");
    },
    [] {
        load_over_picture(screen_game, screen_game_button_sound_on,
                          "graphics/buttons/game_sounds_on_over.bmp");
    },
    [] {
        screen_game_button_new_game = make_named_button(screen_game, new_game_button,
                                                        "graphics/buttons/game_newgame_off.bmp");
    },
    [] {
        load_over_picture(screen_game, screen_game_button_new_game,
                          "graphics/buttons/game_newgame_over.bmp");
    },
    [] {
        screen_game_button_hint =
            make_named_button(screen_game, hint_button, "graphics/buttons/game_hint_off.bmp");
    },
    [] {
        load_over_picture(screen_game, screen_game_button_hint,
                          "graphics/buttons/game_hint_over.bmp");
    },
    [] {
        screen_gameover_button_playagain =
            make_named_button(screen_gameover, gameover_playagain_button,
                              "graphics/buttons/gameover_playagain_off.bmp");
    },
    [] {
        load_over_picture(screen_gameover, screen_gameover_button_playagain,
                          "graphics/buttons/gameover_playagain_over.bmp");
    },
    // The mode-choice pictures get their colour key when that screen is shown.
    [] { playchoice_select_img = load_checked_bmp("graphics/buttons/playchoice_select.bmp"); },
    [] {
        playchoice_select_moves_img =
            load_checked_bmp("graphics/buttons/playchoice_moves_select_off.bmp");
    },
    [] {
        playchoice_select_time_img =
            load_checked_bmp("graphics/buttons/playchoice_time_select_off.bmp");
    },
    [] { dropcover = load_keyed_bmp("graphics/game_dropcover.bmp"); },
    [] { game_progress_bar = load_keyed_bmp("graphics/game_progress_bar.bmp"); },
    [] { game_progress_bar_empty = load_keyed_bmp("graphics/game_progress_bar_empty.bmp"); },
    [] { game_selector = load_keyed_bmp("graphics/game_selector.bmp"); },
    [] { load_round_images(); },
    [] { load_faces_and_check(); },
    [] { face_template = load_keyed_bmp("graphics/faces/main_template.bmp"); },
    [] { make_frame_set("graphics/faces/blink_template%d.bmp", game_face_blink); },
    [] { make_frame_set("graphics/faces/hint_template%d.bmp", game_face_hint); },
    [] { make_frame_set("graphics/faces/sad_template%d.bmp", game_face_sad); },
};
static_assert(std::size(load_steps) == load_items, "the progress bar counts every step");

void set_window_icon() {
    icon_img = load_checked_bmp("graphics/icon.bmp");
    // The window manager calls need a running display.
    if (icon_img != nullptr && SDL_GetVideoSurface() != nullptr) SDL_WM_SetIcon(icon_img, nullptr);
}

void load_bar_pictures() {
    loaded_bar_img = load_keyed_bmp("graphics/loaded_bar.bmp");
    char path[64];
    for (int i = 0; i < load_bar_frames; i++) {
        std::snprintf(path, sizeof path, "graphics/load_bar_%d.bmp", i);
        load_bar_img[i] = load_keyed_bmp(path);
    }
}

void open_load_bar() {
    for (SDL_Surface* frame : load_bar_img) {
        draw_centred(frame, true);
        start_up_wait(opening_frame_ms);
    }
}

void load_everything() {
    for (int n = 1; n <= load_items; n++) {
        load_steps[n - 1]();
        show_load_progress(n);
    }
}

void wire_menu_callbacks() {
    main_game->get_screen(screen_intro2)->set_load_func(load_screen_intro2);
    main_game->get_screen(screen_instructions)->set_buttonpress_func(button_screen_instructions);
    Screen_Layout* playchoice = main_game->get_screen(screen_playchoice);
    playchoice->set_load_func(load_screen_playchoice);
    playchoice->set_buttonpress_func(button_screen_playchoice);
    Screen_Layout* gameover = main_game->get_screen(screen_gameover);
    gameover->set_load_func(load_screen_gameover);
    gameover->set_buttonpress_func(button_screen_gameover);
}

// A keyed picture in the display's format, stored as runs: a blit then copies each run of
// kept pixels whole and skips the transparent ones, the same pixels as a keyed blit.
SDL_Surface* in_runs(SDL_Surface* picture) {
    if (picture != nullptr && (picture->flags & SDL_SRCCOLORKEY) != 0)
        SDL_SetColorKey(picture, SDL_SRCCOLORKEY | SDL_RLEACCEL, picture->format->colorkey);
    return picture;
}

// The pictures every tick of play draws, opaque or keyed, in the display's format: a
// drop would otherwise convert its whole strip, its faces and the cover pixel by pixel.
// After the frame sets and the template, which are composed from the originals.
void fit_play_pictures_to_display() {
    Screen_Layout* game = main_game->get_screen(screen_game);
    if (game != nullptr) {
        game->backround = in_display_format(game->backround);
        game_backround = game->backround;
    }
    for (int kind = 0; kind < face_max; kind++)
        game_face[kind] = in_runs(in_display_format(game_face[kind]));
    dropcover = in_runs(in_display_format(dropcover));
    game_progress_bar = in_display_format(game_progress_bar);
    game_progress_bar_empty = in_display_format(game_progress_bar_empty);
}

// A picture's first drawing onto the canvas does work done once: SDL encodes a keyed
// picture's runs and maps the picture to the canvas, the canvas backup is allocated.
// Done here, each over a saved corner of the loading screen that is put back before any
// flip, so that the first round's first tick does not pay for it.
void draw_play_pictures_once() {
    auto draw_once = [](SDL_Surface* picture) {
        if (picture == nullptr) return;
        const SDL_Rect corner = {0, 0, static_cast<Uint16>(picture->w),
                                 static_cast<Uint16>(picture->h)};
        main_game->backup_rect(corner);
        main_game->draw_noflip(0, 0, picture, 0, 0, 0, 0);
        main_game->unbackup_rect(corner);
    };
    for (int kind = 0; kind < face_max; kind++) draw_once(game_face[kind]);
    draw_once(dropcover);
    for (int n = 1; n < round_img_slots && game_round_img[n] != nullptr; n++)
        draw_once(game_round_img[n]);
}

void make_clips() {
    sound_roundstart = main_game->make_sound("sounds/sound_roundstart.wav");
    sound_badchoice = main_game->make_sound("sounds/sound_badchoice.wav");
    sound_goodchoice = main_game->make_sound("sounds/sound_goodchoice.wav");
}

}  // namespace

void load_screen_intro() {
    set_window_icon();
    load_bar_pictures();
    open_load_bar();
    load_everything();
    stamp_face_template();
    fit_play_pictures_to_display();
    draw_play_pictures_once();
    reset_game_state();
    wire_game_screen();
    wire_menu_callbacks();
    make_clips();
    start_up_wait(before_title_ms);
    main_game->fade_screen(screen_intro2);
}

void show_load_progress(int n) {
    // Below 60%: while the percentage has not yet covered the bar's middle, the empty bar
    // is drawn beneath the fill; from there on each step draws over the last.
    if (n * 10 < load_items * 6) draw_centred(load_bar_img[load_bar_frames - 1], false);

    if (loaded_bar_img != nullptr) {
        const int w = loaded_bar_img->w;
        const int h = loaded_bar_img->h;
        // In whole numbers: n / 40.0 * w lands a pixel short at some steps (0.575 * 200
        // gives 114.99...), and the bar would not match its percentage.
        main_game->draw_noflip(load_bar_centre_x - w / 2, load_bar_centre_y - h / 2, loaded_bar_img,
                               0, 0, w * n / load_items, h);
    }

    char text[16];
    std::snprintf(text, sizeof text, "%d%c", n * 100 / load_items, '%');
    main_game->draw_text(load_bar_centre_x, load_bar_centre_y, text, progress_text_size, true, true,
                         -1, -1, -1);
}

void wire_game_screen() {
    make_board_buttons();
    // Of the two pairs sharing a place, pause and sound off show first; nothing is drawn.
    Screen_Layout* game = main_game->get_screen(screen_game);
    game->get_button(screen_game_button_resume)->deactivate();
    game->get_button(screen_game_button_sound_on)->deactivate();
    game->set_load_func(load_screen_game);
    game->set_buttonpress_func(button_screen_game);
    game->set_buttonover_func(motion_screen_game);
    game->set_energy_out_func(energy_ran_out);
}

// Column by column, each from the top, so that a cell's button is boardstart + col*8 + row.
void make_board_buttons() {
    Screen_Layout* game = main_game->get_screen(screen_game);
    screen_game_button_boardstart =
        game->make_button(cell_left(0), cell_top(0), nullptr, face_size, face_size);
    for (int col = 0; col < board_size; col++)
        for (int row = 0; row < board_size; row++)
            if (col != 0 || row != 0)
                game->make_button(cell_left(col), cell_top(row), nullptr, face_size, face_size);
}
