// tests/frontend/test_face_sets.cpp: face counting, composed frames, the main template's
// place, table capacities and the round banner, against small fixture directories.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "assets/loading.h"
#include "assets/pictures.h"
#include "fixture_files.h"
#include "frontend/face_sets.h"
#include "frontend/globals.h"
#include "game/globals.h"
#include "support/test_game.h"

namespace {

// Checks how face pictures, blink and hint templates and round banners get from numbered files
// into the game's global tables. The tests write small bitmaps into a temporary directory, call
// the loaders with relative paths, then read single pixels back. Inks are placed so that one pixel
// tells which layer ended on top. The fixture swaps the global tables out before a test and back
// afterwards, so the loaders must run between its SetUp and TearDown.
constexpr Rgb white{255, 255, 255};
constexpr Rgb black{0, 0, 0};
constexpr Rgb blink_ink{0, 0, 255};
constexpr Rgb main_ink{255, 0, 255};

// Red rises by 8 per kind, one step of a 5-bit channel, so neighbouring kinds still differ after
// conversion to 565. Kind 0 gives 40 and kind 24, the highest written here, gives 232, which stays
// within a byte.
Rgb face_colour(int kind) { return Rgb{8 * kind + 40, 200, 64}; }

std::string numbered(const char* pattern, int n) {
    char path[128];
    std::snprintf(path, sizeof path, pattern, n);
    return path;
}

// Face k: its own colour, white at (0, 0) and (1, 0).
void write_faces(const std::vector<int>& numbers) {
    for (int k : numbers)
        write_bmp(numbered("graphics/faces/face%d.bmp", k), 35, 35, face_colour(k),
                  {{0, 0, white}, {1, 0, white}});
}

// Blink template i: white but for its ink at (10 + i, 10) and (1, 0).
void write_blink_templates(int count) {
    // The ink moves one column per template: template 0 marks (10, 10) and template 1 marks (11,
    // 10), so a frame built from the wrong template shows up. The shared ink at (1, 0) lies over a
    // white pixel of the face.
    for (int i = 0; i < count; i++)
        write_bmp(numbered("graphics/faces/blink_template%d.bmp", i), 35, 35, white,
                  {{10 + i, 10, blink_ink}, {1, 0, blink_ink}});
}

void write_main_template() {
    write_bmp("graphics/faces/main_template.bmp", 35, 35, white, {{20, 20, main_ink}});
}

// Every face global starts empty for each test and is put back afterwards, so the start-up
// state that other frontend tests rely on survives these.
class Face_Sets : public ::testing::Test {
protected:
    void SetUp() override {
        test_game();
        // The pointers are saved before clear_tables wipes them; the surfaces themselves stay
        // allocated and are not copied.
        std::copy(std::begin(game_face), std::end(game_face), saved_face);
        std::copy(std::begin(game_face_blink), std::end(game_face_blink), saved_blink);
        std::copy(std::begin(game_face_hint), std::end(game_face_hint), saved_hint);
        std::copy(std::begin(game_round_img), std::end(game_round_img), saved_round);
        saved_face_max = face_max;
        saved_template = face_template;
        clear_tables();
        face_max = 0;
        face_template = nullptr;
    }

    void TearDown() override {
        // Frees what the test loaded while the tables still point to it. Copying the saved
        // pointers back first would free the start-up pictures instead. Empty slots are harmless,
        // since SDL_FreeSurface ignores null.
        for (SDL_Surface* s : game_face) SDL_FreeSurface(s);
        for (SDL_Surface* s : game_face_blink) SDL_FreeSurface(s);
        for (SDL_Surface* s : game_face_hint) SDL_FreeSurface(s);
        for (SDL_Surface* s : game_round_img) SDL_FreeSurface(s);
        SDL_FreeSurface(face_template);
        std::copy(std::begin(saved_face), std::end(saved_face), game_face);
        std::copy(std::begin(saved_blink), std::end(saved_blink), game_face_blink);
        std::copy(std::begin(saved_hint), std::end(saved_hint), game_face_hint);
        std::copy(std::begin(saved_round), std::end(saved_round), game_round_img);
        face_max = saved_face_max;
        face_template = saved_template;
    }

    static void clear_tables() {
        std::fill(std::begin(game_face), std::end(game_face), nullptr);
        std::fill(std::begin(game_face_blink), std::end(game_face_blink), nullptr);
        std::fill(std::begin(game_face_hint), std::end(game_face_hint), nullptr);
        std::fill(std::begin(game_round_img), std::end(game_round_img), nullptr);
    }

