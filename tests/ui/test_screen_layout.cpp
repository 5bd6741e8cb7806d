// tests/ui/test_screen_layout.cpp: buttons, their pictures and the dispatch of presses
// and pointer motion on a screen, read back from the canvas. Main thread only.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <utility>
#include <vector>

#include "shell/display.h"
#include "shell/swap_game.h"
#include "support/test_game.h"
#include "ui/screen_button.h"
#include "ui/screen_layout.h"

namespace {

const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255},
    grey{128, 128, 128};

std::vector<int> presses;
std::vector<std::pair<int, bool>> hovers;
int loads = 0;

void record_press(int id) { presses.push_back(id); }
void record_hover(int id, bool entered) { hovers.push_back({id, entered}); }
void count_load() { loads++; }

// A 24-bit BMP of one colour whose left `white_columns` columns are pure white, so that
// the colours reach the game exactly as written.
std::string write_bmp(const std::string& name, int w, int h, Rgb c, int white_columns = 0) {
    static std::string dir = [] {
        char pattern[] = "/tmp/vorlix_ui_XXXXXX";
        return std::string(mkdtemp(pattern));
    }();
    SDL_Surface* s = SDL_CreateRGBSurface(0, w, h, 24, 0xff0000, 0x00ff00, 0x0000ff, 0);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, c.r, c.g, c.b));
    SDL_Rect left = {0, 0, static_cast<Uint16>(white_columns), static_cast<Uint16>(h)};
    if (white_columns > 0) SDL_FillRect(s, &left, SDL_MapRGB(s->format, 255, 255, 255));
    std::string path = dir + "/" + name;
    SDL_SaveBMP(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

class Screen : public ::testing::Test {
protected:
    void SetUp() override {
        game = test_game();
        screen = new Screen_Layout();
        fill_surface(game->canvas, grey);
        presses.clear();
        hovers.clear();
        loads = 0;
    }
    // Screens live for the whole run in the game; a test's own screen goes with it.
    void TearDown() override {
        for (int id = 0; id < screen->button_count; ++id) {
            Screen_Button* button = screen->get_button(id);
            SDL_FreeSurface(button->img_off);
            SDL_FreeSurface(button->img_over);
            delete button;
        }
        SDL_FreeSurface(screen->get_backround());
        delete screen;
    }
    Rgb at(int x, int y) { return seen_pixel_at(game->canvas, x, y); }

    Swap_Game* game = nullptr;
    Screen_Layout* screen = nullptr;
};

TEST_F(Screen, StartsEmpty) {
    EXPECT_EQ(screen->button_count, 0);
    EXPECT_EQ(screen->get_backround(), nullptr);
    EXPECT_EQ(screen->load_func, nullptr);
    EXPECT_EQ(screen->buttonpress_func, nullptr);
    EXPECT_EQ(screen->buttonover_func, nullptr);
    EXPECT_EQ(screen->energy_out_func, nullptr);
    EXPECT_EQ(screen->animator_thread.load(), std::thread::id());
    EXPECT_EQ(screen->animator_running.load(), 0);
    EXPECT_EQ(screen->swap_anim.load(), nullptr);
    EXPECT_EQ(screen->point_anims[max_point_anims - 1].load(), nullptr);
    EXPECT_EQ(screen->get_button(0), nullptr);
}

TEST_F(Screen, PressesMapFromTheDisplayOntoTheCanvas) {
    screen->set_buttonpress_func(record_press);
    screen->make_button(100, 260, nullptr, 0, 0);  // the single point (100, 260)
    screen->make_button(638, 517, nullptr, 0, 0);  // the single point (638, 517)
    screen->do_mousepress(50, 120);
    screen->do_mousepress(319, 239);
    screen->do_mousepress(51, 120);
    screen->do_mousepress(50, 121);
    EXPECT_EQ(presses, (std::vector<int>{0, 1}));
}

TEST_F(Screen, ButtonEdgesAreInside) {
    int id = screen->make_button(100, 100, nullptr, 35, 35);
    Screen_Button* b = screen->get_button(id);
    struct Case {
        int cx, cy;
        bool inside;
    };
    const Case cases[] = {
        {100, 100, true},  {135, 135, true}, {135, 100, true}, {100, 135, true},  {117, 117, true},
        {136, 100, false}, {100, 99, false}, {99, 100, false}, {100, 136, false}, {136, 136, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(b->within_boundary(c.cx, c.cy), c.inside) << c.cx << "," << c.cy;
}

TEST_F(Screen, PressesOnTheEdgesOfAButtonHitIt) {
    // Canvas rows 101 and 136 are the two edges and both are reachable from the display.
    screen->set_buttonpress_func(record_press);
    screen->make_button(100, 101, nullptr, 35, 35);
    struct Case {
        int x, y;  // display
        bool hit;
    };
    const Case cases[] = {
        {50, 47, true},   // canvas (100, 101)
        {67, 63, true},   // canvas (134, 136)
        {49, 47, false},  // canvas (98, 101)
        {68, 47, false},  // canvas (136, 101)
        {50, 46, false},  // canvas (100, 99)
        {50, 64, false},  // canvas (100, 138)
    };
    for (const Case& c : cases) {
        presses.clear();
        screen->do_mousepress(c.x, c.y);
        EXPECT_EQ(presses.size(), c.hit ? 1u : 0u) << c.x << "," << c.y;
    }
}

TEST_F(Screen, FirstActiveButtonUnderThePressWins) {
    screen->make_button(0, 0, nullptr, 200, 200);
    screen->make_button(0, 0, nullptr, 200, 200);
    screen->make_button(300, 300, nullptr, 10, 10);

    screen->do_mousepress(50, 50);  // no press callback: nothing to call
    EXPECT_TRUE(presses.empty());

    screen->set_buttonpress_func(record_press);
    screen->do_mousepress(50, 50);
    screen->get_button(0)->deactivate();
    screen->do_mousepress(50, 50);
    screen->get_button(1)->deactivate();
    screen->do_mousepress(50, 50);    // nobody left under the pointer
    screen->do_mousepress(152, 140);  // canvas (304, 303): button 2
    EXPECT_EQ(presses, (std::vector<int>{0, 1, 2}));
}

TEST_F(Screen, OffPictureSizesAButtonMadeWithoutSize) {
    const std::string path = write_bmp("off_60x40.bmp", 60, 40, blue);
    Screen_Button* sized = screen->get_button(screen->make_button(22, 263, path.c_str(), 0, 0));
    EXPECT_EQ(sized->w, 60);
    EXPECT_EQ(sized->h, 40);
    EXPECT_TRUE(sized->within_boundary(82, 303));
    EXPECT_FALSE(sized->within_boundary(83, 303));
    EXPECT_FALSE(sized->within_boundary(21, 263));

    Screen_Button* kept = screen->get_button(screen->make_button(0, 0, path.c_str(), 35, 0));
    EXPECT_EQ(kept->w, 35);
    EXPECT_EQ(kept->h, 40);

    Screen_Button* missing =
        screen->get_button(screen->make_button(5, 6, "graphics/buttons/none.bmp", 20, 30));
    EXPECT_EQ(missing->img_off, nullptr);
    EXPECT_EQ(missing->w, 20);
    EXPECT_EQ(missing->h, 30);
    Screen_Button* bare = screen->get_button(screen->make_button(5, 6, nullptr, 0, 0));
    EXPECT_TRUE(bare->within_boundary(5, 6));
    EXPECT_FALSE(bare->within_boundary(6, 6));

    // make_button draws nothing.
    EXPECT_EQ(at(22, 263), to_565(grey));
}

TEST_F(Screen, OverrideKeepsASizeWhereZeroIsGiven) {
    Screen_Button b;
    b.override_boundaries(1, 2, 30, 40);
    b.override_boundaries(7, 8, 0, 0);
    EXPECT_EQ(b.x, 7);
    EXPECT_EQ(b.y, 8);
    EXPECT_EQ(b.w, 30);
    EXPECT_EQ(b.h, 40);
}

TEST_F(Screen, TableOfButtonsRefusesTheHundredAndFirst) {
    for (int i = 0; i < max_buttons; i++) ASSERT_EQ(screen->make_button(i, 0, nullptr, 1, 1), i);
    Screen_Button* last = screen->get_button(max_buttons - 1);
    EXPECT_EQ(screen->make_button(0, 0, nullptr, 1, 1), -1);
    EXPECT_EQ(screen->button_count, max_buttons);
    EXPECT_EQ(screen->get_button(max_buttons - 1), last);
    EXPECT_EQ(screen->get_button(max_buttons), nullptr);
    EXPECT_EQ(screen->get_button(-1), nullptr);
}

TEST_F(Screen, WhiteOfAButtonPictureIsTransparent) {
    const std::string off = write_bmp("off_keyed.bmp", 20, 10, red, 10);
    Screen_Button* b = screen->get_button(screen->make_button(200, 100, off.c_str(), 0, 0));
    b->activate();
    EXPECT_EQ(at(205, 105), to_565(grey));
    EXPECT_EQ(at(215, 105), to_565(red));
    EXPECT_EQ(pixel_at(game->video_surface, 107, 50), to_565(red)) << "activate flips";
}

TEST_F(Screen, HoverTestReportsEnteringAndLeavingWithOrWithoutPictures) {
    Screen_Button plain;
    plain.override_boundaries(10, 10, 5, 5);
    struct Step {
        int cx, cy, result, hover;
    };
    const Step steps[] = {
        {0, 0, 0, 0}, {12, 12, 2, 1}, {15, 15, 0, 1}, {16, 15, 1, 0}, {30, 30, 0, 0}};
    for (const Step& s : steps) {
        EXPECT_EQ(plain.test_for_draw(s.cx, s.cy), s.result) << s.cx << "," << s.cy;
        EXPECT_EQ(plain.hover, s.hover);
    }
    EXPECT_EQ(at(12, 12), to_565(grey));
}

TEST_F(Screen, WithoutHoverCallbackEveryButtonFollowsThePointer) {
    const std::string off = write_bmp("follow_off.bmp", 40, 40, red);
    const std::string over = write_bmp("follow_over.bmp", 40, 40, green);
    for (int x : {0, 100, 200}) {
        Screen_Button* b = screen->get_button(screen->make_button(x, 0, off.c_str(), 0, 0));
        b->load_mouse_over_img(over.c_str());
    }
    screen->do_mousemovement(10, 10);  // canvas (20, 21): into button 0
    EXPECT_EQ(at(1, 1), to_565(green));
    EXPECT_EQ(at(201, 1), to_565(grey));

    screen->do_mousemovement(110, 10);  // canvas (220, 21): from button 0 into button 2
    EXPECT_EQ(at(1, 1), to_565(red));
    EXPECT_EQ(at(201, 1), to_565(green));
    EXPECT_EQ(at(101, 1), to_565(grey));
    EXPECT_EQ(screen->get_button(0)->hover, 0);
    EXPECT_EQ(screen->get_button(2)->hover, 1);
    EXPECT_EQ(pixel_at(game->video_surface, 101, 1), to_565(green));

    // An inactive button takes no hover test and keeps its flag.
    screen->get_button(2)->deactivate();
    screen->do_mousemovement(300, 200);
    EXPECT_EQ(screen->get_button(2)->hover, 1);
    EXPECT_EQ(at(201, 1), to_565(green));

    // Activating it again clears the flag and draws its off picture at once.
    screen->get_button(2)->activate();
    EXPECT_EQ(screen->get_button(2)->hover, 0);
    EXPECT_EQ(at(201, 1), to_565(red));
}

TEST_F(Screen, WithHoverCallbackOneChangePerMotion) {
    screen->set_buttonover_func(record_hover);
    for (int i = 0; i < 6; i++) screen->make_button(100 * i, 0, nullptr, 40, 40);
    screen->get_button(4)->deactivate();

    screen->do_mousemovement(155, 10);  // canvas (310, 21): into 3
    screen->do_mousemovement(255, 10);  // canvas (510, 21): out of 3, into 5
    screen->do_mousemovement(255, 11);  // still in 5: now reported
    screen->do_mousemovement(255, 12);  // nothing changes
    screen->do_mousemovement(205, 10);  // canvas (410, 21): inactive 4 is not tested
    EXPECT_EQ(hovers,
              (std::vector<std::pair<int, bool>>{{3, true}, {3, false}, {5, true}, {5, false}}));
    EXPECT_EQ(screen->get_button(4)->hover, 0);
}

// The game screen's shape: two control buttons with pictures, stacked, then cells without.
// Every picture follows the pointer, while the callback hears one change a motion and a
// cell entered after another change is reported at the next motion.
TEST_F(Screen, WithHoverCallbackPicturesStillFollowEveryMotion) {
    const std::string off = write_bmp("lit_off.bmp", 40, 40, red);
    const std::string over = write_bmp("lit_over.bmp", 40, 40, green);
    screen->set_buttonover_func(record_hover);
    for (int y : {0, 100}) {
        Screen_Button* b = screen->get_button(screen->make_button(0, y, off.c_str(), 0, 0));
        b->load_mouse_over_img(over.c_str());
    }
    screen->make_button(200, 0, nullptr, 40, 40);
    screen->make_button(300, 0, nullptr, 40, 40);

    using Hover = std::pair<int, bool>;
    struct Step {
        int x, y;  // display
        Rgb top, bottom;
        std::vector<Hover> heard;
    };
    const Step steps[] = {
        {10, 50, grey, green, {{1, true}}},  // onto the lower button
        {10, 10, green, red, {{0, true}}},   // straight up: the lower one goes out
        {110, 10, red, red, {{0, false}}},   // onto a cell: its entry waits
        {111, 10, red, red, {{2, true}}},    // reported now
        {160, 10, red, red, {{2, false}}},   // from one cell straight into the next
        {161, 10, red, red, {{3, true}}},
        {10, 50, red, green, {{1, true}}},  // back onto the lower button: the cell waits
        {11, 50, red, green, {{3, false}}},
    };
    for (const Step& s : steps) {
        hovers.clear();
        screen->do_mousemovement(s.x, s.y);
        EXPECT_EQ(at(1, 1), to_565(s.top)) << s.x << "," << s.y;
        EXPECT_EQ(at(1, 101), to_565(s.bottom)) << s.x << "," << s.y;
        EXPECT_EQ(hovers, s.heard) << s.x << "," << s.y;
    }
}

TEST_F(Screen, ShowDrawsTheBackroundThenRunsTheLoadCallback) {
    screen->set_load_func(count_load);
    screen->show();  // no background: only the callback
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(at(320, 260), to_565(grey));

    screen->load_backround(
        write_bmp("backround.bmp", canvas_width, canvas_height, blue, 1).c_str());
    ASSERT_NE(screen->get_backround(), nullptr);
    screen->show();
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(at(320, 260), to_565(blue));
    EXPECT_EQ(at(0, 0), to_565(white)) << "backgrounds have no transparent colour";
    EXPECT_EQ(pixel_at(game->video_surface, 160, 120), to_565(blue));
}

TEST_F(Screen, HoverSurvivesShowingTheScreenAgain) {
    screen->set_buttonover_func(record_hover);
    screen->make_button(0, 0, nullptr, 40, 40);
    screen->do_mousemovement(5, 5);
    screen->show();
    screen->do_mousemovement(200, 200);
    EXPECT_EQ(hovers, (std::vector<std::pair<int, bool>>{{0, true}, {0, false}}));
}

}  // namespace
