// tests/anim/test_board_animations.cpp: blink lists, falling columns, the selector and swaps,
// stepped one tick at a time and read back from the canvas.
// Threads: the test's own, standing in for the animator.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

#include <unistd.h>

#include "anim_fixture.h"

namespace {

constexpr Rgb blink_colours[] = {{16, 16, 16}, {248, 64, 0}, {0, 128, 64}, {128, 0, 128}};

// --- Normal_Animation -------------------------------------------------------------------

TEST_F(Anim_Test, BlinkListShowsEntriesOneToThreeThenTheFaceItBeganOn) {
    // Entry 1 is smaller than a face, so its centring shows.
    SDL_Surface* frames[frame_slots_per_kind] = {
        picture(35, 35, blink_colours[0]), picture(21, 21, blink_colours[1]),
        picture(35, 35, blink_colours[2]), picture(35, 35, blink_colours[3])};
    const int col = 2, row = 3;
    const int cx = cell_centre_x(col), cy = cell_centre_y(row);  // (322, 218)
    screen->start_animation(cell_index(col, row), frames);

    ASSERT_TRUE(tick());
    // Probed where the display shows the canvas: the game's blits set no other pixel.
    const int top = first_seen_row(cy - 10), bottom = last_seen_row(cy + 10);
    EXPECT_EQ(at(first_seen_column(cx - 10), top), to_565(blink_colours[1]));
    EXPECT_EQ(at(last_seen_column(cx - 11), top), to_565(stale_colour));
    EXPECT_EQ(at(last_seen_column(cx + 10), bottom), to_565(blink_colours[1]));
    EXPECT_EQ(at(first_seen_column(cx + 11), bottom), to_565(stale_colour));
    tick();
    const int face_left = first_seen_column(cx - 17), face_top = first_seen_row(cy - 17);
    EXPECT_EQ(at(face_left, face_top), to_565(blink_colours[2]));
    tick();
    EXPECT_EQ(at(face_left, face_top), to_565(blink_colours[3]));
    EXPECT_FALSE(screen->cell_anims[cell_index(col, row)].load()->EOL());

    // The step that takes the terminator puts back the still face the list began on (the
    // last frame of a list is not the still face), even though a move has meanwhile put
    // another kind there: the move's own swap or drop draws that one.
    const int began_on = board[cell_index(col, row)];
    board[cell_index(col, row)] = 6;
    ASSERT_NE(began_on, 6);
    tick();
    ASSERT_NE(screen->cell_anims[cell_index(col, row)].load(), nullptr);
    EXPECT_TRUE(screen->cell_anims[cell_index(col, row)].load()->EOL());
    EXPECT_EQ(at(face_left, face_top), to_565(face_colours[began_on]));
    EXPECT_EQ(at(last_seen_column(cx + 17), last_seen_row(cy + 17)), to_565(face_colours[began_on]));
    EXPECT_EQ(at(cx - 18, cy), to_565(stale_colour));  // the cell's square only
    EXPECT_EQ(at(cx, cy + 18), to_565(stale_colour));
    tick();
    EXPECT_EQ(screen->cell_anims[cell_index(col, row)].load(), nullptr);
    EXPECT_EQ(at(cx, cy), to_565(face_colours[began_on]));
}

TEST_F(Anim_Test, ShortBlinkListsShowThePlainFaceAndEndAfterOneStep) {
    for (int pictures_in_list : {1, 0}) {
        SCOPED_TRACE(pictures_in_list);
        // A whole kind's block of slots, as the face sets hold them.
        SDL_Surface* frames[frame_slots_per_kind] = {};
        if (pictures_in_list == 1) frames[0] = picture(35, 35, blink_colours[0]);
        const int index = cell_index(1, 1);
        paint(cell_left(1), cell_top(1), 35, 35, stale_colour);
        screen->start_animation(index, frames);
        tick();
        EXPECT_TRUE(screen->cell_anims[index].load()->EOL());
        EXPECT_EQ(at(cell_centre_x(1), cell_centre_y(1)), to_565(face_colours[board[index]]));
        tick();
        EXPECT_EQ(screen->cell_anims[index].load(), nullptr);
    }
}

// --- Drop_Animation ---------------------------------------------------------------------

TEST_F(Anim_Test, WholeNewColumnStartsAboveTheBoardInRandOrderAndLandsRowZeroLast) {
    const int col = 4;
    std::srand(1234);
    int expected[board_size];
    expected[7] = 60 - std::rand() % 50;
    for (int r = 6; r >= 0; r--) expected[r] = expected[r + 1] - 48 - std::rand() % 200;

    std::srand(1234);
    screen->start_drop_row_animation(col, 7, -1);
    Drop_Animation* drop = screen->drop_anims[col].load();
    ASSERT_NE(drop, nullptr);
    for (int r = 0; r < board_size; r++) EXPECT_EQ(drop->current_y[r], expected[r]) << r;
    EXPECT_GE(drop->current_y[7], 11);
    EXPECT_LE(drop->current_y[7], 60);

    dropcover = picture(245, 58, Rgb{8, 8, 8});
    int landed_on[board_size] = {};
    int ticks = 0;
    while (screen->drop_anims[col].load() != nullptr && ticks < 200) {
        ASSERT_TRUE(tick());
        ticks++;
        if (screen->drop_anims[col].load() == nullptr) break;
        for (int r = 0; r < board_size; r++) {
            if (landed_on[r] == 0 && drop->current_y[r] == cell_top(r)) landed_on[r] = ticks;
        }
    }
    ASSERT_EQ(screen->drop_anims[col].load(), nullptr);
    for (int r = 1; r < board_size; r++) EXPECT_LE(landed_on[r], landed_on[0]) << r;
    for (int r = 0; r < board_size; r++) {
        EXPECT_EQ(at(cell_left(col) + 17, cell_top(r) + 17),
                  to_565(face_colours[board[cell_index(col, r)]]))
            << r;
    }
    EXPECT_EQ(at(210, 5), to_565(Rgb{8, 8, 8}));  // the cover hides what is above the board
}

TEST_F(Anim_Test, DropOfThreeRowsLandsAfterFourStepsAndRedrawsOnlyItsStrip) {
    const int col = 3;
    // Rows 6 and 7 lie below the strip: marked, they must stay as they are.
    paint(cell_left(col), cell_top(6), 35, 35 + 47, Rgb{0, 64, 248});
    std::srand(99);
    screen->start_drop_row_animation(col, 5, 2);
    Drop_Animation* drop = screen->drop_anims[col].load();
    ASSERT_NE(drop, nullptr);
    for (int r = 3; r <= 5; r++) EXPECT_EQ(drop->current_y[r], cell_top(r - 3)) << r;
    EXPECT_GE(drop->current_y[3] - drop->current_y[2], 48);
    EXPECT_LE(drop->current_y[3] - drop->current_y[2], 247);

    const int kind5 = board[cell_index(col, 5)];
    for (int step = 1; step <= 3; step++) {
        tick();
        EXPECT_EQ(drop->current_y[5], cell_top(2) + 40 * step);
    }
    EXPECT_EQ(at(cell_left(col) + 17, cell_top(5) + 34), to_565(backround_colour));
    // The faces are read from the board at every step: a cascade's change shows at once.
    ASSERT_NE(kind5, 7);
    board[cell_index(col, 5)] = 7;
    tick();
    EXPECT_EQ(drop->current_y[5], cell_top(5));
    EXPECT_EQ(at(cell_left(col) + 17, cell_top(5) + 34), to_565(face_colours[7]));

    EXPECT_EQ(at(cell_left(col), cell_top(5) + 35), to_565(stale_colour));
    EXPECT_EQ(at(first_seen_column(cell_left(col)), first_seen_row(cell_top(6))),
              to_565(Rgb{0, 64, 248}));
    EXPECT_EQ(at(last_seen_column(cell_left(col) + 34), last_seen_row(cell_top(7) + 34)),
              to_565(Rgb{0, 64, 248}));
    EXPECT_EQ(at(cell_left(col) + 35, 10), to_565(stale_colour));  // right of the strip
    EXPECT_EQ(at(cell_left(col) - 1, 10), to_565(stale_colour));   // left of it
}

// --- Selector_Animation -----------------------------------------------------------------

TEST_F(Anim_Test, SelectorPulsesAndIsWipedAroundTheFaceWhenStopped) {
    // A 3 px frame with a colour-keyed middle, like the game's picture.
    const Rgb frame{248, 128, 0};
    game_selector = picture(selector_width, selector_height, frame);
    paint_on(game_selector, 3, 3, selector_width - 6, selector_height - 6, Rgb{255, 255, 255});
    SDL_SetColorKey(game_selector, SDL_SRCCOLORKEY,
                    SDL_MapRGB(game_selector->format, 255, 255, 255));
    const int col = 5, row = 6;
    const int left = cell_left(col) - 5, top = cell_top(row) - 5;
    paint(cell_left(col), cell_top(row), 35, 35, face_colours[2]);  // the face on the canvas

    screen->start_selector_animation(cell_index(col, row));
    const struct {
        int step;
        int alpha;
    } pulse[] = {{1, 50}, {2, 66}, {16, 204}, {31, 50}};
    int steps = 0;
    for (const auto& expected : pulse) {
        while (steps < expected.step) {
            tick();
            steps++;
        }
        EXPECT_EQ(game_selector->format->alpha, expected.alpha) << expected.step;
    }
    EXPECT_FALSE(at(left, top) == to_565(backround_colour));
    EXPECT_FALSE(at(left, top) == to_565(frame));

    mark_display();
    screen->stop_selector_animation();
    EXPECT_NE(screen->selector_anim.load(), nullptr);  // no wait: removed by the next tick
    tick();
    EXPECT_TRUE(flipped());
    EXPECT_EQ(screen->selector_anim.load(), nullptr);
    // The frame goes back to the background; the hole over the face is left alone.
    // Each probe is taken at the seen pixel on its side of the edge it looks at (+1: the
    // first at or after it, -1: the last at or before it).
    const struct {
        int x, y, x_side, y_side;
        Rgb colour;
    } after_wipe[] = {
        {0, 0, 1, 1, backround_colour},    {48, 46, -1, -1, backround_colour},
        {4, 10, -1, 1, backround_colour},  {44, 10, 1, 1, backround_colour},
        {10, 42, 1, 1, backround_colour},  {43, 10, -1, 1, stale_colour},
        {10, 40, 1, 1, stale_colour},      {5, 5, 1, 1, face_colours[2]},
        {39, 39, -1, -1, face_colours[2]},
    };
    for (const auto& p : after_wipe) {
        const int x = p.x_side > 0 ? first_seen_column(left + p.x) : last_seen_column(left + p.x);
        const int y = p.y_side > 0 ? first_seen_row(top + p.y) : last_seen_row(top + p.y);
        // The two rows under the face may both be ones the display leaves out.
        if (p.colour == stale_colour && y > top + 41) continue;
        EXPECT_EQ(at(x, y), to_565(p.colour)) << p.x << "," << p.y;
    }
}

// --- Swap_Animation ---------------------------------------------------------------------

// Two long silent clips standing in for the game's, so that a restart is seen: a clip
// that has been played sits away from its end for seconds.
class Swap_Test : public Anim_Test {
protected:
    static void SetUpTestSuite() {
        Swap_Game* game = test_game();
        // Per process: test programs run side by side and must not read each other's file.
        const std::string path =
            testing::TempDir() + "vorlix_anim_clip_" + std::to_string(getpid()) + ".wav";
        const unsigned bytes = 44100 * 4 * 5;
        std::vector<char> wav(44 + bytes, 0);
        auto put = [&](int at, unsigned v, int n) {
            for (int i = 0; i < n; i++) wav[at + i] = static_cast<char>(v >> (8 * i));
        };
        std::memcpy(&wav[0], "RIFF", 4);
        put(4, 36 + bytes, 4);
        std::memcpy(&wav[8], "WAVEfmt ", 8);
        put(16, 16, 4);
        put(20, 1, 2);
        put(22, 2, 2);
        put(24, 44100, 4);
        put(28, 44100 * 4, 4);
        put(32, 4, 2);
        put(34, 16, 2);
        std::memcpy(&wav[36], "data", 4);
        put(40, bytes, 4);
        std::ofstream(path, std::ios::binary).write(wav.data(), static_cast<long>(wav.size()));
        sound_goodchoice = game->make_sound(path.c_str());
        sound_badchoice = game->make_sound(path.c_str());
        std::remove(path.c_str());
    }

