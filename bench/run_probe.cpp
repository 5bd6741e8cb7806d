// bench/run_probe.cpp: the real game, headless, with its real animator thread and event
// loop: start-up (pauses skipped), the mode choice, then the game screen for a fixed wall
// interval, over which the process's processor time is measured.
//   vorlix_run_probe moves-idle|time-drain|play [seconds]
// moves-idle: moves mode, nothing touched once the deal has landed.
// time-drain: time mode; the energy drains every tick. It is topped up by 80 every 4 s,
//   as lines would, so that the bar never runs out within the interval.
// play: moves mode, one possible swap pressed every 2.5 s (for the memory figure).
#include <dirent.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <thread>

#include "assets/pictures.h"
#include "build_paths.h"
#include "frontend/globals.h"
#include "frontend/menus.h"
#include "game/globals.h"
#include "probe_game.h"
#include "shell/display.h"
#include "shell/globals.h"
#include "shell/swap_game.h"
#include "ui/screen_layout.h"

namespace {

double process_cpu_seconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

double wall_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool deal_has_landed(Screen_Layout* screen) {
    for (auto& slot : screen->drop_anims)
        if (slot.load() != nullptr) return false;
    return screen->round_anim.load() == nullptr && screen->score_anim.load() == nullptr;
}

int kind(const int* cells, int col, int row) { return cells[cell_index(col, row)]; }

bool line_through(const int* cells, int col, int row) {
    const int k = kind(cells, col, row);
    int n = 1;
    for (int r = row - 1; r >= 0 && kind(cells, col, r) == k; r--) n++;
    for (int r = row + 1; r < board_size && kind(cells, col, r) == k; r++) n++;
    if (n >= 3) return true;
    n = 1;
    for (int c = col - 1; c >= 0 && kind(cells, c, row) == k; c--) n++;
    for (int c = col + 1; c < board_size && kind(cells, c, row) == k; c++) n++;
    return n >= 3;
}

// A swap of two neighbours that makes a line, read from a copy of the board.
bool find_swap(int* from, int* to) {
    int cells[board_cells];
    for (int i = 0; i < board_cells; i++) cells[i] = board[i].load();
    for (int i = 0; i < board_cells; i++) {
        const int col = cell_col(i), row = cell_row(i);
        const int neighbours[2] = {row + 1 < board_size ? i + 1 : -1,
                                   col + 1 < board_size ? i + board_size : -1};
        for (int j : neighbours) {
            if (j < 0) continue;
            std::swap(cells[i], cells[j]);
            const bool line =
                line_through(cells, col, row) || line_through(cells, cell_col(j), cell_row(j));
            std::swap(cells[i], cells[j]);
            if (line) {
                *from = i;
                *to = j;
                return true;
            }
        }
    }
    return false;
}

// A press in display pixels that lands on the cell's button.
void press_cell(int index) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = static_cast<Uint16>(display_x_pressing(cell_centre_x(cell_col(index))));
    e.button.y = static_cast<Uint16>(display_y_pressing(cell_centre_y(cell_row(index))));
    SDL_PushEvent(&e);
}

