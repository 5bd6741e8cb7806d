// tests/anim/test_score_animations.cpp: rising texts, the round banner, the score counter and
// the energy bar, stepped one tick at a time.
// Threads: the test's own, standing in for the animator.
#include <algorithm>
#include <string>
#include <vector>

#include "anim_fixture.h"
#include "assets/places.h"

namespace {

constexpr Rgb bar_colour{0, 200, 0};
constexpr Rgb empty_bar_colour{96, 96, 96};
constexpr Rgb box_colour{score_box_colour.r, score_box_colour.g, score_box_colour.b};
// Pictures of the test's own size, at the game's place.
constexpr int bar_x = progress_bar.x, bar_y = progress_bar.y, bar_w = 100, bar_h = 10;

class Score_Test : public Anim_Test {
protected:
    void SetUp() override {
        Anim_Test::SetUp();
        game_progress_bar = picture(bar_w, bar_h, bar_colour);
        game_progress_bar_empty = picture(bar_w, bar_h, empty_bar_colour);
    }

    // The bar's pixel x along its middle row, or, where the display leaves that column
    // out, the seen one before it; bar_pixel_after the seen one after it.
    Rgb bar_pixel(int x) { return at(last_seen_column(bar_x + x), bar_y + bar_h / 2); }
    Rgb bar_pixel_after(int x) { return at(first_seen_column(bar_x + x), bar_y + bar_h / 2); }

    // The counter's number sits on its box around (85, 233).
    bool box_drawn() {
        for (int y = 223; y < 243; y++) {
            for (int x = 60; x < 110; x++) {
                if (at(x, y) == to_565(box_colour)) return true;
            }
        }
        return false;
    }
};

// --- Point_Animation --------------------------------------------------------------------

TEST_F(Anim_Test, RisingTextShowsSevenHeightsOverTheCanvasAndGoesOnTheEighthTick) {
    const int col = 1, row = 2;
    SDL_Surface* text = game->make_text("+30", 32, 0, 0, 0);
    ASSERT_NE(text, nullptr);
    pictures.push_back(text);
    SDL_Surface* before = copy_of_canvas();

    screen->start_point_animation(col, row, 30);
    for (int k = 0; k < 7; k++) {
        SCOPED_TRACE(k);
        tick();
        SDL_Surface* expected = copy_of(before);
        draw_on(expected, text, cell_left(col), cell_top(row) - 5 * k);
        EXPECT_TRUE(display_shows(expected));
        EXPECT_TRUE(same_pixels(canvas, before));  // an overlay only
    }
    mark_display();
    tick();
    EXPECT_EQ(screen->point_anims[0].load(), nullptr);
    EXPECT_TRUE(flipped());
    EXPECT_TRUE(display_shows(before));
}

// --- Round_Animation --------------------------------------------------------------------

TEST_F(Anim_Test, RoundBannerGrowsHoldsWithItsTextAndShrinks) {
    struct Shown {
        int entry;  // 0 = no picture
        bool text;
    };
    auto run = [](std::vector<Shown>& ticks, int entry, bool text, int times) {
        ticks.insert(ticks.end(), times, Shown{entry, text});
    };
    std::vector<Shown> five, one;
    for (int e = 1; e <= 4; e++) run(five, e, false, 1);
    run(five, 4, true, 10);
    for (int e = 3; e >= 1; e--) run(five, e, false, 1);
    run(five, 0, false, 1);  // tick 18: finished, nothing drawn
    run(one, 0, true, 10);
    run(one, 0, false, 1);
    const struct {
        int pictures;
        std::vector<Shown> ticks;
    } cases[] = {{5, five}, {1, one}};

    SDL_Surface* text = game->make_text("Round3", 40, 255, 255, 254);
    ASSERT_NE(text, nullptr);
    pictures.push_back(text);
    auto centred = [](SDL_Surface* target, SDL_Surface* p) {
        draw_on(target, p, 398 - p->w / 2, 242 - p->h / 2);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pictures);
        for (int e = 0; e < c.pictures; e++) {
            game_round_img[e] = picture(30 + 20 * e, 21 + 10 * e, Rgb{40 * e, 200, 248 - 40 * e});
        }
        game_round_img[c.pictures] = nullptr;
        SDL_Surface* before = copy_of_canvas();
        screen->start_round_animation(3);
        for (size_t t = 0; t < c.ticks.size(); t++) {
            SCOPED_TRACE(t + 1);
            mark_display();
            tick();
            EXPECT_TRUE(flipped());
            SDL_Surface* expected = copy_of(before);
            if (c.ticks[t].entry > 0) centred(expected, game_round_img[c.ticks[t].entry]);
            if (c.ticks[t].text) centred(expected, text);
            EXPECT_TRUE(display_shows(expected));
            EXPECT_TRUE(same_pixels(canvas, before));
            EXPECT_EQ(screen->round_anim.load()->EOL() != 0, t + 1 == c.ticks.size());
        }
        mark_display();
        tick();
        EXPECT_EQ(screen->round_anim.load(), nullptr);
        EXPECT_FALSE(flipped());
    }
}

