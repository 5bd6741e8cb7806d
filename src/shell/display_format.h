// shell/display_format.h: pictures copied once into the display's format, so that drawing
// them copies pixels instead of converting each one. Threads: main thread (start-up).
#pragma once

#include <SDL.h>

// SDL_DisplayFormat(picture), the same surface made the same way, with the game's own
// conversion of 24-bit pictures onto an RGB 565 display in place of SDL's generic one
// (SDL's whole for anything else, and when drawing through SDL alone). Needs the video
// mode set; null when the copy cannot be made.
SDL_Surface* display_format_copy(SDL_Surface* picture);

// The picture in the display's format; the original is freed. Only when the copy draws
// exactly as the original does: otherwise (a colour that 16 bits would round onto the
// transparent white) the original is returned unchanged.
SDL_Surface* in_display_format(SDL_Surface* picture);
