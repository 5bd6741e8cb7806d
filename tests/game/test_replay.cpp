// tests/game/test_replay.cpp: whole games replayed from a seed and a list of presses through
// the real game flow, every board and score compared with a recorded transcript. A change
// to any rule (dealing, lines, falls, scoring, rounds) shows up here as the first move
// whose board or score differs.
//
// When a rule is meant to change, record the transcripts again and read the diff:
//   VORLIX_RECORD_REPLAYS=1 ./vorlix_test_game --gtest_filter='Replay*'
// (from the build's run directory) rewrites tests/game/expected/ in the source tree.
//
// No animator thread: a drop waits for nothing, and started animations stay in their
// slots until the fixture frees them after each press.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "build_paths.h"
#include "game/board.h"
#include "game/game_screen_fixture.h"

namespace {

struct Press_Pair {
    int col1, row1, col2, row2;
};

struct Replay {
    const char* name;  // the transcript's file name under tests/game/expected/
    unsigned seed;
    int mode;  // 1 moves, 0 time
    std::vector<Press_Pair> moves;
};

// Good swaps, swaps that go back sad, a cancel by a far cell (0,0)-(5,5), and enough lines
// in moves mode to win round one (240 points) and play on into round two.
const Replay replays[] = {
    {"replay_moves_seed_7.txt", 7, 1, {{0, 6, 1, 6}, {2, 4, 2, 5}, {4, 6, 5, 6}, {0, 1, 1, 1},
                                       {1, 2, 2, 2}, {0, 0, 5, 5}, {4, 2, 4, 3}, {5, 7, 6, 7},
                                       {0, 3, 0, 4}, {2, 4, 3, 4}, {5, 1, 6, 1}, {7, 1, 7, 2},
                                       {1, 3, 1, 4}, {4, 0, 5, 0}, {6, 5, 7, 5}, {0, 3, 1, 3},
                                       {2, 6, 3, 6}, {5, 0, 6, 0}, {7, 4, 7, 5}, {1, 5, 2, 5},
                                       {4, 3, 5, 3}, {6, 2, 7, 2}, {2, 4, 3, 4}, {2, 7, 3, 7},
                                       {5, 5, 5, 6}, {1, 2, 2, 2}, {2, 2, 2, 3}, {4, 1, 4, 2},
                                       {1, 2, 2, 2}, {2, 6, 3, 6}, {4, 3, 5, 3}}},
    {"replay_time_seed_11.txt", 11, 0, {{0, 2, 1, 2}, {2, 4, 3, 4}, {4, 5, 5, 5}, {7, 3, 7, 4},
                                        {1, 4, 2, 4}, {0, 0, 5, 5}, {4, 2, 4, 3}, {5, 7, 6, 7},
                                        {0, 4, 1, 4}, {2, 6, 2, 7}, {5, 0, 5, 1}, {7, 1, 7, 2},
                                        {2, 3, 3, 3}, {3, 7, 4, 7}, {6, 2, 6, 3}, {0, 3, 1, 3},
                                        {4, 3, 4, 4}, {6, 3, 7, 3}, {2, 1, 3, 1}, {1, 5, 2, 5},
                                        {4, 2, 4, 3}, {6, 4, 6, 5}, {1, 6, 1, 7}, {2, 7, 3, 7},
                                        {5, 2, 6, 2}, {0, 3, 1, 3}, {4, 2, 4, 3}, {4, 1, 5, 1},
                                        {6, 4, 6, 5}, {3, 1, 4, 1}, {4, 3, 4, 4}}},
};

std::string expected_path(const Replay& replay) {
    return std::string(vorlix_source_dir) + "/tests/game/expected/" + replay.name;
}

class Replay_Test : public Game_Screen_Test {
protected:
    // The game as a transcript line group: the move, the score words, the screen, the board.
    std::string state(const std::string& heading) {
        std::ostringstream out;
        out << "== " << heading << '\n'
            << "round " << game_round << " points " << points.load() << " target "
            << win_points.load() << " energy " << timer_points.load() << " of "
            << timer_win_points.load() << " selected " << selected_col << ',' << selected_row
            << " screen "
            << (showing(screen_game)       ? "game"
                : showing(screen_gameover) ? "gameover"
                                           : "other")
            << '\n'
            << board_picture();
        return out.str();
    }

    std::string play(const Replay& replay) {
        std::srand(replay.seed);
        playchoice_option.store(replay.mode);
        game_round = 0;
        points.store(0);
        old_points.store(0);
        start_round();
        free_slots();
        std::string transcript = state("dealt");
        for (const Press_Pair& move : replay.moves) {
            if (!showing(screen_game)) break;
            swap_cells(move.col1, move.row1, move.col2, move.row2);
            free_slots();
            std::ostringstream heading;
            heading << '(' << move.col1 << ',' << move.row1 << ")-(" << move.col2 << ','
                    << move.row2 << ')';
            transcript += state(heading.str());
        }
        return transcript;
    }
};

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first group that differs, so that a failure names the move that changed.
std::string first_difference(const std::string& expected, const std::string& actual) {
    std::istringstream e(expected);
    std::istringstream a(actual);
    std::string e_line;
    std::string a_line;
    std::string heading;
    for (int line = 1;; ++line) {
        const bool more_e = static_cast<bool>(std::getline(e, e_line));
        const bool more_a = static_cast<bool>(std::getline(a, a_line));
        if (!more_e && !more_a) return "";
        if (more_a && a_line.rfind("== ", 0) == 0) heading = a_line;
        if (more_e != more_a || e_line != a_line) {
            std::ostringstream out;
            out << "line " << line << " (after " << heading << "): expected \"" << e_line
                << "\", played \"" << a_line << '"';
            return out.str();
        }
    }
}

TEST_F(Replay_Test, GamesPlayAsRecorded) {
    const bool record = std::getenv("VORLIX_RECORD_REPLAYS") != nullptr;
    for (const Replay& replay : replays) {
        SCOPED_TRACE(replay.name);
        const std::string transcript = play(replay);
        if (record) {
            std::ofstream(expected_path(replay), std::ios::binary) << transcript;
            continue;
        }
        const std::string expected = read_file(expected_path(replay));
        ASSERT_FALSE(expected.empty()) << "no transcript at " << expected_path(replay);
        EXPECT_EQ(first_difference(expected, transcript), "");
    }
}

// The transcripts are only worth keeping while they show what they are for: lines scored,
// swaps gone back, a cancel, and in moves mode a won round.
TEST_F(Replay_Test, RecordedGamesScoreSwapBackAndChangeRound) {
    for (const Replay& replay : replays) {
        SCOPED_TRACE(replay.name);
        const std::string transcript = play(replay);
        EXPECT_GT(points.load(), 0);
        EXPECT_NE(transcript.find("== (0,0)-(5,5)"), std::string::npos);
        if (replay.mode == 1) {
            EXPECT_GE(game_round, 2);
        }
    }
}

}  // namespace
