// tests/shell/test_swap_game.cpp: the screen registry, screen changes, the event loop
// and the clock, against the real SDL with the dummy drivers. Main thread, plus a
// stand-in animator thread where a screen change must stop one.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "shell/display.h"
#include "shell/globals.h"
#include "shell/swap_game.h"
#include "support/test_game.h"
#include "ui/screen_button.h"
#include "ui/screen_layout.h"

namespace {

std::vector<int> presses;
std::vector<std::pair<int, bool>> hovers;
int loads = 0;

void record_press(int id) { presses.push_back(id); }
void record_hover(int id, bool entered) { hovers.push_back({id, entered}); }
void count_load() { loads++; }

// A 24-bit BMP of one colour, so that pure colours survive the file exactly.
std::string write_bmp(const std::string& name, int w, int h, Rgb c) {
    static std::string dir = [] {
        char pattern[] = "/tmp/vorlix_shell_XXXXXX";
        return std::string(mkdtemp(pattern));
    }();
    SDL_Surface* s = SDL_CreateRGBSurface(0, w, h, 24, 0xff0000, 0x00ff00, 0x0000ff, 0);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, c.r, c.g, c.b));
    std::string path = dir + "/" + name;
    SDL_SaveBMP(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

void push_key(Uint8 type, SDLKey key) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

void push_button(Uint8 type, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.type = type;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = static_cast<Uint16>(x);
    e.button.y = static_cast<Uint16>(y);
    SDL_PushEvent(&e);
}

void push_motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<Uint16>(x);
    e.motion.y = static_cast<Uint16>(y);
    SDL_PushEvent(&e);
}

void push_quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

// The type of the next queued event, or -1 when the queue is empty.
int next_queued_type() {
    SDL_Event e;
    return SDL_PollEvent(&e) ? e.type : -1;
}

// Each test starts from an empty screen table, an empty event queue and no records;
// screens of earlier tests are simply forgotten.
class Shell : public ::testing::Test {
protected:
    void SetUp() override {
        game = test_game();
        game->screen_count = 0;
        game->current_screen = -1;
        while (next_queued_type() != -1) {
        }
        presses.clear();
        hovers.clear();
        loads = 0;
    }
    void TearDown() override {
        while (next_queued_type() != -1) {
        }
    }

    // A screen with one recording button filling the left half of the canvas (id 0)
    // and one filling the right half (id 1).
    int make_recording_screen() {
        int id = game->make_screen(nullptr);
        Screen_Layout* s = game->get_screen(id);
        s->set_buttonpress_func(record_press);
        s->set_buttonover_func(record_hover);
        s->make_button(0, 0, nullptr, canvas_width / 2 - 1, canvas_height - 1);
        s->make_button(canvas_width / 2, 0, nullptr, canvas_width / 2 - 1, canvas_height - 1);
        return id;
    }

    Swap_Game* game = nullptr;
};

TEST_F(Shell, ScreenTableHoldsTwentyAndRefusesMore) {
    for (int i = 0; i < max_screens; i++) EXPECT_EQ(game->make_screen(nullptr), i);
    Screen_Layout* last = game->get_screen(max_screens - 1);
    EXPECT_EQ(game->make_screen(nullptr), -1);
    EXPECT_EQ(game->screen_count, max_screens);
    EXPECT_EQ(game->get_screen(max_screens - 1), last);
    EXPECT_EQ(game->get_screen(max_screens), nullptr);
    EXPECT_EQ(game->get_screen(-1), nullptr);
}

TEST_F(Shell, MissingBackroundStillMakesTheScreen) {
    int id = game->make_screen("graphics/no_such_backround.bmp");
    ASSERT_EQ(id, 0);
    ASSERT_NE(game->get_screen(id), nullptr);
    EXPECT_EQ(game->get_screen(id)->get_backround(), nullptr);
}

