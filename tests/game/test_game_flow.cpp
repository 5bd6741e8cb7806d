// tests/game/test_game_flow.cpp: the game screen's presses and hovers, rounds, modes and
// game over, driven through the screen's own buttons. No animator thread unless a test
// starts one: animations stay in their slots to be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include "game/board.h"
#include "game/game_screen_fixture.h"
#include "game/hint.h"
#include "game/move_finder.h"
#include "game/score.h"
#include "support/game_screen_check.h"

namespace {

// Kind 6 at (0, 0), (2, 0) and (3, 0): only (0, 0) moved right makes a line.
const char* const one_move_board = R"(
    62663024
    13024130
    24130241
    30241302
    41302413
    02413024
    13024130
    24130241
)";

// (1, 0) moved left completes column 0's rows 0..2 (kind 5); nothing else can move.
const char* const last_move_board = R"(
    05413024
    53024130
    54130241
    30241302
    41302413
    02413024
    13024130
    24130241
)";

// (5, 4) moved right completes column 6's rows 2..4; (0, 0) keeps a move afterwards.
const char* const line_of_three_board = R"(
    62663024
    13024130
    24130251
    30241352
    41302513
    02413024
    13024130
    24130241
)";

// One deal as it comes, before any test for a move: random kinds, then runs removed.
void deal_once(int kinds) {
    for (int cell = 0; cell < board_cells; ++cell)
        board[cell].store(std::rand() % std::max(kinds, min_faces_in_play));
    remove_runs();
}

// Seed under which the fall after last_move_board's move leaves no move at all.
constexpr unsigned stuck_after_seed = 2;

class Game_Flow_Test : public Game_Screen_Test {
protected:
    void SetUp() override {
        Game_Screen_Test::SetUp();
        for (int id = 0; id < screen->button_count; ++id) button(id)->hover = 0;
    }

    void hover_cell(int col, int row) {
        int x = 0;
        int y = 0;
        cell_display_point(col, row, &x, &y);
        screen->do_mousemovement(x, y);
    }

    // Each motion reports one change: the cell left first, then the cell entered.
    void point_at(int col, int row) {
        for (int motion = 0; motion < 3; ++motion) hover_cell(col, row);
    }

    // A real game as the mode-choice screen starts it, with its thread stopped once the
    // game is dealt: the test steps the ticks. Returns once the counter has finished, so
    // that in time mode the next tick drains.
    void start_hand_stepped_game(int mode) {
        playchoice_option.store(mode);
        test_game()->load_screen(screen_game);
        screen->stop_animator_engine();
        for (int tick = 0; tick < 500 && screen->score_anim.load() != nullptr; ++tick)
            animator_one_tick(screen);
        ASSERT_EQ(screen->score_anim.load(), nullptr);
    }

    void start_game_round(int mode) {
        playchoice_option.store(mode);
        game_round = 0;
        points.store(0);
        timer_points.store(0);
        start_round();
    }

    bool every_column_dropping_in() {
        for (int col = 0; col < board_size; ++col) {
            Drop_Animation* drop = screen->drop_anims[col].load();
            if (!drop || drop->to_row != board_size - 1 || drop->from_row != -1) return false;
        }
        return true;
    }
};

TEST_F(Game_Flow_Test, FirstPressSelectsTheCellAndStartsTheSelector) {
    set_board_picture(dead_board);
    press_cell(2, 3);
    EXPECT_EQ(selected_col, 2);
    EXPECT_EQ(selected_row, 3);
    Selector_Animation* selector = screen->selector_anim.load();
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->column, 2);
    EXPECT_EQ(selector->row, 3);
}

