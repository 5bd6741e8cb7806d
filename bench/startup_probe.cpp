// bench/startup_probe.cpp: runs main's start-up chain to the instructions screen and stops,
// reporting the processor time (user + system, every thread of the process) of each part.
// The loader's pauses are skipped; the fades' sleeps cost no processor time.
//   vorlix_startup_probe
#include <sys/resource.h>

#include <cstdio>
#include <ctime>

#include "probe_game.h"

namespace {

double process_cpu_ms() {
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

}  // namespace

int main() {
    const double t0 = process_cpu_ms();
    if (!make_headless_game()) {
        std::fprintf(stderr, "cannot enter %s\n", VORLIX_RUN_DIR);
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