TEST_F(Shell, ShowingAScreenDrawsItsBackroundThenRunsItsLoadCallback) {
    static Swap_Game* seen_game;
    static Rgb seen_at_load;
    seen_game = game;
    seen_at_load = Rgb{0, 0, 0};
    int id =
        game->make_screen(write_bmp("show.bmp", canvas_width, canvas_height, {0, 255, 0}).c_str());
    game->get_screen(id)->set_load_func([] {
        loads++;
        seen_at_load = pixel_at(seen_game->video_surface, 160, 120);
    });
    fill_surface(game->canvas, {255, 0, 0});

    game->load_screen(id);
    EXPECT_EQ(game->current_screen, id);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(seen_at_load, to_565({0, 255, 0}))
        << "background drawn and flipped before the callback";

    // Showing the current screen again draws the background over whatever is there.
    fill_surface(game->canvas, {255, 0, 0});
    game->load_screen(id);
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(pixel_at(game->canvas, 600, 500), to_565({0, 255, 0}));
}

TEST_F(Shell, ScreenIdsOutOfRangeChangeNothing) {
    int shown = game->make_screen(nullptr);
    int other = game->make_screen(nullptr);
    game->get_screen(shown)->set_load_func(count_load);
    game->get_screen(other)->set_load_func(count_load);
    game->load_screen(shown);
    ASSERT_EQ(loads, 1);

    // A stand-in animator on the shown screen: it must be left running.
    Screen_Layout* screen = game->get_screen(shown);
    std::atomic<bool> started{false};
    screen->animator_running = 1;
    std::thread animator([&] {
        screen->animator_thread = std::this_thread::get_id();
        started = true;
        while (screen->animator_running) SDL_Delay(1);
        screen->animator_thread = std::thread::id();
    });
    while (!started) SDL_Delay(1);

    fill_surface(game->canvas, {0, 0, 255});
    for (int id : {-1, game->screen_count, max_screens, 1000}) {
        game->load_screen(id);
        game->fade_screen(id);
    }
    EXPECT_EQ(game->current_screen, shown);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(pixel_at(game->canvas, 320, 260), to_565({0, 0, 255}));
    EXPECT_EQ(screen->animator_running.load(), 1);
    EXPECT_NE(screen->animator_thread.load(), std::thread::id());

    screen->animator_running = 0;
    animator.join();
}

TEST_F(Shell, ChangingScreensStopsTheShownScreensAnimatorFirst) {
    int first = game->make_screen(nullptr);
    int second = game->make_screen(nullptr);
    Screen_Layout* screen = game->get_screen(first);
    game->load_screen(first);

    static Screen_Layout* left_screen;
    static bool stopped_before_load;
    left_screen = screen;
    stopped_before_load = false;
    game->get_screen(second)->set_load_func(
        [] { stopped_before_load = left_screen->animator_thread.load() == std::thread::id(); });

    std::atomic<bool> started{false};
    screen->animator_running = 1;
    std::thread animator([&] {
        screen->animator_thread = std::this_thread::get_id();
        started = true;
        while (screen->animator_running) SDL_Delay(1);
        screen->animator_thread = std::thread::id();
    });
    while (!started) SDL_Delay(1);

    game->load_screen(second);
    EXPECT_TRUE(stopped_before_load);
    EXPECT_EQ(screen->animator_running.load(), 0);
    screen->animator_running = 0;
    animator.join();
}

TEST_F(Shell, FadeEndsOnTheNewScreenOpaque) {
    int from = game->make_screen(
        write_bmp("fade_from.bmp", canvas_width, canvas_height, {255, 0, 0}).c_str());
    int to = game->make_screen(
        write_bmp("fade_to.bmp", canvas_width, canvas_height, {0, 0, 255}).c_str());
    static Swap_Game* seen_game;
    static int current_at_load;
    seen_game = game;
    game->get_screen(to)->set_load_func([] {
        loads++;
        current_at_load = seen_game->current_screen;
    });
    game->load_screen(from);

    game->fade_screen(to);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(current_at_load, to);
    EXPECT_EQ(game->current_screen, to);
    EXPECT_EQ(pixel_at(game->canvas, 10, 10), to_565({0, 0, 255}));
    EXPECT_EQ(pixel_at(game->video_surface, 10, 10), to_565({0, 0, 255}));

    // Afterwards the picture is opaque again: drawn once, it covers the canvas.
    fill_surface(game->canvas, {255, 0, 0});
    game->draw_noflip(0, 0, game->get_screen(to)->get_backround(), 0, 0, 0, 0);
    EXPECT_EQ(pixel_at(game->canvas, 10, 10), to_565({0, 0, 255}));
}