TEST_F(Game_Flow_Test, SecondPressNotOnANeighbourCancelsWithoutSelecting) {
    struct Case {
        const char* what;
        int col, row;
    };
    const Case cases[] = {{"same cell", 2, 3}, {"two columns away", 4, 3}, {"diagonal", 3, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        free_slots();
        set_board_picture(one_move_board);
        press_cell(2, 3);
        press_cell(c.col, c.row);
        EXPECT_EQ(selected_col, -1);
        EXPECT_EQ(selected_row, -1);
        ASSERT_NE(screen->selector_anim.load(), nullptr);
        EXPECT_NE(screen->selector_anim.load()->EOL(), 0);
        EXPECT_EQ(screen->swap_anim.load(), nullptr);
        EXPECT_EQ(board_picture(), canonical_picture(one_move_board));
    }
}

TEST_F(Game_Flow_Test, SwapWithoutLineGoesBackSad) {
    set_board_picture(one_move_board);
    swap_cells(4, 5, 4, 6);
    EXPECT_EQ(board_picture(), canonical_picture(one_move_board));
    Swap_Animation* swap = screen->swap_anim.load();
    ASSERT_NE(swap, nullptr);
    EXPECT_FALSE(swap->good);
    EXPECT_EQ(swap->col_a, 4);  // the cell pressed second comes first
    EXPECT_EQ(swap->row_a, 6);
    EXPECT_EQ(swap->col_b, 4);
    EXPECT_EQ(swap->row_b, 5);
    ASSERT_NE(screen->score_anim.load(), nullptr);
    EXPECT_EQ(screen->score_anim.load()->target.load(), 0);
    EXPECT_EQ(points.load(), 0);
    EXPECT_EQ(selected_col, -1);
    EXPECT_EQ(selected_row, -1);
    EXPECT_TRUE(showing(screen_game));
}

TEST_F(Game_Flow_Test, GoodSwapPlaysOnWhileAMoveIsLeft) {
    set_board_picture(line_of_three_board);
    swap_cells(5, 4, 6, 4);
    ASSERT_NE(screen->swap_anim.load(), nullptr);
    EXPECT_TRUE(screen->swap_anim.load()->good);
    EXPECT_EQ(points.load(), 30);
    EXPECT_EQ(selected_col, -1);
    EXPECT_EQ(game_round, 1);
    EXPECT_TRUE(showing(screen_game));
}

TEST_F(Game_Flow_Test, GoodMoveLeavingNoMoveEndsTheGame) {
    set_board_picture(last_move_board);
    std::srand(stuck_after_seed);
    swap_cells(1, 0, 0, 0);
    int col = 0;
    int row = 0;
    EXPECT_EQ(find_hint_cell(&col, &row), 0);
    EXPECT_TRUE(showing(screen_gameover));
    EXPECT_EQ(points.load(), 30);
    EXPECT_EQ(selected_col, 1);  // left for the next game's first round to clear
    EXPECT_EQ(selected_row, 0);
}

TEST_F(Game_Flow_Test, WinningMoveOnAStuckBoardStartsTheNextRoundInstead) {
    set_board_picture(last_move_board);
    win_points.store(30);
    std::srand(stuck_after_seed);
    swap_cells(1, 0, 0, 0);
    EXPECT_TRUE(showing(screen_game));
    EXPECT_EQ(game_round, 2);
    EXPECT_EQ(selected_col, -1);
    int col = 0;
    int row = 0;
    EXPECT_EQ(find_hint_cell(&col, &row), 1);
}

TEST_F(Game_Flow_Test, MovesModeRoundOneThenTwo) {
    start_game_round(1);
    EXPECT_EQ(game_round, 1);
    EXPECT_EQ(win_points.load(), 240);
    EXPECT_EQ(old_win_points.load(), 0);
    EXPECT_EQ(faces_in_play, 5);
    EXPECT_EQ(timer_points.load(), 120);
    ASSERT_NE(screen->round_anim.load(), nullptr);
    EXPECT_EQ(screen->round_anim.load()->round, 1);
    EXPECT_TRUE(every_column_dropping_in());

    free_slots();
    set_board_picture(line_of_three_board);
    points.store(215);
    swap_cells(5, 4, 6, 4);
    EXPECT_EQ(points.load(), 245);
    EXPECT_EQ(game_round, 2);
    EXPECT_EQ(old_win_points.load(), 245);
    EXPECT_EQ(win_points.load(), 245 + 360);
    EXPECT_EQ(faces_in_play, 6);
    EXPECT_TRUE(every_column_dropping_in());
    ASSERT_NE(screen->round_anim.load(), nullptr);
    EXPECT_EQ(screen->round_anim.load()->round, 2);
    EXPECT_EQ(selected_col, -1);
    // The score carries over; the counter is retargeted to it.
    EXPECT_EQ(screen->score_anim.load()->target.load(), 245);
}

TEST_F(Game_Flow_Test, TimeModeEnergyFillsTheRound) {
    start_game_round(0);
    EXPECT_EQ(timer_points.load(), 120);
    EXPECT_EQ(timer_win_points.load(), 240);
    EXPECT_EQ(timer_old_points.load(), 0);

    set_board_picture(line_of_three_board);
    swap_cells(5, 4, 6, 4);
    EXPECT_EQ(timer_points.load(), 150);
    EXPECT_EQ(game_round, 1);

    set_board_picture(line_of_three_board);
    timer_points.store(230);
    timer_old_points.store(200);
    swap_cells(5, 4, 6, 4);
    EXPECT_EQ(game_round, 2);
    EXPECT_EQ(timer_points.load(), 180);
    EXPECT_EQ(timer_win_points.load(), 360);
    EXPECT_EQ(timer_old_points.load(), 0);
    EXPECT_EQ(points.load(), 60);  // the score still counts, and carries over
}

TEST_F(Game_Flow_Test, RunOutOfEnergyEndsTheGameAtTheNextPressOrHover) {
    for (const bool press : {true, false}) {
        SCOPED_TRACE(press ? "press" : "hover");
        test_game()->current_screen = screen_game;
        button(screen_game_button_boardstart + cell_index(2, 3))->hover = 0;
        set_board_picture(dead_board);
        playchoice_option.store(0);
        timer_points.store(-1);
        if (press)
            press_cell(2, 3);
        else
            hover_cell(2, 3);
        EXPECT_TRUE(showing(screen_gameover));
        EXPECT_EQ(selected_col, -1);
        EXPECT_EQ(screen->selector_anim.load(), nullptr);
        EXPECT_EQ(screen->cell_anims[cell_index(2, 3)].load(), nullptr);
    }
    // Energy at 0 is not yet gone.
    test_game()->current_screen = screen_game;
    timer_points.store(0);
    press_cell(2, 3);
    EXPECT_TRUE(showing(screen_game));
    EXPECT_EQ(selected_col, 2);
}

// Runs the event loop over what is queued now, as the game would between two inputs.
void handle_queued_events() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    test_game()->run_game();
}

