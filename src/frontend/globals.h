// frontend/globals.h: what start-up makes: screen, button and clip ids, and every picture.
// Threads: written by the main thread during start-up, before any animator thread exists;
// read-only afterwards by both threads, so no word here needs to be atomic.
#pragma once

#include <SDL.h>

constexpr int max_face_kinds = 20;
constexpr int frame_slots_per_kind = 20;     // 19 frames and the closing null
constexpr int max_templates = frame_slots_per_kind - 1;
constexpr int round_img_slots = 40;          // 39 banner frames and the closing null
constexpr int load_bar_frames = 6;

// Screens (the loading screen's id, screen_intro, is the shell's).
extern int screen_intro2;
extern int screen_game;
extern int screen_gameover;
extern int screen_instructions;
extern int screen_playchoice;

// Buttons, as indices within their screens.
extern int screen_instructions_button_play;
extern int screen_playchoice_button_play;
extern int screen_playchoice_button_moves;
extern int screen_playchoice_button_time;
extern int screen_game_button_pause;
extern int screen_game_button_resume;
extern int screen_game_button_sound_off;
extern int screen_game_button_sound_on;
extern int screen_game_button_new_game;
extern int screen_game_button_hint;
extern int screen_game_button_boardstart;   // cell (col, row) is this + col*8 + row
extern int screen_gameover_button_playagain;

// How start-up pauses: after each opening frame of the load bar, before the title, and on
// the title. SDL_Delay in the game; tests put a recorder here to run start-up without the
// pauses. Main thread only.
extern void (*start_up_wait)(Uint32 ms);

// Clips.
extern int sound_roundstart;
extern int sound_badchoice;
extern int sound_goodchoice;

// Loader pictures.
extern SDL_Surface* icon_img;
extern SDL_Surface* load_bar_img[load_bar_frames];
extern SDL_Surface* loaded_bar_img;

// Mode-choice pictures.
extern SDL_Surface* playchoice_select_img;
extern SDL_Surface* playchoice_select_moves_img;
extern SDL_Surface* playchoice_select_time_img;

// Game pictures.
extern SDL_Surface* dropcover;
extern SDL_Surface* game_progress_bar;
extern SDL_Surface* game_progress_bar_empty;
extern SDL_Surface* game_selector;

// Face picture sets. The blink, hint and sad list of kind k starts at slot k*20 and ends
// with a null; slots past it are null.
extern SDL_Surface* game_face[max_face_kinds];
extern int face_max;
extern SDL_Surface* face_template;
extern SDL_Surface* game_face_blink[max_face_kinds * frame_slots_per_kind];
extern SDL_Surface* game_face_hint[max_face_kinds * frame_slots_per_kind];
extern SDL_Surface* game_face_sad[max_face_kinds * frame_slots_per_kind];
extern SDL_Surface* game_round_img[round_img_slots];
