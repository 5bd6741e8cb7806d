// assets/checks.h: checks of clip and picture files before SDL reads them, and the
// bounds on what one clip, picture or line of text may cost. SDL 1.2's WAV loader and
// audio converter, and its BMP loader, trust their headers: a file that lies about its
// rate, channels, block size, chunk lengths, size, depth or palette crashes them or makes
// them reserve gigabytes. The same game runs on two libraries that read the files with
// different code (see Sdl_Library): each rule says which of them it protects. Threads:
// any. No SDL here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "shell/display.h"

// Larger files are refused unread: no picture the game can show comes near this, and a
// clip this long would not fit its converted buffer anyway.
constexpr std::size_t max_asset_file_bytes = 4u << 20;
// A clip's buffer in the device's format, before and after conversion: about 23 s of
// sound; the game's own clips last under a second.
constexpr std::size_t max_clip_buffer_bytes = 4u << 20;
// SDL's converter doubles or halves the rate a step at a time in a table of ten steps:
// rates far from the device's overrun it, and 0 Hz never ends.
constexpr std::uint32_t min_clip_rate = 4000;
constexpr std::uint32_t max_clip_rate = 192000;
// The largest pictures are the screen backgrounds, one canvas each.
constexpr int max_picture_width = canvas_width;
constexpr int max_picture_height = canvas_height;
// A glyph may reach this many times the point size; beyond, text of the score's few
// digits would no longer fit SDL's 16-bit row pitch, and would cover the screen anyway.
constexpr int max_glyph_scale = 4;

// The SDL 1.2 that reads the files. classic: SDL 1.2 itself, the handheld's library and
// a desktop's without sdl12-compat. compat: sdl12-compat, which the desktop launcher puts
// first on LD_LIBRARY_PATH; it hands BMP and WAV loading to SDL 2's own loaders, which
// read some files right that classic SDL misreads, and refuse some that it takes.
// Which one runs is decided once, by running_sdl_library() (assets/loading.h).
enum class Sdl_Library { classic, compat };

// Reads the whole file into bytes. False when it is missing, unreadable, empty or larger
// than max_asset_file_bytes.
bool read_asset_file(const char* path, std::vector<unsigned char>* bytes);

// A RIFF WAVE file that the library's loader and converter take safely and that it
// loads. Both: chunks each wholly inside the file and not empty, fact and LIST chunks
// only before the format chunk; PCM of 8 or 16 bits, 1 or 2 channels, a rate within
// [min_clip_rate, max_clip_rate], some samples but at most max_clip_buffer_bytes.
// Compressed formats are refused: the game's clips are PCM, and SDL's decoders for them
// trust block sizes and coefficient counts.
// classic: chunks walked as SDL 1.2 walks them, with no pad byte after an odd length,
// and from offset 8 when the length word reads "WAVE".
// compat: "RIFF", its length and "WAVE"; a pad byte after an odd length, as RIFF has
// it; the data chunk's header before the end the RIFF length gives, unless that length
// is 0 (SDL 2 looks no further), and at most 10000 chunks up to it; a block of one
// whole sample frame (SDL 2 refuses blocks that do not divide one, and reads past a
// smaller block's part frame).
bool wav_is_safe(const unsigned char* data, std::size_t size, Sdl_Library library);

// A BMP file that the library's loader takes safely and the game can use. Both: 1 to
// max_picture_width wide and 1 to max_picture_height high (either row order), 1, 4, 8,
// 16, 24 or 32 bits a pixel, uncompressed or bit fields of up to 8 contiguous bits each,
// a palette of at most the depth's colours inside the header, every pixel's index within
// it, and every row inside the file.
// classic: a palette only after a 12- or 40-byte header (SDL 1.2 reads it from inside any
// longer one), and colour masks sane wherever SDL 1.2 reads them, even uncompressed.
// compat: a palette after any known header (SDL 2 seeks past the whole header), and bit
// fields only in a layout SDL 2 has a pixel format for (alpha from a 56-byte or longer
// header included): it fails on any other.
bool bmp_is_safe(const unsigned char* data, std::size_t size, Sdl_Library library);

// Does the converted buffer of a clip (its sample bytes times the converter's length
// multiplier) stay within max_clip_buffer_bytes?
bool clip_buffer_fits(std::uint32_t sample_bytes, int length_multiplier);

// Is a glyph's box (as SDL_ttf measures it: left, right, bottom and top edges from the
// origin, and its advance) within max_glyph_scale times the point size?
bool glyph_fits_point_size(int point_size, int min_x, int max_x, int min_y, int max_y, int advance);

// The characters of every text the game draws: scores, "+N", "RoundN" and "N%".
constexpr char drawn_text_characters[] = "0123456789+-%Round";

// Does a glyph of these metrics (as SDL_ttf gives them, with the font's ascent and
// descent) stay inside every text surface SDL_ttf renders it into, kerning off?
bool glyph_stays_inside_text(int ascent, int descent, int min_x, int min_y, int max_y, int advance);
