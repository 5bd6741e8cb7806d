// assets/places.h: where each fixed picture and text goes on the 640x520 canvas, and the
// size the generator draws it at. The loader, the animations, the menus, the asset
// generator and the tests all read these, so a picture and the code that draws it cannot
// drift apart. The board's own geometry is in game/board_size.h.
// Threads: constants only. No SDL here.
#pragma once

#include "game/board_size.h"

struct Canvas_Box {
    int x, y;  // top-left corner
    int w, h;
};

// Loading screen: the bar and its percentage are centred on (260, 380).
constexpr int load_bar_centre_x = 260;
constexpr int load_bar_centre_y = 380;
constexpr int load_bar_width = 360;
constexpr int load_bar_height = 44;

// Buttons of the menus. A button's hot area is its off picture's size.
constexpr Canvas_Box instructions_play_button{384, 368, 200, 70};
constexpr Canvas_Box playchoice_play_button{223, 414, 194, 70};
constexpr Canvas_Box playchoice_moves_button{74, 275, 230, 120};
constexpr Canvas_Box playchoice_time_button{335, 275, 230, 120};
constexpr Canvas_Box gameover_playagain_button{220, 369, 220, 70};

// The mode markers frame the mode buttons: 5 px to the left, 4 px above.
constexpr int mode_marker_inset_x = 5;
constexpr int mode_marker_inset_y = 4;
constexpr int moves_marker_x = playchoice_moves_button.x - mode_marker_inset_x;
constexpr int time_marker_x = playchoice_time_button.x - mode_marker_inset_x;
constexpr int mode_marker_y = playchoice_moves_button.y - mode_marker_inset_y;
constexpr int mode_marker_width = 240;
constexpr int mode_marker_height = 128;

// The final score on the game-over screen, centred here.
constexpr int final_score_centre_x = 305;
constexpr int final_score_centre_y = 305;

// The game screen's controls. Pause and Resume share one place, as do the two sound
// buttons; one of each pair is shown.
constexpr int control_button_width = 166;
constexpr int control_button_height = 54;
constexpr Canvas_Box pause_button{22, 263, control_button_width, control_button_height};
constexpr Canvas_Box sound_button{22, 325, control_button_width, control_button_height};
constexpr Canvas_Box new_game_button{22, 387, control_button_width, control_button_height};
constexpr Canvas_Box hint_button{22, 450, control_button_width, control_button_height};

// The progress bar under the board: the energy in time mode, the round's score in moves.
constexpr Canvas_Box progress_bar{192, 453, 398, 26};

// The SCORE box: the counter is drawn centred on its middle, in its own cream so that
// each new number covers the last.
constexpr int score_box_centre_x = 85;
constexpr int score_box_centre_y = 233;
constexpr int score_box_width = 144;
constexpr int score_box_height = 42;
struct Text_Colour {
    int r, g, b;
};
constexpr Text_Colour score_box_colour{255, 255, 203};

// The round banner, centred over the board.
constexpr int round_banner_centre_x = 398;
constexpr int round_banner_centre_y = 242;

// The drop cover hides faces falling in above the board; it starts 2 px left of the
// first column so that a face's edge never shows beside it.
constexpr int drop_cover_x = board_left - 2;

// The selector frame sits 5 px up and left of its face. Its picture's size, and the hole
// its backdrop leaves over the face (the face itself, 4 px to its right and 2 px below).
constexpr int selector_inset = 5;
constexpr int selector_width = 49;
constexpr int selector_height = 47;
constexpr int selector_hole_width = 39;
constexpr int selector_hole_height = 37;
