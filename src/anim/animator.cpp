// anim/animator.cpp: the animator thread, its tick, and the screen's slot operations.
// Threads: the Screen_Layout operations run on the main thread; ticks on the animator thread.
#include "anim/animator.h"

#include <SDL.h>

#include <future>
#include <mutex>
#include <system_error>
#include <thread>

#include "anim/drop_animation.h"
#include "anim/normal_animation.h"
#include "anim/point_animation.h"
#include "anim/round_animation.h"
#include "anim/score_animation.h"
#include "anim/score_disolve_animation.h"
#include "anim/selector_animation.h"
#include "anim/swap_animation.h"
#include "game/globals.h"
#include "shell/globals.h"
#include "shell/swap_game.h"
#include "ui/screen_layout.h"

namespace {

// The main thread reaches into a live animation (discontinue, a retarget, the refusal
// tests) through a pointer the animator may be about to free. Unlinking a slot takes
// this guard, and so does every such look from the main thread: once the animator has
// emptied a slot under it, no main-thread look can still hold the old pointer. The
// score counter's whole step is taken under it too, so a retarget is never handed to a
// counter that finishes in the same instant. No drawing by the main thread happens
// while it is held, and the main thread never waits under it.
std::mutex slot_hand_over;

bool thread_exists(Screen_Layout* screen) {
    return screen->animator_thread.load() != std::thread::id();
}

// Frees an animation no thread will step again, without drawing: its screen may not
// even be shown any more. Only the selector's destructor draws.
template <class Animation>
void free_quietly(Animation* animation) {
    delete animation;
}

void free_quietly(Selector_Animation* animation) {
    animation->release_quietly();
    delete animation;
}

// Main thread: marks the slot's animation finished and waits until the animator has
// emptied the slot. Should the thread be gone (stopped, or ended by the energy bar),
// nothing will empty it any more; then the slot's animation is freed here, quietly, so
// that the slot is empty on return and owns nothing it cannot free.
template <class Animation>
void stop_slot(Screen_Layout* screen, std::atomic<Animation*>& slot) {
    {
        std::lock_guard<std::mutex> guard(slot_hand_over);
        Animation* running = slot.load();
        if (running != nullptr) running->discontinue();
    }
    while (slot.load() != nullptr && thread_exists(screen)) SDL_Delay(slot_poll_ms);
    Animation* left = slot.load();
    if (left != nullptr) {
        // The thread cleared its handle after its last touch of any slot.
        slot.store(nullptr);
        free_quietly(left);
    }
}

// Animator thread: takes a finished animation out of its slot and destroys it.
template <class Animation>
void remove_from_slot(std::atomic<Animation*>& slot, Animation* animation) {
    {
        std::lock_guard<std::mutex> guard(slot_hand_over);
        slot.store(nullptr);
    }
    delete animation;
}

enum class Step { empty, removed, shown };

// Animator thread: one step of one slot: remove the animation if it has finished,
// else let it draw its next image.
template <class Animation>
Step step_slot(std::atomic<Animation*>& slot) {
    Animation* animation = slot.load();
    if (animation == nullptr) return Step::empty;
    if (animation->EOL()) {
        remove_from_slot(slot, animation);
        return Step::removed;
    }
    animation->display_next_image();
    return Step::shown;
}

// Animator thread: the rising texts and the banner are drawn over the canvas for one flip,
// then the pixels they covered are put back. Every rectangle is saved before any overlay
// draws, so overlays that overlap one another all restore to the canvas beneath them. The
// canvas stays held from the first save to the restore, so that a main-thread drawing
// cannot land in between and be wiped by the restore.
struct Overlays {
    Point_Animation* texts[max_point_anims];
    int text_count = 0;
    Round_Animation* banner = nullptr;  // a banner that has not finished
    SDL_Rect areas[max_point_anims + 1];
    int area_count = 0;
    bool held = false;

    void add_area(const SDL_Rect& area) {
        if (area.w > 0 && area.h > 0) areas[area_count++] = area;
    }

