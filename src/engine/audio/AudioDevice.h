#pragma once

#include <cstdint>
#include <memory>
#include <string>

class Mixer;

// The sound card, through SDL2: its callback thread pulls mixed frames from the mixer.
// The mixer is set to the rate that the device grants; it must outlive the device.
class AudioDevice {
public:
    // Asks for this rate, and takes another if the device prefers it.
    static constexpr int REQUESTED_RATE = 44100;
    static constexpr int BUFFER_FRAMES = 1024;

    // Null, with the reason in `error`, when no device can be opened.
    static std::unique_ptr<AudioDevice> open(Mixer& mixer, std::string& error);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    int rate() const { return _rate; }
    const char* driver_name() const;
    // Buffers mixed so far; for tests and diagnostics.
    std::uint64_t buffers_mixed() const;

private:
    struct Callback;

    AudioDevice(std::unique_ptr<Callback> callback, std::uint32_t device, int rate);

    std::unique_ptr<Callback> _callback;
    std::uint32_t _device;
    int _rate;
};
