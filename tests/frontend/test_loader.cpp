// tests/frontend/test_loader.cpp: the progress display against fixture pictures, and the
// whole start-up chain run once with its pauses recorded: ids, places, wiring, order.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <string>
#include <vector>

#include "assets/pictures.h"
#include "frontend/globals.h"
#include "frontend/loader.h"
#include "frontend/menus.h"
#include "game/game_flow.h"
#include "game/globals.h"
#include "shell/globals.h"
#include "shell/swap_game.h"
#include "start_up_once.h"
#include "support/test_game.h"
#include "ui/screen_button.h"
#include "ui/screen_layout.h"

namespace {

constexpr Rgb red{255, 0, 0};
constexpr Rgb blue{0, 0, 255};
constexpr Rgb green{0, 255, 0};
constexpr Rgb white{255, 255, 255};

// Puts the loader's bar pictures aside for the test and brings them back after.
class Progress : public ::testing::Test {
protected:
    // The empty bar is the last entry of load_bar_img. Both pictures are set to null, so a test
    // that supplies none gets no bar at all and TearDown has nothing of the game's to free.
    void SetUp() override {
        game = test_game();
        saved_empty = load_bar_img[load_bar_frames - 1];
        saved_fill = loaded_bar_img;
        load_bar_img[load_bar_frames - 1] = nullptr;
        loaded_bar_img = nullptr;
    }
    void TearDown() override {
        // Frees the test's own pictures before the saved pointers return; the other order would
        // free the game's.
        SDL_FreeSurface(load_bar_img[load_bar_frames - 1]);
        SDL_FreeSurface(loaded_bar_img);
        load_bar_img[load_bar_frames - 1] = saved_empty;
        loaded_bar_img = saved_fill;
    }
    Swap_Game* game = nullptr;

private:
    SDL_Surface* saved_empty = nullptr;
    SDL_Surface* saved_fill = nullptr;
};

// A 200x60 bar centred on (260, 380) spans x 160..359 and y 350..409; row 352 lies
// above the percentage.
TEST_F(Progress, EmptyBarBelowSixtyPercentAndFillInWholePixels) {
    // With a 200-pixel bar and 40 steps, each step adds 5 pixels.
    load_bar_img[load_bar_frames - 1] = make_solid_picture(200, 60, blue);
    loaded_bar_img = make_solid_picture(200, 60, red);
    struct Case {
        int n;
        int fill;
        bool empty_bar_drawn;
    };
    // Step 23 is 57.5 percent and fills 115 pixels; working from the displayed 57 would give 114.
    // Step 24 reaches exactly 60 percent, where the empty bar stops being drawn.
    const Case cases[] = {
        {1, 5, true}, {23, 115, true}, {24, 120, false}, {39, 195, false}, {40, 200, false},
    };
    for (const Case& c : cases) {
        // Green belongs to neither bar picture, so it marks canvas that the call left untouched.
        fill_surface(game->canvas, green);
        show_load_progress(c.n);
        // Probed where the display shows the canvas: the game's blits set no other pixel.
        const int row = first_seen_row(352);
        EXPECT_EQ(pixel_at(game->canvas, 160, row), red) << "n " << c.n;
        EXPECT_EQ(pixel_at(game->canvas, last_seen_column(160 + c.fill - 1), row), red)
            << "n " << c.n;
        // At step 40 the fill covers the full width, leaving no column of the bar to its right to
        // probe.
        if (c.fill < 200) {
            EXPECT_EQ(pixel_at(game->canvas, first_seen_column(160 + c.fill), row),
                      c.empty_bar_drawn ? blue : green)
                << "n " << c.n;
        }
        // Column 159 is just left of the bar and must keep the background.
        EXPECT_EQ(pixel_at(game->canvas, last_seen_column(159), row), green) << "n " << c.n;
    }
}

// Compares each step's percentage with the text drawn directly; needs the game's font.
TEST_F(Progress, PercentageIsTheWholePartOfTwoAndAHalfTimesTheStep) {
    // Opened merely to learn whether the font exists. Without it there would be no text to
    // compare, so the test is skipped rather than failed.
    TTF_Font* font = TTF_OpenFont("graphics/fonts/arialbd.ttf", 16);
    if (font == nullptr) GTEST_SKIP() << "no font in the run directory";
    TTF_CloseFont(font);

    // The values are 2.5 * n rounded down: step 1 gives 2, step 23 gives 57 from 57.5, and step 40
    // gives 100.
    const int percent[load_items] = {2,  5,  7,  10, 12, 15, 17, 20, 22, 25, 27, 30, 32, 35,
                                     37, 40, 42, 45, 47, 50, 52, 55, 57, 60, 62, 65, 67, 70,
                                     72, 75, 77, 80, 82, 85, 87, 90, 92, 95, 97, 100};
    // Holds a copy of the loader's output, because the canvas is wiped and reused for the
    // reference text. The area spans x 200 to 319 and y 360 to 399, with the text's centre (260,
    // 380) in its middle.
    SDL_Surface* shown = make_solid_picture(120, 40, white);
    SDL_Rect area{200, 360, 120, 40};
    for (int n = 1; n <= load_items; n++) {
        fill_surface(game->canvas, white);
        // SetUp left both bar pictures null, so the percentage is all that should appear on the
        // white canvas.
        show_load_progress(n);
        SDL_BlitSurface(game->canvas, &area, shown, nullptr);

        fill_surface(game->canvas, white);
        const std::string text = std::to_string(percent[n - 1]) + "%";
        game->draw_text(260, 380, text.c_str(), 16, true, true, -1, -1, -1);
        int differ = 0;
        int inked = 0;
        for (int y = 0; y < area.h; y++)
            for (int x = 0; x < area.w; x++) {
                const Rgb expected = pixel_at(game->canvas, area.x + x, area.y + y);
                differ += !(pixel_at(shown, x, y) == expected);
                inked += !(expected == white);
            }
        EXPECT_EQ(differ, 0) << "step " << n << " should show " << text;
        // Guards against a hollow pass: two blank areas would also match, so the reference must
        // contain some ink.
        EXPECT_GT(inked, 0);
    }
    SDL_FreeSurface(shown);
}

TEST(Board_Buttons, CellsFollowTheCellIndexColumnByColumn) {
    start_up_once();  // first, so that the screen made here does not shift the game's ids
    Swap_Game* game = test_game();
    const int saved_start = screen_game_button_boardstart;
    const int saved_screen = screen_game;
    // make_board_buttons adds to whichever screen screen_game names, so the global is redirected
    // to a fresh screen. The picture file is deliberately missing, as the test looks at buttons
    // alone.
    screen_game = game->make_screen("no-such-file.bmp");
    Screen_Layout* screen = game->get_screen(screen_game);
    screen->make_button(0, 0, nullptr, 10, 10);  // a button made before the cells

    make_board_buttons();
    // The cells must start at the index after the button already there, giving 1 + 64 = 65
    // buttons.
    EXPECT_EQ(screen_game_button_boardstart, 1);
    EXPECT_EQ(screen->button_count, 65);
    for (int col = 0; col < 8; col++)
        for (int row = 0; row < 8; row++) {
            // Rows run fastest: column 2, row 3 is button 1 + 16 + 3 = 20, placed at x 305 and y
            // 201.
            Screen_Button* b = screen->get_button(1 + col * 8 + row);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->x, 205 + 50 * col);
            EXPECT_EQ(b->y, 60 + 47 * row);
            EXPECT_EQ(b->w, 35);
            EXPECT_EQ(b->h, 35);
            EXPECT_EQ(b->img_off, nullptr);
            EXPECT_EQ(b->img_over, nullptr);
        }
    // Puts the real ids back for the Start_Up tests. The spare screen itself stays in the game,
    // which does not upset them because they read screen counts from the recorded pauses.
    screen_game = saved_screen;
    screen_game_button_boardstart = saved_start;
}