    bool any() const { return text_count > 0 || banner != nullptr; }

    void save() {
        if (!any()) return;
        main_game->hold_canvas();
        held = true;
        for (int i = 0; i < area_count; i++) main_game->backup_rect(areas[i]);
    }

    void restore() {
        if (!held) return;
        for (int i = 0; i < area_count; i++) main_game->unbackup_rect(areas[i]);
        main_game->release_canvas();
        held = false;
    }
};

// The steps of one tick, in the order the tick takes them. Each returns whether it drew.

bool step_cells(Screen_Layout* screen) {
    bool drawn = false;
    for (auto& slot : screen->cell_anims) {
        if (step_slot(slot) == Step::shown) drawn = true;
    }
    return drawn;
}

// While two faces trade places, the columns stand still.
bool step_columns(Screen_Layout* screen) {
    if (screen->swap_anim.load() != nullptr) return false;
    bool columns_moved = false;
    for (auto& slot : screen->drop_anims) {
        if (step_slot(slot) == Step::shown) columns_moved = true;
    }
    // Once after the last column rather than after each: a column's step redraws only
    // its own strip, and the cover hides the same band above the board either way.
    if (columns_moved) draw_drop_cover();
    return columns_moved;
}

// The selector's removal draws too: its destructor wipes it.
bool step_selector(Screen_Layout* screen) {
    return step_slot(screen->selector_anim) != Step::empty;
}

enum class Counter_Step { idle, drawn, energy_out };

// The score counter, or when none counts, the time-mode energy bar.
Counter_Step step_score_or_energy(Screen_Layout* screen) {
    if (Score_Animation* score = screen->score_anim.load()) {
        std::unique_lock<std::mutex> guard(slot_hand_over);
        if (score->EOL()) {
            screen->score_anim.store(nullptr);
            guard.unlock();
            delete score;
            return Counter_Step::idle;
        }
        score->display_next_image();
        return Counter_Step::drawn;
    }
    Score_Disolve_Animation* energy = screen->disolve_anim.load();
    if (energy == nullptr) return Counter_Step::idle;
    if (energy->EOL()) {
        // The energy has run out: the thread ends here, without a flip, and every
        // other animation stays where it is. The event loop is told at once, so that
        // the game ends without waiting for input.
        remove_from_slot(screen->disolve_anim, energy);
        main_game->post_energy_out(game_serial.load());
        return Counter_Step::energy_out;
    }
    // Paused, the energy stands still: the bar is neither drained nor drawn again.
    if (game_paused.load() != 0) return Counter_Step::idle;
    energy->display_next_image();
    return Counter_Step::drawn;
}

// The swap is asked once whether it has finished, and that one answer decides: a
// discontinue() landing between two looks would have it removed without its end picture.
bool step_swap(Screen_Layout* screen) {
    Swap_Animation* swap = screen->swap_anim.load();
    if (swap == nullptr) return false;
    if (!swap->EOL()) {
        swap->display_next_image();
        return true;
    }
    // A swap stopped half-way (a new move began) would leave its faces between the cells
    // or sad: before it goes, it shows where it would have ended, which is what the board
    // holds there. A new swap over one of its cells redraws that cell itself.
    const bool drawn = !swap->shows_end;
    if (drawn) swap->draw_end_image();
    remove_from_slot(screen->swap_anim, swap);
    return drawn;
}

// Finished overlays go first; the others are taken from their slots once, so that one
// started meanwhile by the main thread waits for the next tick, whose save covers it.
// Returns whether a finished one went, which the next flip must show.
bool take_overlays(Screen_Layout* screen, Overlays* overlays) {
    bool removed = false;
    for (auto& slot : screen->point_anims) {
        Point_Animation* text = slot.load();
        if (text == nullptr) continue;
        if (text->EOL()) {
            remove_from_slot(slot, text);
            removed = true;
            continue;
        }
        overlays->texts[overlays->text_count++] = text;
        overlays->add_area(text->next_image_area());
    }
    Round_Animation* banner = screen->round_anim.load();
    if (banner != nullptr && banner->EOL()) {
        remove_from_slot(screen->round_anim, banner);
    } else if (banner != nullptr) {
        overlays->banner = banner;
        overlays->add_area(banner->next_image_area());
    }
    return removed;
}

// The overlays drawn over the canvas for the flip, and the canvas put back after it.
// A live banner flips every tick, even a step that draws nothing.
void flip_with_overlays(Overlays* overlays, bool drawn) {
    overlays->save();
    for (int i = 0; i < overlays->text_count; i++) overlays->texts[i]->display_next_image();
    if (overlays->text_count > 0) drawn = true;
    if (overlays->banner != nullptr) {
        overlays->banner->display_next_image();
        drawn = true;
    }
    if (drawn) main_game->flip_screen();
    overlays->restore();
}

}  // namespace

