// frontend/globals.cpp: the front end's globals, all empty until the loader fills them.
// Threads: written by the main thread during start-up; read-only afterwards.
#include "frontend/globals.h"

// Ids start at -1, "not made yet", so a stray use before loading finds no screen or button.
int screen_intro2 = -1;
int screen_game = -1;
int screen_gameover = -1;
int screen_instructions = -1;
int screen_playchoice = -1;

int screen_instructions_button_play = -1;
int screen_playchoice_button_play = -1;
int screen_playchoice_button_moves = -1;
int screen_playchoice_button_time = -1;
int screen_game_button_pause = -1;
int screen_game_button_resume = -1;
int screen_game_button_sound_off = -1;
int screen_game_button_sound_on = -1;
int screen_game_button_new_game = -1;
int screen_game_button_hint = -1;
int screen_game_button_boardstart = -1;
int screen_gameover_button_playagain = -1;

void (*start_up_wait)(Uint32 ms) = SDL_Delay;

int sound_roundstart = -1;
int sound_badchoice = -1;
int sound_goodchoice = -1;

SDL_Surface* icon_img = nullptr;
SDL_Surface* load_bar_img[load_bar_frames] = {};
SDL_Surface* loaded_bar_img = nullptr;

SDL_Surface* playchoice_select_img = nullptr;
SDL_Surface* playchoice_select_moves_img = nullptr;
SDL_Surface* playchoice_select_time_img = nullptr;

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
