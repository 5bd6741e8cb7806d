/* vorlix-watch: starts a program and logs, on the guest's CLOCK_MONOTONIC, when it
 * started, each file it has open (until its first picture), every change of the
 * framebuffer and every input event, then how it ended. Built static for armhf and run
 * by the emulated handheld's init; scripts/device-figures.py reads its log.
 *
 *   vorlix-watch LOG COMMAND [ARGS...]
 *
 * Lines in LOG (written to memory, not the slow console, while the game runs), times in microseconds since the command started:
 *   watch start MONOTONIC_NS       the command's start
 *   watch open T PATH              PATH is newly open in the command (looked at every
 *                                  files_every-th poll, until its first picture)
 *   watch cpu T USER SYSTEM        the command's CPU time in its own code and in the
 *                                  kernel, in clock ticks, when it changed (until its
 *                                  first picture)
 *   watch frame T FIRST LAST       the framebuffer changed; FIRST and LAST are the first
 *                                  and last changed pixel (y * width + x)
 *   watch input T TYPE CODE VALUE  an input event, stamped by the kernel
 *   watch exit T STATUS            the command ended
 *   watch cost NS                  this program's own CPU time
 * It looks every poll_ms, so a change is seen up to that late, and only at every
 * row_step-th row and word_step-th word of it: a full look at every poll would take a
 * good part of the guest's time and starve the game's sound (its cost line says what it
 * took). For press_look_us after a button press it looks at every pixel of the rows
 * within press_rows of the pointer, so that the thin first frame of a selector is not
 * missed. */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/fb.h>
#include <linux/input.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum {
    poll_ms = 4, files_every = 5, first_picture_rows = 100, row_step = 8, word_step = 4,
    press_look_us = 200000, press_rows = 24, max_inputs = 16, max_open = 64, path_size = 160
};

