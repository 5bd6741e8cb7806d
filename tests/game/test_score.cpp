// tests/game/test_score.cpp: lines resolved after a swap: points, rising texts, drops.
// No animator thread runs: every animation started stays in its slot to be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "game/game_screen_fixture.h"
#include "game/score.h"

namespace {

struct Drop {
    int to_row;
    int from_row;
};

class Score_Test : public Game_Screen_Test {
protected:
    Drop drop_in(int col) {
        Drop_Animation* drop = screen->drop_anims[col].load();
        if (!drop) return Drop{-99, -99};
        return Drop{drop->to_row, drop->from_row};
    }

    // The rising texts in slot order, as value and cell.
    void expect_text(int slot, int value, int col, int row) {
        Point_Animation* text = screen->point_anims[slot].load();
        ASSERT_NE(text, nullptr) << "text " << slot;
        EXPECT_EQ(text->value, value) << "text " << slot;
        EXPECT_EQ(text->left, cell_left(col)) << "text " << slot;
        EXPECT_EQ(text->top, cell_top(row)) << "text " << slot;
    }

    int texts_shown() {
        int count = 0;
        for (auto& slot : screen->point_anims) count += slot.load() != nullptr;
        return count;
    }
};

TEST_F(Score_Test, NoLineChangesNothingAndRetargetsTheCounterOnly) {
    set_board_picture(dead_board);
    points.store(70);
    EXPECT_EQ(resolve_matches(), 0);
    EXPECT_EQ(board_picture(), canonical_picture(dead_board));
    EXPECT_EQ(points.load(), 70);
    ASSERT_NE(screen->score_anim.load(), nullptr);
    EXPECT_EQ(screen->score_anim.load()->target.load(), 70);
    EXPECT_EQ(texts_shown(), 0);
    for (int col = 0; col < board_size; ++col)
        EXPECT_EQ(screen->drop_anims[col].load(), nullptr) << "column " << col;
}

// Column 6 gets a line in rows 2..4 when (5, 4) trades with (6, 4).
TEST_F(Score_Test, OneVerticalLineScoresAtTheFirstPressedCellAndDropsItsColumn) {
    set_board_picture(R"(
        62663024
        13024130
        24130251
        30241352
        41302513
        02413024
        13024130
        24130241
    )");
    timer_points.store(5);
    swap_cells(5, 4, 6, 4);

    EXPECT_EQ(points.load(), 30);
    EXPECT_EQ(timer_points.load(), 35);
    EXPECT_EQ(texts_shown(), 1);
    expect_text(0, 30, 5, 4);
    const Drop drop = drop_in(6);
    EXPECT_EQ(drop.to_row, 4);
    EXPECT_EQ(drop.from_row, 1);
    // The column's top two faces fell by three; rows 5..7 and every other column stay.
    const std::string after = board_picture();
    EXPECT_EQ(after.substr(3 * 9 + 6, 1), "2");
    EXPECT_EQ(after.substr(4 * 9 + 6, 1), "3");
    EXPECT_EQ(after.substr(4 * 9, 6), "413021");
    EXPECT_EQ(after.substr(5 * 9), "02413024\n13024130\n24130241\n");
    EXPECT_EQ(screen->score_anim.load()->target.load(), 30);
    EXPECT_EQ(selected_col, -1);
}

// (5, 1) trades with (5, 0): row 0 holds kind 5 over columns 3..6.
TEST_F(Score_Test, HorizontalLineOfFourCollapsesEachColumnByOneFromLeftToRight) {
    set_board_picture(R"(
        02455054
        13024530
        24130241
        30241302
        41302413
        62413024
        16024130
        64130241
    )");
    faces_in_play = 5;
    // Each column's collapse draws its new top kind, then its drop draws that face's
    // start height, before the next column: the new kinds are every other draw.
    std::srand(7);
    int expected_new[4];
    for (int& kind : expected_new) {
        kind = std::rand() % faces_in_play;
        std::rand();
    }
    std::srand(7);
    swap_cells(5, 1, 5, 0);

    EXPECT_EQ(points.load(), 40);
    expect_text(0, 40, 5, 1);
    for (int col = 3; col <= 6; ++col) {
        const Drop drop = drop_in(col);
        EXPECT_EQ(drop.to_row, 0) << "column " << col;
        EXPECT_EQ(drop.from_row, -1) << "column " << col;
        EXPECT_EQ(board[cell_index(col, 0)].load(), expected_new[col - 3]) << "column " << col;
    }
    for (int col : {0, 1, 2, 7})
        EXPECT_EQ(screen->drop_anims[col].load(), nullptr) << "column " << col;
}

// Each line falls into the next: row 7 over columns 0..2, then 1..3, then 2..4.
TEST_F(Score_Test, CascadeScoresEachFurtherLineMoreWhereItLies) {
    set_board_picture(R"(
        02413029
        13024130
        24130249
        30241309
        41302413
        02713024
        16674130
        55657241
    )");
    swap_cells(2, 7, 3, 7);

    EXPECT_EQ(points.load(), 30 + 60 + 90);
    ASSERT_EQ(texts_shown(), 3);
    expect_text(0, 30, 2, 7);
    expect_text(1, 60, 1, 7);
    expect_text(2, 90, 2, 7);
    EXPECT_EQ(screen->score_anim.load()->target.load(), 180);
}

TEST_F(Score_Test, LineOfFiveFoundSecondScoresHundred) {
    set_board_picture(R"(
        02413029
        13064130
        24150249
        30251309
        46606613
        02453024
        13024130
        24130241
    )");
    swap_cells(3, 5, 3, 4);

    expect_text(0, 30, 3, 5);
    expect_text(1, 100, 1, 4);
    EXPECT_GE(points.load(), 130);
}

// (4, 3) pressed first, (3, 3) second: column 3 gets rows 1..3, column 4 rows 3..5.
TEST_F(Score_Test, SwapMakingTwoLinesScoresBothFromTheFirstPressedCell) {
    set_board_picture(R"(
        02413029
        13054130
        24150249
        30265309
        41306413
        02416024
        13024130
        24130241
    )");
    swap_cells(4, 3, 3, 3);

    EXPECT_EQ(points.load(), 90);
    ASSERT_EQ(texts_shown(), 2);
    expect_text(0, 30, 4, 3);
    expect_text(1, 60, 4, 3);
    const Drop third = drop_in(3);
    EXPECT_EQ(third.to_row, 3);
    EXPECT_EQ(third.from_row, 0);
    const Drop fourth = drop_in(4);
    EXPECT_EQ(fourth.to_row, 5);
    EXPECT_EQ(fourth.from_row, 2);
}

// A cascade's second line scores while the counter is one step short of the first line's
// points; the counter ends and goes before the retarget. The next count starts from what
// the counter counted to, so the number never jumps. Ticks are stepped here, as the
// animator would between the line's score and its retarget.
TEST_F(Score_Test, CounterEndingBeforeARetargetStillCountsEveryPoint) {
    std::vector<int> shown;  // every number the counter draws
    auto tick = [&] {
        Score_Animation* score = screen->score_anim.load();
        animator_one_tick(screen);
        if (score != nullptr && screen->score_anim.load() == score)
            shown.push_back(score->shown.load());
    };

    score_line(1, 3, 2, 2);
    update_score_display();
    while (shown.empty() || shown.back() < 28) tick();
    score_line(2, 3, 4, 4);  // 60 more, not yet shown
    tick();                  // reaches 30 and ends
    tick();                  // goes
    ASSERT_EQ(screen->score_anim.load(), nullptr);
    EXPECT_EQ(old_points.load(), 30);
    update_score_display();
    while (screen->score_anim.load() != nullptr) tick();

    EXPECT_NE(std::find(shown.begin(), shown.end(), 30), shown.end());
    EXPECT_EQ(shown.back(), 90);
    for (size_t i = 1; i < shown.size(); ++i) {
        EXPECT_GT(shown[i], shown[i - 1]) << "step " << i;
        EXPECT_LE(shown[i] - shown[i - 1], (90 - 30) / 11) << "step " << i;
    }
}

}  // namespace