void drop_queued_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
}

// A time-mode game whose energy runs out ends by itself, with no input: the tick that
// takes the drained bar away reports it, and the event loop shows the game-over screen.
// A report that comes late, after a new game has started, does not end the new one, not
// even between the new game's own last two ticks, when its energy already reads below 0.
TEST_F(Game_Flow_Test, EnergyRunningOutEndsTheGameByItselfWithinATick) {
    drop_queued_events();
    auto start_hand_stepped_game = [&] {
        Game_Flow_Test::start_hand_stepped_game(0);
        timer_points.store(1);
    };

    start_hand_stepped_game();
    EXPECT_TRUE(animator_one_tick(screen));
    EXPECT_EQ(timer_points.load(), 0);
    EXPECT_TRUE(animator_one_tick(screen));  // below 0: the bar has drawn its last
    EXPECT_EQ(timer_points.load(), -1);
    EXPECT_FALSE(animator_one_tick(screen));  // the bar ends, and with it the thread
    handle_queued_events();
    EXPECT_TRUE(showing(screen_gameover));

    // The same again, but the report stays queued while a new game starts.
    test_game()->current_screen = screen_game;
    start_hand_stepped_game();
    animator_one_tick(screen);
    animator_one_tick(screen);
    ASSERT_FALSE(animator_one_tick(screen));
    start_hand_stepped_game();
    animator_one_tick(screen);
    animator_one_tick(screen);
    ASSERT_EQ(timer_points.load(), -1);
    handle_queued_events();
    EXPECT_TRUE(showing(screen_game));
    EXPECT_FALSE(animator_one_tick(screen));
    handle_queued_events();
    EXPECT_TRUE(showing(screen_gameover));
}

