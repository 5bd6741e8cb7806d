// tests/frontend/test_played_game.cpp: the game played as an impatient player plays it, on
// the screens and pictures the real start-up made, with the real animator thread ticking
// beside the presses. Whatever the presses cut short, once play has settled the screen
// must show the game as it stands.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "assets/pictures.h"
#include "frontend/globals.h"
#include "game/board.h"
#include "game/board_size.h"
#include "game/game_flow.h"
#include "game/globals.h"
#include "shell/display.h"
#include "shell/globals.h"
#include "shell/swap_game.h"
#include "start_up_once.h"
#include "support/game_screen_check.h"
#include "support/test_game.h"
#include "ui/screen_button.h"
#include "ui/screen_layout.h"

namespace {

Screen_Layout* game_screen() { return main_game->get_screen(screen_game); }

bool showing(int screen) { return main_game->current_screen == screen; }

// The display point that the screen maps onto canvas point (cx, cy).
void press_canvas(int cx, int cy) {
    main_game->get_screen(main_game->current_screen)
        ->do_mousepress(display_x_pressing(cx), display_y_pressing(cy));
}

void move_pointer_to(int cell) {
    game_screen()->do_mousemovement(display_x_pressing(cell_centre_x(cell_col(cell))),
                                    display_y_pressing(cell_centre_y(cell_row(cell))));
}

void press_button(int screen, int id) {
    const Screen_Button* b = main_game->get_screen(screen)->get_button(id);
    ASSERT_EQ(main_game->current_screen, screen);
    press_canvas(b->x + b->w / 2, b->y + b->h / 2);
}

// As a player does it: the pointer goes onto the face (which blinks), then presses.
void point_and_press(int cell) {
    // Each motion reports one change: the cell left first, then the cell entered.
    for (int motion = 0; motion < 3; ++motion) move_pointer_to(cell);
    press_canvas(cell_centre_x(cell_col(cell)), cell_centre_y(cell_row(cell)));
}

void play_move(std::pair<int, int> cells) {
    point_and_press(cells.first);
    point_and_press(cells.second);
}

// --- Moves read from a copy of the board, never by exchanging cells of the live one -----

struct Board_Copy {
    int kinds[board_cells];

    Board_Copy() {
        for (int cell = 0; cell < board_cells; ++cell) kinds[cell] = board[cell].load();
    }

    bool same(int col, int row, int kind) const {
        return col >= 0 && col < board_size && row >= 0 && row < board_size &&
               kinds[cell_index(col, row)] == kind;
    }

    bool in_line(int cell) const {
        const int col = cell_col(cell), row = cell_row(cell), kind = kinds[cell];
        int across = 1, down = 1;
        for (int c = col - 1; same(c, row, kind); --c) ++across;
        for (int c = col + 1; same(c, row, kind); ++c) ++across;
        for (int r = row - 1; same(col, r, kind); --r) ++down;
        for (int r = row + 1; same(col, r, kind); ++r) ++down;
        return across >= 3 || down >= 3;
    }

