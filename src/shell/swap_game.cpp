// shell/swap_game.cpp: start-up of SDL and the font system, the screen registry,
// screen changes, the event loop and the clock. Threads: main thread, except
// current_time, which the animator thread calls too.
#include "shell/swap_game.h"

#include <SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>
#include <sys/time.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "shell/display.h"
#include "shell/globals.h"
#include "ui/screen_layout.h"

namespace {

constexpr int fade_alpha_step = 4;
constexpr int fade_alpha_end = 148;  // last step drawn at 148: 38 steps
constexpr Uint32 fade_step_ms = 40;

// Longest sleep on the display's connection: covers an event that another thread's
// Xlib call has already taken off the connection while this one was about to sleep.
constexpr int event_sleep_limit_ms = 100;
constexpr int event_poll_ms = 10;

// Xlib is opened only when SDL hands out an X connection: the game itself needs no
// libX11, and a handheld's SDL 2 (KMS/DRM, built without X11) has none to give.
struct X_Connection {
    Display* display = nullptr;
    int (*events_queued)(Display*, int) = nullptr;
    int fd = -1;
};

X_Connection open_x_connection() {
    X_Connection x;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11 ||
        info.info.x11.display == nullptr)
        return x;
    // SDL has already loaded libX11 for this connection: this only takes a reference,
    // kept for as long as the game runs.
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (xlib == nullptr) return x;
    using Connection_Number = int (*)(Display*);
    using Events_Queued = int (*)(Display*, int);
    auto connection_number = reinterpret_cast<Connection_Number>(dlsym(xlib, "XConnectionNumber"));
    auto events_queued = reinterpret_cast<Events_Queued>(dlsym(xlib, "XEventsQueued"));
    const int fd = connection_number != nullptr && events_queued != nullptr
                       ? connection_number(info.info.x11.display)
                       : -1;
    if (fd < 0) {
        dlclose(xlib);
        return x;
    }
    x.display = info.info.x11.display;
    x.events_queued = events_queued;
    x.fd = fd;
    return x;
}

// SDL's own wait looks for input every 10 ms, waking the handheld a hundred times a
// second for nothing. With an X display the wait sleeps on its connection instead and
// wakes when input arrives; other drivers keep SDL's looks, and so does an SDL that
// does not hand out its X connection (sdl12-compat on Wayland or KMS/DRM, or with its
// window manager access turned off).
int wait_for_event(SDL_Event* event) {
    static X_Connection x;
    static bool asked = false;
    if (!asked) {
        asked = true;
        x = open_x_connection();
    }
    for (;;) {
        SDL_PumpEvents();
        const int got = SDL_PeepEvents(event, 1, SDL_GETEVENT, SDL_ALLEVENTS);
        if (got < 0) return 0;
        if (got > 0) return 1;
        if (x.display != nullptr && x.events_queued(x.display, QueuedAlready) == 0) {
            pollfd connection = {x.fd, POLLIN, 0};
            poll(&connection, 1, event_sleep_limit_ms);
        } else {
            SDL_Delay(event_poll_ms);
        }
    }
}

}  // namespace

Swap_Game::Swap_Game()
    : screen_count(0), sound_count(0), current_screen(-1), screens{}, video_surface(nullptr),
      canvas(nullptr), backup_canvas(nullptr), fonts{}, sounds{}, start_seconds(0) {
    if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0) {
        std::printf("error: could not load sdl\n");
    } else {
        SDL_JoystickEventState(SDL_ENABLE);
        // Only a joystick that exists is opened: a failed open would leave its error
        // message pending for the sound device's report.
        if (SDL_NumJoysticks() > 0) SDL_JoystickOpen(0);
        video_surface = SDL_SetVideoMode(display_width, display_height, display_bits_per_pixel, 0);
        // Every later drawing needs the display and the canvas: without them there is no game.
        if (video_surface == nullptr) {
            std::printf("error: could not set the video mode\n");
            std::fflush(stdout);
            SDL_Quit();
            std::exit(1);
        }
        SDL_PixelFormat* f = video_surface->format;
        canvas = SDL_CreateRGBSurface(0, canvas_width, canvas_height, f->BitsPerPixel, f->Rmask,
                                      f->Gmask, f->Bmask, f->Amask);
        if (canvas == nullptr) {
            std::printf("error: could not create the canvas\n");
            std::fflush(stdout);
            SDL_Quit();
            std::exit(1);
        }
        SDL_WM_SetCaption("Vorlix", "Vorlix");
        std::atexit(SDL_Quit);
    }

    if (TTF_Init() < 0) std::printf("error: could not load sdl_ttf\n");
    for (TTF_Font*& font : fonts) font = nullptr;

    start_audio(this);

    start_seconds = static_cast<int>(std::time(nullptr));
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