// Animator thread (or a test standing in for it).
bool animator_one_tick(Screen_Layout* screen) {
    bool drawn = step_cells(screen);
    if (step_columns(screen)) drawn = true;
    if (step_selector(screen)) drawn = true;
    switch (step_score_or_energy(screen)) {
    case Counter_Step::energy_out: return false;
    case Counter_Step::drawn: drawn = true; break;
    case Counter_Step::idle: break;
    }
    if (step_swap(screen)) drawn = true;
    Overlays overlays;
    if (take_overlays(screen, &overlays)) drawn = true;
    flip_with_overlays(&overlays, drawn);
    return true;
}

// The thread body. Animator thread.
void animator_tick(Screen_Layout* screen) {
    double last_tick = main_game->current_time();
    if (screen->animator_running.load() != 0) {
        for (;;) {
            int sleep_ms = animator_sleep_ms;
            if (main_game->current_time() - last_tick >= animator_tick_seconds) {
                if (!animator_one_tick(screen)) break;
                last_tick = main_game->current_time();
                // Right after a tick the next five looks could never find 50 ms gone: one
                // sleep of their length wakes the handheld once instead of five times, and
                // the tick still comes on the sixth look. A stop is noticed up to that much
                // later.
                sleep_ms = animator_sleep_ms * animator_idle_looks;
            }
            SDL_Delay(sleep_ms);
            if (screen->animator_running.load() == 0) break;
        }
    }
    // The very last act: from here on the thread touches nothing of the screen.
    screen->animator_thread.store(std::thread::id());
}

void Screen_Layout::start_animation(int index, SDL_Surface** frames) {
    {
        std::lock_guard<std::mutex> guard(slot_hand_over);
        Swap_Animation* swap = swap_anim.load();
        if (swap != nullptr && swap->is_swapping_index(index)) return;
        Drop_Animation* drop = drop_anims[cell_col(index)].load();
        if (drop != nullptr && drop->get_to() >= cell_row(index)) return;
    }
    stop_slot(this, cell_anims[index]);
    cell_anims[index].store(new Normal_Animation(cell_centre_x(cell_col(index)),
                                                 cell_centre_y(cell_row(index)), frames));
}

void Screen_Layout::start_drop_row_animation(int col, int to_row, int from_row) {
    {
        std::lock_guard<std::mutex> guard(slot_hand_over);
        Drop_Animation* drop = drop_anims[col].load();
        // A drop that has already landed draws no more: it cannot stand in for this one.
        if (drop != nullptr && !drop->EOL() && to_row < drop->get_to()) return;
    }
    stop_slot(this, drop_anims[col]);
    for (int row = to_row; row >= 0; row--) stop_slot(this, cell_anims[cell_index(col, row)]);
    drop_anims[col].store(new Drop_Animation(col, to_row, from_row));
}