    bool makes_line(std::pair<int, int> cells) const {
        Board_Copy swapped = *this;
        std::swap(swapped.kinds[cells.first], swapped.kinds[cells.second]);
        return swapped.in_line(cells.first) || swapped.in_line(cells.second);
    }
};

std::pair<int, int> right_pair(int col, int row) {
    return {cell_index(col, row), cell_index(col + 1, row)};
}

bool touches(std::pair<int, int> a, std::pair<int, int> b) {
    auto near = [](int c1, int c2) {
        return std::abs(cell_col(c1) - cell_col(c2)) + std::abs(cell_row(c1) - cell_row(c2)) <= 1;
    };
    return near(a.first, b.first) || near(a.first, b.second) || near(a.second, b.first) ||
           near(a.second, b.second);
}

// A swap of two cells side by side that makes no line, away from `avoid` when given.
bool find_bad_pair(std::pair<int, int>* found, const std::pair<int, int>* avoid = nullptr,
                   int first_col = 0) {
    const Board_Copy copy;
    for (int row = 0; row < board_size; ++row) {
        for (int col = first_col; col + 1 < board_size; ++col) {
            const auto pair = right_pair(col, row);
            if (copy.makes_line(pair) || (avoid != nullptr && touches(pair, *avoid))) continue;
            *found = pair;
            return true;
        }
    }
    return false;
}

bool find_good_pair(std::pair<int, int>* found, const std::pair<int, int>* avoid = nullptr) {
    const Board_Copy copy;
    for (int cell = 0; cell < board_cells; ++cell) {
        for (int next : {cell + board_size, cell + 1}) {
            if (next >= board_cells || (next == cell + 1 && cell_row(cell) == board_size - 1))
                continue;
            const std::pair<int, int> pair{cell, next};
            if (!copy.makes_line(pair) || (avoid != nullptr && touches(pair, *avoid))) continue;
            *found = pair;
            return true;
        }
    }
    return false;
}

class Played_Game : public ::testing::Test {
public:
    // As Play on the mode choice starts it.
    void start_game(int mode) {
        playchoice_option = mode;
        main_game->load_screen(screen_game);
    }

protected:
    void SetUp() override {
        start_up_once();
        if (face_max < min_faces_in_play) GTEST_SKIP() << "no face pictures in the run directory";
        // Other tests may have left a hover behind; the pointer starts off every button.
        for (int id = 0; id < game_screen()->button_count; ++id)
            game_screen()->get_button(id)->hover = 0;
    }

    void TearDown() override {
        // The pause and sound pairs keep their state across games: leave them as start-up did.
        if (game_screen()->get_button(screen_game_button_resume)->is_active()) resume_pressed();
        if (game_screen()->get_button(screen_game_button_sound_on)->is_active()) sound_on_pressed();
        main_game->load_screen(screen_instructions);  // stops the game screen's animator
    }

    void start_settled_game(int mode) {
        start_game(mode);
        ASSERT_TRUE(game_screen_shows_game_as_it_stands());
    }

    // Whether the canvas between the two cells of a pair side by side shows anything but
    // the background: a face on its way. Read with the canvas held, as the animator draws.
    // The point lies right of the left cell's selector ring, where only swapping faces go.
    bool face_between(std::pair<int, int> cells) {
        const int x = cell_left(cell_col(cells.first)) + 45;
        const int y = cell_top(cell_row(cells.first)) + 17;
        main_game->hold_canvas();
        // Where the display shows it: the game's blits set no other canvas pixel.
        const int seen_x = x - (x & 1);
        const int seen_y = canvas_y_shown(first_drawn_from(y, stretch_row_step));
        const bool moving = !(pixel_at(main_game->canvas, seen_x, seen_y) ==
                              pixel_at(game_screen()->get_backround(), seen_x, seen_y));
        main_game->release_canvas();
        return moving;
    }
};

// The second move of a burst comes while the first, which made no line, still runs: its
// faces half-way over, or already on their way back sad. The second move replaces it.
// Delays count from the moment the faces are seen moving, or seen turned round: a swap's
// first step draws them still at home, so counted from its start a second move within
// 60 ms would often stop it before anything moved.
TEST_F(Played_Game, QuickSecondMoveLeavesNoFaceHalfWay) {
    enum class Second { elsewhere, sharing_a_cell, same_pair, making_a_line };
    struct Case {
        bool going_back;  // the first swap has turned round and shows its sad faces
        int delay_ms;     // from the moment its faces are seen moving
        Second second;
    };
    std::vector<Case> cases;
    for (bool going_back : {false, true})
        for (int delay_ms : {0, 30, 60})
            for (Second second : {Second::elsewhere, Second::sharing_a_cell, Second::same_pair})
                cases.push_back({going_back, delay_ms, second});
    cases.push_back({false, 20, Second::making_a_line});
    cases.push_back({true, 20, Second::making_a_line});
    const char* const second_names[] = {"elsewhere", "sharing a cell", "the same pair",
                                        "making a line"};

    start_settled_game(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.going_back ? "going back sad, " : "half-way over, ") << c.delay_ms
                     << " ms, second move " << second_names[static_cast<int>(c.second)]);
        if (!showing(screen_game)) start_settled_game(1);  // a line left no move: game over