// A press that found energy left, whose line scores only after the drain has taken the
// energy below zero and the bar has ended (the press waited for its cells' blinks while
// the ticks went on). Stepped by hand: the ticks run out first, then the move goes on
// from where time_up let it through. The line adds no energy, wins no round, and the
// game still ends, by its own report or at the next input.
TEST_F(Game_Flow_Test, LineScoredAfterTheEnergyRanOutStillEndsTheGame) {
    struct Case {
        int round_target;  // 20: the line would win the round
        bool by_input;     // ended by the next hover rather than by the report
    };
    for (const Case c : {Case{240, false}, Case{240, true}, Case{20, false}, Case{20, true}}) {
        SCOPED_TRACE(testing::Message() << "target " << c.round_target
                                        << (c.by_input ? ", next input" : ", report"));
        drop_queued_events();
        for (int id = 0; id < screen->button_count; ++id) button(id)->hover = 0;
        test_game()->current_screen = screen_game;
        start_hand_stepped_game(0);
        set_board_picture(line_of_three_board);
        timer_win_points.store(c.round_target);
        const int round = game_round;
        press_cell(5, 4);  // the first press of the move, energy still left
        timer_points.store(0);
        EXPECT_TRUE(animator_one_tick(screen));
        EXPECT_FALSE(animator_one_tick(screen));  // below 0, then the bar is gone
        ASSERT_LT(timer_points.load(), 0);

        select_cell(cell_index(6, 4));  // the rest of the press that passed time_up
        EXPECT_GE(points.load(), 30);  // the line, and whatever falls into lines after it
        EXPECT_LT(timer_points.load(), 0);
        EXPECT_EQ(game_round, round);  // no board dealt that nobody sees
        if (c.by_input)
            point_at(0, 7);
        else
            handle_queued_events();
        EXPECT_TRUE(showing(screen_gameover));
    }
}

TEST_F(Game_Flow_Test, PairedButtonsTradePlaces) {
    struct Case {
        const char* what;
        int shown, hidden;
        Canvas_Box place;
        int sounds_after;  // -1: untouched
    };
    const Case cases[] = {
        {"pause", screen_game_button_pause, screen_game_button_resume, pause_button, -1},
        {"resume", screen_game_button_resume, screen_game_button_pause, pause_button, -1},
        {"sound off", screen_game_button_sound_off, screen_game_button_sound_on, sound_button, 0},
        {"sound on", screen_game_button_sound_on, screen_game_button_sound_off, sound_button, 1},
    };
    set_board_picture(dead_board);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int sounds_before = sounds_on.load();
        press_inside(c.place);
        EXPECT_FALSE(button(c.shown)->is_active());
        EXPECT_TRUE(button(c.hidden)->is_active());
        EXPECT_EQ(sounds_on.load(), c.sounds_after < 0 ? sounds_before : c.sounds_after);
    }
}

// Moves mode has no clock to stop: pausing holds the board, and Resume gives it back as it was.
TEST_F(Game_Flow_Test, PauseHoldsTheBoardTheHintAndTheSelection) {
    set_board_picture(line_of_three_board);
    press_cell(5, 4);
    press_inside(pause_button);
    EXPECT_TRUE(button(screen_game_button_resume)->is_active());
    free_slots();  // the selector: whatever shows now was there before the pause

    hover_cell(6, 4);
    hover_cell(6, 4);
    press_cell(6, 4);
    press_cell(0, 0);
    press_inside(hint_button);  // hint
    for (int cell = 0; cell < board_cells; ++cell)
        ASSERT_EQ(screen->cell_anims[cell].load(), nullptr) << "cell " << cell;
    EXPECT_EQ(screen->selector_anim.load(), nullptr);
    EXPECT_EQ(screen->swap_anim.load(), nullptr);
    EXPECT_EQ(selected_col, 5);
    EXPECT_EQ(selected_row, 4);
    EXPECT_EQ(board_picture(), canonical_picture(line_of_three_board));

    // Sound still works while paused.
    press_inside(sound_button);
    EXPECT_EQ(sounds_on.load(), 0);
    press_inside(sound_button);
    EXPECT_EQ(sounds_on.load(), 1);

    press_inside(pause_button);  // resume
    EXPECT_TRUE(button(screen_game_button_pause)->is_active());
    press_cell(6, 4);  // the move begun before the pause
    EXPECT_EQ(points.load(), 30);
    EXPECT_EQ(selected_col, -1);
}

TEST_F(Game_Flow_Test, NewGameGoesToTheModeChoice) {
    press_inside(new_game_button);
    EXPECT_TRUE(showing(screen_playchoice));
}