    void SetUp() override {
        Anim_Test::SetUp();
        ASSERT_GT(game->sounds[sound_goodchoice].length, 0u);
        ASSERT_EQ(game->sounds[sound_badchoice].length, game->sounds[sound_goodchoice].length);
        sounds_on = 1;
        silence(sound_goodchoice);
        silence(sound_badchoice);
    }

    void silence(int id) {
        SDL_LockAudio();
        game->sounds[id].position = game->sounds[id].length;
        game->sounds[id].fade_frames_left = 0;  // no restart still to come
        SDL_UnlockAudio();
    }

    bool played(int id) {
        SDL_LockAudio();
        const bool restarted = game->sounds[id].position != game->sounds[id].length;
        SDL_UnlockAudio();
        return restarted;
    }
};

TEST_F(Swap_Test, GoodHorizontalSwapExchangesFacesOnTickFiveWithTheGoodClip) {
    const int ca = 2, cb = 3, row = 4;
    const int kind_from_a = 1, kind_from_b = 4;
    // The caller has already exchanged the two cells.
    board[cell_index(ca, row)] = kind_from_b;
    board[cell_index(cb, row)] = kind_from_a;
    paint(cell_left(ca) - 1, cell_top(row), 1, 35, stale_colour);
    screen->start_swap_animation(ca, row, cb, row, true);

    const int offsets[] = {0, 15, 30, 45, 50};
    for (int t = 1; t <= 5; t++) {
        SCOPED_TRACE(t);
        EXPECT_EQ(played(sound_goodchoice), t > 4);
        tick();
        // Face b is drawn last and may cover one side of face a: probe a's far side.
        const int off = offsets[t - 1];
        const int ax = cell_left(ca) + off + (off < 25 ? 0 : 34);
        const int bx = cell_left(cb) - off;
        const int top = first_seen_row(cell_top(row)), bottom = last_seen_row(cell_top(row) + 34);
        EXPECT_EQ(at(off < 25 ? first_seen_column(ax) : last_seen_column(ax), top),
                  to_565(face_colours[kind_from_a]));
        EXPECT_EQ(at(last_seen_column(bx + 34), bottom), to_565(face_colours[kind_from_b]));
        if (t > 1 && t < 5) {
            EXPECT_EQ(at(first_seen_column(cell_left(ca)), top), to_565(backround_colour));
        }
        EXPECT_EQ(screen->swap_anim.load()->EOL() != 0, t == 5);
    }
    EXPECT_TRUE(played(sound_goodchoice));
    EXPECT_FALSE(played(sound_badchoice));
    EXPECT_EQ(at(cell_left(ca) - 1, cell_top(row)), to_565(stale_colour));  // outside the area
    tick();
    EXPECT_EQ(screen->swap_anim.load(), nullptr);
}

TEST_F(Swap_Test, BadVerticalSwapGoesHomeSadWithTheBadClip) {
    const int col = 6, ra = 2, rb = 3;
    const int kind_from_a = 0, kind_from_b = 3;
    board[cell_index(col, ra)] = kind_from_b;
    board[cell_index(col, rb)] = kind_from_a;
    const struct {
        int sad_pictures;
        int entry_on_tick[4];  // sad entry shown on ticks 5..8
    } lists[] = {{4, {0, 1, 2, 3}}, {2, {0, 1, 1, 1}}};
    for (const auto& list : lists) {
        SCOPED_TRACE(list.sad_pictures);
        for (int kind : {kind_from_a, kind_from_b}) {
            for (int e = 0; e < frame_slots_per_kind; e++) {
                game_face_sad[kind * frame_slots_per_kind + e] =
                    e < list.sad_pictures ? picture(35, 35, sad_colour(kind, e)) : nullptr;
            }
        }
        silence(sound_badchoice);
        screen->start_swap_animation(col, ra, col, rb, false);
        // Distance of face a from its own cell, drawn on each tick.
        const int offsets[] = {0, 15, 30, 45, 47, 32, 17, 2, 0};
        for (int t = 1; t <= 9; t++) {
            SCOPED_TRACE(t);
            EXPECT_EQ(played(sound_badchoice), t > 4);
            tick();
            const int off = offsets[t - 1];
            const int ay = cell_top(ra) + off + (off < 24 ? 0 : 34);
            const int by = cell_top(rb) - off;
            Rgb a = face_colours[kind_from_a], b = face_colours[kind_from_b];
            if (t >= 5 && t <= 8) {
                a = sad_colour(kind_from_a, list.entry_on_tick[t - 5]);
                b = sad_colour(kind_from_b, list.entry_on_tick[t - 5]);
            }
            const int x = last_seen_column(cell_left(col) + 17);
            EXPECT_EQ(at(x, off < 24 ? first_seen_row(ay) : last_seen_row(ay)), to_565(a));
            EXPECT_EQ(at(x, last_seen_row(by + 34)), to_565(b));
            EXPECT_EQ(screen->swap_anim.load()->EOL() != 0, t == 9);
        }
        EXPECT_FALSE(played(sound_goodchoice));
        tick();
        EXPECT_EQ(screen->swap_anim.load(), nullptr);
        // Both faces are home, and the area between them is background again.
        EXPECT_EQ(at(cell_left(col) + 17, cell_top(ra) + 34), to_565(face_colours[kind_from_a]));
        EXPECT_EQ(at(cell_left(col) + 17, cell_top(rb)), to_565(face_colours[kind_from_b]));
        EXPECT_EQ(at(cell_left(col) + 17, cell_top(ra) + 40), to_565(backround_colour));
    }
}

void exchange(int cell1, int cell2) { board[cell1] = board[cell2].exchange(board[cell1]); }

// A new move replaces a swap wherever it stands: half-way, or going home sad. Before it
// goes, the swap shows its end, the two faces at rest as the board holds them, and flips.
TEST_F(Swap_Test, SwapStoppedBeforeItsEndShowsItsEndBeforeItGoes) {
    struct Case {
        bool good;
        bool vertical;
        int ticks_before_stop;  // steps drawn before the stop
    };
    std::vector<Case> cases;
    for (int t = 0; t <= 8; t++) cases.push_back({false, t % 2 == 0, t});
    for (int t = 0; t <= 4; t++) cases.push_back({true, t % 2 == 1, t});
    const int kind_from_a = 2, kind_from_b = 5;
    for (int kind : {kind_from_a, kind_from_b}) {
        for (int e = 0; e < 4; e++)
            game_face_sad[kind * frame_slots_per_kind + e] = picture(35, 35, sad_colour(kind, e));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.good ? "good " : "bad ") << (c.vertical ? "vertical" : "horizontal")
                     << ", stopped after " << c.ticks_before_stop << " ticks");
        const int ca = 3, ra = 3;
        const int cb = c.vertical ? ca : ca + 1, rb = c.vertical ? ra + 1 : ra;
        fill_surface(canvas, stale_colour);
        board[cell_index(ca, ra)] = kind_from_a;
        board[cell_index(cb, rb)] = kind_from_b;

