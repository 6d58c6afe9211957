#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/core/Random.h"
#include "engine/core/Task.h"
#include "engine/core/WorkerThread.h"

class AudioDevice;
class AudioStream;
class Global;
class NullAudioDevice;
class SceneTree;

// The game's sound: twelve effects synthesised at start-up and played on a pool of
// voices, the looping music rendered on a worker thread, and the mute settings.
// Everything here runs on the main thread except the music render.
class AudioManager {
public:
    static constexpr int MIX_RATE = 22050;
    static constexpr int SFX_POOL_SIZE = 6;
    static constexpr std::array<double, 4> WIN_NOTES{523.25, 659.25, 783.99, 1046.5};
    static constexpr int WAV_PAD = 32;
    static constexpr float MUSIC_VOLUME_DB = -6.0f;

    using SfxTable = std::map<std::string, std::shared_ptr<const AudioStream>, std::less<>>;
    using MusicThread = WorkerThread<std::shared_ptr<AudioStream>>;

    // Headless runs, and runs where no device opens, mix on the tree's frame clock.
    AudioManager(SceneTree& tree, Global& global, bool headless,
                 const MusicThread::Launcher& launch_music_thread = {});
    ~AudioManager();
    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;

    // Never blocks and never allocates; an unknown name is ignored.
    void play_sfx(std::string_view sfx_name);
    void set_music_muted(bool muted, bool save = true);
    void set_sfx_muted(bool muted, bool save = true);
    // Store a level of 0 to 100 % in Global and apply it to the bus at once; the
    // caller saves (a slider once per drag).
    void set_music_volume(int percent);
    void set_sfx_volume(int percent);
    // The bus gain for a level: its square, so that equal steps sound about equally
    // loud (50 % is -12 dB); 0 % is silence.
    static float volume_gain(int percent);
    void stop_music();

    // `generator(t, duration)` gives the sample at t seconds; n = int(duration × MIX_RATE).
    template <typename Generator>
    static std::shared_ptr<AudioStream> _synth(double duration, Generator&& generator) {
        const auto n = static_cast<std::size_t>(duration * MIX_RATE);
        std::vector<double> samples(n);
        for (std::size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / MIX_RATE;
            samples[i] = std::clamp(generator(t, duration), -1.0, 1.0);
        }
        return _make_wav(samples, MIX_RATE);
    }
    // Reads only its arguments, so the music thread may call it.
    static std::shared_ptr<AudioStream> _make_wav(std::span<const double> samples, int mix_rate,
                                                  bool looped = false);
    // The twelve effects; `noise` gives the random part of the noisy ones.
    static SfxTable _build_effects(Random& noise);

    // --- For tests, tools and diagnostics.
    Mixer& mixer() { return _mixer; }
    // The frame-clock device, or null when a sound card plays.
    NullAudioDevice* null_device() { return _null_device.get(); }
    AudioDevice* device() { return _device.get(); }
    const SfxTable& sfx() const { return _sfx; }
    Mixer::VoiceId music_player() const { return _music_player; }
    Mixer::VoiceId sfx_player(int index) const { return _sfx_players[index]; }
    int sfx_next() const { return _sfx_next.load(std::memory_order_relaxed); }
    // The render runs, or has ended and waits for the next frame's hand-over.
    bool music_pending() const { return _music_thread.is_started(); }

private:
    void _create_buses();
    void _create_players();
    void _start_music_thread(const MusicThread::Launcher& launch);
    void _open_device(bool headless);
    // Opening a sound card can take a tenth of a second: the window shows its first
    // frame before.
    Task<> _open_device_after_first_frame();
    void _hand_over_music();

    SceneTree& _tree;
    Global& _global;
    // Headless runs follow simulated time; the hand-over must not depend on how fast
    // the worker happens to be, so the first frame waits for the render.
    const bool _hand_over_on_first_frame;
    Mixer _mixer;
    Mixer::BusId _music_bus = Mixer::MASTER;
    Mixer::BusId _sfx_bus = Mixer::MASTER;
    SfxTable _sfx;
    Mixer::VoiceId _music_player = -1;
    std::array<Mixer::VoiceId, SFX_POOL_SIZE> _sfx_players{};
    std::atomic<int> _sfx_next{0};
    MusicThread _music_thread;
    std::unique_ptr<AudioDevice> _device;
    std::unique_ptr<NullAudioDevice> _null_device;
    Task<> _device_opening;
    std::size_t _frame_hook = 0;
};