TEST_F(Game_Flow_Test, HintPlaysTheFirstMovableFaceOrNothing) {
    set_board_picture(dead_board);
    press_inside(hint_button);
    for (int cell = 0; cell < board_cells; ++cell)
        ASSERT_EQ(screen->cell_anims[cell].load(), nullptr) << "cell " << cell;

    set_board_picture(line_of_three_board);  // (0, 0) comes before (5, 4)
    press_inside(hint_button);
    Normal_Animation* hint = screen->cell_anims[0].load();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->frames, &game_face_hint[6 * frame_slots_per_kind]);
    EXPECT_EQ(hint->centre_x, cell_centre_x(0));
    EXPECT_EQ(hint->centre_y, cell_centre_y(0));
    EXPECT_EQ(points.load(), 0);
    EXPECT_EQ(screen->cell_anims[cell_index(5, 4)].load(), nullptr);
}

TEST_F(Game_Flow_Test, FaceBlinksWhenThePointerEntersItsCellOnly) {
    set_board_picture(dead_board);
    hover_cell(3, 4);
    Normal_Animation* blink = screen->cell_anims[cell_index(3, 4)].load();
    ASSERT_NE(blink, nullptr);
    EXPECT_EQ(blink->frames, &game_face_blink[0 * frame_slots_per_kind]);  // kind (6+4)%5

    free_slots();
    screen->do_mousemovement(0, 0);  // leaves the cell
    for (int cell = 0; cell < board_cells; ++cell)
        EXPECT_EQ(screen->cell_anims[cell].load(), nullptr) << "cell " << cell;
    motion_screen_game(screen_game_button_hint, true);
    for (int cell = 0; cell < board_cells; ++cell)
        EXPECT_EQ(screen->cell_anims[cell].load(), nullptr) << "cell " << cell;
}

// From a lit HINT straight up onto NEW GAME, then on across the board: each control button
// shows the picture of where the pointer is, and the face entered still blinks.
TEST_F(Game_Flow_Test, ControlButtonsLightOnlyUnderThePointer) {
    set_board_picture(dead_board);
    const Rgb off{0, 0, 248};
    const Rgb over{248, 252, 0};
    const int lit_buttons[] = {screen_game_button_new_game, screen_game_button_hint};
    for (int id : lit_buttons) {
        button(id)->img_off = make_solid_picture(control_button_width, control_button_height, off);
        button(id)->img_over =
            make_solid_picture(control_button_width, control_button_height, over);
    }
    auto shown_on = [](const Canvas_Box& place) {
        return pixel_at(test_game()->canvas, first_seen_column(place.x + 1),
                        first_seen_row(place.y + 1));
    };

    move_to_canvas(hint_button.x + 10, hint_button.y + 10);
    EXPECT_EQ(shown_on(hint_button), to_565(over));
    move_to_canvas(new_game_button.x + 10, new_game_button.y + 10);
    EXPECT_EQ(shown_on(new_game_button), to_565(over));
    EXPECT_EQ(shown_on(hint_button), to_565(off));
    hover_cell(3, 4);  // NEW GAME left: the cell's entry is heard at the next motion
    EXPECT_EQ(shown_on(new_game_button), to_565(off));
    EXPECT_EQ(screen->cell_anims[cell_index(3, 4)].load(), nullptr);
    hover_cell(3, 4);
    EXPECT_NE(screen->cell_anims[cell_index(3, 4)].load(), nullptr);
    EXPECT_EQ(shown_on(hint_button), to_565(off));

    for (int id : lit_buttons) {
        SDL_FreeSurface(button(id)->img_off);
        SDL_FreeSurface(button(id)->img_over);
        button(id)->img_off = nullptr;
        button(id)->img_over = nullptr;
    }
}

TEST_F(Game_Flow_Test, FewFacePicturesMeanEveryRoundUsesThemAllAndNothingHangs) {
    for (int pictures : {1, 2, 3}) {
        SCOPED_TRACE(pictures);
        face_max = pictures;
        game_round = 0;
        for (int round = 1; round <= 4; ++round) {
            free_slots();
            start_round();
            EXPECT_EQ(faces_in_play, pictures);
            int col = 0;
            int row = 0;
            EXPECT_EQ(find_hint_cell(&col, &row), 1);
            for (int cell = 0; cell < board_cells; ++cell)
                ASSERT_LT(board[cell].load(), std::max(pictures, min_faces_in_play));
        }
    }
}