void Screen_Layout::start_swap_animation(int col1, int row1, int col2, int row2, bool good) {
    stop_slot(this, swap_anim);
    stop_slot(this, cell_anims[cell_index(col1, row1)]);
    stop_slot(this, cell_anims[cell_index(col2, row2)]);
    swap_anim.store(new Swap_Animation(col1, row1, col2, row2, good));
}

void Screen_Layout::start_selector_animation(int index) {
    stop_slot(this, selector_anim);
    selector_anim.store(new Selector_Animation(index));
}

void Screen_Layout::stop_selector_animation() {
    std::lock_guard<std::mutex> guard(slot_hand_over);
    Selector_Animation* selector = selector_anim.load();
    if (selector != nullptr) selector->discontinue();
}

void Screen_Layout::start_point_animation(int col, int row, int value) {
    // Only the main thread fills slots, so a slot seen empty here stays empty.
    for (auto& slot : point_anims) {
        if (slot.load() == nullptr) {
            slot.store(new Point_Animation(cell_left(col), cell_top(row), value));
            return;
        }
    }
}

void Screen_Layout::start_round_animation(int round) {
    stop_slot(this, round_anim);
    round_anim.store(new Round_Animation(round));
}

void Screen_Layout::start_score_animation(int from, int to) {
    {
        std::lock_guard<std::mutex> guard(slot_hand_over);
        Score_Animation* score = score_anim.load();
        if (score != nullptr) {
            if (!score->EOL()) {
                score->set_new_new_score(to);
                return;
            }
            // A counter that has just finished would take the new target and never
            // show it: a new count starts instead, from the number on display.
            from = score->shown.load();
        }
    }
    stop_slot(this, score_anim);
    score_anim.store(new Score_Animation(from, to));
}

void Screen_Layout::start_score_disolve_animation() {
    stop_slot(this, disolve_anim);
    disolve_anim.store(new Score_Disolve_Animation());
}

void free_slots_quietly(Screen_Layout* screen) {
    for (auto& slot : screen->cell_anims) free_quietly(slot.exchange(nullptr));
    for (auto& slot : screen->drop_anims) free_quietly(slot.exchange(nullptr));
    if (Selector_Animation* selector = screen->selector_anim.exchange(nullptr))
        free_quietly(selector);
    free_quietly(screen->swap_anim.exchange(nullptr));
    free_quietly(screen->round_anim.exchange(nullptr));
    free_quietly(screen->score_anim.exchange(nullptr));
    free_quietly(screen->disolve_anim.exchange(nullptr));
    for (auto& slot : screen->point_anims) free_quietly(slot.exchange(nullptr));
}

void Screen_Layout::start_animator_engine() {
    if (thread_exists(this)) return;

    // No thread exists, so nothing else touches the slots: what the last thread left
    // behind is freed without drawing (it belongs to a game no longer shown).
    free_slots_quietly(this);

    animator_running.store(1);
    // The thread may not start its body before its id is in animator_thread: otherwise a
    // thread that ended at once would clear the handle before it was set.
    std::promise<void> handle_stored;
    std::future<void> go = handle_stored.get_future();
    try {
        std::thread animator([this, go = std::move(go)]() {
            go.wait();
            animator_tick(this);
        });
        animator_thread.store(animator.get_id());
        handle_stored.set_value();
        // Never joined: the thread ends on its own after clearing animator_thread, and
        // detaching lets its resources go when it does.
        animator.detach();
    } catch (const std::system_error&) {
        // No thread could be made: the animator stays stopped and the game stands still.
    }
}

void Screen_Layout::stop_animator_engine() {
    if (!thread_exists(this)) return;
    animator_running.store(0);
    do {
        SDL_Delay(slot_poll_ms);
    } while (thread_exists(this));
}

void Screen_Layout::pause_while_drop() {
    for (;;) {
        if (animator_running.load() == 0 || !thread_exists(this)) return;
        bool dropping = false;
        for (auto& slot : drop_anims) {
            if (slot.load() != nullptr) dropping = true;
        }
        if (!dropping) return;
        SDL_Delay(slot_poll_ms);
    }
}
