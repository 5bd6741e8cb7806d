// frontend/face_sets.cpp: still faces, their composed blink/hint/sad frames, and the round
// banner frames. Threads: main thread, during start-up only; blits go picture to picture.
#include "frontend/face_sets.h"

#include <cstdio>

#include "assets/loading.h"
#include "assets/pictures.h"
#include "frontend/globals.h"
#include "game/board_size.h"
#include "game/globals.h"

namespace {

constexpr Uint8 round_img_alpha = 150;

SDL_Surface* load_numbered(const char* pattern, int n) {
    char path[256];
    std::snprintf(path, sizeof path, pattern, n);
    return load_keyed_bmp(path);
}

// An opaque 35x35 frame in the display's format: the template over the face over black,
// so a point white in both shows black rather than whatever lies beneath on the board.
SDL_Surface* compose_frame(SDL_Surface* face, SDL_Surface* overlay) {
    SDL_PixelFormat* f = SDL_GetVideoSurface()->format;
    SDL_Surface* frame = SDL_CreateRGBSurface(SDL_SWSURFACE, face_size, face_size, f->BitsPerPixel,
                                              f->Rmask, f->Gmask, f->Bmask, f->Amask);
    if (frame == nullptr) return nullptr;
    SDL_FillRect(frame, nullptr, SDL_MapRGB(frame->format, 0, 0, 0));
    SDL_BlitSurface(face, nullptr, frame, nullptr);
    SDL_BlitSurface(overlay, nullptr, frame, nullptr);
    return frame;
}

}  // namespace

// Stops at the table's 20 kinds: further face files are left unread rather than written
// past the end of game_face.
void load_faces() {
    for (face_max = 0; face_max < max_face_kinds; face_max++) {
        game_face[face_max] = load_numbered("graphics/faces/face%d.bmp", face_max);
        if (game_face[face_max] == nullptr) break;
    }
}

// At most 19 templates are read, so that every kind's list keeps room for its closing null.
void make_frame_set(const char* pattern, SDL_Surface** table) {
    SDL_Surface* templates[frame_slots_per_kind] = {};
    int count = 0;
    while (count < max_templates) {
        templates[count] = load_numbered(pattern, count);
        if (templates[count] == nullptr) break;
        count++;
    }

    for (int kind = 0; kind < face_max; kind++) {
        SDL_Surface** list = table + kind * frame_slots_per_kind;
        for (int i = 0; i < count; i++) list[i] = compose_frame(game_face[kind], templates[i]);
        list[count] = nullptr;
    }

    for (int i = 0; i < count; i++) SDL_FreeSurface(templates[i]);
}

// Runs after the frame sets, so the main template shows on still faces only.
void stamp_face_template() {
    if (face_template == nullptr) return;
    for (int kind = 0; kind < face_max; kind++)
        SDL_BlitSurface(face_template, nullptr, game_face[kind], nullptr);
}

// Stops at 39 frames, keeping the last slot for the closing null.
void load_round_images() {
    for (int n = 0; n < round_img_slots - 1; n++) {
        game_round_img[n] = load_numbered("graphics/game_round_%d.bmp", n);
        if (game_round_img[n] == nullptr) return;
        SDL_SetAlpha(game_round_img[n], SDL_SRCALPHA | SDL_RLEACCEL, round_img_alpha);
    }
    game_round_img[round_img_slots - 1] = nullptr;
}