static int64_t now_ns(clockid_t clock) {
    struct timespec t;
    clock_gettime(clock, &t);
    return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

static int64_t start_ns;

static long since_us(int64_t ns) { return (long)((ns - start_ns) / 1000); }

/* The paths the command had open at the last look. */
static char seen[max_open][path_size];
static int seen_count;

static void log_new_files(pid_t pid) {
    char dir[64], link[64 + sizeof(((struct dirent*)0)->d_name)], path[path_size];
    char now[max_open][path_size];
    int count = 0;
    snprintf(dir, sizeof dir, "/proc/%d/fd", (int)pid);
    DIR* d = opendir(dir);
    if (d == NULL) return;
    struct dirent* e;
    while ((e = readdir(d)) != NULL && count < max_open) {
        if (e->d_name[0] == '.') continue;
        snprintf(link, sizeof link, "%s/%s", dir, e->d_name);
        ssize_t n = readlink(link, path, sizeof path - 1);
        if (n <= 0) continue;
        path[n] = '\0';
        int known = 0;
        for (int i = 0; i < seen_count && !known; ++i) known = strcmp(seen[i], path) == 0;
        if (!known) printf("watch open %ld %s\n", since_us(now_ns(CLOCK_MONOTONIC)), path);
        memcpy(now[count++], path, sizeof path);
    }
    closedir(d);
    memcpy(seen, now, sizeof now[0] * count);
    seen_count = count;
}

/* The command's CPU time so far in its own code and in the kernel, in clock ticks. */
static long last_user = -1, last_system = -1;

static void log_cpu(pid_t pid) {
    char name[48], text[512];
    snprintf(name, sizeof name, "/proc/%d/stat", (int)pid);
    int fd = open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return;
    text[n] = '\0';
    /* After the command's name in parentheses: state is field 3, utime 14, stime 15. */
    const char* p = strrchr(text, ')');
    long user = 0, system = 0;
    if (p == NULL || sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld",
                            &user, &system) != 2)
        return;
    if (user == last_user && system == last_system) return;
    last_user = user;
    last_system = system;
    printf("watch cpu %ld %ld %ld\n", since_us(now_ns(CLOCK_MONOTONIC)), user, system);
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: vorlix-watch LOG COMMAND [ARGS...]\n");
        return 2;
    }
    if (freopen(argv[1], "w", stdout) == NULL) return 2;
    int fb = open("/dev/fb0", O_RDONLY | O_CLOEXEC);
    struct fb_var_screeninfo var;
    struct fb_fix_screeninfo fix;
    const uint8_t* screen = NULL;
    uint8_t* copy = NULL;
    size_t size = 0;
    unsigned width = 0, bytes_per_pixel = 2;
    if (fb >= 0 && ioctl(fb, FBIOGET_VSCREENINFO, &var) == 0 &&
        ioctl(fb, FBIOGET_FSCREENINFO, &fix) == 0) {
        size = (size_t)fix.line_length * var.yres;
        width = fix.line_length / (var.bits_per_pixel / 8);
        bytes_per_pixel = var.bits_per_pixel / 8;
        screen = mmap(NULL, size, PROT_READ, MAP_SHARED, fb, 0);
        if (screen == MAP_FAILED) screen = NULL;
        copy = malloc(size);
        if (screen != NULL && copy != NULL) memcpy(copy, screen, size);
    }
    if (screen == NULL || copy == NULL) fprintf(stderr, "vorlix-watch: no framebuffer to watch\n");

    struct pollfd inputs[max_inputs];
    int input_count = 0;
    for (int i = 0; i < max_inputs; ++i) {
        char name[32];
        snprintf(name, sizeof name, "/dev/input/event%d", i);
        int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        int clock = CLOCK_MONOTONIC;
        ioctl(fd, EVIOCSCLOCKID, &clock);
        inputs[input_count].fd = fd;
        inputs[input_count].events = POLLIN;
        ++input_count;
    }

    start_ns = now_ns(CLOCK_MONOTONIC);
    printf("watch start %lld\n", (long long)start_ns);
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    if (pid < 0) return 1;

    int pictured = 0, status = 0;
    long full_until = -1, looks = 0;
    int pointer_y = 0, full_from = 0, full_to = -1;
    for (;;) {
        int ready = poll(inputs, input_count, poll_ms);
        if (ready < 0 && errno != EINTR) break;
        for (int i = 0; ready > 0 && i < input_count; ++i) {
            if (!(inputs[i].revents & POLLIN)) continue;
            struct input_event ev;
            while (read(inputs[i].fd, &ev, sizeof ev) == (ssize_t)sizeof ev) {
                if (ev.type == EV_SYN) continue;
                int64_t t = (int64_t)ev.input_event_sec * 1000000000 + ev.input_event_usec * 1000;
                printf("watch input %ld %u %u %d\n", since_us(t), ev.type, ev.code, ev.value);
                if (ev.type == EV_ABS && ev.code == ABS_Y) {
                    struct input_absinfo range;
                    if (ioctl(inputs[i].fd, EVIOCGABS(ABS_Y), &range) == 0 && range.maximum > 0)
                        pointer_y = (int)((long long)ev.value * var.yres / (range.maximum + 1));
                }
                if (ev.type == EV_KEY && ev.code == BTN_LEFT && ev.value == 1 && screen != NULL && copy != NULL) {
                    full_until = since_us(t) + press_look_us;
                    full_from = pointer_y > press_rows ? pointer_y - press_rows : 0;
                    full_to = pointer_y + press_rows < (int)var.yres - 1 ? pointer_y + press_rows
                                                                         : (int)var.yres - 1;
                    /* The sparse looks left the rest of these rows unseen: from now on. */
                    memcpy(copy + (size_t)full_from * fix.line_length,
                           screen + (size_t)full_from * fix.line_length,
                           (size_t)(full_to - full_from + 1) * fix.line_length);
                }
            }
        }
        if (screen != NULL && copy != NULL) {
            int64_t t = now_ns(CLOCK_MONOTONIC);
            long first = -1, last = -1;
            int pressed = since_us(t) < full_until;
            for (unsigned y = 0; y < var.yres; ++y) {
                int full = pressed && (int)y >= full_from && (int)y <= full_to;
                if (!full && y % row_step != 0) continue;
                unsigned step = full ? 1 : word_step;
                const uint32_t* now = (const uint32_t*)(screen + (size_t)y * fix.line_length);
                uint32_t* was = (uint32_t*)(copy + (size_t)y * fix.line_length);
                unsigned words = fix.line_length / 4;
                for (unsigned i = 0; i < words; i += step) {
                    if (now[i] == was[i]) continue;
                    long pixel = (long)y * width + i * 4 / bytes_per_pixel;
                    if (first < 0) first = pixel;
                    last = pixel;
                    was[i] = now[i];
                }
            }
            if (first >= 0) {
                printf("watch frame %ld %ld %ld\n", since_us(t), first, last);
                /* The first picture covers most of the display; SDL's cursor comes first. */
                if (last - first > (long)width * first_picture_rows) pictured = 1;
            }
        }
        /* The files and CPU time are looked at less often: /proc's answers cost the
           guest more than a look at the screen. */
        if (!pictured && ++looks % files_every == 0) {
            log_new_files(pid);
            log_cpu(pid);
        }
        if (waitpid(pid, &status, WNOHANG) == pid) break;
    }
    printf("watch exit %ld %d\n", since_us(now_ns(CLOCK_MONOTONIC)),
           WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    printf("watch cost %lld\n", (long long)now_ns(CLOCK_PROCESS_CPUTIME_ID));
    fflush(stdout);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
