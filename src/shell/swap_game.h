// shell/swap_game.h: the one game object: display, canvas, fonts, clock, screens and clips.
// Threads: the main thread owns it; the animator thread draws, flips and plays clips
// through it; SDL's audio thread reads the clip table under the audio lock.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <atomic>
#include <mutex>

class Screen_Layout;

constexpr int max_screens = 20;
constexpr int font_slots = 60;
constexpr int max_sound_clips = 40;

// The game's own event: the time-mode energy has run out. Its user code is the number of
// the game it ran out in, so that a late report can be told from a newer game.
constexpr Uint8 energy_out_event = SDL_USEREVENT;

// Each playing clip is added at just under half its level (this many 65536ths), so that
// any two together stay below full scale whatever they hold; a third may be clamped. A
// fixed gain rather than quieter clips: it holds for any clip, at any offset.
constexpr int clip_mix_gain = 32767;
// A replay of a clip still sounding first fades its playback out over this many frames
// (5.8 ms, raised cosine) and only then starts it again: a jump back to the first
// sample would be a click.
constexpr Uint32 restart_fade_frames = 256;

// One clip, converted once to the device format. position == length means idle.
struct Sound_Clip {
    SDL_AudioSpec spec;
    Uint8* samples;
    Uint32 position;
    Uint32 length;
    // Frames of a restart's fade-out still to mix; 0 = none. Meanwhile position walks on
    // through the playback being faded, and goes back to 0 when the fade ends.
    Uint32 fade_frames_left;
};

class Swap_Game {
public:
    Swap_Game();

    // Screen registry and flow (main thread only).
    int make_screen(const char* backround_path);
    Screen_Layout* get_screen(int id);
    void load_screen(int id);
    void fade_screen(int id);
    void run_game();
    double current_time();  // also called by the animator thread
    // Any thread: queues energy_out_event for the given game. A full queue drops it: the
    // game then ends at the next press or hover on the game screen, which look first.
    void post_energy_out(int game);

    // Canvas and text (both threads).
    void draw_noflip(int x, int y, SDL_Surface* picture, int sx, int sy, int sw, int sh);
    void draw(int x, int y, SDL_Surface* picture, int sx, int sy, int sw, int sh);
    void flip_screen();
    // Main thread: shows the canvas again, as it stands, after the window was covered.
    void present_again();
    void backup_screen();
    void unbackup_screen();
    // The same for one rectangle of the canvas (clipped to it), kept at its place in the
    // backup: the animator saves only what its overlays are about to cover.
    void backup_rect(const SDL_Rect& area);
    void unbackup_rect(const SDL_Rect& area);
    SDL_Surface* make_text(const char* text, int size, int red, int green, int blue);
    void draw_text_noflip(int x, int y, const char* text, int size, bool centre_x, bool centre_y,
                          int red, int green, int blue);
    void draw_text(int x, int y, const char* text, int size, bool centre_x, bool centre_y, int red,
                   int green, int blue);

    // Keeps the other thread's blits off the canvas until release_canvas: the animator
    // holds it from a tick's backup to its restore so that no main-thread drawing is
    // wiped by the restore. Re-entrant for the holding thread.
    void hold_canvas();
    void release_canvas();

    // Sound clips.
    int make_sound(const char* path);
    void play_sound(int id);

    int screen_count;
    int sound_count;
    int current_screen;
    Screen_Layout* screens[max_screens];
    SDL_Surface* video_surface;
    SDL_Surface* canvas;
    SDL_Surface* backup_canvas;
    TTF_Font* fonts[font_slots];
    Sound_Clip sounds[max_sound_clips];
    std::mutex flip_busy;            // one flip at a time
    std::recursive_mutex blit_busy;  // one blit at a time; held across a tick's overlay
    int start_seconds;

private:
    void fade_step(SDL_Surface* picture, Uint8 alpha);
    TTF_Font* font_of_size(int size);
    bool clip_to_canvas(const SDL_Rect& area, SDL_Rect* clipped);
    void copy_rect(SDL_Surface* from, SDL_Surface* to, const SDL_Rect& area);
    int guarded_blit(SDL_Surface* src, SDL_Rect* src_rect, SDL_Surface* dst, SDL_Rect* dst_rect);
};

// Opens the audio device (44100 Hz, S16LSB, stereo, 1024 frames) with mix_clips as its
// callback. Part of construction: the game under construction is named here, because
// the callback may run before main has stored main_game. True when the device runs.
bool start_audio(Swap_Game* game);

// SDL's audio callback: mixes every playing clip of the game that opened the device.
void mix_clips(void* userdata, Uint8* stream, int len);
