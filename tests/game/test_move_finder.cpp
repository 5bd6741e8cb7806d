// tests/game/test_move_finder.cpp: the one-step move test and the hint scan, against pictures
// and against a brute-force search over swaps on many random settled boards.
// Threads: the test's own; no display needed.
#include <array>
#include <ostream>
#include <random>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "board_picture.h"
#include "game/board.h"
#include "game/globals.h"
#include "game/move_finder.h"

namespace {

struct Cell_Case {
    const char* name;
    const char* picture;
    int col, row;
    int expected;
};

void PrintTo(const Cell_Case& c, std::ostream* os) { *os << c.name; }

class Move_Available_At : public testing::TestWithParam<Cell_Case> {};

TEST_P(Move_Available_At, CompletesALineAtTheTargetOnly) {
    const Cell_Case& c = GetParam();
    set_board_picture(c.picture);
    const std::string before = board_picture();
    EXPECT_EQ(move_available_at(c.col, c.row), c.expected);
    EXPECT_EQ(board_picture(), before);
}

// Board pictures, as they are drawn.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Pictures, Move_Available_At, testing::Values(
    Cell_Case{"settled", dead_board, 3, 3, 0},
    Cell_Case{"right_along_the_row", R"(
        52553024
        13024130
        24130241
        30241302
        41302413
        02413024
        13024130
        24130241)", 0, 0, 1},
    Cell_Case{"right_into_the_middle_of_a_column", R"(
        02413024
        13024130
        24135241
        30251302
        41305413
        02413024
        13024130
        24130241)", 3, 3, 1},
    Cell_Case{"down_to_the_right_end_of_a_row", R"(
        02413024
        13024130
        24130241
        30251302
        45502413
        02413024
        13024130
        24130241)", 3, 3, 1},
    Cell_Case{"down_along_the_column", R"(
        52413024
        13024130
        54130241
        50241302
        41302413
        02413024
        13024130
        24130241)", 0, 0, 1},
    Cell_Case{"left_into_the_top_of_a_column", R"(
        02413024
        13024130
        24130241
        30241302
        41302413
        02413025
        13024150
        24130251)", 7, 5, 1},
    // Memory before row 0 is the previous column's bottom: a cell in row 0 has nothing above.
    Cell_Case{"no_wrap_above_row_0", R"(
        02453024
        13024130
        24130241
        30241302
        41302413
        02413024
        13024130
        55130241)", 3, 0, 0},
    // Memory after row 7 is the next column's top: a cell in row 7 has nothing below.
    Cell_Case{"no_wrap_below_row_7", R"(
        02413024
        13054130
        24150241
        30241302
        41302413
        02413024
        13024130
        24530241)", 2, 7, 0},
    Cell_Case{"no_wrap_beyond_row_7", R"(
        02413524
        13024530
        24130241
        30241302
        41302413
        02413024
        13025130
        24130241)", 4, 6, 0}),
    [](const testing::TestParamInfo<Cell_Case>& info) { return std::string(info.param.name); });
// clang-format on

struct Hint_Case {
    const char* name;
    const char* picture;
    int found;
    int col, row;
};

void PrintTo(const Hint_Case& c, std::ostream* os) { *os << c.name; }

class Find_Hint_Cell : public testing::TestWithParam<Hint_Case> {};

TEST_P(Find_Hint_Cell, FirstMovableCellInColumnMajorOrder) {
    const Hint_Case& c = GetParam();
    set_board_picture(c.picture);
    const std::string before = board_picture();
    int col = -1, row = -1;
    ASSERT_EQ(find_hint_cell(&col, &row), c.found);
    EXPECT_EQ(board_picture(), before);
    if (c.found) {
        EXPECT_EQ(col, c.col);
        EXPECT_EQ(row, c.row);
    }
}

// Board pictures, as they are drawn.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Pictures, Find_Hint_Cell, testing::Values(
    Hint_Case{"dead_board", dead_board, 0, 0, 0},
    Hint_Case{"sixth_kind_in_row_0", R"(
        52553024
        13024130
        24130241
        30241302
        41302413
        02413024
        13024130
        24130241)", 1, 0, 0},
    // (1, 4) moves down in kind 5; (3, 0) moves down in kind 6: the smaller column wins.
    Hint_Case{"smaller_column_first", R"(
        02463024
        13024130
        24160241
        30261302
        45302413
        02413024
        15024130
        25130241)", 1, 1, 4},
    // (2, 1) moves up in kind 6; (2, 4) moves down in kind 5: the smaller row wins.
    Hint_Case{"smaller_row_first", R"(
        02466024
        13624130
        24130241
        30241302
        41502413
        02413024
        13524130
        24530241)", 1, 2, 1}),
    [](const testing::TestParamInfo<Hint_Case>& info) { return std::string(info.param.name); });
// clang-format on

// The brute-force side, on a copy of the board, written apart from the code under test.
using Grid = std::array<int, board_cells>;

Grid copy_board() {
    Grid grid;
    for (int cell = 0; cell < board_cells; ++cell) grid[cell] = board[cell].load();
    return grid;
}