// Twenty kinds deal a board without any move often enough to catch a missing redeal.
TEST_F(Game_Flow_Test, DealtBoardAlwaysHasAMove) {
    face_max = max_face_kinds;
    int first_deals_stuck = 0;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        std::srand(seed);
        deal_once(max_face_kinds);
        int col = 0;
        int row = 0;
        first_deals_stuck += find_hint_cell(&col, &row) == 0;

        free_slots();
        game_round = max_face_kinds;
        std::srand(seed);
        start_round();
        ASSERT_EQ(faces_in_play, max_face_kinds);
        ASSERT_EQ(find_hint_cell(&col, &row), 1) << "seed " << seed;
        ::Run run{};
        ASSERT_FALSE(find_first_run(&run)) << "seed " << seed;
    }
    EXPECT_GT(first_deals_stuck, 0);
}

// Starts the real animator: the game begins with the round's board falling in.
TEST_F(Game_Flow_Test, ShowingTheGameScreenStartsAGame) {
    struct Case {
        int mode;
        bool drains;
    };
    for (const Case c : {Case{1, false}, Case{0, true}}) {
        SCOPED_TRACE(c.mode);
        points.store(999);
        old_points.store(999);
        game_round = 7;
        playchoice_option.store(c.mode);
        test_game()->load_screen(screen_game);
        EXPECT_NE(screen->animator_thread.load(), std::thread::id());
        EXPECT_EQ(game_round, 1);
        EXPECT_EQ(points.load(), 0);
        EXPECT_EQ(old_points.load(), 0);
        EXPECT_EQ(win_points.load(), 240);
        EXPECT_EQ(faces_in_play, 5);
        EXPECT_EQ(screen->disolve_anim.load() != nullptr, c.drains);
        screen->stop_animator_engine();
        free_slots();
    }
}

// The thread lands every drop before the next line is looked for.
TEST_F(Game_Flow_Test, MoveResolvesWithTheAnimatorRunning) {
    playchoice_option.store(1);
    test_game()->load_screen(screen_game);
    set_board_picture(line_of_three_board);
    swap_cells(5, 4, 6, 4);
    EXPECT_EQ(points.load(), 30);
    for (int col = 0; col < board_size; ++col)
        EXPECT_EQ(screen->drop_anims[col].load(), nullptr) << "column " << col;
    ::Run run{};
    EXPECT_FALSE(find_first_run(&run));
    EXPECT_TRUE(showing(screen_game));
}

// --- A live game: the real animator thread ticking beside the presses -----------------

// Pause must hold the game before it shows Resume: drawing the button ends in a flip, and a
// drain tick in that gap would take energy from a game the player has already paused.
// Here the flip is kept waiting, so the gap lasts as long as the test looks.
TEST_F(Game_Flow_Test, PauseHoldsTheGameBeforeItDrawsResume) {
    SDL_Surface* resume_picture = make_solid_picture(40, 40, Rgb{0, 0, 248});
    button(screen_game_button_resume)->img_off = resume_picture;
    test_game()->flip_busy.lock();
    std::thread presser([&] { press_inside(pause_button); });
    const bool held_before_drawn = wait_for([] { return game_paused.load() != 0; }, 2000);
    test_game()->flip_busy.unlock();
    presser.join();
    button(screen_game_button_resume)->img_off = nullptr;
    SDL_FreeSurface(resume_picture);
    EXPECT_TRUE(held_before_drawn);
    EXPECT_TRUE(button(screen_game_button_resume)->is_active());
    EXPECT_EQ(game_paused.load(), 1);
}