// --- Score_Animation --------------------------------------------------------------------

TEST_F(Score_Test, MovesModeCountsByATenthOfTheGapAndHandsOverOnce) {
    const struct { int from, to, step, steps; } cases[] = {{100, 125, 2, 13}, {100, 105, 1, 5}};
    win_points = 250;
    old_win_points = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        fill_surface(canvas, stale_colour);
        points = c.to;
        old_points = c.from;
        screen->start_score_animation(c.from, c.to);
        Score_Animation* score = screen->score_anim.load();
        ASSERT_NE(score, nullptr);
        EXPECT_EQ(score->step.load(), c.step);
        for (int t = 1; t <= c.steps; t++) {
            SCOPED_TRACE(t);
            tick();
            const int shown = std::min(c.from + c.step * t, c.to);
            EXPECT_EQ(score->shown.load(), shown);
            const int width = shown * bar_w / 250;
            EXPECT_EQ(bar_pixel(width - 1), to_565(bar_colour));
            EXPECT_EQ(bar_pixel_after(width), to_565(stale_colour));
            EXPECT_EQ(score->EOL() != 0, t == c.steps);
            EXPECT_EQ(old_points.load(), t == c.steps ? c.to : c.from);
        }
        EXPECT_TRUE(box_drawn());
        mark_display();
        tick();
        EXPECT_EQ(screen->score_anim.load(), nullptr);
        EXPECT_FALSE(flipped());  // a removal alone changes nothing on the canvas
    }
}

TEST_F(Score_Test, MovesModeShowsTheEmptyBarUntilTheRoundsScoreShows) {
    win_points = 350;
    old_win_points = 104;
    screen->start_score_animation(100, 125);
    tick();  // 102
    tick();  // 104: still nothing of this round
    EXPECT_EQ(bar_pixel(0), to_565(empty_bar_colour));
    tick();  // 106: 2 of 246 points, no full pixel yet
    EXPECT_EQ(bar_pixel(0), to_565(empty_bar_colour));
    for (int t = 0; t < 10; t++) tick();  // 125: 21 of 246
    EXPECT_EQ(bar_pixel(7), to_565(bar_colour));
    EXPECT_EQ(bar_pixel_after(8), to_565(empty_bar_colour));
}

