// Built with ThreadSanitizer on its own (tests/cmake/audio.cmake): the main thread
// drives the mixer while a real SDL callback thread (the dummy driver) mixes, then
// while a thread mixes back to back (many more interleavings than a real device's
// pace gives), and a worker thread hands a stream over through its join. Any data race
// ends the run with ThreadSanitizer's report and a failing exit code.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioStream.h"
#include "engine/audio/Mixer.h"
#include "engine/core/WorkerThread.h"

namespace {

std::shared_ptr<AudioStream> tone(int frames, int period, bool looped) {
    std::vector<std::int16_t> data(frames);
    for (int i = 0; i < frames; ++i)
        data[i] = static_cast<std::int16_t>((i % period) * 100);
    auto stream = std::make_shared<AudioStream>(std::move(data), 22050);
    if (looped) stream->set_loop(AudioStream::LoopMode::FORWARD, 0, frames);
    return stream;
}

int drive(Mixer& mixer, Mixer::VoiceId music, const std::vector<Mixer::VoiceId>& effects,
          Mixer::BusId sfx_bus, WorkerThread<std::shared_ptr<AudioStream>>& worker) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    int round = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (worker.is_started() && !worker.is_alive()) {
            mixer.set_volume_db(music, -6.0f);
            mixer.play(music, *worker.wait_to_finish());
        }
        // Fresh streams that only the voice holds, so the render side lets go of them.
        mixer.play(effects[round % 6], tone(2000 + round % 300, 30, false));
        mixer.set_bus_mute(sfx_bus, round % 7 == 0);
        mixer.set_volume_db(effects[(round + 3) % 6], static_cast<float>(-(round % 12)));
        if (round % 50 == 0) mixer.stop(music);
        if (round % 50 == 25 && worker.is_started() == false)
            mixer.play(music, tone(5000, 40, true));
        if (mixer.playback_position(effects[round % 6]) < 0.0) std::abort();
        if (mixer.is_playing(effects[(round + 1) % 6])) mixer.volume_db(music);
        mixer.release_retired();
        ++round;
    }
    return round;
}

int fail(const char* what) {
    std::printf("FAILED: %s\n", what);
    return 1;
}

}  // namespace

int main() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Mixer mixer;
    const Mixer::BusId music_bus = mixer.add_bus("Music");
    const Mixer::BusId sfx_bus = mixer.add_bus("SFX");
    const Mixer::VoiceId music = mixer.create_voice(music_bus);
    std::vector<Mixer::VoiceId> effects;
    for (int i = 0; i < 6; ++i)
        effects.push_back(mixer.create_voice(sfx_bus));

    std::string error;
    std::unique_ptr<AudioDevice> device = AudioDevice::open(mixer, error);
    if (!device) return fail(error.c_str());

    // The music arrives from a worker thread, as the game's does.
    WorkerThread<std::shared_ptr<AudioStream>> worker;
    if (!worker.start([] { return tone(22050, 50, true); })) return fail("worker start");

    const int rounds = drive(mixer, music, effects, sfx_bus, worker);
    if (device->buffers_mixed() == 0) return fail("the callback never ran");
    const auto device_buffers = device->buffers_mixed();
    device.reset();  // one mixing thread at a time

    // A mixing thread with no pause between buffers, as a stand-in for a busy device.
    std::atomic<bool> running{true};
    std::atomic<unsigned long long> fast_buffers{0};
    std::vector<float> buffer(256);
    std::thread fast([&] {
        while (running.load(std::memory_order_relaxed)) {
            mixer.mix(buffer);
            fast_buffers.fetch_add(1, std::memory_order_relaxed);
        }
    });
    WorkerThread<std::shared_ptr<AudioStream>> idle;
    const int more_rounds = drive(mixer, music, effects, sfx_bus, idle);
    running = false;
    fast.join();
    std::printf("%d + %d rounds, %llu device buffers, %llu fast buffers\n", rounds, more_rounds,
                static_cast<unsigned long long>(device_buffers), fast_buffers.load());
    return 0;
}