// Time mode, ticks stepped here: the score box ends on the score on both paths where the
// count used to stop short, and the whole screen shows the game as it stands. Paused once
// the move is made, so that no drain redraws the bar: the count alone must leave it right,
// also after a won round, whose bar starts again far shorter than the last one.
TEST_F(Game_Flow_Test, TimeModeScoreBoxEndsOnTheScore) {
    game_progress_bar = make_solid_picture(progress_bar.w, progress_bar.h, Rgb{0, 200, 0});
    game_progress_bar_empty = make_solid_picture(progress_bar.w, progress_bar.h, Rgb{96, 96, 96});
    struct Case {
        const char* what;
        int energy, energy_shown;
        int counted, score;  // what the box shows, and the points, before the move
        int round_after;
    };
    const Case cases[] = {
        // The line wins the round: start_round resets the energy still to show, while 240
        // points wait to be counted.
        {"won round", 230, 230, 1900, 2110, 2},
        // The drain ran out during the press; the line adds no energy.
        {"refused energy", -1, -1, 500, 500, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_game_round(0);
        free_slots();
        set_board_picture(line_of_three_board);
        timer_points.store(c.energy);
        timer_old_points.store(c.energy_shown);
        old_points.store(c.counted);
        points.store(c.counted);
        draw_game_screen_as_it_stands();
        points.store(c.score);
        // The press itself passed the energy check before the drain ran out.
        select_cell(cell_index(5, 4));
        select_cell(cell_index(6, 4));
        game_paused.store(1);
        EXPECT_EQ(game_round, c.round_after);
        ASSERT_GE(points.load(), c.score + 30);  // a cascade may add more

        Score_Animation* score = screen->score_anim.load();
        ASSERT_NE(score, nullptr);
        while (!score->EOL()) animator_one_tick(screen);
        EXPECT_EQ(score->shown.load(), points.load());
        EXPECT_TRUE(game_screen_shows_game_as_it_stands());
        game_paused.store(0);
    }
    for (SDL_Surface** bar : {&game_progress_bar, &game_progress_bar_empty}) {
        SDL_FreeSurface(*bar);
        *bar = nullptr;
    }
}

class Live_Game_Test : public Game_Flow_Test {
protected:
    // Blinks long enough to still run when the second press of a move comes.
    static constexpr int blink_steps = 6;

    void SetUp() override {
        Game_Flow_Test::SetUp();
        for (int kind = 0; kind < face_kinds; ++kind)
            for (int entry = 1; entry <= blink_steps; ++entry)
                game_face_blink[kind * frame_slots_per_kind + entry] = game_face[kind];
    }

    void TearDown() override {
        Game_Flow_Test::TearDown();
        for (int kind = 0; kind < face_kinds; ++kind)
            for (int entry = 1; entry <= blink_steps; ++entry)
                game_face_blink[kind * frame_slots_per_kind + entry] = nullptr;
    }

    bool thread_runs() { return screen->animator_thread.load() != std::thread::id(); }

    // A real game as the mode-choice screen starts it, once its board has landed.
    void start_live_game(int mode) {
        playchoice_option.store(mode);
        test_game()->load_screen(screen_game);
        ASSERT_TRUE(thread_runs());
        ASSERT_TRUE(wait_for([&] {
            for (auto& slot : screen->drop_anims)
                if (slot.load() != nullptr) return false;
            return true;
        }));
    }

    // Returns just after the energy bar has taken a unit.
    bool wait_for_drain_tick() {
        const int energy = timer_points.load();
        return wait_for([&] { return timer_points.load() < energy; });
    }
};

// The energy runs out in the ticks a press waits for the blinks of its cells to go; the
// line it makes scores afterwards. The game must still end, at the next input at the
// latest, and must never stand still with its animator gone.
TEST_F(Live_Game_Test, TimeModePressedAtTheLastMomentNeverFreezes) {
    struct Case {
        int energy;
        int round_target;  // 20: the press's line would win the round
    };
    const Case cases[] = {{0, 240}, {1, 240}, {0, 20}, {1, 20}};
    int ended_after_the_line = 0;
    for (const Case& c : cases) {
        for (int delay_ms = 0; delay_ms < 48; delay_ms += 8) {
            SCOPED_TRACE(testing::Message()
                         << "energy " << c.energy << ", target " << c.round_target << ", "
                         << delay_ms << " ms after a drain tick");
            start_live_game(0);
            set_board_picture(line_of_three_board);
            timer_win_points.store(c.round_target);
            const int round = game_round;
            ASSERT_TRUE(wait_for_drain_tick());
            timer_old_points.store(c.energy);
            timer_points.store(c.energy);
            point_at(5, 4);
            press_cell(5, 4);
            point_at(6, 4);
            if (screen->cell_anims[cell_index(5, 4)].load() == nullptr ||
                screen->cell_anims[cell_index(6, 4)].load() == nullptr) {
                // On a busy machine the energy may run out before both cells are alive:
                // the game ends by itself then, and this press is not the case tried.
                EXPECT_TRUE(wait_for([&] { return !thread_runs(); }, 1500));
                continue;
            }
            SDL_Delay(delay_ms);
            press_cell(6, 4);
            if (!showing(screen_game))
                continue;  // the energy ran out before the press: it only ended the game

            // Either the thread goes on (the game plays on) or it ends soon after the count.
            wait_for([&] { return !thread_runs(); }, 1500);
            if (thread_runs()) {
                EXPECT_GE(timer_points.load(), 0);
                continue;
            }
            EXPECT_EQ(game_round, round);  // no board dealt that nobody sees
            point_at(0, 7);
            EXPECT_TRUE(showing(screen_gameover));
            ++ended_after_the_line;
        }
    }
    // The case that froze is the one tried, not only presses that came too late.
    EXPECT_GT(ended_after_the_line, 0);
}

// A real time-mode game left alone after Play: the game-over screen comes by itself. The
// event loop runs in slices, as it would between inputs that never come.
TEST_F(Live_Game_Test, TimeModeLeftAloneEndsByItself) {
    drop_queued_events();
    start_live_game(0);
    ASSERT_TRUE(wait_for_drain_tick());
    timer_points.store(3);  // a few ticks of energy left, not a whole round's
    const Uint32 deadline = SDL_GetTicks() + 10000;
    while (showing(screen_game) && SDL_GetTicks() < deadline) {
        SDL_Delay(10);
        handle_queued_events();
    }
    EXPECT_TRUE(showing(screen_gameover));
    EXPECT_EQ(timer_points.load(), -1);
    EXPECT_FALSE(thread_runs());
}

// Paused for forty ticks, the energy stands still and the board ignores the pointer;
// Resume goes on from there, and a game started while paused starts unpaused. The ticks
// are stepped by hand: what pause holds is the tick's drain, not the thread.
TEST_F(Game_Flow_Test, TimeModePauseHoldsTheClockAndTheBoard) {
    start_hand_stepped_game(0);
    set_board_picture(line_of_three_board);
    const int full = timer_points.load();
    animator_one_tick(screen);
    ASSERT_LT(timer_points.load(), full);
    point_at(5, 4);
    press_cell(5, 4);
    press_inside(pause_button);
    const int energy = timer_points.load();

    for (int tick = 0; tick < 40; ++tick) ASSERT_TRUE(animator_one_tick(screen));
    point_at(6, 4);
    press_cell(6, 4);
    press_inside(hint_button);
    EXPECT_EQ(timer_points.load(), energy);
    EXPECT_EQ(points.load(), 0);
    EXPECT_EQ(selected_col, 5);
    EXPECT_EQ(selected_row, 4);
    EXPECT_EQ(board_picture(), canonical_picture(line_of_three_board));
    EXPECT_EQ(screen->cell_anims[cell_index(6, 4)].load(), nullptr);
    EXPECT_EQ(screen->cell_anims[cell_index(0, 0)].load(), nullptr);  // no hint shown

    press_inside(pause_button);  // resume
    animator_one_tick(screen);
    EXPECT_LT(timer_points.load(), energy);
    press_cell(6, 4);  // the move begun before the pause
    EXPECT_EQ(points.load(), 30);

    press_inside(pause_button);  // pause again, then a new game
    press_inside(new_game_button);
    EXPECT_TRUE(showing(screen_playchoice));
    start_hand_stepped_game(0);
    EXPECT_TRUE(button(screen_game_button_pause)->is_active());
    EXPECT_FALSE(button(screen_game_button_resume)->is_active());
    const int fresh = timer_points.load();
    animator_one_tick(screen);
    EXPECT_LT(timer_points.load(), fresh);
    point_at(3, 3);
    press_cell(3, 3);
    EXPECT_EQ(selected_col, 3);
}

// Run by hand (--gtest_also_run_disabled_tests): how often a deal has no move, so has
// to be dealt again, for each number of kinds.
TEST(Redeal_Figures, DISABLED_PrintStuckDealsPerKinds) {
    constexpr int deals = 10000;
    std::printf("kinds  stuck deals of %d  per cent\n", deals);
    for (int kinds = min_faces_in_play; kinds <= max_face_kinds; ++kinds) {
        std::srand(1000 + kinds);
        int stuck = 0;
        for (int deal = 0; deal < deals; ++deal) {
            deal_once(kinds);
            int col = 0;
            int row = 0;
            stuck += find_hint_cell(&col, &row) == 0;
        }
        std::printf("%5d  %17d  %8.2f\n", kinds, stuck, 100.0 * stuck / deals);
    }
}

}  // namespace