    // What a picture shows where it is drawn over blue: its colour key lets the blue through.
    static Rgb shown_over_blue(SDL_Surface* picture, int x, int y) {
        // The blue base is what a caller sees wherever the picture is transparent, so a keyed
        // pixel comes back as blue and a drawn one as its own colour.
        SDL_Surface* under = make_solid_picture(picture->w, picture->h, Rgb{0, 0, 255});
        SDL_BlitSurface(picture, nullptr, under, nullptr);
        const Rgb shown = pixel_at(under, x, y);
        SDL_FreeSurface(under);
        return shown;
    }

    // Built before SetUp and destroyed after TearDown, so the whole test body works inside the
    // temporary directory.
    Fixture_Directory dir;

private:
    SDL_Surface* saved_face[max_face_kinds];
    SDL_Surface* saved_blink[max_face_kinds * frame_slots_per_kind];
    SDL_Surface* saved_hint[max_face_kinds * frame_slots_per_kind];
    SDL_Surface* saved_round[round_img_slots];
    int saved_face_max = 0;
    SDL_Surface* saved_template = nullptr;
};

// The three cases cover an unbroken run, a gap and a missing face 0. The count must also be set
// afresh on each load: the last case expects 0 although the one before it left 2.
TEST_F(Face_Sets, FacesAreCountedUpToTheFirstMissingNumber) {
    struct Case {
        std::vector<int> files;
        int kinds;
    };
    const Case cases[] = {
        {{0, 1, 2, 3, 4, 5, 6}, 7},
        {{0, 1, 3}, 2},  // face3 lies past the gap and is never read
        {{1, 2}, 0},
    };
    for (const Case& c : cases) {
        // A new directory per case keeps earlier files out. Otherwise face2 from the first case
        // would close the gap in the second.
        Fixture_Directory inner;
        write_faces(c.files);
        load_faces();
        EXPECT_EQ(face_max, c.kinds);
        for (int k = 0; k < max_face_kinds; k++) {
            EXPECT_EQ(game_face[k] != nullptr, k < c.kinds) << "slot " << k;
            // The slot is emptied as well as freed, so the next case cannot mistake an old pointer
            // for a loaded face and TearDown does not free it twice.
            SDL_FreeSurface(game_face[k]);
            game_face[k] = nullptr;
        }
    }
}

TEST_F(Face_Sets, EveryKindGetsOneFramePerTemplateThenANull) {
    write_faces({0, 1, 2, 3, 4, 5, 6});
    write_blink_templates(4);
    load_faces();
    make_frame_set("graphics/faces/blink_template%d.bmp", game_face_blink);
    make_frame_set("graphics/faces/hint_template%d.bmp", game_face_hint);  // no such files

    for (int slot = 0; slot < max_face_kinds * frame_slots_per_kind; slot++) {
        // The table is flat: frame i of a kind sits at kind * frame_slots_per_kind + i, and the
        // division and remainder undo that. Slots past the four templates, and those of kinds 7
        // and up, must stay null.
        const int kind = slot / frame_slots_per_kind;
        const int i = slot % frame_slots_per_kind;
        EXPECT_EQ(game_face_blink[slot] != nullptr, kind < 7 && i < 4) << "blink slot " << slot;
        EXPECT_EQ(game_face_hint[slot], nullptr) << "hint slot " << slot;
    }
}

// Checks the layers pixel by pixel, on the composed frames and on the still faces.
TEST_F(Face_Sets, FramesLayTemplateOverFaceOverBlackAndStillFacesCarryOnlyTheMainTemplate) {
    write_faces({0, 1, 2});
    write_blink_templates(2);
    write_main_template();
    // The loader's order: faces, main template, frame sets, then the stamp.
    load_faces();
    face_template = load_keyed_bmp("graphics/faces/main_template.bmp");
    make_frame_set("graphics/faces/blink_template%d.bmp", game_face_blink);
    // Stamping comes last because it changes the still faces. Done before make_frame_set, it would
    // carry the main ink at (20, 20) into the blink frames.
    stamp_face_template();

    SDL_PixelFormat* display = SDL_GetVideoSurface()->format;
    for (int kind = 0; kind < 3; kind++) {
        // Expected colours go through to_565 because the surfaces hold 16-bit pixels, which drop
        // the low bits.
        const Rgb face = to_565(face_colour(kind));
        for (int i = 0; i < 2; i++) {
            SDL_Surface* frame = game_face_blink[kind * frame_slots_per_kind + i];
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame->w, 35);
            EXPECT_EQ(frame->h, 35);
            EXPECT_EQ(frame->format->BitsPerPixel, display->BitsPerPixel);
            EXPECT_EQ(frame->format->Rmask, display->Rmask);
            EXPECT_EQ(frame->flags & SDL_SRCCOLORKEY, 0u) << "frames are drawn opaque";
            // White is the colour key of both face and template, so neither covers (0, 0) and the
            // black base remains.
            EXPECT_EQ(pixel_at(frame, 0, 0), black) << "white over white";
            EXPECT_EQ(pixel_at(frame, 1, 0), to_565(blink_ink)) << "template over white face";
            EXPECT_EQ(pixel_at(frame, 10 + i, 10), to_565(blink_ink)) << "template covers face";
            EXPECT_EQ(pixel_at(frame, 5, 5), face);
            EXPECT_EQ(pixel_at(frame, 20, 20), face) << "no main template in frames";
        }

        SDL_Surface* still = game_face[kind];
        EXPECT_EQ(shown_over_blue(still, 20, 20), to_565(main_ink)) << "main template stamped";
        // Blink template 0 has its ink at (10, 10), so the plain face colour here shows that
        // composing frames left the face itself alone.
        EXPECT_EQ(shown_over_blue(still, 10, 10), face) << "no blink template on still faces";
        EXPECT_EQ(shown_over_blue(still, 0, 0), to_565(Rgb{0, 0, 255})) << "white still skipped";
    }
}