void push_quit() {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

// Processor time of every thread of the process, in ns, from the kernel's scheduler
// statistics (first field of /proc/self/task/<tid>/schedstat).
std::map<int, double> thread_cpu_ns() {
    std::map<int, double> out;
    DIR* d = opendir("/proc/self/task");
    if (d == nullptr) return out;
    while (dirent* e = readdir(d)) {
        const int tid = std::atoi(e->d_name);
        if (tid <= 0) continue;
        std::ifstream stat(std::string("/proc/self/task/") + e->d_name + "/schedstat");
        double ns = 0;
        if (stat >> ns) out[tid] = ns;
    }
    closedir(d);
    return out;
}

struct Window {
    double wall = 0, cpu = 0, settle = 0;
    int moves = 0;
    int driver_tid = 0;
    std::map<int, double> threads_before, threads_after;
};

void drive(const char* mode, double seconds, Window* out) {
    Screen_Layout* screen = main_game->get_screen(screen_game);
    const double begin = wall_seconds();
    while (!deal_has_landed(screen) && wall_seconds() - begin < 15)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    out->settle = wall_seconds() - begin;

    const bool time_mode = std::strcmp(mode, "time-drain") == 0;
    const bool play = std::strcmp(mode, "play") == 0;
    out->driver_tid = static_cast<int>(syscall(SYS_gettid));
    out->threads_before = thread_cpu_ns();
    const double wall0 = wall_seconds(), cpu0 = process_cpu_seconds();
    double next_action = wall0 + (play ? 2.5 : 4.0);
    for (;;) {
        const double now = wall_seconds();
        if (now - wall0 >= seconds) break;
        if (now >= next_action) {
            if (time_mode) timer_points.fetch_add(80);
            int from = 0, to = 0;
            if (play && main_game->current_screen == screen_game && find_swap(&from, &to)) {
                press_cell(from);
                press_cell(to);
                out->moves++;
            }
            next_action += play ? 2.5 : 4.0;
        }
        // Asleep until the next action or the end, so that the probe's own share stays small.
        const double until = std::min(next_action, wall0 + seconds);
        std::this_thread::sleep_for(std::chrono::duration<double>(std::max(0.001, until - now)));
    }
    out->cpu = process_cpu_seconds() - cpu0;
    out->wall = wall_seconds() - wall0;
    out->threads_after = thread_cpu_ns();
    push_quit();
}

}  // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "moves-idle") != 0 && std::strcmp(mode, "time-drain") != 0 &&
        std::strcmp(mode, "play") != 0) {
        std::fprintf(stderr, "usage: %s moves-idle|time-drain|play [seconds]\n", argv[0]);
        return 2;
    }
    const double seconds = argc > 2 ? std::atof(argv[2]) : 20.0;
    if (!make_headless_game()) {
        std::fprintf(stderr, "cannot enter %s\n", vorlix_run_dir);
        return 1;
    }
    run_start_up();

    // As the player would: instructions, mode choice, the mode's button, play.
    button_screen_instructions(screen_instructions_button_play);
    if (std::strcmp(mode, "time-drain") == 0)
        button_screen_playchoice(screen_playchoice_button_time);
    button_screen_playchoice(screen_playchoice_button_play);
    if (main_game->current_screen != screen_game) {
        std::fprintf(stderr, "the game screen did not open\n");
        return 1;
    }

    Window window;
    std::thread driver(drive, mode, seconds, &window);
    main_game->run_game();
    driver.join();
    Screen_Layout* shown = main_game->get_screen(main_game->current_screen);
    if (shown != nullptr) shown->stop_animator_engine();

    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    std::printf("mode %s: deal landed after %.1f s; then %.2f s wall, %.4f s processor time\n",
                mode, window.settle, window.wall, window.cpu);
    std::printf("processor time per minute: %.3f s (%.4f s x 60 / %.2f s)\n",
                window.cpu * 60.0 / window.wall, window.cpu, window.wall);
    auto driver_after = window.threads_after.find(window.driver_tid);
    auto driver_before = window.threads_before.find(window.driver_tid);
    if (driver_after != window.threads_after.end() && driver_before != window.threads_before.end())
        std::printf("of which this probe's driver thread: %.4f s per minute\n",
                    (driver_after->second - driver_before->second) / 1e9 * 60.0 / window.wall);
    if (std::strcmp(mode, "play") == 0) std::printf("swaps pressed: %d\n", window.moves);
    // Threads in order of creation: main, SDL's audio thread, the animator, this probe's driver.
    std::printf("per thread, processor time per minute:");
    for (const auto& [tid, after] : window.threads_after) {
        auto before = window.threads_before.find(tid);
        const double ns = after - (before != window.threads_before.end() ? before->second : 0);
        const char* role = tid == getpid()               ? "main"
                           : tid == window.driver_tid    ? "probe driver"
                           : tid < window.driver_tid - 1 ? "sound"
                                                         : "animator";
        std::printf(" %s %.3f s;", role, ns / 1e9 * 60.0 / window.wall);
    }
    std::printf("\n");
    std::printf("max RSS %ld KiB\n", usage.ru_maxrss);
    return 0;
}
