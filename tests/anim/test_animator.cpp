// tests/anim/test_animator.cpp: the slots' start, refusal and replacement rules, what a tick
// flips, and the real animator thread's start, stop and end by the energy bar.
// Threads: the test's own; some tests start the real animator thread and wait on what it
// does, never on how long it takes.
#include <functional>
#include <thread>

#include "anim_fixture.h"

namespace {

class Animator_Test : public Anim_Test {
protected:
    void SetUp() override {
        Anim_Test::SetUp();
        for (auto& p : list) p = nullptr;
        list[0] = picture(35, 35, face_colours[5]);
        list[1] = picture(35, 35, face_colours[6]);
        list[2] = picture(35, 35, face_colours[7]);
    }

    bool thread_exists() { return screen->animator_thread.load() != std::thread::id(); }

    Normal_Animation* cell(int col, int row) {
        return screen->cell_anims[cell_index(col, row)].load();
    }

    // A blink list of two pictures: three steps, then removed.
    SDL_Surface* list[frame_slots_per_kind];
};

TEST_F(Animator_Test, BlinksAreRefusedOnSwappingCellsAndInsideAFallingStrip) {
    screen->start_swap_animation(2, 3, 3, 3, true);
    screen->start_drop_row_animation(5, 4, 1);
    const struct {
        int col, row;
        bool starts;
    } cases[] = {
        {2, 3, false}, {3, 3, false}, {2, 4, true}, {4, 3, true},
        {5, 0, false}, {5, 4, false}, {5, 5, true}, {6, 0, true},
    };
    for (const auto& c : cases) {
        screen->start_animation(cell_index(c.col, c.row), list);
        EXPECT_EQ(cell(c.col, c.row) != nullptr, c.starts) << c.col << "," << c.row;
    }
}

TEST_F(Animator_Test, DropReplacesOnlyWhenItReachesAsLowAndStopsTheBlinksAboveIt) {
    const int col = 1;
    for (int row = 0; row < board_size; row++) {
        screen->cell_anims[cell_index(col, row)].store(
            new Normal_Animation(cell_centre_x(col), cell_centre_y(row), list));
    }
    screen->start_drop_row_animation(col, 6, 3);
    Drop_Animation* running = screen->drop_anims[col].load();
    for (int row = 0; row < board_size; row++) EXPECT_EQ(cell(col, row) != nullptr, row > 6) << row;

    screen->start_drop_row_animation(col, 3, 1);  // the running one reaches lower
    EXPECT_EQ(screen->drop_anims[col].load(), running);

    screen->start_drop_row_animation(col, 6, 5);  // as low: replaces
    Drop_Animation* replaced = screen->drop_anims[col].load();
    EXPECT_EQ(replaced->from_row, 5);

    // A drop that has landed draws no more, so a shorter one is not refused on its account.
    replaced->discontinue();
    screen->start_drop_row_animation(col, 2, 0);
    ASSERT_NE(screen->drop_anims[col].load(), nullptr);
    EXPECT_EQ(screen->drop_anims[col].load()->get_to(), 2);
}

TEST_F(Animator_Test, SwapStopsTheBlinksOfItsTwoCellsOnly) {
    for (int col : {2, 3, 4}) {
        screen->cell_anims[cell_index(col, 3)].store(
            new Normal_Animation(cell_centre_x(col), cell_centre_y(3), list));
    }
    screen->start_swap_animation(2, 3, 3, 3, false);
    EXPECT_EQ(cell(2, 3), nullptr);
    EXPECT_EQ(cell(3, 3), nullptr);
    EXPECT_NE(cell(4, 3), nullptr);
    EXPECT_NE(screen->swap_anim.load(), nullptr);
}

TEST_F(Animator_Test, DropsStandStillWhileASwapExists) {
    screen->start_drop_row_animation(0, 7, -1);
    Drop_Animation* drop = screen->drop_anims[0].load();
    const int start = drop->current_y[7];
    screen->start_swap_animation(4, 4, 5, 4, true);
    for (int t = 1; t <= 6; t++) {  // five ticks of swap, the sixth removes it
        tick();
        EXPECT_EQ(drop->current_y[7], start) << t;
    }
    EXPECT_EQ(screen->swap_anim.load(), nullptr);
    tick();
    EXPECT_EQ(drop->current_y[7], std::min(start + 40, cell_top(7)));
}

TEST_F(Animator_Test, AThirteenthRisingTextIsDropped) {
    for (int i = 0; i < max_point_anims; i++) screen->start_point_animation(i % 8, i / 8, 10 + i);
    Point_Animation* before[max_point_anims];
    for (int i = 0; i < max_point_anims; i++) before[i] = screen->point_anims[i].load();
    screen->start_point_animation(7, 7, 99);
    for (int i = 0; i < max_point_anims; i++) {
        EXPECT_EQ(screen->point_anims[i].load(), before[i]) << i;
        EXPECT_NE(before[i]->value, 99);
    }
}

TEST_F(Animator_Test, ATickWithNothingToDrawDoesNotFlip) {
    paint(0, 0, 640, 520, face_colours[0]);  // drawn, never flipped
    mark_display();
    tick();
    EXPECT_FALSE(flipped());

    screen->start_animation(cell_index(0, 0), list);
    tick();
    EXPECT_TRUE(flipped());
    EXPECT_TRUE(display_shows(canvas));
}

// --- The real thread --------------------------------------------------------------------

TEST_F(Animator_Test, EngineRunsTheSlotsAndStopsOnRequest) {
    // Left over from an earlier game: emptied by the start.
    screen->selector_anim.store(new Selector_Animation(cell_index(3, 3)));
    screen->start_point_animation(0, 0, 10);

    screen->stop_animator_engine();  // no thread: returns at once
    screen->start_animator_engine();
    ASSERT_TRUE(thread_exists());
    EXPECT_EQ(screen->animator_running.load(), 1);
    EXPECT_EQ(screen->selector_anim.load(), nullptr);
    EXPECT_EQ(screen->point_anims[0].load(), nullptr);
    const std::thread::id first = screen->animator_thread.load();
    screen->start_animator_engine();  // running: nothing changes
    EXPECT_EQ(screen->animator_thread.load(), first);

    // A replacement waits for the thread to empty the slot.
    screen->start_round_animation(1);
    Round_Animation* first_banner = screen->round_anim.load();
    screen->start_round_animation(2);
    ASSERT_NE(screen->round_anim.load(), nullptr);
    EXPECT_EQ(screen->round_anim.load()->round, 2);
    EXPECT_NE(screen->round_anim.load(), first_banner);

    // The selector goes on the next tick after a stop that does not wait.
    screen->start_selector_animation(cell_index(3, 3));
    screen->stop_selector_animation();
    EXPECT_TRUE(wait_for([&] { return screen->selector_anim.load() == nullptr; }));

    // pause_while_drop returns once the thread has removed every drop.
    screen->start_drop_row_animation(2, 3, 1);
    screen->start_drop_row_animation(6, 1, -1);
    screen->pause_while_drop();
    for (auto& slot : screen->drop_anims) EXPECT_EQ(slot.load(), nullptr);

    screen->stop_animator_engine();
    EXPECT_FALSE(thread_exists());
    EXPECT_EQ(screen->animator_running.load(), 0);
    screen->start_drop_row_animation(2, 3, 1);
    screen->pause_while_drop();  // no thread: returns at once
}

// A press that scores asks for a new drop while the thread steps the column's last one:
// whether that one has landed is read across threads. TSan's part of the check.
TEST_F(Animator_Test, MainThreadAsksWhetherAFallingDropLandedWhileTheThreadStepsIt) {
    screen->start_animator_engine();
    for (int round = 0; round < 3; round++) {
        screen->start_drop_row_animation(4, 7, -1);  // faces from far above: many steps
        for (int ask = 0; ask < 15; ask++) {
            screen->start_drop_row_animation(4, 2, -1);  // refused until the long one lands
            SDL_Delay(slot_poll_ms);
        }
    }
    screen->pause_while_drop();
    EXPECT_EQ(screen->drop_anims[4].load(), nullptr);
}

TEST_F(Animator_Test, AbandonedSelectorIsFreedWithoutDrawing) {
    const int frame_x = cell_left(3) - 5, frame_y = cell_top(3) - 5;
    screen->selector_anim.store(new Selector_Animation(cell_index(3, 3)));
    screen->start_animator_engine();
    screen->stop_animator_engine();
    // The backdrop is the background; had it been drawn, the stale frame would be gone.
    EXPECT_EQ(at(frame_x, frame_y), to_565(stale_colour));
}

TEST_F(Animator_Test, EnergyRunningOutEndsTheThreadAndFreezesTheRest) {
    playchoice_option = 0;
    timer_win_points = 100;
    screen->start_animator_engine();
    timer_points = 3;
    screen->start_round_animation(1);
    // Start the drain last so that the banner is still there when the thread ends.
    screen->start_score_disolve_animation();
    ASSERT_TRUE(wait_for([&] { return !thread_exists(); }));
    EXPECT_EQ(timer_points.load(), -1);
    EXPECT_EQ(screen->disolve_anim.load(), nullptr);
    EXPECT_EQ(screen->animator_running.load(), 1);
    Round_Animation* frozen = screen->round_anim.load();
    ASSERT_NE(frozen, nullptr);
    const int frame = frozen->frame;

    screen->stop_animator_engine();  // no thread: returns at once, the flag untouched
    EXPECT_EQ(screen->animator_running.load(), 1);
    EXPECT_EQ(frozen->frame, frame);

    // A replacement does not wait for a thread that is gone.
    screen->start_round_animation(2);
    EXPECT_EQ(screen->round_anim.load()->round, 2);

    screen->start_animator_engine();
    EXPECT_TRUE(thread_exists());
    EXPECT_EQ(screen->round_anim.load(), nullptr);
    EXPECT_EQ(screen->disolve_anim.load(), nullptr);
    screen->stop_animator_engine();
    EXPECT_FALSE(thread_exists());
}

}  // namespace