class Start_Up : public ::testing::Test {
protected:
    // The first call runs the chain and later ones return the same vector, which lives as long as
    // the program, so keeping its address is sound.
    void SetUp() override { pauses = &start_up_once(); }
    const std::vector<Start_Up_Pause>* pauses = nullptr;
};

// Six opening frames before anything is made, 2000 ms once every clip is made, then the
// title's 3000 ms; the chain ends on the instructions screen.
TEST_F(Start_Up, PausesComeInOrderAndEndOnTheInstructions) {
    // Asserted rather than expected, since the checks below index up to entry 7.
    ASSERT_EQ(pauses->size(), 8u);
    for (int i = 0; i < 6; i++) {
        const Start_Up_Pause& p = (*pauses)[i];
        EXPECT_EQ(p.ms, 20u);
        EXPECT_EQ(p.current_screen, screen_intro);
        EXPECT_EQ(p.screen_count, 1);
        EXPECT_EQ(p.sound_count, 0);
    }
    EXPECT_EQ((*pauses)[6].ms, 2000u);
    EXPECT_EQ((*pauses)[6].current_screen, screen_intro);
    // By this pause all six screens and three clips exist, yet the intro is still showing.
    EXPECT_EQ((*pauses)[6].screen_count, 6);
    EXPECT_EQ((*pauses)[6].sound_count, 3);
    EXPECT_EQ((*pauses)[7].ms, 3000u);
    EXPECT_EQ((*pauses)[7].current_screen, screen_intro2);
    EXPECT_EQ(main_game->current_screen, screen_instructions);
}