bool on_board(int col, int row) {
    return col >= 0 && col < board_size && row >= 0 && row < board_size;
}

// Length of the same-kind stretch through (col, row) along (dcol, drow) and back.
int stretch(const Grid& grid, int col, int row, int dcol, int drow) {
    const int k = grid[cell_index(col, row)];
    int length = 1;
    for (int sign : {1, -1}) {
        int c = col + sign * dcol, r = row + sign * drow;
        while (on_board(c, r) && grid[cell_index(c, r)] == k) {
            ++length;
            c += sign * dcol;
            r += sign * drow;
        }
    }
    return length;
}

bool in_line(const Grid& grid, int col, int row) {
    return stretch(grid, col, row, 1, 0) >= 3 || stretch(grid, col, row, 0, 1) >= 3;
}

const std::pair<int, int> steps[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// Whether moving the face at (col, row) one step some way puts it in a line at its new place.
bool swap_moves_face_into_line(const Grid& grid, int col, int row) {
    for (auto [dcol, drow] : steps) {
        const int tcol = col + dcol, trow = row + drow;
        if (!on_board(tcol, trow)) continue;
        Grid swapped = grid;
        std::swap(swapped[cell_index(col, row)], swapped[cell_index(tcol, trow)]);
        if (in_line(swapped, tcol, trow)) return true;
    }
    return false;
}

bool any_swap_makes_line(const Grid& grid) {
    for (int col = 0; col < board_size; ++col) {
        for (int row = 0; row < board_size; ++row) {
            for (auto [dcol, drow] : {std::pair{1, 0}, std::pair{0, 1}}) {
                if (!on_board(col + dcol, row + drow)) continue;
                Grid swapped = grid;
                std::swap(swapped[cell_index(col, row)],
                          swapped[cell_index(col + dcol, row + drow)]);
                for (int cell = 0; cell < board_cells; ++cell) {
                    if (in_line(swapped, cell_col(cell), cell_row(cell))) return true;
                }
            }
        }
    }
    return false;
}

// The game's own line test on the swapped board, as a player's swap would ask it.
bool cell_in_run_after_swap(int col, int row) {
    for (auto [dcol, drow] : steps) {
        const int tcol = col + dcol, trow = row + drow;
        if (!on_board(tcol, trow)) continue;
        const int from = board[cell_index(col, row)].load();
        const int to = board[cell_index(tcol, trow)].load();
        board[cell_index(col, row)].store(to);
        board[cell_index(tcol, trow)].store(from);
        const int hit = cell_in_run(tcol, trow);
        board[cell_index(col, row)].store(from);
        board[cell_index(tcol, trow)].store(to);
        if (hit) return true;
    }
    return false;
}

// A random settled board of the given kinds: re-roll cells in lines until none is left.
void deal_settled_board(std::mt19937& random, int kinds) {
    std::uniform_int_distribution<int> kind(0, kinds - 1);
    Grid grid;
    for (int& cell : grid) cell = kind(random);
    for (bool settled = false; !settled;) {
        settled = true;
        for (int cell = 0; cell < board_cells; ++cell) {
            if (in_line(grid, cell_col(cell), cell_row(cell))) {
                grid[cell] = kind(random);
                settled = false;
            }
        }
    }
    for (int cell = 0; cell < board_cells; ++cell) board[cell].store(grid[cell]);
}

TEST(Move_Finder, AgreesWithTryingEverySwapOnRandomSettledBoards) {
    int dead_boards = 0, live_boards = 0;
    for (int kinds : {3, 4, 5, 6, 7, 8, 9, 10, 14, 20}) {
        std::mt19937 random(1000 + kinds);
        for (int n = 0; n < 150; ++n) {
            deal_settled_board(random, kinds);
            const Grid grid = copy_board();
            const std::string picture = board_picture();
            SCOPED_TRACE("kinds " + std::to_string(kinds) + " board " + std::to_string(n) + "\n" +
                         picture);

            int first_movable = -1;
            for (int cell = 0; cell < board_cells; ++cell) {
                const int col = cell_col(cell), row = cell_row(cell);
                const bool expected = swap_moves_face_into_line(grid, col, row);
                ASSERT_EQ(move_available_at(col, row), expected ? 1 : 0)
                    << "(" << col << "," << row << ")";
                ASSERT_EQ(cell_in_run_after_swap(col, row), expected)
                    << "(" << col << "," << row << ")";
                if (expected && first_movable < 0) first_movable = cell;
            }

            int col = -1, row = -1;
            const int found = find_hint_cell(&col, &row);
            ASSERT_EQ(found, any_swap_makes_line(grid) ? 1 : 0);
            ASSERT_EQ(copy_board(), grid) << "the board must not change";
            if (found) {
                ++live_boards;
                EXPECT_EQ(cell_index(col, row), first_movable);
            } else {
                ++dead_boards;
                EXPECT_EQ(first_movable, -1);
            }
        }
    }
    // The random boards must have exercised both answers.
    EXPECT_GT(dead_boards, 0);
    EXPECT_GT(live_boards, 0);
}

}  // namespace
