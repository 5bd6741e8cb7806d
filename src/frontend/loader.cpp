// frontend/loader.cpp: the start-up loader: every screen, button, picture and clip, with the
// progress bar on the loading screen. Threads: main thread, before any animator exists.
#include "frontend/loader.h"

#include <cstdio>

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

// One row of what the loader makes, from which file, into where. A button row is two
// steps of the progress bar (its off picture, then its over picture); any other, one.
enum class Load_Kind { screen, button, picture, keyed_picture, frame_set, call };
struct Load_Row {
    Load_Kind kind;
    const char* path;       // the picture; a frame set's file name pattern
    int* id;                // the screen or button made
    const int* screen;      // a button's screen
    Canvas_Box place;       // a button's place
    const char* over_path;  // a button's over picture
    SDL_Surface** picture;  // the picture loaded; a screen's backround; a frame set
    void (*function)();     // a step of its own
};

constexpr Load_Row screen_row(const char* path, int* id, SDL_Surface** backround = nullptr) {
    return {Load_Kind::screen, path, id, nullptr, {}, nullptr, backround, nullptr};
}
constexpr Load_Row button_row(const int* screen, Canvas_Box place, const char* off_path,
                              const char* over_path, int* id) {
    return {Load_Kind::button, off_path, id, screen, place, over_path, nullptr, nullptr};
}
constexpr Load_Row picture_row(Load_Kind kind, const char* path, SDL_Surface** picture) {
    return {kind, path, nullptr, nullptr, {}, nullptr, picture, nullptr};
}
constexpr Load_Row call_row(void (*function)()) {
    return {Load_Kind::call, nullptr, nullptr, nullptr, {}, nullptr, nullptr, function};
}
constexpr int steps_of(const Load_Row& row) { return row.kind == Load_Kind::button ? 2 : 1; }

constexpr Load_Kind plain = Load_Kind::picture, keyed = Load_Kind::keyed_picture,
                    frames = Load_Kind::frame_set;

// Everything behind the progress bar, in the order the bar counts it.
constexpr Load_Row load_rows[] = {
    screen_row("graphics/backround_intro2.bmp", &screen_intro2),
    screen_row("graphics/backround_game.bmp", &screen_game, &game_backround),
    screen_row("graphics/backround_gameover.bmp", &screen_gameover),
    screen_row("graphics/backround_instructions.bmp", &screen_instructions),
    screen_row("graphics/backround_playchoice.bmp", &screen_playchoice),
    button_row(&screen_instructions, instructions_play_button,
               "graphics/buttons/instructions_play_off.bmp",
               "graphics/buttons/instructions_play_over.bmp", &screen_instructions_button_play),
    button_row(&screen_playchoice, playchoice_play_button,
               "graphics/buttons/playchoice_play_off.bmp",
               "graphics/buttons/playchoice_play_over.bmp", &screen_playchoice_button_play),
    button_row(&screen_playchoice, playchoice_moves_button,
               "graphics/buttons/playchoice_moves_off.bmp",
               "graphics/buttons/playchoice_moves_over.bmp", &screen_playchoice_button_moves),
    button_row(&screen_playchoice, playchoice_time_button,
               "graphics/buttons/playchoice_time_off.bmp",
               "graphics/buttons/playchoice_time_over.bmp", &screen_playchoice_button_time),
    button_row(&screen_game, pause_button, "graphics/buttons/game_pause_off.bmp",
               "graphics/buttons/game_pause_over.bmp", &screen_game_button_pause),
    button_row(&screen_game, pause_button, "graphics/buttons/game_resume_off.bmp",
               "graphics/buttons/game_resume_over.bmp", &screen_game_button_resume),
    button_row(&screen_game, sound_button, "graphics/buttons/game_sounds_off_off.bmp",
               "graphics/buttons/game_sounds_off_over.bmp", &screen_game_button_sound_off),
    button_row(&screen_game, sound_button, "graphics/buttons/game_sounds_on_off.bmp",
               "graphics/buttons/game_sounds_on_over.bmp", &screen_game_button_sound_on),
    button_row(&screen_game, new_game_button, "graphics/buttons/game_newgame_off.bmp",
               "graphics/buttons/game_newgame_over.bmp", &screen_game_button_new_game),
    button_row(&screen_game, hint_button, "graphics/buttons/game_hint_off.bmp",
               "graphics/buttons/game_hint_over.bmp", &screen_game_button_hint),
    button_row(&screen_gameover, gameover_playagain_button,
               "graphics/buttons/gameover_playagain_off.bmp",
               "graphics/buttons/gameover_playagain_over.bmp", &screen_gameover_button_playagain),
    // The mode-choice pictures get their colour key when that screen is shown.
    picture_row(plain, "graphics/buttons/playchoice_select.bmp", &playchoice_select_img),
    picture_row(plain, "graphics/buttons/playchoice_moves_select_off.bmp",
                &playchoice_select_moves_img),
    picture_row(plain, "graphics/buttons/playchoice_time_select_off.bmp",
                &playchoice_select_time_img),
    picture_row(keyed, "graphics/game_dropcover.bmp", &dropcover),
    picture_row(keyed, "graphics/game_progress_bar.bmp", &game_progress_bar),
    picture_row(keyed, "graphics/game_progress_bar_empty.bmp", &game_progress_bar_empty),
    picture_row(keyed, "graphics/game_selector.bmp", &game_selector),
    call_row(load_round_images),
    call_row(load_faces_and_check),
    picture_row(keyed, "graphics/faces/main_template.bmp", &face_template),
    picture_row(frames, "graphics/faces/blink_template%d.bmp", game_face_blink),
    picture_row(frames, "graphics/faces/hint_template%d.bmp", game_face_hint),
    picture_row(frames, "graphics/faces/sad_template%d.bmp", game_face_sad),
};

constexpr int steps_of_rows() {
    int steps = 0;
    for (const Load_Row& row : load_rows) steps += steps_of(row);
    return steps;
}
static_assert(steps_of_rows() == load_items, "the progress bar counts every step");

// The row's step (0, or 1 for a button's over picture).
void load_step(const Load_Row& row, int step) {
    switch (row.kind) {
    case Load_Kind::screen:
        *row.id = main_game->make_screen(row.path);
        if (row.picture != nullptr) *row.picture = main_game->get_screen(*row.id)->get_backround();
        break;
    case Load_Kind::button:
        if (step == 0)
            *row.id = make_named_button(*row.screen, row.place, row.path);
        else
            load_over_picture(*row.screen, *row.id, row.over_path);
        break;
    case Load_Kind::picture: *row.picture = load_checked_bmp(row.path); break;
    case Load_Kind::keyed_picture: *row.picture = load_keyed_bmp(row.path); break;
    case Load_Kind::frame_set: make_frame_set(row.path, row.picture); break;
    case Load_Kind::call: row.function(); break;
    }
}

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
    int n = 0;
    for (const Load_Row& row : load_rows)
        for (int step = 0; step < steps_of(row); step++) {
            load_step(row, step);
            show_load_progress(++n);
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
