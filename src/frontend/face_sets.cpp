// frontend/face_sets.cpp: still faces, composed blink/hint/sad frames, round banner frames.
// Threads: main thread, during start-up only.
#include "frontend/face_sets.h"

#include "frontend/globals.h"

void load_faces() {}
void make_frame_set(const char*, SDL_Surface**) {}
void stamp_face_template() {}
void load_round_images() {}
