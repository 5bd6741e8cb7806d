// game/hint.h: the hint button's action: the first movable face plays its hint pictures.
// Threads: main thread only.
#pragma once

void show_hint();
