// anim/normal_animation.cpp: stub.
#include "anim/normal_animation.h"
Normal_Animation::Normal_Animation(int cx, int cy, SDL_Surface** f)
    : centre_x(cx), centre_y(cy), frames(f), shown_frame(-1), frame_clock(0.0), finished(0) {}
void Normal_Animation::display_next_image() {}
int Normal_Animation::EOL() { return finished; }
void Normal_Animation::discontinue() { finished = 1; }