TEST_F(Score_Test, RetargetingKeepsTheNumberAndANewCountStartsFromWhatIsShown) {
    points = 125;
    old_points = 100;
    screen->start_score_animation(100, 125);
    Score_Animation* score = screen->score_anim.load();
    for (int t = 0; t < 3; t++) tick();
    ASSERT_EQ(score->shown.load(), 106);

    points = 237;
    screen->start_score_animation(old_points, points);
    EXPECT_EQ(screen->score_anim.load(), score);
    EXPECT_EQ(score->shown.load(), 106);
    EXPECT_EQ(score->target.load(), 237);
    EXPECT_EQ(score->step.load(), (237 - 106) / 11);
    tick();
    EXPECT_EQ(score->shown.load(), 117);

    while (!score->EOL()) tick();
    EXPECT_EQ(score->shown.load(), 237);
    EXPECT_EQ(old_points.load(), 237);
    // A counter that has just finished is not retargeted (it would never show the new
    // score); a new count starts from the number on display.
    points = 260;
    screen->start_score_animation(0, 260);
    Score_Animation* next = screen->score_anim.load();
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->EOL());
    EXPECT_EQ(next->shown.load(), 237);
    EXPECT_EQ(next->target.load(), 260);
}

TEST_F(Score_Test, TimeModeEndsWhenTheEnergyShownCatchesUpAndTheBarDoesNotDrainMeanwhile) {
    playchoice_option = 0;
    timer_win_points = 100;
    timer_points = 60;
    timer_old_points = 38;
    points = 30;
    old_points = 0;
    screen->start_score_disolve_animation();
    screen->start_score_animation(0, 30);
    Score_Animation* score = screen->score_anim.load();
    EXPECT_EQ(score->step.load(), 2);  // from the energy still to show, not the score
    for (int t = 1; t <= 11; t++) {
        SCOPED_TRACE(t);
        tick();
        EXPECT_EQ(timer_points.load(), 60);
        EXPECT_EQ(timer_old_points.load(), 38 + 2 * t);
        if (t < 11) {
            // In double precision, truncated: 100 * 0.58 gives 57.
            const int width = static_cast<int>(bar_w * ((38 + 2 * t) / 100.0));
            EXPECT_EQ(bar_pixel(width - 1), to_565(bar_colour));
            EXPECT_EQ(bar_pixel_after(width), to_565(empty_bar_colour));
        }
        EXPECT_EQ(score->EOL() != 0, t == 11);
        EXPECT_EQ(old_points.load(), t == 11 ? 30 : 0);
    }
    EXPECT_EQ(score->shown.load(), 30);  // the rest of the way at once: the score itself
    tick();                              // removes the counter
    EXPECT_EQ(screen->score_anim.load(), nullptr);
    EXPECT_EQ(timer_points.load(), 60);
    tick();
    EXPECT_EQ(timer_points.load(), 59);
    EXPECT_EQ(timer_old_points.load(), 59);
}

// However the energy left to show compares with the points left to count, the count ends
// on the score, and the box keeps it: drawing the score there again changes nothing.
TEST_F(Score_Test, TimeModeCountAlwaysEndsOnTheScore) {
    struct Case {
        const char* what;
        int energy, energy_shown;
        int from, to;
        int ticks;  // steps up to and including the last
    };
    const Case cases[] = {
        // start_round reset the energy to half the new target and nothing of it is shown.
        {"after a won round", 180, 0, 1700, 2140, 12},
        // A line scored as the energy ran out adds no energy: nothing left to show.
        {"after a refused energy", -1, -1, 500, 530, 1},
        {"energy already shown", 50, 50, 0, 30, 1},
        {"energy ahead of the points", 60, 38, 0, 30, 11},
    };
    playchoice_option = 0;
    timer_win_points = 360;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fill_surface(canvas, stale_colour);
        timer_points = c.energy;
        timer_old_points = c.energy_shown;
        points = c.to;
        old_points = c.from;
        screen->start_score_animation(c.from, c.to);
        Score_Animation* score = screen->score_anim.load();
        ASSERT_NE(score, nullptr);
        for (int t = 1; t <= c.ticks; t++) {
            SCOPED_TRACE(t);
            tick();
            EXPECT_EQ(score->EOL() != 0, t == c.ticks);
            EXPECT_EQ(timer_points.load(), c.energy);  // no drain while counting
        }
        EXPECT_EQ(score->shown.load(), c.to);
        EXPECT_EQ(old_points.load(), c.to);
        EXPECT_EQ(timer_old_points.load(), c.energy);
        // The bar stands at the energy, as the drain would draw it.
        const int width = c.energy > 0 ? static_cast<int>(bar_w * (c.energy / 360.0)) : 0;
        if (width > 0) {
            EXPECT_EQ(bar_pixel(width - 1), to_565(bar_colour));
        }
        EXPECT_EQ(bar_pixel_after(width), to_565(empty_bar_colour));

        SDL_Surface* shown = copy_of_canvas();
        const std::string score_text = std::to_string(c.to);
        game->draw_text_noflip(85, 233, score_text.c_str(), 16, true, true, 255, 255, 203);
        EXPECT_TRUE(same_pixels(canvas, shown));
        tick();
        EXPECT_EQ(screen->score_anim.load(), nullptr);
    }
}

