// tests/frontend/test_menus.cpp: the mode choice, the refusal without enough faces, the
// game-over score and the way back, on the screens that the real start-up made.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "assets/pictures.h"
#include "frontend/globals.h"
#include "frontend/menus.h"
#include "game/board.h"
#include "game/globals.h"
#include "shell/display.h"
#include "shell/globals.h"
#include "shell/swap_game.h"
#include "start_up_once.h"
#include "support/test_game.h"
#include "ui/screen_layout.h"

namespace {

// Drives the menu screens by loading them and calling their button handlers directly, then checks
// the current screen, the chosen mode and the pixels left behind. The mode lives in the shared
// global playchoice_option, 1 for moves and 0 for time, and loading the mode choice puts it back
// to 1. The fixture swaps three global marker pictures for plain colours, so one pixel tells which
// picture was drawn at a button. Checks read the canvas for what was drawn and the video surface
// for what was flipped. Globals outlive a test, so whatever is changed here has to be put back.
constexpr Rgb select_colour{255, 0, 0};
constexpr Rgb moves_colour{0, 255, 0};
constexpr Rgb time_colour{0, 0, 255};
// Differs from all three marker colours, so a pixel still showing it proves that no marker was
// drawn over it.
constexpr Rgb scribble{255, 0, 255};

// Display pixel (x, y) shows canvas pixel (canvas_x_shown(x), canvas_y_shown(y)).
Rgb display_shows(int x, int y) { return pixel_at(main_game->video_surface, x, y); }

// Marker pictures of plain colours, 20x20, in place of the game's for each test.
class Menus : public ::testing::Test {
protected:
    // Start-up runs before the globals are saved, so the pointers and the face count put back
    // later are the ones it left.
    void SetUp() override {
        start_up_once();
        saved[0] = playchoice_select_img;
        saved[1] = playchoice_select_moves_img;
        saved[2] = playchoice_select_time_img;
        saved_face_max = face_max;
        playchoice_select_img = make_solid_picture(20, 20, select_colour);
        playchoice_select_moves_img = make_solid_picture(20, 20, moves_colour);
        playchoice_select_time_img = make_solid_picture(20, 20, time_colour);
        // A run directory without face pictures would refuse every game.
        if (face_max < min_faces_in_play) face_max = min_faces_in_play;
    }
    void TearDown() override {
        main_game->load_screen(screen_instructions);  // stops any game screen animator
        // The globals still point at the markers made in SetUp, so they are freed through them
        // before the saved pointers return. Restoring first would free the game's own pictures and
        // leak the markers.
        SDL_FreeSurface(playchoice_select_img);
        SDL_FreeSurface(playchoice_select_moves_img);
        SDL_FreeSurface(playchoice_select_time_img);
        playchoice_select_img = saved[0];
        playchoice_select_moves_img = saved[1];
        playchoice_select_time_img = saved[2];
        face_max = saved_face_max;
    }

