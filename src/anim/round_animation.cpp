// anim/round_animation.cpp: stub.
#include "anim/round_animation.h"
Round_Animation::Round_Animation(int r)
    : round(r), text(nullptr), holding(false), shrinking(false), hold_ticks(0), frame(0), finished(0) {}
Round_Animation::~Round_Animation() {}
void Round_Animation::display_next_image() {}
int Round_Animation::EOL() { return finished; }
void Round_Animation::discontinue() { finished = 1; }
