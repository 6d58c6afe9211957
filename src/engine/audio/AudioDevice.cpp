#include "engine/audio/AudioDevice.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <span>

#include "engine/audio/Mixer.h"

namespace {

// The sound back ends that SDL tries (ALSA above all) write their own diagnostics to
// standard error while they look for a device; the game says in one line of its own
// what came of it. Standard error goes to /dev/null for the life of the object.
class QuietStandardError {
public:
    QuietStandardError() {
        std::fflush(stderr);
        const int null_device = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null_device < 0) return;
        _saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (_saved >= 0) ::dup2(null_device, STDERR_FILENO);
        ::close(null_device);
    }
    ~QuietStandardError() {
        if (_saved < 0) return;
        std::fflush(stderr);
        ::dup2(_saved, STDERR_FILENO);
        ::close(_saved);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int _saved = -1;
};

}  // namespace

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
    const QuietStandardError quiet;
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
