#include "engine/audio/AudioDevice.h"

#include <SDL.h>

#include <atomic>
#include <span>

#include "engine/audio/Mixer.h"

struct AudioDevice::Callback {
    explicit Callback(Mixer& mixer) : mixer(mixer) {}

    Mixer& mixer;
    std::atomic<std::uint64_t> buffers{0};

    static void SDLCALL fill(void* userdata, Uint8* stream, int length) {
        auto& self = *static_cast<Callback*>(userdata);
        const std::span<float> out(reinterpret_cast<float*>(stream),
                                   static_cast<std::size_t>(length) / sizeof(float));
        self.mixer.mix(out);
        self.buffers.fetch_add(1, std::memory_order_relaxed);
    }
};

std::unique_ptr<AudioDevice> AudioDevice::open(Mixer& mixer, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    auto callback = std::make_unique<Callback>(mixer);
    SDL_AudioSpec want{};
    want.freq = REQUESTED_RATE;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = BUFFER_FRAMES;
    want.callback = &Callback::fill;
    want.userdata = callback.get();
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // The device starts paused, so the rate is in place before the first callback.
    mixer.set_output_rate(have.freq);
    std::unique_ptr<AudioDevice> opened(new AudioDevice(std::move(callback), device, have.freq));
    SDL_PauseAudioDevice(device, 0);
    return opened;
}

AudioDevice::AudioDevice(std::unique_ptr<Callback> callback, std::uint32_t device, int rate)
    : _callback(std::move(callback)), _device(device), _rate(rate) {}

AudioDevice::~AudioDevice() {
    // Closing waits for a running callback, so the mixer is free afterwards.
    SDL_CloseAudioDevice(_device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const char* AudioDevice::driver_name() const {
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

std::uint64_t AudioDevice::buffers_mixed() const {
    return _callback->buffers.load(std::memory_order_relaxed);
}
