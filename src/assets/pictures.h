// assets/pictures.h: every picture the game keeps after start-up, and the game screen's
// background, which the board animations draw their strips from.
// Threads: written by the main thread during start-up, before any animator thread exists;
// read-only afterwards by both threads, so no word here needs to be atomic.
#pragma once

#include <SDL.h>

constexpr int max_face_kinds = 20;
constexpr int frame_slots_per_kind = 20;  // 19 frames and the closing null
constexpr int max_templates = frame_slots_per_kind - 1;
constexpr int round_img_slots = 40;  // 39 banner frames and the closing null
constexpr int load_bar_frames = 6;

// Loader pictures.
extern SDL_Surface* icon_img;
extern SDL_Surface* load_bar_img[load_bar_frames];
extern SDL_Surface* loaded_bar_img;

// Mode-choice pictures.
extern SDL_Surface* playchoice_select_img;
extern SDL_Surface* playchoice_select_moves_img;
extern SDL_Surface* playchoice_select_time_img;

// Game pictures. game_backround belongs to the game screen, which frees it; this is the
// same picture, kept here so that an animation needs no screen to find it.
extern SDL_Surface* game_backround;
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