        std::pair<int, int> first{}, second{};
        const bool sharing = c.second == Second::sharing_a_cell;
        // Sharing a cell, the second pair is the first's right cell and the one beside it.
        ASSERT_TRUE(find_bad_pair(&first, nullptr, 0));
        if (sharing) {
            bool found = false;
            for (int col = 0; col + 2 < board_size && !found; ++col)
                for (int row = 0; row < board_size && !found; ++row)
                    if (!Board_Copy().makes_line(right_pair(col, row)) &&
                        !Board_Copy().makes_line(right_pair(col + 1, row))) {
                        first = right_pair(col, row);
                        second = right_pair(col + 1, row);
                        found = true;
                    }
            ASSERT_TRUE(found);
        } else if (c.second == Second::same_pair) {
            second = first;
        } else if (c.second == Second::elsewhere) {
            ASSERT_TRUE(find_bad_pair(&second, &first));
        } else {
            ASSERT_TRUE(find_good_pair(&second, &first));
        }

        play_move(first);
        ASSERT_TRUE(wait_for([&] { return face_between(first); }));
        if (c.going_back) {
            ASSERT_TRUE(wait_for([&] { return !face_between(first); }));
        }
        SDL_Delay(c.delay_ms);
        play_move(second);
        if (!showing(screen_game)) continue;
        EXPECT_TRUE(game_screen_shows_game_as_it_stands());
    }
}

