// anim/score_animation.cpp: stub.
#include "anim/score_animation.h"
Score_Animation::Score_Animation(int from, int to) : shown(from), target(to), step(1), finished(0) {}
void Score_Animation::display_next_image() {}
int Score_Animation::EOL() { return finished; }
void Score_Animation::discontinue() { finished = 1; }
void Score_Animation::set_new_new_score(int to) { target = to; }
