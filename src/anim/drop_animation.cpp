// anim/drop_animation.cpp: stub.
#include "anim/drop_animation.h"
Drop_Animation::Drop_Animation(int c, int t, int f)
    : column(c), to_row(t), from_row(f), column_x(0), bottom_y(0), target_y(), current_y(), finished(0) {}
void Drop_Animation::display_next_image() {}
int Drop_Animation::EOL() { return finished; }
void Drop_Animation::discontinue() { finished = 1; }
int Drop_Animation::get_to() { return to_row; }
