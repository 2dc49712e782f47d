#include "desktop/sdl_sound.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>

#include "surface/square_wave.h"

namespace vh {

namespace {

extern "C" void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card the ALSA library, which SDL loads when it looks for
// a way to play, prints its failures to the terminal. The program then just
// stays silent, so those messages are turned off (in the same library
// instance SDL will use) before SDL looks.
void quietAlsa() {
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!alsa) return true;  // no ALSA here: nothing to say anything
        using SetHandler = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&ignoreAlsaMessage);
        return true;  // the library stays loaded, and the setting with it
    }();
    (void)done;
}

constexpr int kSampleRate = 44100;
constexpr std::int16_t kAmplitude = 6000;
// How long the device stays open after the last tone ended.
constexpr std::uint64_t kKeepOpenMs = 3000;
// The longest wait at exit for tones still queued.
constexpr std::uint64_t kDrainAtExitMs = 2000;
}  // namespace

SdlSpeaker::~SdlSpeaker() {
    if (device_ == 0) return;
    const std::uint64_t start = SDL_GetTicks64();
    while (SDL_GetQueuedAudioSize(device_) > 0 && SDL_GetTicks64() - start < kDrainAtExitMs) SDL_Delay(10);
    // What the device has taken from the queue is still to be played.
    if (SDL_GetTicks64() < quietAtMs_) {
        SDL_Delay(static_cast<Uint32>(std::min<std::uint64_t>(quietAtMs_ - SDL_GetTicks64(), kDrainAtExitMs)));
    }
    SDL_Delay(50);
    close();
}

bool SdlSpeaker::open() {
    if (device_ != 0) return true;
    if (unavailable_) return false;
    // Probing the drivers may fail in many ways on a machine without sound;
    // the program then simply stays silent.
    quietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        unavailable_ = true;
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = nullptr;  // tones are queued
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        unavailable_ = true;
        return false;
    }
    sampleRate_ = want.freq;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlSpeaker::close() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device_ = 0;
}

void SdlSpeaker::Play(int frequencyHz, double seconds) {
    if (!(seconds > 0) || !open()) return;
    const auto samples = SquareWave(frequencyHz, seconds, sampleRate_, kAmplitude);
    if (samples.empty()) return;
    SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size() * sizeof samples[0]));
    const std::uint64_t now = SDL_GetTicks64();
    const auto lengthMs = static_cast<std::uint64_t>(1000.0 * samples.size() / sampleRate_);
    quietAtMs_ = std::max(quietAtMs_, now) + lengthMs;
}

void SdlSpeaker::CloseWhenQuiet() {
    if (device_ == 0) return;
    if (SDL_GetTicks64() < quietAtMs_ + kKeepOpenMs) return;
    if (SDL_GetQueuedAudioSize(device_) > 0) return;
    close();
}

}  // namespace vh