        // As the game leaves the board: exchanged after a good swap, as before after a bad one.
        SDL_Surface* expected = copy_of_canvas();
        const Swap_Animation probe(ca, ra, cb, rb, c.good);
        paint_on(expected, probe.dirty_rect.x, probe.dirty_rect.y, probe.dirty_rect.w,
                 probe.dirty_rect.h, backround_colour);
        paint_on(expected, cell_left(ca), cell_top(ra), 35, 35,
                 face_colours[c.good ? kind_from_b : kind_from_a]);
        paint_on(expected, cell_left(cb), cell_top(rb), 35, 35,
                 face_colours[c.good ? kind_from_a : kind_from_b]);

        // The caller exchanges the cells before the swap starts.
        exchange(cell_index(ca, ra), cell_index(cb, rb));
        screen->start_swap_animation(ca, ra, cb, rb, c.good);
        if (!c.good) exchange(cell_index(ca, ra), cell_index(cb, rb));
        for (int t = 0; t < c.ticks_before_stop; t++) tick();
        ASSERT_FALSE(screen->swap_anim.load()->EOL());

        screen->swap_anim.load()->discontinue();
        mark_display();
        tick();
        EXPECT_EQ(screen->swap_anim.load(), nullptr);
        EXPECT_TRUE(same_pixels(canvas, expected));
        EXPECT_TRUE(display_shows(expected));
    }
}

