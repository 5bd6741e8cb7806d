// tests/support/game_screen_check.cpp: the canvas of a settled game screen against a fresh
// drawing of the game as it stands.
#include "support/game_screen_check.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "anim/animator.h"
#include "assets/pictures.h"
#include "assets/places.h"
#include "frontend/globals.h"
#include "game/board_size.h"
#include "game/globals.h"
#include "shell/globals.h"
#include "shell/swap_game.h"
#include "support/test_game.h"
#include "ui/screen_button.h"
#include "ui/screen_layout.h"

namespace {

// Checks the game screen pixel by pixel against a picture drawn afresh from the shared game state:
// board, points and progress values. The check lets running animations end, stops the animator
// thread so that it cannot draw meanwhile, and copies canvas and display. It then redraws on the
// same surfaces, copies the result, puts the old pixels back and compares the copies. A second
// entry point only redraws and flips, leaving the new picture in place.
constexpr int score_text_size = 16;

// The thread's handle doubles as its running flag: a default-constructed id means no thread.
bool thread_runs(Screen_Layout* screen) {
    return screen->animator_thread.load() != std::thread::id();
}

// The slots still holding an animation, energy bar aside; empty when play has settled.
std::string busy_slots(Screen_Layout* screen) {
    std::ostringstream busy;
    for (int cell = 0; cell < board_cells; ++cell)
        if (screen->cell_anims[cell].load() != nullptr) busy << " cell " << cell;
    for (int col = 0; col < board_size; ++col)
        if (screen->drop_anims[col].load() != nullptr) busy << " drop " << col;
    if (screen->selector_anim.load() != nullptr) busy << " selector";
    if (screen->swap_anim.load() != nullptr) busy << " swap";
    if (screen->round_anim.load() != nullptr) busy << " banner";
    if (screen->score_anim.load() != nullptr) busy << " score";
    for (auto& slot : screen->point_anims)
        if (slot.load() != nullptr) busy << " text";
    return busy.str();
}

// Waits for the thread, or steps the ticks by hand; false when something still runs.
bool let_animations_end(Screen_Layout* screen, int deadline_ms) {
    if (thread_runs(screen)) {
        // The loop also ends when the thread stops by itself, so the slots are looked at once more
        // afterwards: a thread that ended with a slot still filled gives false.
        const Uint32 deadline = SDL_GetTicks() + static_cast<Uint32>(deadline_ms);
        while (!busy_slots(screen).empty() && thread_runs(screen)) {
            if (SDL_GetTicks() > deadline) return false;
            SDL_Delay(2);
        }
        return busy_slots(screen).empty();
    }
    // With no thread, each hand-made tick stands for 50 ms of the deadline: 1000 ms allows 20
    // ticks, and less than 50 ms allows none, so the slots must then be empty already.
    for (int ticks = 0; ticks < deadline_ms / 50 && !busy_slots(screen).empty(); ++ticks) {
        if (!animator_one_tick(screen)) break;  // the energy ran out: nothing moves any more
    }
    return busy_slots(screen).empty();
}

// Keeps the pixel format of the source, so colours compare exactly. The caller frees the copy.
SDL_Surface* copy_of(SDL_Surface* s) { return SDL_ConvertSurface(s, s->format, SDL_SWSURFACE); }

void put_back(SDL_Surface* copy, SDL_Surface* onto) {
    SDL_BlitSurface(copy, nullptr, onto, nullptr);
}

// The game screen drawn anew from the game's state, with the game's own drawing calls.
void draw_fresh_game_screen(Screen_Layout* screen) {
    // The background goes first because everything below is layered over it.
    main_game->draw_noflip(0, 0, screen->get_backround(), 0, 0, 0, 0);
    for (int id = 0; id < screen->button_count; ++id) {
        Screen_Button* button = screen->get_button(id);
        if (!button->is_active()) continue;
        // A hovered button without a hover picture falls back to its normal one.
        SDL_Surface* shown =
            button->hover != 0 && button->img_over != nullptr ? button->img_over : button->img_off;
        main_game->draw_noflip(button->x, button->y, shown, 0, 0, 0, 0);
    }
    for (int cell = 0; cell < board_cells; ++cell) {
        const int kind = board[cell].load();
        // The range test guards the index into game_face; a cell with a value outside it shows
        // bare background.
        if (kind >= 0 && kind < max_face_kinds)
            main_game->draw_noflip(cell_left(cell_col(cell)), cell_top(cell_row(cell)),
                                   game_face[kind], 0, 0, 0, 0);
    }

    char text[16];
    std::snprintf(text, sizeof text, "%d", points.load());
    main_game->draw_text_noflip(score_box_centre_x, score_box_centre_y, text, score_text_size, true,
                                true, score_box_colour.r, score_box_colour.g, score_box_colour.b);

    // The empty bar lies underneath, and the filled part is drawn over its left end.
    main_game->draw_noflip(progress_bar.x, progress_bar.y, game_progress_bar_empty, 0, 0, 0, 0);
    if (game_progress_bar == nullptr) return;
    const int w = game_progress_bar->w;
    int width = 0;
    if (playchoice_option.load() != 0) {
        // The bar shows the way from old_win_points to win_points. With 100, 300, 150 points and a
        // bar 200 wide, gained is 50, span is 200 and width is 50. Multiplying before dividing
        // keeps the integer division from dropping the fraction too early.
        const int span = win_points.load() - old_win_points.load();
        const int gained = points.load() - old_win_points.load();
        if (gained > 0 && span > 0) width = gained * w / span;
    } else if (timer_win_points.load() != 0) {
        // Dividing as double keeps the share: 30 of 120 on a bar 200 wide gives 50 pixels.
        width = static_cast<int>(
            w * (timer_points.load() / static_cast<double>(timer_win_points.load())));
    }
    if (width > 0)
        main_game->draw_noflip(progress_bar.x, progress_bar.y, game_progress_bar, 0, 0, width,
                               game_progress_bar->h);
    // In this mode a bar that has reached its goal shows as empty: at 120 of 120 the full width is
    // drawn above and then covered here.
    if (playchoice_option.load() == 0 && timer_points.load() >= timer_win_points.load())
        main_game->draw_noflip(progress_bar.x, progress_bar.y, game_progress_bar_empty, 0, 0, 0, 0);
}

std::string colour_text(Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ")";
}

// Empty when alike; otherwise where the two differ, by cell where a face lies.
std::string differences(SDL_Surface* shown, SDL_Surface* expected, const char* what) {
    long count = 0;
    // Starting from the opposite extremes lets the first differing pixel set all four edges.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    std::set<std::pair<int, int>> cells;
    bool elsewhere = false;
    int first_x = -1, first_y = -1;
    for (int y = 0; y < shown->h; ++y) {
        for (int x = 0; x < shown->w; ++x) {
            if (!pixel_counts(shown, x, y) || pixel_at(shown, x, y) == pixel_at(expected, x, y))
                continue;
            if (count++ == 0) {
                first_x = x;
                first_y = y;
            }
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
            // On the canvas, the cell whose face square (or the gap right of or below it)
            // holds the pixel.
            const int col = (x - board_left) / cell_step_x;
            const int row = (y - board_top) / cell_step_y;
            // Cell positions are in canvas pixels, so a surface of another width is not mapped to
            // cells.
            if (shown->w == main_game->canvas->w && x >= board_left && y >= board_top &&
                col < board_size && row < board_size)
                cells.insert({col, row});
            else
                elsewhere = true;
        }
    }
    if (count == 0) return "";

    std::ostringstream out;
    out << what << ": " << count << " pixels differ, within (" << left << ", " << top << ")-("
        << right << ", " << bottom << ")";
    if (!cells.empty()) {
        out << "; cells";
        for (const auto& cell : cells) out << " (" << cell.first << ", " << cell.second << ")";
    }
    if (elsewhere) out << "; and off the board";
    out << "; first at (" << first_x << ", " << first_y
        << "): " << colour_text(pixel_at(shown, first_x, first_y)) << " instead of "
        << colour_text(pixel_at(expected, first_x, first_y)) << "\n";
    return out.str();
}

}  // namespace