int Swap_Game::make_screen(const char* backround_path) {
    if (screen_count >= max_screens) return -1;
    Screen_Layout* screen = new Screen_Layout();
    screens[screen_count] = screen;
    screen->load_backround(backround_path);
    return screen_count++;
}

Screen_Layout* Swap_Game::get_screen(int id) {
    if (id < 0 || id >= screen_count) return nullptr;
    return screens[id];
}

void Swap_Game::load_screen(int id) {
    Screen_Layout* next = get_screen(id);
    if (next == nullptr) return;
    if (current_screen != -1) screens[current_screen]->stop_animator_engine();
    current_screen = id;
    next->show();
}

void Swap_Game::fade_screen(int id) {
    Screen_Layout* next = get_screen(id);
    if (next == nullptr) return;
    if (current_screen != -1) screens[current_screen]->stop_animator_engine();
    current_screen = -1;

    // A screen without a background has nothing to blend in: it is simply shown.
    SDL_Surface* picture = next->get_backround();
    if (picture != nullptr) {
        // One step every 40 ms: each waits out what its drawing left of its 40 ms, so a
        // slow device still fades in its designed time.
        for (int alpha = 0; alpha <= fade_alpha_end; alpha += fade_alpha_step) {
            const Uint32 start = SDL_GetTicks();
            fade_step(picture, static_cast<Uint8>(alpha));
            const Uint32 spent = SDL_GetTicks() - start;
            fade_step_wait(spent < fade_step_ms ? fade_step_ms - spent : 0);
        }
        SDL_SetAlpha(picture, SDL_SRCALPHA | SDL_RLEACCEL, 255);
    }

    current_screen = id;
    next->show();
}

// Out of line, so that the cost of one step can be counted on its own.
__attribute__((noinline)) void Swap_Game::fade_step(SDL_Surface* picture, Uint8 alpha) {
    SDL_SetAlpha(picture, SDL_SRCALPHA | SDL_RLEACCEL, alpha);
    draw(0, 0, picture, 0, 0, 0, 0);
}

void Swap_Game::run_game() {
    SDL_Event event;
    for (;;) {
        if (wait_for_event(&event) == 0) return;
        switch (event.type) {
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_ESCAPE) return;
            break;
        case SDL_MOUSEMOTION:
            if (current_screen != -1)
                screens[current_screen]->do_mousemovement(event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (current_screen != -1)
                screens[current_screen]->do_mousepress(event.button.x, event.button.y);
            break;
        case SDL_VIDEOEXPOSE: present_again(); break;
        case SDL_ACTIVEEVENT:
            // Shown again after being minimised: nothing of the old picture is left.
            if (event.active.gain != 0 && (event.active.state & SDL_APPACTIVE) != 0)
                present_again();
            break;
        case energy_out_event:
            if (current_screen != -1) screens[current_screen]->do_energy_out(event.user.code);
            break;
        case SDL_QUIT: return;
        default: break;
        }
    }
}

// SDL 2 under sdl12-compat keeps no copy of the window, unlike classic SDL's X11 driver:
// whatever covered it stays until the canvas is presented again. Exposes already queued
// behind this one are answered by the same flip. The game itself does not change.
void Swap_Game::present_again() {
    SDL_Event later;
    while (SDL_PeepEvents(&later, 1, SDL_GETEVENT, SDL_VIDEOEXPOSEMASK) > 0) {
    }
    flip_screen();
}

void Swap_Game::post_energy_out(int game) {
    SDL_Event event{};
    event.type = energy_out_event;
    event.user.type = energy_out_event;
    event.user.code = game;
    SDL_PushEvent(&event);
}

// Wall-clock seconds since start, in whole milliseconds.
double Swap_Game::current_time() {
    timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<double>(now.tv_sec - start_seconds) + (now.tv_usec / 1000) * 0.001;
}