// The animator asks a swap whether it has finished; a discontinue() from the main thread can
// land right after that look. The link wraps Swap_Animation::EOL so that a test can make it
// land there, every time.
int discontinue_after_looks = -1;  // looks still to pass before the stop; -1 = never

}  // namespace

// The wrapped symbol is spelled out in the link options (tests/CMakeLists.txt): a rename
// or a new signature must not leave the seam wrapping nothing. Another name or signature
// fails here; a symbol that is gone fails the link, as __real_ then names nothing.
static_assert(std::is_same_v<decltype(&Swap_Animation::EOL), int (Swap_Animation::*)()>,
              "the link wraps _ZN14Swap_Animation3EOLEv: spell the new name there and here");
extern "C" int __real__ZN14Swap_Animation3EOLEv(Swap_Animation* swap);

extern "C" int __wrap__ZN14Swap_Animation3EOLEv(Swap_Animation* swap) {
    const int finished = __real__ZN14Swap_Animation3EOLEv(swap);
    if (discontinue_after_looks >= 0 && discontinue_after_looks-- == 0) swap->discontinue();
    return finished;
}

namespace {

TEST_F(Swap_Test, SwapStoppedRightAfterTheTicksLookStillShowsItsEnd) {
    const int ca = 4, cb = 5, row = 2;
    const int kind_from_a = 1, kind_from_b = 3;
    board[cell_index(ca, row)] = kind_from_b;
    board[cell_index(cb, row)] = kind_from_a;
    SDL_Surface* expected = copy_of_canvas();
    paint_on(expected, cell_left(ca), cell_top(row), 85, 35, backround_colour);
    paint_on(expected, cell_left(ca), cell_top(row), 35, 35, face_colours[kind_from_b]);
    paint_on(expected, cell_left(cb), cell_top(row), 35, 35, face_colours[kind_from_a]);

    screen->start_swap_animation(ca, row, cb, row, true);
    tick();
    tick();  // half-way
    discontinue_after_looks = 0;
    tick();
    // The tick's look went through the wrapper (not a call the compiler kept inside).
    ASSERT_EQ(discontinue_after_looks, -1) << "the animator's look at the swap was not wrapped";
    tick();
    EXPECT_EQ(screen->swap_anim.load(), nullptr);
    EXPECT_TRUE(same_pixels(canvas, expected));
}

TEST_F(Swap_Test, SwapCoversExactlyItsTwoCells) {
    Swap_Animation swap(3, 3, 3, 4, true);
    for (int i = 0; i < board_cells; i++) {
        EXPECT_EQ(swap.is_swapping_index(i), i == cell_index(3, 3) || i == cell_index(3, 4)) << i;
    }
}

}  // namespace
