// Writes the canvas places and the display's geometry as JSON for the end-to-end harness,
// compiled from the game's own headers so that the Python side never retypes a number.
// Usage: vorlix_write_places OUT.json
#include <cstdio>

#include "assets/places.h"
#include "game/board_size.h"
#include "shell/display.h"

namespace {

std::FILE* out;
bool first_entry = true;

void key(const char* name) {
    std::fprintf(out, "%s\n    \"%s\": ", first_entry ? "" : ",", name);
    first_entry = false;
}

void put(const char* name, int value) {
    key(name);
    std::fprintf(out, "%d", value);
}

void put(const char* name, const Canvas_Box& box) {
    key(name);
    std::fprintf(out, "{\"x\": %d, \"y\": %d, \"w\": %d, \"h\": %d}", box.x, box.y, box.w, box.h);
}

// Where a press on each display column (or row) lands on the canvas.
template <typename Map>
void put_presses(const char* name, int count, Map map) {
    key(name);
    for (int i = 0; i < count; i++) std::fprintf(out, "%s%d", i == 0 ? "[" : ", ", map(i));
    std::fprintf(out, "]");
}

}  // namespace

#define PLACE(name) put(#name, name)

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.json\n", argv[0]);
        return 2;
    }
    out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "{\"places\": {");
    PLACE(board_size);
    PLACE(face_size);
    PLACE(board_left);
    PLACE(board_top);
    PLACE(cell_step_x);
    PLACE(cell_step_y);
    PLACE(load_bar_centre_x);
    PLACE(load_bar_centre_y);
    PLACE(instructions_play_button);
    PLACE(playchoice_play_button);
    PLACE(playchoice_moves_button);
    PLACE(playchoice_time_button);
    PLACE(gameover_playagain_button);
    PLACE(moves_marker_x);
    PLACE(time_marker_x);
    PLACE(mode_marker_y);
    PLACE(final_score_centre_x);
    PLACE(final_score_centre_y);
    PLACE(pause_button);
    PLACE(sound_button);
    PLACE(new_game_button);
    PLACE(hint_button);
    PLACE(progress_bar);
    PLACE(score_box_centre_x);
    PLACE(score_box_centre_y);
    PLACE(score_box_width);
    PLACE(score_box_height);
    PLACE(drop_cover_x);
    PLACE(selector_inset);
    PLACE(selector_width);
    PLACE(selector_height);
    PLACE(selector_hole_width);
    PLACE(selector_hole_height);
    std::fprintf(out, "\n},\n\"geometry\": {");
    first_entry = true;
    PLACE(canvas_width);
    PLACE(canvas_height);
    PLACE(display_width);
    PLACE(display_height);
    // The flip's stretch shows display pixel (x, y) from canvas pixel
    // ((x * step_x) >> 16, (y * step_y) >> 16), as SDL's own stretch steps.
    put("stretch_step_x", stretch_column_step);
    put("stretch_step_y", stretch_row_step);
    put_presses("press_x", display_width, canvas_x_from_display);
    put_presses("press_y", display_height, canvas_y_from_display);
    std::fprintf(out, "\n}}\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