// Works on the game screen whether or not it is the current one, and does nothing when it does not
// exist.
void draw_game_screen_as_it_stands() {
    Screen_Layout* screen = test_game()->get_screen(screen_game);
    if (screen == nullptr) return;
    draw_fresh_game_screen(screen);
    test_game()->flip_screen();
}

::testing::AssertionResult game_screen_shows_game_as_it_stands(int deadline_ms) {
    Swap_Game* game = test_game();
    Screen_Layout* screen = game->get_screen(screen_game);
    if (screen == nullptr) return ::testing::AssertionFailure() << "no game screen";
    if (game->current_screen != screen_game)
        return ::testing::AssertionFailure() << "the game screen is not shown";
    // Giving up here comes before the thread is stopped, so a failed wait leaves the screen
    // animating.
    if (!let_animations_end(screen, deadline_ms))
        return ::testing::AssertionFailure()
               << "still running after " << deadline_ms << " ms:" << busy_slots(screen);

    // A still canvas: the thread's last tick is over once it has cleared its handle.
    const bool was_running = thread_runs(screen);
    const bool draining = screen->disolve_anim.load() != nullptr;
    screen->stop_animator_engine();

    // The shown pixels must be saved first, since the fresh drawing goes onto the same canvas and
    // the flip overwrites the display.
    SDL_Surface* canvas = copy_of(game->canvas);
    SDL_Surface* display = copy_of(game->video_surface);
    draw_fresh_game_screen(screen);
    SDL_Surface* expected = copy_of(game->canvas);
    game->flip_screen();
    SDL_Surface* expected_display = copy_of(game->video_surface);
    // Later drawing thus continues from the picture the game had made, even when it was wrong.
    put_back(canvas, game->canvas);
    put_back(display, game->video_surface);

    const std::string wrong =
        differences(canvas, expected, "canvas") + differences(display, expected_display, "display");
    SDL_FreeSurface(canvas);
    SDL_FreeSurface(display);
    SDL_FreeSurface(expected);
    SDL_FreeSurface(expected_display);

    // A screen that was stepped by hand stays without a thread. The energy drain is started again
    // only if it was under way.
    if (was_running) {
        screen->start_animator_engine();
        if (draining) screen->start_score_disolve_animation();
    }
    if (!wrong.empty())
        return ::testing::AssertionFailure() << "the game screen does not show the game as it "
                                                "stands:\n"
                                             << wrong;
    return ::testing::AssertionSuccess();
}