// 38 steps, one every 40 ms: each waits out what its drawing left of the 40 ms.
TEST_F(Shell, FadeStepsEachWaitTheRestOfTheirFortyMilliseconds) {
    int from = game->make_screen(
        write_bmp("fade_from.bmp", canvas_width, canvas_height, {255, 0, 0}).c_str());
    int to = game->make_screen(
        write_bmp("fade_to.bmp", canvas_width, canvas_height, {0, 0, 255}).c_str());
    game->load_screen(from);
    static std::vector<Uint32> waits;
    waits.clear();
    fade_step_wait = [](Uint32 ms) { waits.push_back(ms); };
    game->fade_screen(to);
    fade_step_wait = SDL_Delay;
    ASSERT_EQ(waits.size(), 38u);
    for (Uint32 ms : waits) EXPECT_LE(ms, 40u);
    EXPECT_EQ(pixel_at(game->video_surface, 10, 10), to_565({0, 0, 255}));
}

TEST_F(Shell, FadeToAScreenWithoutBackroundJustShowsIt) {
    int from = game->make_screen(nullptr);
    int to = game->make_screen("graphics/no_such_backround.bmp");
    game->get_screen(to)->set_load_func(count_load);
    game->load_screen(from);
    fill_surface(game->canvas, {0, 255, 0});

    game->fade_screen(to);
    EXPECT_EQ(game->current_screen, to);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(pixel_at(game->canvas, 320, 260), to_565({0, 255, 0}));
}

TEST_F(Shell, EventLoopPassesPressesOfEveryButtonAndMotion) {
    game->load_screen(make_recording_screen());
    const int left_x = 10, right_x = 300, y = 100;  // display points in buttons 0 and 1

    push_key(SDL_KEYUP, SDLK_ESCAPE);
    push_key(SDL_KEYDOWN, SDLK_a);
    push_key(SDL_KEYDOWN, SDLK_RETURN);
    push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, left_x, y);
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, left_x, y);
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, right_x, y);
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, left_x, y);
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_WHEELUP, right_x, y);
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_WHEELDOWN, left_x, y);
    push_motion(right_x, y);
    push_key(SDL_KEYDOWN, SDLK_ESCAPE);
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, right_x, y);

    game->run_game();
    EXPECT_EQ(presses, (std::vector<int>{0, 1, 0, 1, 0}));
    EXPECT_EQ(hovers, (std::vector<std::pair<int, bool>>{{1, true}}));
    // Escape ended the loop: the press behind it is still waiting.
    EXPECT_EQ(next_queued_type(), SDL_MOUSEBUTTONDOWN);
}

TEST_F(Shell, QuitEndsTheEventLoop) {
    game->load_screen(make_recording_screen());
    push_quit();
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10);
    game->run_game();
    EXPECT_TRUE(presses.empty());
    EXPECT_EQ(next_queued_type(), SDL_MOUSEBUTTONDOWN);
}

TEST_F(Shell, EventsWithoutAShownScreenReachNobody) {
    make_recording_screen();
    ASSERT_EQ(game->current_screen, -1);
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10);
    push_motion(300, 10);
    push_quit();
    game->run_game();
    EXPECT_TRUE(presses.empty());
    EXPECT_TRUE(hovers.empty());
}

TEST_F(Shell, EventLoopLooksUpTheShownScreenForEveryEvent) {
    int first = make_recording_screen();
    int second = game->make_screen(nullptr);
    static Swap_Game* seen_game;
    static int target;
    seen_game = game;
    target = second;
    // Pressing button 0 on the first screen changes to the second, which has no buttons.
    game->get_screen(first)->set_buttonpress_func([](int id) {
        presses.push_back(id);
        seen_game->load_screen(target);
    });
    game->load_screen(first);
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10);
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10);
    push_quit();
    game->run_game();
    EXPECT_EQ(presses, std::vector<int>{0});
    EXPECT_EQ(game->current_screen, second);
}

