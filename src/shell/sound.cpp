// shell/sound.cpp: sound clips: opening the device, loading clips once, mixing them.
// Threads: main opens the device and makes clips; main and animator play clips; SDL's
// audio thread mixes. The clip table is shared under SDL's audio lock.
#include "shell/swap_game.h"

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "assets/checks.h"
#include "assets/loading.h"
#include "shell/globals.h"

namespace {

constexpr int device_rate = 44100;
constexpr Uint16 device_format = AUDIO_S16LSB;
constexpr Uint8 device_channels = 2;
constexpr Uint16 device_frames = 1024;
constexpr Uint32 device_frame_bytes = 4;  // 16-bit stereo

// The game whose clips the callback mixes. Written once by start_audio (main thread)
// before the device opens; read by SDL's audio thread, which may run before main has
// stored main_game.
std::atomic<Swap_Game*> mixing_game{nullptr};

// The gain of each frame of a restart's fade-out, in 65536ths: a raised cosine from just
// under the mixing gain down to just above silence.
std::array<int, restart_fade_frames> make_restart_fade() {
    std::array<int, restart_fade_frames> gains{};
    for (Uint32 k = 0; k < restart_fade_frames; ++k) {
        const double done = double(k + 1) / double(restart_fade_frames + 1);
        gains[k] = int(std::lround(clip_mix_gain * 0.5 * (1.0 + std::cos(M_PI * done))));
    }
    return gains;
}

const std::array<int, restart_fade_frames> restart_fade = make_restart_fade();

// Adds `bytes` of device-format samples, scaled by gain/65536, to the stream, clamping
// each sum to the 16-bit range.
void add_scaled(Uint8* stream, const Uint8* samples, Uint32 bytes, int gain) {
    for (Uint32 i = 0; i + 1 < bytes; i += 2) {
        const int clip = static_cast<Sint16>(samples[i] | (samples[i + 1] << 8));
        const int heard = static_cast<Sint16>(stream[i] | (stream[i + 1] << 8));
        int sum = heard + clip * gain / 65536;
        if (sum > SHRT_MAX) sum = SHRT_MAX;
        if (sum < SHRT_MIN) sum = SHRT_MIN;
        stream[i] = static_cast<Uint8>(sum & 0xff);
        stream[i + 1] = static_cast<Uint8>((sum >> 8) & 0xff);
    }
}

// Mixes up to `room` bytes of one clip: first what is left of a restart's fade-out, then
// the clip from where it stands.
void mix_clip(Sound_Clip& clip, Uint8* stream, Uint32 room) {
    Uint32 at = 0;
    while (clip.fade_frames_left > 0 && at < room) {
        if (clip.position < clip.length) {
            const int gain = restart_fade[restart_fade_frames - clip.fade_frames_left];
            add_scaled(stream + at, clip.samples + clip.position, device_frame_bytes, gain);
            clip.position += device_frame_bytes;
            at += device_frame_bytes;
        }
        // The playback faded out (or ran to its end first): the clip starts again.
        if (--clip.fade_frames_left == 0 || clip.position >= clip.length) {
            clip.fade_frames_left = 0;
            clip.position = 0;
        }
    }
    Uint32 n = clip.length - clip.position;
    if (n > room - at) n = room - at;
    if (n == 0) return;
    add_scaled(stream + at, clip.samples + clip.position, n, clip_mix_gain);
    clip.position += n;
}

// Loads a WAV file and converts it to the device's format. On any failure, and for a file
// the checks refuse or whose converted buffer would be too large, the clip comes back
// empty (null samples, length 0): it is made all the same and plays silence, since the
// loader keeps whatever id it is given.
void load_clip(const char* path, Sound_Clip* clip) {
    clip->samples = nullptr;
    clip->length = 0;

    Uint8* wav_samples = nullptr;
    Uint32 wav_length = 0;
    if (load_checked_wav(path, &clip->spec, &wav_samples, &wav_length) == nullptr) return;
    // SDL 2's loader (sdl12-compat) gives an empty data chunk as no buffer at all: a clip
    // with nothing to play stays silent.
    if (wav_samples == nullptr || wav_length == 0) {
        SDL_FreeWAV(wav_samples);
        return;
    }

    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, clip->spec.format, clip->spec.channels, clip->spec.freq,
                          device_format, device_channels, device_rate) >= 0 &&
        clip_buffer_fits(wav_length, cvt.len_mult)) {
        // Bounded first: with a 32-bit size_t (the ARM devices) a large clip times a large
        // multiplier would wrap round to a small buffer, overrun by the copy below.
        const size_t room = static_cast<size_t>(wav_length) * cvt.len_mult;
        Uint8* converted = static_cast<Uint8*>(SDL_malloc(room > 0 ? room : 1));
        if (converted != nullptr) {
            std::memcpy(converted, wav_samples, wav_length);
            cvt.buf = converted;
            cvt.len = static_cast<int>(wav_length);
            if (SDL_ConvertAudio(&cvt) == 0) {
                clip->samples = converted;
                // SDL's uneven rate conversion may end on half a frame; a clip of whole
                // frames keeps left and right in step at its end.
                clip->length = static_cast<Uint32>(cvt.len_cvt) & ~(device_frame_bytes - 1);
            } else {
                SDL_free(converted);
            }
        }
    }
    SDL_FreeWAV(wav_samples);
}

}  // namespace

