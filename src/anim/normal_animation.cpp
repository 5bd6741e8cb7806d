// anim/normal_animation.cpp: a list of pictures played once, centred on one cell.
// Threads: built and discontinued on the main thread; stepped on the animator thread.
#include "anim/normal_animation.h"

#include "shell/globals.h"
#include "shell/swap_game.h"

Normal_Animation::Normal_Animation(int centre_x, int centre_y, SDL_Surface** frames)
    : centre_x(centre_x),
      centre_y(centre_y),
      frames(frames),
      shown_frame(-1),
      frame_clock(0.0),
      finished(0) {}

// Entry 0 is never drawn: the first step shows entry 1. The last picture stays on the
// canvas; the cell is not restored.
void Normal_Animation::display_next_image() {
    frame_clock += 1.0;
    int i = static_cast<int>(frame_clock);
    if (i == shown_frame) return;
    // An empty list ends at entry 0: looking at entry 1 would read past its terminator.
    if (frames == nullptr || (shown_frame < 0 && frames[0] == nullptr)) i = 0;
    shown_frame = i;
    if (frames == nullptr) return;
    SDL_Surface* picture = frames[i];
    if (picture != nullptr) {
        main_game->draw_noflip(centre_x - picture->w / 2, centre_y - picture->h / 2, picture, 0, 0,
                               0, 0);
    }
}

int Normal_Animation::EOL() {
    if (shown_frame >= 0 && (frames == nullptr || frames[shown_frame] == nullptr)) return 1;
    return finished.load();
}

void Normal_Animation::discontinue() { finished.store(1); }