// Screens and clips are numbered separately from 0 in the order they are made, so reordering the
// creation calls in the chain would change these ids.
TEST_F(Start_Up, ScreensAndClipsTakeTheirIdsInOrder) {
    const int ids[][2] = {
        {screen_intro, 0},     {screen_intro2, 1},       {screen_game, 2},
        {screen_gameover, 3},  {screen_instructions, 4}, {screen_playchoice, 5},
        {sound_roundstart, 0}, {sound_badchoice, 1},     {sound_goodchoice, 2},
    };
    for (const auto& id : ids) EXPECT_EQ(id[0], id[1]);
}

TEST_F(Start_Up, ButtonsHaveTheirIndicesAndPlaces) {
    struct Case {
        int screen;
        int id;
        int index;
        int x, y;
    };
    // Paired buttons share a place: pause and resume at (22, 263), sound off and on at (22, 325).
    // Six buttons precede the cells, so cell (3, 5) is 6 + 3 * 8 + 5 = 35, at x 205 + 3 * 50 = 355
    // and y 60 + 5 * 47 = 295.
    const Case cases[] = {
        {screen_instructions, screen_instructions_button_play, 0, 384, 368},
        {screen_playchoice, screen_playchoice_button_play, 0, 223, 414},
        {screen_playchoice, screen_playchoice_button_moves, 1, 74, 275},
        {screen_playchoice, screen_playchoice_button_time, 2, 335, 275},
        {screen_game, screen_game_button_pause, 0, 22, 263},
        {screen_game, screen_game_button_resume, 1, 22, 263},
        {screen_game, screen_game_button_sound_off, 2, 22, 325},
        {screen_game, screen_game_button_sound_on, 3, 22, 325},
        {screen_game, screen_game_button_new_game, 4, 22, 387},
        {screen_game, screen_game_button_hint, 5, 22, 450},
        {screen_game, screen_game_button_boardstart, 6, 205, 60},
        {screen_game, screen_game_button_boardstart + cell_index(3, 5), 35, 355, 295},
        {screen_game, screen_game_button_boardstart + 63, 69, 555, 389},
        {screen_gameover, screen_gameover_button_playagain, 0, 220, 369},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.id, c.index);
        Screen_Button* b = main_game->get_screen(c.screen)->get_button(c.index);
        ASSERT_NE(b, nullptr) << "button " << c.index << " of screen " << c.screen;
        EXPECT_EQ(b->x, c.x) << "button " << c.index << " of screen " << c.screen;
        EXPECT_EQ(b->y, c.y) << "button " << c.index << " of screen " << c.screen;
    }
    // The game screen's 70 are its 6 controls and 64 cells; a stray extra button anywhere would
    // show here.
    const int counts[][2] = {{screen_intro, 0},        {screen_intro2, 0},
                             {screen_game, 70},        {screen_gameover, 1},
                             {screen_instructions, 1}, {screen_playchoice, 3}};
    for (const auto& c : counts) EXPECT_EQ(main_game->get_screen(c[0])->button_count, c[1]);
}

// Both buttons of a pair occupy one spot, so the start state must have one active and the other
// not.
TEST_F(Start_Up, OnlyPauseAndSoundOffAreActiveOfThePairs) {
    Screen_Layout* game = main_game->get_screen(screen_game);
    EXPECT_EQ(game->get_button(screen_game_button_pause)->is_active(), 1);
    EXPECT_EQ(game->get_button(screen_game_button_resume)->is_active(), 0);
    EXPECT_EQ(game->get_button(screen_game_button_sound_off)->is_active(), 1);
    EXPECT_EQ(game->get_button(screen_game_button_sound_on)->is_active(), 0);
}

TEST_F(Start_Up, CallbacksAreWiredPerScreen) {
    struct Case {
        int screen;
        void (*load)();
        void (*press)(int);
        void (*over)(int, bool);
        void (*energy_out)(int);
    };
    // A null entry is checked too: it demands that the screen has no such callback. The game
    // screen is the one with all four set.
    const Case cases[] = {
        {screen_intro, load_screen_intro, nullptr, nullptr, nullptr},
        {screen_intro2, load_screen_intro2, nullptr, nullptr, nullptr},
        {screen_instructions, nullptr, button_screen_instructions, nullptr, nullptr},
        {screen_playchoice, load_screen_playchoice, button_screen_playchoice, nullptr, nullptr},
        {screen_game, load_screen_game, button_screen_game, motion_screen_game, energy_ran_out},
        {screen_gameover, load_screen_gameover, button_screen_gameover, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        Screen_Layout* s = main_game->get_screen(c.screen);
        EXPECT_EQ(s->load_func, c.load) << "screen " << c.screen;
        EXPECT_EQ(s->buttonpress_func, c.press) << "screen " << c.screen;
        EXPECT_EQ(s->buttonover_func, c.over) << "screen " << c.screen;
        EXPECT_EQ(s->energy_out_func, c.energy_out) << "screen " << c.screen;
    }
}

}  // namespace
