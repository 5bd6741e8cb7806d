// tests/game/test_board.cpp: runs, their removal, dealing and the swap tests, on text pictures.
// Threads: the test's own; no display needed.
#include <cstdlib>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "game/board.h"
#include "game/globals.h"
#include "board_picture.h"

namespace {

// Replaces the letters a, b, c, ... of an expected picture by the kinds that the draws after
// srand(seed) give, in letter order: 'a' is the first draw.
std::string with_draws(const std::string& picture, unsigned seed, int kinds) {
    std::srand(seed);
    std::string draws;
    for (int i = 0; i < 26; ++i) draws += static_cast<char>('0' + std::rand() % kinds);
    std::string out = canonical_picture(picture);
    for (char& cell : out) {
        if (cell >= 'a' && cell <= 'z') cell = draws[cell - 'a'];
    }
    return out;
}

int count_letters(const std::string& picture) {
    int count = 0;
    for (char cell : picture) count += cell >= 'a' && cell <= 'z';
    return count;
}

struct Run_Case {
    const char* name;
    const char* picture;
    bool found;
    ::Run run;
};

void PrintTo(const Run_Case& c, std::ostream* os) { *os << c.name; }

class Find_First_Run : public testing::TestWithParam<Run_Case> {};

TEST_P(Find_First_Run, FindsTheFirstRunInScanOrderAtFullLength) {
    const Run_Case& c = GetParam();
    set_board_picture(c.picture);
    ::Run run{false, -1, -1, -1};
    ASSERT_EQ(find_first_run(&run), c.found);
    if (!c.found) return;
    EXPECT_EQ(run.vertical, c.run.vertical);
    EXPECT_EQ(run.col, c.run.col);
    EXPECT_EQ(run.row, c.run.row);
    EXPECT_EQ(run.length, c.run.length);
}

// Board pictures, as they are drawn.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Pictures, Find_First_Run, testing::Values(
    Run_Case{"settled", dead_board, false, {}},
    Run_Case{"vertical_five_is_one_run", R"(
        02413024
        13094130
        24190241
        30291302
        41392413
        02493024
        13024130
        24130241)", true, {true, 3, 1, 5}},
    Run_Case{"t_bar_before_stem", R"(
        02413024
        13024130
        29990241
        30941302
        41902413
        02413024
        13024130
        24130241)", true, {false, 1, 2, 3}},
    Run_Case{"vertical_before_horizontal_at_one_cell", R"(
        02413024
        13024130
        24999241
        30941302
        41902413
        02413024
        13024130
        24130241)", true, {true, 2, 2, 3}},
    Run_Case{"horizontal_before_lower_vertical_in_its_column", R"(
        02413024
        19994130
        24130241
        30241302
        48302413
        08413024
        18024130
        24130241)", true, {false, 1, 1, 3}},
    Run_Case{"whole_column", R"(
        02413029
        13024139
        24130249
        30241309
        41302419
        02413029
        13024139
        24130249)", true, {true, 7, 0, 8}},
    Run_Case{"whole_row", R"(
        99999999
        13024130
        24130241
        30241302
        41302413
        02413024
        13024130
        24130241)", true, {false, 0, 0, 8}},
    Run_Case{"bottom_right_corner", R"(
        02413024
        13024130
        24130241
        30241302
        41302413
        02413024
        13024130
        24130999)", true, {false, 5, 7, 3}}),
    [](const testing::TestParamInfo<Run_Case>& info) { return std::string(info.param.name); });
// clang-format on

// Before and after removing the first run; letters in the after picture are new kinds,
// 'a' drawn first.
struct Removal_Case {
    const char* name;
    const char* before;
    const char* after;
};

void PrintTo(const Removal_Case& c, std::ostream* os) { *os << c.name; }

class Remove_Run : public testing::TestWithParam<Removal_Case> {};