// A covered or minimised window has lost its picture: an expose, or the window shown
// again, presents the canvas as it stands. Other activity changes presents nothing.
TEST_F(Shell, WindowShownAgainPresentsTheCanvasAgain) {
    struct Case {
        const char* what;
        Uint8 type;
        Uint8 gain;
        Uint8 state;
        bool presents;
    };
    const Case cases[] = {
        {"expose", SDL_VIDEOEXPOSE, 0, 0, true},
        {"restored", SDL_ACTIVEEVENT, 1, SDL_APPACTIVE, true},
        {"restored with focus", SDL_ACTIVEEVENT, 1, SDL_APPACTIVE | SDL_APPINPUTFOCUS, true},
        {"minimised", SDL_ACTIVEEVENT, 0, SDL_APPACTIVE, false},
        {"pointer entered", SDL_ACTIVEEVENT, 1, SDL_APPMOUSEFOCUS, false},
        {"key focus", SDL_ACTIVEEVENT, 1, SDL_APPINPUTFOCUS, false},
    };
    const Rgb shown = {255, 0, 0}, drawn_since = {0, 0, 255};
    game->load_screen(make_recording_screen());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fill_surface(game->canvas, shown);
        game->flip_screen();
        fill_surface(game->canvas, drawn_since);  // not flipped yet
        SDL_Event e{};
        e.type = c.type;
        if (c.type == SDL_ACTIVEEVENT) {
            e.active.type = c.type;
            e.active.gain = c.gain;
            e.active.state = c.state;
        } else {
            e.expose.type = c.type;
        }
        SDL_PushEvent(&e);
        SDL_PushEvent(&e);  // a second one in a row is answered by the same flip
        push_quit();
        game->run_game();
        EXPECT_EQ(pixel_at(game->video_surface, 0, 0), to_565(c.presents ? drawn_since : shown));
        EXPECT_EQ(pixel_at(game->video_surface, display_width - 1, display_height - 1),
                  to_565(c.presents ? drawn_since : shown));
        EXPECT_EQ(next_queued_type(), -1);
        EXPECT_TRUE(presses.empty());
        EXPECT_TRUE(hovers.empty());
    }
}

// The game's own report that the energy ran out goes to the shown screen, with the game's
// number; a screen without a use for it, or no screen, gets nothing.
TEST_F(Shell, EnergyOutReachesTheShownScreenWithItsGame) {
    static std::vector<int> reports;
    reports.clear();
    const int listening = make_recording_screen();
    game->get_screen(listening)->set_energy_out_func([](int game) { reports.push_back(game); });
    const int deaf = make_recording_screen();

    game->load_screen(listening);
    game->post_energy_out(7);
    game->post_energy_out(-3);
    push_quit();
    game->run_game();
    EXPECT_EQ(reports, (std::vector<int>{7, -3}));

    game->load_screen(deaf);
    game->post_energy_out(8);
    push_quit();
    game->run_game();
    game->current_screen = -1;
    game->post_energy_out(9);
    push_quit();
    game->run_game();
    EXPECT_EQ(reports, (std::vector<int>{7, -3}));
    EXPECT_TRUE(presses.empty());
}

TEST_F(Shell, ClockCountsSecondsSinceStart) {
    const double now = game->current_time();
    const double whole = static_cast<double>(std::time(nullptr) - game->start_seconds);
    EXPECT_GE(now, 0.0);
    EXPECT_NEAR(now, whole, 1.0);

    // Bracket each reading with the steady clock, so that a busy machine pausing this
    // thread widens the bounds instead of failing the test. The game clock counts whole
    // milliseconds, hence the slack of 2 ms.
    using steady = std::chrono::steady_clock;
    const auto before_t0 = steady::now();
    const double t0 = game->current_time();
    const auto after_t0 = steady::now();
    SDL_Delay(120);
    const auto before_t1 = steady::now();
    const double t1 = game->current_time();
    const auto after_t1 = steady::now();
    const double shortest = std::chrono::duration<double>(before_t1 - after_t0).count();
    const double longest = std::chrono::duration<double>(after_t1 - before_t0).count();
    EXPECT_GE(t1 - t0, shortest - 0.002);
    EXPECT_LE(t1 - t0, longest + 0.002);
}

}  // namespace