TEST_F(Score_Test, TimeModeAtTheEnergyTargetEndsEachStepWithTheEmptyBar) {
    playchoice_option = 0;
    timer_win_points = 100;
    timer_points = 120;
    timer_old_points = 90;
    screen->start_score_animation(0, 50);
    for (int t = 0; t < 3; t++) {
        tick();
        EXPECT_EQ(bar_pixel(0), to_565(empty_bar_colour));
        EXPECT_EQ(bar_pixel(bar_w - 1), to_565(empty_bar_colour));
    }
}

// --- Score_Disolve_Animation ------------------------------------------------------------

TEST_F(Score_Test, EnergyBarDrainsAndAtZeroEndsTheThreadWithoutAFlip) {
    playchoice_option = 0;
    timer_win_points = 100;
    timer_points = 51;
    timer_old_points = 51;
    screen->start_score_disolve_animation();
    ASSERT_TRUE(tick());
    EXPECT_EQ(timer_points.load(), 50);
    EXPECT_EQ(timer_old_points.load(), 50);
    EXPECT_EQ(bar_pixel(49), to_565(bar_colour));
    EXPECT_EQ(bar_pixel_after(50), to_565(empty_bar_colour));

    timer_points = 0;
    SDL_Surface* frames[frame_slots_per_kind] = {picture(35, 35, face_colours[0]),
                                                 picture(35, 35, face_colours[1]),
                                                 picture(35, 35, face_colours[2])};
    screen->start_animation(cell_index(0, 0), frames);
    screen->start_point_animation(2, 2, 10);
    Point_Animation* text = screen->point_anims[0].load();
    EXPECT_TRUE(tick());  // down to -1: draws nothing and finishes
    EXPECT_EQ(timer_points.load(), -1);
    const int text_top = text->top;
    SDL_Surface* before = copy_of_canvas();
    mark_display();
    EXPECT_FALSE(tick());
    EXPECT_FALSE(flipped());
    EXPECT_EQ(timer_points.load(), -1);
    EXPECT_EQ(screen->disolve_anim.load(), nullptr);
    // Steps after the energy bar's never ran; the animations stay in their slots.
    EXPECT_EQ(screen->point_anims[0].load(), text);
    EXPECT_EQ(text->top, text_top);
    EXPECT_NE(screen->cell_anims[cell_index(0, 0)].load(), nullptr);
    // Cells come first in a tick, so the blink did take its step.
    EXPECT_FALSE(same_pixels(canvas, before));
}

TEST_F(Score_Test, PausedTheEnergyBarStandsStillWithoutFlips) {
    playchoice_option = 0;
    timer_win_points = 100;
    timer_points = 0;
    timer_old_points = 0;
    screen->start_score_disolve_animation();
    game_paused = 1;
    for (int t = 0; t < 5; t++) {
        SCOPED_TRACE(t);
        mark_display();
        EXPECT_TRUE(tick());
        EXPECT_FALSE(flipped());
        EXPECT_EQ(timer_points.load(), 0);
    }
    game_paused = 0;
    EXPECT_TRUE(tick());
    EXPECT_EQ(timer_points.load(), -1);
}

}  // namespace