TEST_P(Remove_Run, CellsFallAndNewKindsAreDrawnInOrder) {
    const Removal_Case& c = GetParam();
    constexpr unsigned seed = 4711;
    faces_in_play = 7;
    set_board_picture(c.before);
    ::Run run;
    ASSERT_TRUE(find_first_run(&run));
    std::srand(seed);
    remove_run(run);
    const int next_draw = std::rand();

    EXPECT_EQ(board_picture(), with_draws(c.after, seed, faces_in_play));
    // No more draws than new cells: the next value is the one after the last letter.
    std::srand(seed);
    for (int i = 0; i < count_letters(c.after); ++i) std::rand();
    EXPECT_EQ(next_draw, std::rand());
}

// Board pictures, as they are drawn.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Pictures, Remove_Run, testing::Values(
    // One collapse of five: row 5 takes row 0's kind, rows 4..0 are new, bottom first.
    Removal_Case{"vertical_five", R"(
        02413024
        13094130
        24190241
        30291302
        41392413
        02493024
        13024130
        24130241)", R"(
        024e3024
        130d4130
        241c0241
        302b1302
        413a2413
        02413024
        13024130
        24130241)"},
    Removal_Case{"vertical_at_the_bottom", R"(
        02413024
        13024130
        24130241
        30241302
        41302413
        02913024
        13924130
        24930241)", R"(
        02c13024
        13b24130
        24a30241
        30441302
        41002413
        02113024
        13224130
        24330241)"},
    // Three collapses of one, left to right: one new kind on top of each column.
    Removal_Case{"horizontal_in_row_4", R"(
        02413024
        13024130
        24130241
        30241302
        41999413
        02413024
        13024130
        24130241)", R"(
        02abc024
        13413130
        24024241
        30130302
        41241413
        02413024
        13024130
        24130241)"},
    // The bar goes; the stem keeps its two lower cells under the kind that fell from row 1.
    Removal_Case{"t_shape_bar_only", R"(
        02413024
        13024130
        29990241
        30941302
        41902413
        02413024
        13024130
        24130241)", R"(
        0abc3024
        12414130
        23020241
        30941302
        41902413
        02413024
        13024130
        24130241)"},
    // The vertical goes; the horizontal is left with two cells.
    Removal_Case{"vertical_before_horizontal", R"(
        02413024
        13024130
        24999241
        30941302
        41902413
        02413024
        13024130
        24130241)", R"(
        02c13024
        13b24130
        24a99241
        30441302
        41002413
        02413024
        13024130
        24130241)"}),
    [](const testing::TestParamInfo<Removal_Case>& info) { return std::string(info.param.name); });
// clang-format on

TEST(Collapse_Column, LeavesRowsBelowAndOtherColumnsAlone) {
    faces_in_play = 5;
    set_board_picture(dead_board);
    std::srand(9);
    collapse_column(6, 3, 2);
    EXPECT_EQ(board_picture(), with_draws(R"(
        024130b4
        130241a0
        24130221
        30241332
        41302413
        02413024
        13024130
        24130241)",
                                          9, 5));
}

TEST(Remove_Runs, SettlesABoardOfManyRuns) {
    faces_in_play = 5;
    for (unsigned seed : {1u, 2u, 3u}) {
        set_board_picture(R"(
            11122233
            11122233
            11122233
            44455566
            44455566
            44455566
            77788899
            77788899)");
        std::srand(seed);
        remove_runs();
        EXPECT_FALSE(board_has_run()) << "seed " << seed << "\n" << board_picture();
    }
}

TEST(Fill_Board, DealsInCellIndexOrder) {
    // With ten kinds many first deals are already settled; such a deal is kept as drawn.
    faces_in_play = 10;
    unsigned seed = 1;
    for (;; ++seed) {
        std::srand(seed);
        for (int cell = 0; cell < board_cells; ++cell)
            board[cell].store(std::rand() % faces_in_play);
        if (!board_has_run()) break;
    }
    const std::string dealt = board_picture();
    set_board_picture(dead_board);
    std::srand(seed);
    fill_board();
    EXPECT_EQ(board_picture(), dealt) << "seed " << seed;
}

