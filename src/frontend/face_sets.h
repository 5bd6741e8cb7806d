// frontend/face_sets.h: the still faces, their blink, hint and sad frame lists, and the
// round banner frames. Threads: main thread, during start-up only.
#pragma once

#include <SDL.h>

void load_faces();
void make_frame_set(const char* pattern, SDL_Surface** table);
void stamp_face_template();
void load_round_images();
