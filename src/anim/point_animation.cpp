// anim/point_animation.cpp: stub.
#include "anim/point_animation.h"
Point_Animation::Point_Animation(int l, int t, int v)
    : value(v), left(l), top(t), end_top(t - 30), text(nullptr), finished(0) {}
Point_Animation::~Point_Animation() {}
void Point_Animation::display_next_image() {}
int Point_Animation::EOL() { return finished; }
void Point_Animation::discontinue() { finished = 1; }