TEST(Fill_Board, LeavesASettledBoardForAnyNumberOfKinds) {
    // One or two kinds would never settle; such deals use three kinds instead.
    for (int kinds : {1, 2, 3, 5, 8, 10, 20}) {
        for (unsigned seed : {1u, 17u, 300u, 4242u}) {
            faces_in_play = kinds;
            std::srand(seed);
            fill_board();
            const std::string picture = board_picture();
            SCOPED_TRACE("kinds " + std::to_string(kinds) + " seed " + std::to_string(seed) + "\n" +
                         picture);
            EXPECT_FALSE(board_has_run());
            ::Run run;
            EXPECT_FALSE(find_first_run(&run));
            const int most = kinds < min_faces_in_play ? min_faces_in_play : kinds;
            for (int cell = 0; cell < board_cells; ++cell) {
                EXPECT_GE(board[cell].load(), 0);
                EXPECT_LT(board[cell].load(), most);
            }
        }
    }
}

struct Cell_Case {
    const char* name;
    const char* picture;
    int col, row;
    int expected;
};

void PrintTo(const Cell_Case& c, std::ostream* os) { *os << c.name; }

class Cell_In_Run : public testing::TestWithParam<Cell_Case> {};

TEST_P(Cell_In_Run, TestsOnlyWindowsOnTheBoard) {
    const Cell_Case& c = GetParam();
    set_board_picture(c.picture);
    EXPECT_EQ(cell_in_run(c.col, c.row), c.expected);
}

// Board pictures, as they are drawn.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Pictures, Cell_In_Run, testing::Values(
    Cell_Case{"settled", dead_board, 3, 3, 0},
    Cell_Case{"corner_down", R"(
        02413024
        03024130
        04130241
        30241302
        41302413
        02413024
        13024130
        24130241)", 0, 0, 1},
    Cell_Case{"corner_right", R"(
        00013024
        13024130
        24130241
        30241302
        41302413
        02413024
        13024130
        24130241)", 0, 0, 1},
    Cell_Case{"vertical_bottom_corner", R"(
        02413024
        13024130
        24130241
        30241302
        41302413
        22413024
        23024130
        24130241)", 0, 7, 1},
    Cell_Case{"vertical_middle", R"(
        02413024
        13024130
        24130241
        30242302
        41302413
        02412024
        13024130
        24130241)", 4, 4, 1},
    Cell_Case{"horizontal_right_end", R"(
        02413024
        13024130
        24130241
        30241222
        41302413
        02413024
        13024130
        24130241)", 7, 3, 1},
    // The cells after row 7 in memory are the next column's top: not below the cell.
    Cell_Case{"no_wrap_below_row_7", R"(
        02413024
        13014130
        24130241
        30241302
        41302413
        02413024
        13024130
        24130241)", 2, 7, 0},
    // The cells before row 0 in memory are the previous column's bottom: not above the cell.
    Cell_Case{"no_wrap_above_row_0", R"(
        02413024
        13024130
        24130241
        30241302
        41302413
        02413024
        23024130
        24130241)", 1, 0, 0}),
    [](const testing::TestParamInfo<Cell_Case>& info) { return std::string(info.param.name); });
// clang-format on

TEST(Cells_Adjacent, OnlyOrthogonalNeighboursOnTheBoard) {
    struct Case {
        int col1, row1, col2, row2, expected;
    };
    const Case cases[] = {
        {3, 3, 3, 3, 0},  {3, 3, 4, 4, 0},  {7, 0, 8, 0, 0},  {2, 5, 2, 6, 1}, {2, 6, 2, 5, 1},
        {0, 0, 1, 0, 1},  {7, 7, 7, 6, 1},  {2, 0, 2, 2, 0},  {0, 7, 1, 0, 0}, {-1, 0, 0, 0, 0},
        {0, -1, 0, 0, 0}, {0, 0, -1, 0, 0}, {0, 0, 0, -1, 0}, {7, 7, 7, 8, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cells_adjacent(c.col1, c.row1, c.col2, c.row2), c.expected)
            << "(" << c.col1 << "," << c.row1 << ") (" << c.col2 << "," << c.row2 << ")";
    }
}

}  // namespace
