// shell/sound.cpp: sound clips: opening the device, loading clips, mixing them.
// Threads: main thread opens and loads; main and animator play; SDL's audio thread mixes.
#include "shell/swap_game.h"
#include "shell/globals.h"

bool start_audio(Swap_Game*) { return false; }

void mix_clips(void*, Uint8*, int) {}

int Swap_Game::make_sound(const char*) { return -1; }

void Swap_Game::play_sound(int) {}