// A new board falls in after Play, after New game and after a won round; the player does
// not wait for it to land. A move across a column that has landed and one still falling,
// cut short by a second move: the falling column redraws only its own strip. Then more
// presses on the falling board.
TEST_F(Played_Game, PressesWhileTheBoardFallsIn) {
    struct Case {
        const char* what;
        int mode;
        void (*bring_a_new_board)(Played_Game*);
    };
    const Case cases[] = {
        {"play, moves mode", 1, [](Played_Game* t) { t->start_game(1); }},
        {"play, time mode", 0, [](Played_Game* t) { t->start_game(0); }},
        {"new game", 1,
         [](Played_Game*) {
             press_button(screen_game, screen_game_button_new_game);
             press_button(screen_playchoice, screen_playchoice_button_play);
         }},
        {"won round, moves mode", 1,
         [](Played_Game*) {
             std::pair<int, int> good{};
             ASSERT_TRUE(find_good_pair(&good));
             win_points = points + 1;
             play_move(good);
         }},
        {"won round, time mode", 0,
         [](Played_Game*) {
             std::pair<int, int> good{};
             ASSERT_TRUE(find_good_pair(&good));
             timer_points = timer_win_points - 1;
             play_move(good);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_settled_game(c.mode);
        const int round = game_round;
        std::srand(7);  // the deal and the fall
        c.bring_a_new_board(this);
        ASSERT_TRUE(showing(screen_game));
        if (std::string(c.what).rfind("won round", 0) == 0) {
            ASSERT_EQ(game_round, round + 1);
        }

        // Beside a landed column, one still falling.
        auto landed = [](int col) { return game_screen()->drop_anims[col].load() == nullptr; };
        std::pair<int, int> first{}, second{};
        ASSERT_TRUE(wait_for([&] {
            for (int col = 0; col + 1 < board_size; ++col) {
                if (landed(col) == landed(col + 1)) continue;
                for (int row = 0; row < board_size; ++row) {
                    if (Board_Copy().makes_line(right_pair(col, row))) continue;
                    first = right_pair(col, row);
                    return true;
                }
            }
            return false;
        }));
        ASSERT_TRUE(find_bad_pair(&second, &first));
        play_move(first);
        ASSERT_TRUE(wait_for([&] { return face_between(first); }));
        SDL_Delay(30);
        play_move(second);

        point_and_press(first.first);  // selected, then pressed again: cancelled
        point_and_press(first.first);
        press_button(screen_game, screen_game_button_hint);
        point_and_press(second.second);
        SDL_Delay(60);
        point_and_press(second.first);
        EXPECT_TRUE(game_screen_shows_game_as_it_stands());
    }
}

// Muted and paused, then a new game: it starts unpaused and still muted, and shows so.
TEST_F(Played_Game, NewGameShowsTheButtonsThatAnswer) {
    start_settled_game(1);
    press_button(screen_game, screen_game_button_sound_off);
    press_button(screen_game, screen_game_button_pause);
    EXPECT_TRUE(game_screen_shows_game_as_it_stands());
    press_button(screen_game, screen_game_button_new_game);
    press_button(screen_playchoice, screen_playchoice_button_play);
    EXPECT_TRUE(game_screen()->get_button(screen_game_button_sound_on)->is_active());
    EXPECT_TRUE(game_screen()->get_button(screen_game_button_pause)->is_active());
    EXPECT_TRUE(game_screen_shows_game_as_it_stands());
}

// Random pointing and pressing, a few seconds a game, checked every so often. The same
// presses come at other moments on every run; the screen must come out right either way.
TEST_F(Played_Game, RandomPlaySettlesShowingTheGameAsItStands) {
    for (const int mode : {1, 0}) {
        SCOPED_TRACE(mode == 1 ? "moves mode" : "time mode");
        std::mt19937 random(19 + mode);
        start_game(mode);
        for (int action = 1; action <= 90; ++action) {
            SCOPED_TRACE(action);
            if (!showing(screen_game)) start_game(mode);  // game over, or the time ran out
            const int roll = static_cast<int>(random() % 100);
            const int cell = static_cast<int>(random() % board_cells);
            if (roll < 30) {
                for (int motion = 0; motion < 2; ++motion) move_pointer_to(cell);
            } else if (roll < 60) {
                point_and_press(cell);
            } else if (roll < 85 && selected_col >= 0) {
                // A neighbour of the selected cell, off the board's edge wrapped back on.
                const int step = static_cast<int>(random() % 4);
                const int col =
                    std::min(board_size - 1, std::max(0, selected_col + (step == 0) - (step == 1)));
                const int row =
                    std::min(board_size - 1, std::max(0, selected_row + (step == 2) - (step == 3)));
                point_and_press(cell_index(col, row));
            } else if (roll < 89) {
                press_button(screen_game, screen_game_button_hint);
            } else if (roll < 93) {
                const bool paused =
                    game_screen()->get_button(screen_game_button_resume)->is_active();
                press_button(screen_game,
                             paused ? screen_game_button_resume : screen_game_button_pause);
            } else if (roll < 96) {
                const bool muted =
                    game_screen()->get_button(screen_game_button_sound_on)->is_active();
                press_button(screen_game,
                             muted ? screen_game_button_sound_on : screen_game_button_sound_off);
            } else if (roll < 97) {
                press_button(screen_game, screen_game_button_new_game);
                press_button(screen_playchoice, screen_playchoice_button_play);
            }
            SDL_Delay(random() % 80);

            if (action % 30 != 0) continue;
            // Settle: resume if paused, drop the selection, and in time mode hold the
            // clock so that the energy cannot run out while the check waits. Any of these
            // presses may find the energy gone and end the game instead.
            if (!showing(screen_game)) start_game(mode);
            if (game_screen()->get_button(screen_game_button_resume)->is_active())
                press_button(screen_game, screen_game_button_resume);
            if (showing(screen_game) && selected_col >= 0)
                point_and_press(cell_index(selected_col, selected_row));
            const bool hold_clock = playchoice_option == 0;
            if (showing(screen_game) && hold_clock)
                press_button(screen_game, screen_game_button_pause);
            if (!showing(screen_game)) continue;
            EXPECT_TRUE(game_screen_shows_game_as_it_stands());
            if (hold_clock) press_button(screen_game, screen_game_button_resume);
        }
    }
}

}  // namespace
