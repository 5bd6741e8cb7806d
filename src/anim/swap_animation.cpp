// anim/swap_animation.cpp: stub.
#include "anim/swap_animation.h"
Swap_Animation::Swap_Animation(int ca, int ra, int cb, int rb, bool g)
    : index_a(ca * 8 + ra), index_b(cb * 8 + rb), col_a(ca), row_a(ra), col_b(cb), row_b(rb),
      pos_a(), pos_b(), target_a(), target_b(), kind_a(0), kind_b(0), good(g), bouncing(false),
      sad_step(0), dirty_rect(), finished(0) {}
void Swap_Animation::display_next_image() {}
int Swap_Animation::EOL() { return finished; }
void Swap_Animation::discontinue() { finished = 1; }
bool Swap_Animation::is_swapping_index(int index) { return index == index_a || index == index_b; }