bool start_audio(Swap_Game* game) {
    mixing_game.store(game);

    SDL_AudioSpec wanted;
    std::memset(&wanted, 0, sizeof wanted);
    wanted.freq = device_rate;
    wanted.format = device_format;
    wanted.channels = device_channels;
    wanted.samples = device_frames;
    wanted.callback = mix_clips;
    wanted.userdata = nullptr;

    // No obtained spec: SDL converts to the hardware itself, so the callback always
    // works in exactly the format above.
    // SDL 1.2 fails without a word of its own when it found no audio driver at start,
    // and the message would then show whatever went wrong last (the joystick, say).
    SDL_ClearError();
    if (SDL_OpenAudio(&wanted, nullptr) < 0) {
        if (SDL_GetError()[0] == '\0') SDL_SetError("No available audio device");
        std::printf("Unable to open audio: %s\n", SDL_GetError());
        return false;
    }
    SDL_PauseAudio(0);
    sounds_on = 1;
    return true;
}

// SDL's audio thread, with the audio lock held. The stream arrives as silence; each
// playing clip is added at the mixing gain, and advances by what was mixed.
void mix_clips(void*, Uint8* stream, int len) {
    Swap_Game* game = mixing_game.load();
    if (game == nullptr || len <= 0) return;
    const Uint32 room = static_cast<Uint32>(len) & ~(device_frame_bytes - 1);
    for (int i = 0; i < game->sound_count; ++i) mix_clip(game->sounds[i], stream, room);
}

// Main thread, during start-up. A full table makes nothing and answers -1.
int Swap_Game::make_sound(const char* path) {
    const int id = sound_count;
    if (id < 0 || id >= max_sound_clips) return -1;

    // Loaded outside the table: the callback never looks past sound_count, and the
    // clip is published whole below.
    Sound_Clip clip;
    std::memset(&clip, 0, sizeof clip);
    load_clip(path, &clip);

    // Without an open device these lock calls do nothing, and no callback runs.
    SDL_LockAudio();
    sounds[id].spec = clip.spec;
    sounds[id].samples = clip.samples;
    sounds[id].length = clip.length;
    sounds[id].position = clip.length;  // idle until played
    sounds[id].fade_frames_left = 0;
    sound_count = id + 1;
    SDL_UnlockAudio();
    return id;
}

// Main and animator threads. Restarts the clip from its first byte; one still sounding
// fades out first (a replay during that fade changes nothing), so that it never jumps
// and never sounds twice at once. An id that make_sound never handed out does nothing.
void Swap_Game::play_sound(int id) {
    if (sounds_on == 0) return;
    SDL_LockAudio();
    if (id >= 0 && id < sound_count) {
        Sound_Clip& clip = sounds[id];
        if (clip.position > 0 && clip.position < clip.length) {
            if (clip.fade_frames_left == 0) clip.fade_frames_left = restart_fade_frames;
        } else {
            clip.position = 0;
        }
    }
    SDL_UnlockAudio();
}
