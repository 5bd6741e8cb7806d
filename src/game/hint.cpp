// game/hint.cpp: the hint button: the first movable face plays its hint pictures.
// Threads: main thread only. No SDL here.
#include "game/hint.h"

void show_hint() {}
