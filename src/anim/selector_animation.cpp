// anim/selector_animation.cpp: stub.
#include "anim/selector_animation.h"
Selector_Animation::Selector_Animation(int index)
    : column(index / 8), row(index % 8), left(0), top(0), backdrop(nullptr), angle(0.0), finished(0) {}
Selector_Animation::~Selector_Animation() {}
void Selector_Animation::display_next_image() {}
int Selector_Animation::EOL() { return finished; }
void Selector_Animation::discontinue() { finished = 1; }
void Selector_Animation::release_quietly() {}