    // The marker colours on the canvas over the moves and the time button.
    static Rgb over_moves() { return seen_pixel_at(main_game->canvas, 75, 280); }
    // The time marker covers canvas x 330 to 349 and y 271 to 290, so (336, 280) lies well inside
    // it.
    static Rgb over_time() { return seen_pixel_at(main_game->canvas, 336, 280); }

private:
    // Holds the game's pictures only while a test runs; the fixture puts them back and does not
    // free them.
    SDL_Surface* saved[3] = {};
    int saved_face_max = 0;
};

// Starting from 0 as well as 1 shows that loading the screen sets the mode, rather than keeping a
// value that happened to be right.
TEST_F(Menus, ModeChoiceOpensOnMovesEveryTime) {
    for (int before : {0, 1}) {
        playchoice_option = before;
        main_game->load_screen(screen_playchoice);
        EXPECT_EQ(main_game->current_screen, screen_playchoice);
        EXPECT_EQ(playchoice_option, 1);
        EXPECT_EQ(over_moves(), select_colour);
        EXPECT_EQ(over_time(), time_colour);
        // Flipped: canvas (74, 280) is display (37, 129).
        EXPECT_EQ(display_shows(37, 129), select_colour);
    }
}

TEST_F(Menus, ChangingModeMovesTheMarkerOverTheChosenOne) {
    main_game->load_screen(screen_playchoice);
    button_screen_playchoice(screen_playchoice_button_time);
    EXPECT_EQ(playchoice_option, 0);
    EXPECT_EQ(over_moves(), moves_colour);
    EXPECT_EQ(over_time(), select_colour);
    // The display has half the canvas's columns, so canvas x 336 is seen at 168. Reading it here
    // shows that the change was flipped, not just drawn.
    EXPECT_EQ(display_shows(168, 129), select_colour);

    // Going back must redraw both buttons: the select marker returns to moves, and time gets its
    // own picture again.
    button_screen_playchoice(screen_playchoice_button_moves);
    EXPECT_EQ(playchoice_option, 1);
    EXPECT_EQ(over_moves(), select_colour);
    EXPECT_EQ(over_time(), time_colour);
}

// Scribbles over both markers without a flip: a redraw or a flip would show.
TEST_F(Menus, PressOnTheChosenModeDrawsNothing) {
    struct Case {
        int chosen_by;
        int pressed;
        int option;
    };
    // A chosen_by of -1 means no earlier press, so the first case presses the moves mode that the
    // screen opens with. The second chooses time, then presses it again.
    const Case cases[] = {
        {-1, screen_playchoice_button_moves, 1},
        {screen_playchoice_button_time, screen_playchoice_button_time, 0},
    };
    for (const Case& c : cases) {
        main_game->load_screen(screen_playchoice);
        if (c.chosen_by != -1) button_screen_playchoice(c.chosen_by);
        SDL_Rect moves_area{69, 271, 20, 20};
        SDL_Rect time_area{330, 271, 20, 20};
        SDL_FillRect(main_game->canvas, &moves_area,
                     SDL_MapRGB(main_game->canvas->format, 255, 0, 255));
        SDL_FillRect(main_game->canvas, &time_area,
                     SDL_MapRGB(main_game->canvas->format, 255, 0, 255));
        // Read after the scribble but before the press: nothing has been flipped since, so the
        // display still holds the markers. A flip during the press would bring the scribble onto
        // it.
        const Rgb shown_moves = display_shows(37, 129);
        const Rgb shown_time = display_shows(168, 129);

        button_screen_playchoice(c.pressed);
        EXPECT_EQ(playchoice_option, c.option);
        EXPECT_EQ(over_moves(), scribble);
        EXPECT_EQ(over_time(), scribble);
        EXPECT_EQ(display_shows(37, 129), shown_moves) << "no flip";
        EXPECT_EQ(display_shows(168, 129), shown_time) << "no flip";
    }
}

TEST_F(Menus, PlayStartsTheGameInTheLastChosenMode) {
    struct Case {
        std::vector<int> presses;
        int option;
    };
    // The last press decides: none leaves the opening mode 1, time then moves gives 1, and moves
    // then time gives 0.
    const Case cases[] = {
        {{}, 1},
        {{screen_playchoice_button_time, screen_playchoice_button_moves}, 1},
        {{screen_playchoice_button_moves, screen_playchoice_button_time}, 0},
    };
    for (const Case& c : cases) {
        main_game->load_screen(screen_playchoice);
        for (int id : c.presses) button_screen_playchoice(id);
        button_screen_playchoice(screen_playchoice_button_play);
        EXPECT_EQ(main_game->current_screen, screen_game);
        EXPECT_EQ(playchoice_option, c.option);
        // Leaves the game screen, which stops its animator before the next case loads the mode
        // choice.
        main_game->load_screen(screen_instructions);
    }
}

TEST_F(Menus, TooFewFacePicturesKeepTheGameFromStarting) {
    main_game->load_screen(screen_playchoice);
    // One below the minimum is the largest count that must be refused. TearDown restores the real
    // value.
    face_max = min_faces_in_play - 1;
    testing::internal::CaptureStdout();
    button_screen_playchoice(screen_playchoice_button_play);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(main_game->current_screen, screen_playchoice);
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the output begins with "error: ". A miss gives npos, which is not 0.
    EXPECT_EQ(said.rfind("error: ", 0), 0u) << said;
}

TEST_F(Menus, EachScreensButtonLeadsOn) {
    struct Case {
        int from;
        void (*press)(int);
        int button;
        int to;
    };
    // The first two rows lead to the mode choice. The last two pass ids 7 and 3, which must leave
    // the screen as it is.
    const Case cases[] = {
        {screen_instructions, button_screen_instructions, screen_instructions_button_play,
         screen_playchoice},
        {screen_gameover, button_screen_gameover, screen_gameover_button_playagain,
         screen_playchoice},
        {screen_instructions, button_screen_instructions, 7, screen_instructions},
        {screen_gameover, button_screen_gameover, 3, screen_gameover},
    };
    for (const Case& c : cases) {
        main_game->load_screen(c.from);
        // Set to 0 after loading, so that finding 1 afterwards proves the mode choice was opened
        // afresh.
        playchoice_option = 0;
        c.press(c.button);
        EXPECT_EQ(main_game->current_screen, c.to);
        if (c.to == screen_playchoice) {
            EXPECT_EQ(playchoice_option, 1);
        }
    }
}

// The points drawn are where the canvas differs from the background (or from the white
// it was filled with); their bounds must be the rendered text's, centred on (305, 305).
TEST_F(Menus, GameOverShowsThePointsCentred) {
    TTF_Font* font = TTF_OpenFont("graphics/fonts/arialbd.ttf", 30);
    if (font == nullptr) GTEST_SKIP() << "no font in the run directory";
    SDL_Surface* backround = main_game->get_screen(screen_gameover)->get_backround();

    for (int value : {0, 1234}) {
        const std::string text = std::to_string(value);
        SDL_Surface* glyphs = TTF_RenderText_Solid(font, text.c_str(), SDL_Color{0, 0, 0, 0});
        ASSERT_NE(glyphs, nullptr);
        // Halves are whole numbers: a text 35 wide starts at 305 - 17 = 288.
        const int left = 305 - glyphs->w / 2;
        const int top = 305 - glyphs->h / 2;
        // Order is left, top, right, bottom. The extreme starting values let the first inked pixel
        // set all four.
        int want[4] = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        SDL_LockSurface(glyphs);
        // Solid rendering gives one palette index per byte, with the background as the colour key.
        // Bounds come from the inked pixels, since the surface can have blank margins, and rows
        // are stepped by pitch because they may be padded.
        for (int y = 0; y < glyphs->h; y++)
            for (int x = 0; x < glyphs->w; x++)
                if (static_cast<Uint8*>(glyphs->pixels)[y * glyphs->pitch + x] !=
                    glyphs->format->colorkey) {
                    want[0] = std::min(want[0], left + x);
                    want[1] = std::min(want[1], top + y);
                    want[2] = std::max(want[2], left + x);
                    want[3] = std::max(want[3], top + y);
                }
        SDL_UnlockSurface(glyphs);
        SDL_FreeSurface(glyphs);

        // The score must be set before the screen is loaded, as loading is what draws it.
        points = value;
        fill_surface(main_game->canvas, Rgb{255, 255, 255});
        main_game->load_screen(screen_gameover);
        int got[4] = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        // The window reaches 125 across and 75 down from (305, 305), so differences elsewhere on
        // the screen are not taken for digits.
        for (int y = 230; y < 380; y++)
            for (int x = 180; x < 430; x++) {
                // The background is reduced to 565 before comparing, otherwise colours rounded on
                // the canvas would count as ink.
                const Rgb under = backround != nullptr ? to_565(pixel_at(backround, x, y))
                                                       : to_565(Rgb{255, 255, 255});
                if (pixel_at(main_game->canvas, x, y) == under) continue;
                got[0] = std::min(got[0], x);
                got[1] = std::min(got[1], y);
                got[2] = std::max(got[2], x);
                got[3] = std::max(got[3], y);
            }
        // If nothing was drawn, the bounds keep their extreme starting values and all four
        // comparisons fail.
        for (int i = 0; i < 4; i++) EXPECT_EQ(got[i], want[i]) << text << " bound " << i;
    }
    TTF_CloseFont(font);
    points = 0;
}

}  // namespace