// More files than slots are written for faces, templates and banners, so a loader that ran on to
// the first missing file would write past its table or over a closing null.
TEST_F(Face_Sets, LoadingStopsAtTheTablesCapacities) {
    std::vector<int> faces(25);
    for (int k = 0; k < 25; k++) faces[k] = k;
    write_faces(faces);
    write_blink_templates(max_templates + 3);
    for (int n = 0; n < round_img_slots + 2; n++)
        write_bmp(numbered("graphics/game_round_%d.bmp", n), 4, 4, Rgb{255, 0, 0});

    load_faces();
    EXPECT_EQ(face_max, max_face_kinds);
    make_frame_set("graphics/faces/blink_template%d.bmp", game_face_blink);
    for (int kind = 0; kind < max_face_kinds; kind++) {
        const int first = kind * frame_slots_per_kind;
        for (int i = 0; i < max_templates; i++)
            EXPECT_NE(game_face_blink[first + i], nullptr) << "kind " << kind << " frame " << i;
        // Despite three surplus templates, the slot after the last allowed frame stays null to end
        // that kind's list.
        EXPECT_EQ(game_face_blink[first + max_templates], nullptr) << "kind " << kind;
    }
    load_round_images();
    // Banners fill all slots but the last, which stays null in the same way.
    for (int n = 0; n < round_img_slots - 1; n++) EXPECT_NE(game_round_img[n], nullptr) << n;
    EXPECT_EQ(game_round_img[round_img_slots - 1], nullptr);
}

TEST_F(Face_Sets, RoundBannerBlendsAt150AndSkipsWhite) {
    for (int n = 0; n < 2; n++)
        write_bmp(numbered("graphics/game_round_%d.bmp", n), 8, 8, Rgb{255, 0, 0}, {{0, 0, white}});
    load_round_images();
    ASSERT_NE(game_round_img[0], nullptr);
    ASSERT_NE(game_round_img[1], nullptr);
    EXPECT_EQ(game_round_img[2], nullptr);

    for (int n = 0; n < 2; n++) {
        EXPECT_EQ(shown_over_blue(game_round_img[n], 0, 0), to_565(Rgb{0, 0, 255}));
        const Rgb blend = shown_over_blue(game_round_img[n], 4, 4);
        // Red gives 255 * 150 / 255 = 150 and blue keeps 255 * 105 / 255 = 105. The margin of 10
        // absorbs 5-bit rounding, whose steps are about 8. Green is absent from both colours, so
        // it must be exactly 0.
        EXPECT_NEAR(blend.r, 150, 10);  // 150/255 of red over blue
        EXPECT_NEAR(blend.b, 105, 10);
        EXPECT_EQ(blend.g, 0);
    }
}

}  // namespace
