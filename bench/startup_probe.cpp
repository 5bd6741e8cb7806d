// bench/startup_probe.cpp: runs main's start-up chain to the instructions screen and stops,
// reporting the processor time (user + system, every thread of the process) of each part.
// The loader's pauses are skipped; the fades' sleeps cost no processor time.
//   vorlix_startup_probe [--sums] [--sdl]
// --sums prints instead checksums of the display and of the canvas pixels it shows at
// each of the loader's pauses and after each step of both fades (the fades then do not
// sleep), and of the whole canvas each time a screen has drawn its background.
// --sdl draws and flips through SDL alone, as the game did before its own blits: both
// runs must print the same lines. (The game's blits leave the pixels no flip shows as
// they were, so between two backgrounds only the shown ones can be compared.)
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "build_paths.h"
#include "probe_game.h"
#include "shell/globals.h"
#include "shell/swap_game.h"

namespace {

// Out of line: its last call marks the end of the start-up chain for counting tools.
__attribute__((noinline)) double process_cpu_ms() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The loader pauses six times on its opening frames, once before the title (its work is
// done by then) and once on the title (the first fade is done by then).
constexpr int before_title_pause = 7;
int pauses = 0;
double at_pause[8] = {};

void note_pause(Uint32) {
    if (pauses < 8) at_pause[pauses] = process_cpu_ms();
    pauses++;
}

void print_sums(const char* where) {
    std::printf("%-22s seen %016llx display %016llx\n", where,
                static_cast<unsigned long long>(seen_checksum_of(main_game->canvas)),
                static_cast<unsigned long long>(checksum_of(main_game->video_surface)));
}

void sums_at_backround(int screen) {
    std::printf("screen %d background  canvas %016llx\n", screen,
                static_cast<unsigned long long>(checksum_of(main_game->canvas)));
}

void sums_at_pause(Uint32) {
    watch_backround_draws(sums_at_backround);  // the screens the loader has made so far
    char where[32];
    std::snprintf(where, sizeof where, "pause %d", ++pauses);
    print_sums(where);
}

// Each fade has 38 steps: the step count tells which fade a step belongs to.
constexpr int fade_steps = 38;
int steps = 0;

void sums_at_fade_step(Uint32) {
    char where[32];
    std::snprintf(where, sizeof where, "fade %d step %2d", steps / fade_steps + 1,
                  steps % fade_steps + 1);
    steps++;
    print_sums(where);
}

}  // namespace

int main(int argc, char** argv) {
    bool sums = false;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--sums") == 0) {
            sums = true;
        } else if (std::strcmp(argv[i], "--sdl") == 0) {
            sdl_drawing_only = true;
        } else {
            std::fprintf(stderr, "usage: %s [--sums] [--sdl]\n", argv[0]);
            return 2;
        }
    }
    if (sums) {
        if (!make_headless_game()) {
            std::fprintf(stderr, "cannot enter %s\n", vorlix_run_dir);
            return 1;
        }
        fade_step_wait = sums_at_fade_step;
        run_start_up(sums_at_pause, sums_at_backround);
        print_sums("instructions screen");
        if (steps != 2 * fade_steps) {
            std::fprintf(stderr, "expected %d fade steps, saw %d\n", 2 * fade_steps, steps);
            return 1;
        }
        return 0;
    }
    const double t0 = process_cpu_ms();
    if (!make_headless_game()) {
        std::fprintf(stderr, "cannot enter %s\n", vorlix_run_dir);
        return 1;
    }
    const double t1 = process_cpu_ms();
    run_start_up(note_pause);
    const double t2 = process_cpu_ms();
    if (pauses != 8) {
        std::fprintf(stderr, "expected 8 pauses in the start-up chain, saw %d\n", pauses);
        return 1;
    }

    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    const double user = usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3;
    const double sys = usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3;
    std::printf("processor time, ms (CLOCK_PROCESS_CPUTIME_ID)\n");
    std::printf("  game construction (SDL, font system, sound): %7.1f\n", t1 - t0);
    std::printf("  loader, to its pause before the title:       %7.1f\n",
                at_pause[before_title_pause - 1] - t1);
    std::printf("  fades and second title, to instructions:     %7.1f\n",
                t2 - at_pause[before_title_pause - 1]);
    std::printf("  start-up chain (loader + fades):             %7.1f\n", t2 - t1);
    std::printf("  whole process so far:                        %7.1f\n", t2);
    std::printf("getrusage: user %.1f ms + sys %.1f ms = %.1f ms; max RSS %ld KiB\n", user, sys,
                user + sys, usage.ru_maxrss);
    return 0;
}
