/* vorlix-watch: starts a program and logs, on the guest's CLOCK_MONOTONIC, when it
 * started, the files it opens where its devices and libraries are, every change of the
 * framebuffer and every input event, then how it ended. Built static for each emulated
 * handheld and run by its init; tests/device/figures.py reads its log. On a DRM/KMS
 * display (/dev/dri/card0) the screen is the buffer the CRTC scans out: a frame line
 * there is one page flip that changed pixels, with every pixel compared (with
 * VORLIX_WATCH_DISPLAY=drm in the environment; looks every 1 ms there).
 *
 *   vorlix-watch LOG COMMAND [ARGS...]
 *
 * The command keeps this program's standard output and error: only this program writes
 * LOG, so no line the command prints can land inside one of its lines. Lines in LOG
 * (written to memory, not the slow console, while the game runs), times in microseconds
 * since the command started:
 *   watch start MONOTONIC_NS       the command's start
 *   watch open T PATH              PATH in /dev, /dev/snd, /dev/input, /dev/dri or ./lib opened for
 *                                  the first time (by anyone: the kernel tells the opens)
 *   watch frame T FIRST LAST       the framebuffer changed; FIRST and LAST are the first
 *                                  and last changed pixel (y * width + x)
 *   watch input T TYPE CODE VALUE  an input event, stamped by the kernel
 *   watch fail T WHAT: REASON      looking stopped (the command runs on; what follows
 *                                  up to its exit was not seen)
 *   watch thread T TID NS NAME     on a DRM display, at the first Escape press: each
 *                                  thread's CPU time so far (user and system, when at
 *                                  least 10 ms), read once from /proc
 *   watch exit T STATUS            the command ended
 *   watch cost NS                  this program's own CPU time
 * It looks again and again at the lowest weight (nice 19): whenever the game waits,
 * and for a small share of the CPU while the game wants all of it, so a change is seen
 * as soon as the game waits after making it, or somewhat later while it is busy. The
 * guest then never idles: under -icount sleep=on an idle guest's clock follows the
 * host's, and a host that wakes the emulator late moves it on by as much; a watch that
 * slept between looks woke the guest 250 times a second and let the host's delays in
 * (up to 23 ms at a time), which starved the game's sound. A look covers every
 * row_step-th row and word_step-th word; for press_look_us after a button press, every
 * pixel of the rows within press_rows of the pointer, so that the thin first frame of a
 * selector is not missed. Nothing of the command's is read in /proc: such looks while
 * SDL started set off ALSA underruns. */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
/* The kernel's DRM uapi headers: the cross toolchains' linux-libc-dev has them, a
 * Debian host's does not (there the watch looks at /dev/fb0 only). */
#if __has_include(<drm/drm_mode.h>)
#include <drm/drm.h>
#include <drm/drm_mode.h>
#define HAVE_DRM 1
#else
#define HAVE_DRM 0
#endif
#include <linux/fb.h>
#include <linux/input.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum {
    row_step = 8, word_step = 4,
    press_look_us = 200000, press_rows = 24, max_inputs = 16, path_size = 160
};

