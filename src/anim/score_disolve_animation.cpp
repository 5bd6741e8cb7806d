// anim/score_disolve_animation.cpp: stub.
#include "anim/score_disolve_animation.h"
Score_Disolve_Animation::Score_Disolve_Animation() : finished(0) {}
void Score_Disolve_Animation::display_next_image() {}
int Score_Disolve_Animation::EOL() { return finished; }
void Score_Disolve_Animation::discontinue() { finished = 1; }
