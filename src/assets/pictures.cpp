// assets/pictures.cpp: the pictures, all empty until the loader fills them.
// Threads: written by the main thread during start-up; read-only afterwards.
#include "assets/pictures.h"

SDL_Surface* icon_img = nullptr;
SDL_Surface* load_bar_img[load_bar_frames] = {};
SDL_Surface* loaded_bar_img = nullptr;

SDL_Surface* playchoice_select_img = nullptr;
SDL_Surface* playchoice_select_moves_img = nullptr;
SDL_Surface* playchoice_select_time_img = nullptr;

SDL_Surface* game_backround = nullptr;
SDL_Surface* dropcover = nullptr;
SDL_Surface* game_progress_bar = nullptr;
SDL_Surface* game_progress_bar_empty = nullptr;
SDL_Surface* game_selector = nullptr;

SDL_Surface* game_face[max_face_kinds] = {};
int face_max = 0;
SDL_Surface* face_template = nullptr;
SDL_Surface* game_face_blink[max_face_kinds * frame_slots_per_kind] = {};
SDL_Surface* game_face_hint[max_face_kinds * frame_slots_per_kind] = {};
SDL_Surface* game_face_sad[max_face_kinds * frame_slots_per_kind] = {};
SDL_Surface* game_round_img[round_img_slots] = {};