static int64_t now_ns(clockid_t clock) {
    struct timespec t;
    clock_gettime(clock, &t);
    return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

static int64_t start_ns;

/* The log: this program's alone, so that the command's output cannot break its lines. */
static FILE* out;

static long since_us(int64_t ns) { return (long)((ns - start_ns) / 1000); }

/* Opens in the folders the game's devices and libraries are in, told by the kernel as
 * they happen. */
enum { max_dirs = 5, max_opened = 128 };
static int notes = -1;
static int note_wd[max_dirs];
static char note_dir[max_dirs][path_size];
static int note_count;
static char opened[max_opened][path_size];
static int opened_count;

static void note_opens_in(const char* dir) {
    char path[PATH_MAX];
    if (notes < 0 || note_count == max_dirs || realpath(dir, path) == NULL) return;
    if (strlen(path) >= path_size) return;
    int wd = inotify_add_watch(notes, path, IN_OPEN);
    if (wd < 0) return;
    note_wd[note_count] = wd;
    memcpy(note_dir[note_count++], path, strlen(path) + 1);
}

static void* log_opens(void* unused) {
    (void)unused;
    union {
        struct inotify_event event;
        char bytes[4096];
    } buffer;
    ssize_t n;
    while ((n = read(notes, buffer.bytes, sizeof buffer)) > 0) {
        long t = since_us(now_ns(CLOCK_MONOTONIC));
        for (char* p = buffer.bytes; p < buffer.bytes + n;) {
            const struct inotify_event* e = (const struct inotify_event*)p;
            p += sizeof *e + e->len;
            const char* dir = NULL;
            for (int i = 0; i < note_count; ++i)
                if (note_wd[i] == e->wd) dir = note_dir[i];
            if (dir == NULL || e->len == 0) continue;
            char path[path_size];
            if (snprintf(path, sizeof path, "%s/%s", dir, e->name) >= (int)sizeof path) continue;
            int known = 0;
            for (int i = 0; i < opened_count && !known; ++i) known = strcmp(opened[i], path) == 0;
            if (known) continue;
            if (opened_count < max_opened) memcpy(opened[opened_count++], path, sizeof path);
            fprintf(out, "watch open %ld %s\n", t, path);
        }
    }
    return NULL;
}

static void fail(const char* what) {
    fprintf(out, "watch fail %ld %s: %s\n", since_us(now_ns(CLOCK_MONOTONIC)), what,
            strerror(errno));
}

/* On a DRM/KMS display /dev/fb0 shows the console's buffer, not the one the game's
 * page flips put on the screen: there the CRTC's framebuffer is asked for at each look,
 * and a new one is a flip. As root, GETFB hands out the buffer of another process;
 * the software GL driver scans out dumb buffers, which map like any other. A mapping
 * holds its buffer, so its map offset names it while it stays mapped. */
static int card = -1;
#if HAVE_DRM
enum { max_maps = 8 };
static uint32_t crtc_id, shown_fb;
static struct {
    uint64_t offset;
    const uint8_t* pixels;
    size_t size;
} maps[max_maps];
static int map_next;

static int drm_open(void) {
    card = open("/dev/dri/card0", O_RDWR | O_CLOEXEC);
    if (card < 0) return 0;
    /* The card's first opener becomes its master, which would keep the game's mode
       setting and flips out: given up at once, for the game's open to take. */
    ioctl(card, DRM_IOCTL_DROP_MASTER, 0);
    uint32_t crtcs[8];
    struct drm_mode_card_res res;
    memset(&res, 0, sizeof res);
    if (ioctl(card, DRM_IOCTL_MODE_GETRESOURCES, &res) != 0 || res.count_crtcs == 0) goto none;
    uint32_t count = res.count_crtcs < 8 ? res.count_crtcs : 8;
    memset(&res, 0, sizeof res);
    res.crtc_id_ptr = (uint64_t)(uintptr_t)crtcs;
    res.count_crtcs = count;
    if (ioctl(card, DRM_IOCTL_MODE_GETRESOURCES, &res) != 0) goto none;
    crtc_id = crtcs[0];
    return 1;
none:
    close(card);
    card = -1;
    return 0;
}

/* The shown framebuffer's id, 0 when none or on failure. */
static uint32_t drm_shown(void) {
    struct drm_mode_crtc crtc;
    memset(&crtc, 0, sizeof crtc);
    crtc.crtc_id = crtc_id;
    if (ioctl(card, DRM_IOCTL_MODE_GETCRTC, &crtc) != 0) return 0;
    return crtc.fb_id;
}

/* The pixels of framebuffer FB, with its pitch and height; NULL when they cannot be had. */
static const uint8_t* drm_pixels(uint32_t fb, unsigned* pitch, unsigned* height, unsigned* bpp) {
    struct drm_mode_fb_cmd info;
    memset(&info, 0, sizeof info);
    info.fb_id = fb;
    if (ioctl(card, DRM_IOCTL_MODE_GETFB, &info) != 0 || info.handle == 0) return NULL;
    struct drm_mode_map_dumb map;
    memset(&map, 0, sizeof map);
    map.handle = info.handle;
    int mapped = ioctl(card, DRM_IOCTL_MODE_MAP_DUMB, &map) == 0;
    struct drm_gem_close close_it;
    memset(&close_it, 0, sizeof close_it);
    close_it.handle = info.handle;
    size_t size = (size_t)info.pitch * info.height;
    const uint8_t* pixels = NULL;
    if (mapped) {
        for (int i = 0; i < max_maps && pixels == NULL; ++i)
            if (maps[i].pixels != NULL && maps[i].offset == map.offset && maps[i].size == size)
                pixels = maps[i].pixels;
        if (pixels == NULL) {
            void* p = mmap(NULL, size, PROT_READ, MAP_SHARED, card, (off_t)map.offset);
            if (p != MAP_FAILED) {
                if (maps[map_next].pixels != NULL)
                    munmap((void*)maps[map_next].pixels, maps[map_next].size);
                maps[map_next].offset = map.offset;
                maps[map_next].pixels = pixels = p;
                maps[map_next].size = size;
                map_next = (map_next + 1) % max_maps;
            }
        }
    }
    ioctl(card, DRM_IOCTL_GEM_CLOSE, &close_it);
    *pitch = info.pitch;
    *height = info.height;
    *bpp = info.bpp;
    return pixels;
}
#else
static int drm_open(void) { return 0; }
static uint32_t shown_fb;
static uint32_t drm_shown(void) { return 0; }
static const uint8_t* drm_pixels(uint32_t fb, unsigned* pitch, unsigned* height, unsigned* bpp) {
    (void)fb, (void)pitch, (void)height, (void)bpp;
    return NULL;
}
#endif

/* Every thread's CPU time, once, late in the game: where the guest's time went between
 * the game's own thread and the software GL driver's (llvmpipe's rasteriser threads).
 * Read only at an Escape press, long after SDL's start, which /proc looks disturb. */
static void log_threads(void) {
    long t = since_us(now_ns(CLOCK_MONOTONIC));
    long tick_ns = 1000000000L / sysconf(_SC_CLK_TCK);
    DIR* procs = opendir("/proc");
    if (procs == NULL) return;
    struct dirent* p;
    while ((p = readdir(procs)) != NULL) {
        if (p->d_name[0] < '0' || p->d_name[0] > '9') continue;
        char dir[280];
        snprintf(dir, sizeof dir, "/proc/%s/task", p->d_name);
        DIR* tasks = opendir(dir);
        if (tasks == NULL) continue;
        struct dirent* k;
        while ((k = readdir(tasks)) != NULL) {
            if (k->d_name[0] < '0' || k->d_name[0] > '9') continue;
            char path[560], line[512];
            snprintf(path, sizeof path, "%s/%s/stat", dir, k->d_name);
            FILE* f = fopen(path, "re");
            if (f == NULL) continue;
            size_t n = fread(line, 1, sizeof line - 1, f);
            fclose(f);
            line[n] = 0;
            /* pid (comm) state ...: the name may hold spaces, the fields follow its ')'. */
            char* open = strchr(line, '(');
            char* close = strrchr(line, ')');
            if (open == NULL || close == NULL || close < open) continue;
            *close = 0;
            unsigned long utime, stime;
            if (sscanf(close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu",
                       &utime, &stime) != 2)
                continue;
            long long ns = (long long)(utime + stime) * tick_ns;
            if (ns >= 10000000)
                fprintf(out, "watch thread %ld %s %lld %s\n", t, k->d_name, ns, open + 1);
        }
        closedir(tasks);
    }
    closedir(procs);
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: vorlix-watch LOG COMMAND [ARGS...]\n");
        return 2;
    }
    /* Close-on-exec: the command writes where this program's own output goes. */
    out = fopen(argv[1], "we");
    if (out == NULL) {
        fprintf(stderr, "vorlix-watch: %s: %s\n", argv[1], strerror(errno));
        return 2;
    }
    static char out_buffer[1 << 16];
    setvbuf(out, out_buffer, _IOFBF, sizeof out_buffer);
    unsigned drm_pitch = 0, drm_height = 0, drm_bpp = 0;
    uint8_t* drm_copy = NULL;
    size_t drm_size = 0;
    /* The handheld's image says which display it has: on the classic one the DRM card
       is there too, but the game draws on /dev/fb0 and the CRTC never flips. */
    const char* display = getenv("VORLIX_WATCH_DISPLAY");
    if (display != NULL && strcmp(display, "drm") == 0 && drm_open()) {
        /* What is shown before the game (the console's buffer) is the first picture seen. */
        shown_fb = drm_shown();
        const uint8_t* px = shown_fb ? drm_pixels(shown_fb, &drm_pitch, &drm_height, &drm_bpp) : NULL;
        if (px != NULL) {
            drm_size = (size_t)drm_pitch * drm_height;
            drm_copy = malloc(drm_size);
            if (drm_copy != NULL) memcpy(drm_copy, px, drm_size);
        }
    }
    int fb = card >= 0 ? -1 : open("/dev/fb0", O_RDONLY | O_CLOEXEC);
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
    if (card < 0 && (screen == NULL || copy == NULL))
        fprintf(stderr, "vorlix-watch: no framebuffer to watch\n");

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

    notes = inotify_init1(IN_CLOEXEC);
    note_opens_in("/dev");
    note_opens_in("/dev/snd");
    note_opens_in("/dev/input");
    note_opens_in("/dev/dri");
    note_opens_in("lib");

    start_ns = now_ns(CLOCK_MONOTONIC);
    fprintf(out, "watch start %lld\n", (long long)start_ns);
    fflush(out);
    pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    if (pid < 0) {
        fprintf(out, "watch fail 0 fork: %s\n", strerror(errno));
        fclose(out);
        return 1;
    }

    /* The opens are stamped by a thread of normal weight, woken by each one; the looks
       spin at the lowest weight, so that the guest never idles (see above). */
    pthread_t opens_thread;
    if (notes >= 0 && pthread_create(&opens_thread, NULL, log_opens, NULL) != 0) fail("pthread_create");
    if (setpriority(PRIO_PROCESS, (id_t)syscall(SYS_gettid), 19) != 0) fail("setpriority");
    int status = 0, ended = 0;
    long full_until = -1;
    int pointer_y = 0, full_from = 0, full_to = -1, threads_logged = 0;
    for (;;) {
        /* On DRM a look is one ioctl, and a spinning look would take a whole vCPU's
           turn from the game (the four run in turn under -icount): it waits 1 ms. */
        int ready = poll(inputs, input_count, card >= 0 ? 1 : 0);
        if (ready < 0 && errno != EINTR) {
            fail("poll");
            break;
        }
        for (int i = 0; ready > 0 && i < input_count; ++i) {
            if (!(inputs[i].revents & POLLIN)) continue;
            struct input_event ev;
            while (read(inputs[i].fd, &ev, sizeof ev) == (ssize_t)sizeof ev) {
                if (ev.type == EV_SYN) continue;
                int64_t t = (int64_t)ev.input_event_sec * 1000000000 + ev.input_event_usec * 1000;
                fprintf(out, "watch input %ld %u %u %d\n", since_us(t), ev.type, ev.code, ev.value);
                if (ev.type == EV_KEY && ev.code == KEY_ESC && ev.value == 1 && card >= 0 &&
                    !threads_logged) {
                    threads_logged = 1;
                    log_threads();
                }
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
        if (card >= 0) {
            /* Each new framebuffer on the CRTC is one of the game's flips: every pixel
               of it is compared with the one shown before. */
            int64_t t = now_ns(CLOCK_MONOTONIC);
            uint32_t fb_id = drm_shown();
            if (fb_id != 0 && fb_id != shown_fb) {
                shown_fb = fb_id;
                unsigned pitch, height, bpp;
                const uint8_t* px = drm_pixels(fb_id, &pitch, &height, &bpp);
                if (px == NULL || bpp != 32) {
                    if (px != NULL) errno = EINVAL;
                    fail("the shown framebuffer");
                    break;
                }
                size_t size = (size_t)pitch * height;
                if (size != drm_size || drm_copy == NULL) {
                    free(drm_copy);
                    drm_copy = calloc(1, size);
                    drm_size = size;
                    drm_pitch = pitch;
                    if (drm_copy == NULL) {
                        fail("calloc");
                        break;
                    }
                }
                long first = -1, last = -1;
                unsigned words = pitch / 4;
                for (unsigned y = 0; y < height; ++y) {
                    const uint32_t* now = (const uint32_t*)(px + (size_t)y * pitch);
                    uint32_t* was = (uint32_t*)(drm_copy + (size_t)y * pitch);
                    for (unsigned i = 0; i < words; ++i) {
                        if (now[i] == was[i]) continue;
                        if (first < 0) first = (long)y * words + i;
                        last = (long)y * words + i;
                        was[i] = now[i];
                    }
                }
                if (first >= 0) fprintf(out, "watch frame %ld %ld %ld\n", since_us(t), first, last);
            }
        } else if (screen != NULL && copy != NULL) {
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
            if (first >= 0) fprintf(out, "watch frame %ld %ld %ld\n", since_us(t), first, last);
        }
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            ended = 1;
            break;
        }
        if (done < 0 && errno != EINTR) {
            fail("waitpid");
            break;
        }
    }
    /* Looking failed: the command's end is still waited for, and told as it was. */
    while (!ended) {
        pid_t done = waitpid(pid, &status, 0);
        if (done == pid) ended = 1;
        else if (errno != EINTR) {
            fail("waitpid");
            break;
        }
    }
    int code = !ended ? 1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    /* The last lines; the opens thread, still waiting, writes nothing after them. */
    flockfile(out);
    if (ended) fprintf(out, "watch exit %ld %d\n", since_us(now_ns(CLOCK_MONOTONIC)), code);
    fprintf(out, "watch cost %lld\n", (long long)now_ns(CLOCK_PROCESS_CPUTIME_ID));
    if (fflush(out) != 0) return 2;
    return code;
}
