// bench/micro_bench.cpp: Google Benchmark timings of the rules' searches on random boards
// and of single ticks and flips of the game screen, the real game made headless.
//   vorlix_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "anim/animator.h"
#include "build_paths.h"
#include "game/board.h"
#include "game/globals.h"
#include "game/move_finder.h"
#include "probe_game.h"
#include "shell/globals.h"
#include "shell/swap_game.h"
#include "ui/screen_layout.h"

namespace {

Screen_Layout* game_screen = nullptr;

constexpr int board_count = 256;

// Boards of five kinds: raw ones hold runs, settled ones (as dealt) hold none.
std::vector<int> make_boards(bool settled) {
    std::srand(7);
    faces_in_play = 5;
    std::vector<int> cells;
    for (int b = 0; b < board_count; b++) {
        if (settled) {
            fill_board();
            for (int i = 0; i < board_cells; i++) cells.push_back(board[i].load());
        } else {
            for (int i = 0; i < board_cells; i++) cells.push_back(std::rand() % 5);
        }
    }
    return cells;
}

void put_board(const std::vector<int>& cells, int b) {
    // Relaxed: plain stores, so that writing the board costs little beside the search.
    for (int i = 0; i < board_cells; i++)
        board[i].store(cells[b * board_cells + i], std::memory_order_relaxed);
}

// Each iteration searches all 256 boards; the time per board includes writing the board
// into the game's cells (64 stores), which timing pauses would cost far more than.
void BM_find_first_run(benchmark::State& state) {
    const std::vector<int> cells = make_boards(state.range(0) != 0);
    Run run{};
    for (auto _ : state) {
        for (int b = 0; b < board_count; b++) {
            put_board(cells, b);
            benchmark::DoNotOptimize(find_first_run(&run));
        }
    }
    state.SetItemsProcessed(state.iterations() * board_count);
}
BENCHMARK(BM_find_first_run)->Arg(0)->Arg(1)->ArgNames({"settled"});

void BM_find_hint_cell(benchmark::State& state) {
    const std::vector<int> cells = make_boards(true);
    int col = 0, row = 0;
    for (auto _ : state) {
        for (int b = 0; b < board_count; b++) {
            put_board(cells, b);
            benchmark::DoNotOptimize(find_hint_cell(&col, &row));
        }
    }
    state.SetItemsProcessed(state.iterations() * board_count);
}
BENCHMARK(BM_find_hint_cell);

void BM_put_board_alone(benchmark::State& state) {
    const std::vector<int> cells = make_boards(true);
    for (auto _ : state) {
        for (int b = 0; b < board_count; b++) put_board(cells, b);
    }
    state.SetItemsProcessed(state.iterations() * board_count);
}
BENCHMARK(BM_put_board_alone);

void BM_fill_board(benchmark::State& state) {
    std::srand(7);
    faces_in_play = 5;
    for (auto _ : state) fill_board();
}
BENCHMARK(BM_fill_board);

void BM_idle_tick(benchmark::State& state) {
    empty_game_slots();
    for (auto _ : state) animator_one_tick(game_screen);
}
BENCHMARK(BM_idle_tick);

void BM_selector_tick(benchmark::State& state) {
    empty_game_slots();
    game_screen->start_selector_animation(cell_index(3, 4));
    for (auto _ : state) animator_one_tick(game_screen);
    empty_game_slots();
}
BENCHMARK(BM_selector_tick)->Unit(benchmark::kMicrosecond);

// The given tick (1 = the first) of the heaviest scenario; the ticks before it run untimed.
void BM_heaviest_tick(benchmark::State& state) {
    const int tick = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        empty_game_slots();
        std::srand(1);
        start_heaviest_tick(game_screen);
        for (int i = 1; i < tick; i++) animator_one_tick(game_screen);
        state.ResumeTiming();
        animator_one_tick(game_screen);
    }
    empty_game_slots();
}
BENCHMARK(BM_heaviest_tick)->Arg(1)->Arg(7)->ArgNames({"tick"})->Unit(benchmark::kMicrosecond);

void BM_flip(benchmark::State& state) {
    for (auto _ : state) main_game->flip_screen();
}
BENCHMARK(BM_flip)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!make_headless_game()) {
        std::fprintf(stderr, "cannot enter %s\n", vorlix_run_dir);
        return 1;
    }
    run_start_up();
    game_screen = show_still_game_screen(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
