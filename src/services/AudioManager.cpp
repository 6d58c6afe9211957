/*
 * Synthesises the sound effects at construction, plays them and the music through a mixer with one
 * bus for each, and keeps volume and mute settings in step with Global. Music is rendered on its
 * own thread; a frame hook checks on it and passes the finished stream to the music voice.
 * Construction order matters: buses come before the voices that use them, and the stored settings
 * are applied once the buses exist. The output device comes last, immediately when headless and
 * otherwise after the first drawn frame.
 */
#include "services/AudioManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioStream.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/SceneTree.h"
#include "services/Global.h"
#include "services/MusicRenderer.h"
#include "services/RandomStreams.h"

namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;
constexpr double PI = std::numbers::pi;

double lerp(double a, double b, double x) {
    return a + (b - a) * x;
}

std::int16_t to_pcm(double sample) {
    // std::clamp lets NaN through, and converting NaN to an integer is undefined behaviour.
    if (std::isnan(sample)) return 0;
    // Truncation toward zero: 1.0 gives 32767, -1.0 gives -32767, never -32768.
    return static_cast<std::int16_t>(std::clamp(sample, -1.0, 1.0) * 32767.0);
}

}  // namespace

AudioManager::AudioManager(SceneTree& tree, Global& global, bool headless,
                           const MusicThread::Launcher& launch_music_thread)
    : _tree(tree), _global(global), _hand_over_on_first_frame(headless) {
    // The hand-over check runs every frame, also while the game is paused.
    _frame_hook = _tree.add_frame_hook(
        [this](double) {
            _hand_over_music();
            _mixer.release_retired();
        },
        true);
    _create_buses();
    Random noise(Random::clock_seed(random_stream::SOUND_NOISE));
    _sfx = _build_effects(noise);
    _create_players();
    _start_music_thread(launch_music_thread);
    // The values come from Global, so saving them again is skipped. Going through the volume
    // setters also brings a stored volume outside the range back into it.
    set_music_muted(_global.music_muted, false);
    set_sfx_muted(_global.sfx_muted, false);
    set_music_volume(_global.music_volume);
    set_sfx_volume(_global.sfx_volume);
    if (headless) {
        _open_device(true);
        return;
    }
    // Held in a member because the task outlives the constructor: it stays suspended until a frame
    // has been drawn.
    _device_opening = _open_device_after_first_frame();
    _device_opening.start();
}

// Waiting here lets the first picture appear before the device is opened, so a slow driver cannot
// hold it back.
Task<> AudioManager::_open_device_after_first_frame() {
    co_await _tree.frame_drawn();
    _open_device(false);
}

AudioManager::~AudioManager() {
    // The hook captures this, so it must be gone before the members are; a later frame would
    // otherwise call into a destroyed object.
    _tree.remove_frame_hook(_frame_hook);
    stop_music();
    // A render still running is waited for, so the thread never outlives the service.
    _music_thread.wait_to_finish();
}

// An unknown name is ignored without a sound or a message.
void AudioManager::play_sfx(std::string_view sfx_name) {
    const auto found = _sfx.find(sfx_name);
    if (found == _sfx.end()) return;
    // Hands out the pool's voices in turn, the last index being followed by 0. When the exchange
    // fails, index is reloaded with the current value and tried again, so two simultaneous calls
    // get different turns. Relaxed order is enough because the counter guards no other data. A
    // voice comes round again whether or not it has finished.
    int index = _sfx_next.load(std::memory_order_relaxed);
    while (!_sfx_next.compare_exchange_weak(index, (index + 1) % SFX_POOL_SIZE,
                                            std::memory_order_relaxed)) {
    }
    _mixer.play(_sfx_players[index], found->second);
}

void AudioManager::set_music_muted(bool muted, bool save) {
    _global.music_muted = muted;
    _mixer.set_bus_mute(_music_bus, muted);
    if (save) _global.save_game();
}

void AudioManager::set_sfx_muted(bool muted, bool save) {
    _global.sfx_muted = muted;
    _mixer.set_bus_mute(_sfx_bus, muted);
    if (save) _global.save_game();
}

// Clamped before it is stored, so Global holds the value actually applied. Unlike the mute
// setters, this never saves the game; a caller that wants the volume kept must do so.
void AudioManager::set_music_volume(int percent) {
    _global.music_volume = std::clamp(percent, 0, Global::MAX_VOLUME);
    _mixer.set_bus_volume(_music_bus, volume_gain(_global.music_volume));
}

void AudioManager::set_sfx_volume(int percent) {
    _global.sfx_volume = std::clamp(percent, 0, Global::MAX_VOLUME);
    _mixer.set_bus_volume(_sfx_bus, volume_gain(_global.sfx_volume));
}

// Squaring makes the slider feel more even to the ear: half of MAX_VOLUME gives a gain of 0.25,
// about -12 dB, while the ends stay at 0 and 1.
float AudioManager::volume_gain(int percent) {
    const float share = static_cast<float>(std::clamp(percent, 0, Global::MAX_VOLUME)) /
                        static_cast<float>(Global::MAX_VOLUME);
    return share * share;
}

void AudioManager::stop_music() {
    _mixer.stop(_music_player);
}

std::shared_ptr<AudioStream> AudioManager::_make_wav(std::span<const double> samples, int mix_rate,
                                                     bool looped) {
    const std::size_t n = samples.size();
    std::vector<std::int16_t> frames(n + WAV_PAD);
    for (std::size_t i = 0; i < n; ++i)
        frames[i] = to_pcm(samples[i]);
    // The extra frames continue the sound past its end: a loop repeats its beginning, anything
    // else gets silence. The modulo covers loops shorter than the padding, so 3 samples continue
    // as 0, 1, 2, 0; the test for n avoids dividing by zero.
    for (std::size_t i = 0; i < WAV_PAD; ++i) {
        frames[n + i] = looped && n > 0 ? to_pcm(samples[i % n]) : 0;
    }
    return std::make_shared<AudioStream>(std::move(frames), mix_rate);
}

// Each lambda returns the amplitude at t seconds, and k = t / d is the position within the effect.
// The noisy effects draw from one shared generator, so reordering them changes which random values
// each receives. The table's keys are the names play_sfx looks up.
AudioManager::SfxTable AudioManager::_build_effects(Random& noise) {
    // u: uniform in [-1, 1), drawn afresh for each sample of a noisy effect.
    const auto u = [&noise] { return 2.0 * noise.randf() - 1.0; };
    SfxTable table;
    table["click"] = _synth(0.06, [](double t, double) {
        return 0.5 * std::sin(TWO_PI * 1800.0 * t) * std::exp(-90.0 * t);
    });
    table["whoosh"] = _synth(0.18, [&u](double t, double d) {
        const double k = t / d;
        const double f = lerp(900.0, 250.0, k);
        // The half sine is zero at both ends, so the effect swells and fades without a click.
        return (0.35 * std::sin(TWO_PI * f * t) + 0.12 * u()) * std::sin(PI * k);
    });
    table["coin"] = _synth(0.16, [](double t, double) {
        const bool second_note = t >= 0.06;
        const double f = second_note ? 1975.5 : 1318.5;
        // tau restarts at the second note to give it a decay of its own: at t = 0.10 it is 0.04,
        // for a factor of about 0.33.
        const double tau = second_note ? t - 0.06 : t;
        return 0.4 * std::sin(TWO_PI * f * t) * std::exp(-28.0 * tau);
    });
    table["hit"] = _synth(0.45, [&u](double t, double) {
        // The pitch reaches 45 Hz after 0.3 s and the min holds it there for the rest.
        const double f = lerp(160.0, 45.0, std::min(t / 0.3, 1.0));
        return 0.5 * u() * std::exp(-12.0 * t) +
               0.6 * std::sin(TWO_PI * f * t) * std::exp(-7.0 * t);
    });
    table["win"] = _synth(0.8, [](double t, double) {
        // Notes start every 0.16 s, and the cap lets the fourth ring until the end: t = 0.7 would
        // give index 4, becomes 3, and tau is then 0.22.
        const int j = std::min(static_cast<int>(t / 0.16), 3);
        const double tau = t - 0.16 * j;
        const double f = WIN_NOTES[j];
        return 0.35 * (std::sin(TWO_PI * f * tau) + 0.4 * std::sin(TWO_PI * 2.0 * f * tau)) *
               std::exp(-6.0 * tau);
    });
    table["powerup"] = _synth(0.35, [](double t, double d) {
        const double k = t / d;
        // The phase is the integral of a rising pitch: its derivative, 500 + 900 * k, climbs from
        // 500 to 1400 Hz.
        return 0.4 * std::sin(TWO_PI * (500.0 * t + 450.0 * t * t / d)) * (1.0 - k);
    });
    table["break"] = _synth(0.25, [&u](double t, double) {
        return 0.6 * u() * std::exp(-20.0 * t) +
               0.3 * std::sin(TWO_PI * 320.0 * t) * std::exp(-15.0 * t);
    });
    table["land"] = _synth(0.14, [](double t, double) {
        const double f = lerp(155.0, 68.0, std::min(t / 0.07, 1.0));
        return 0.45 * std::sin(TWO_PI * f * t) * std::exp(-24.0 * t);
    });
    table["boost_pad"] = _synth(0.4, [](double t, double d) {
        const double k = t / d;
        const double f = lerp(280.0, 1300.0, k * k);
        return (0.42 * std::sin(TWO_PI * f * t) + 0.16 * std::sin(TWO_PI * 2.01 * f * t)) *
               (1.0 - 0.35 * k);
    });
    // The third factor is an 11 Hz tremolo that swings the level between 0.4 and 1.0 while the
    // last one fades it to nothing.
    table["blind"] = _synth(0.5, [](double t, double d) {
        const double k = t / d;
        const double f = lerp(420.0, 95.0, k);
        return (0.4 * std::sin(TWO_PI * f * t) + 0.16 * std::sin(TWO_PI * 1.5 * f * t)) *
               (0.7 + 0.3 * std::sin(TWO_PI * 11.0 * t)) * (1.0 - k);
    });
    table["invert"] = _synth(0.4, [](double t, double d) {
        const double k = t / d;
        const double w = 620.0 + 320.0 * std::sin(TWO_PI * 9.0 * t);
        return 0.35 * std::sin(TWO_PI * w * t) * (1.0 - k);
    });
    // Here the 19 Hz tremolo goes all the way down to 0, which breaks the rumble into separate
    // shakes.
    table["quake"] = _synth(0.45, [&u](double t, double d) {
        const double k = t / d;
        return (0.4 * std::sin(TWO_PI * 52.0 * t) + 0.25 * u()) *
               (0.5 + 0.5 * std::sin(TWO_PI * 19.0 * t)) * (1.0 - k);
    });
    return table;
}

void AudioManager::_create_buses() {
    _music_bus = _mixer.add_bus("Music", Mixer::MASTER);
    _sfx_bus = _mixer.add_bus("SFX", Mixer::MASTER);
}

void AudioManager::_create_players() {
    _music_player = _mixer.create_voice(_music_bus);
    for (Mixer::VoiceId& player : _sfx_players)
        player = _mixer.create_voice(_sfx_bus);
}

void AudioManager::_start_music_thread(const MusicThread::Launcher& launch) {
    // A failed start is not fatal: _hand_over_music does nothing while no thread is started.
    if (_music_thread.start(&MusicRenderer::_build_music, launch)) return;
    std::puts("Audio: the music thread could not be started; the game runs without music.");
}

// A device that fails to open falls through to the null device, so one of the two exists after the
// call in either case.
void AudioManager::_open_device(bool headless) {
    if (!headless) {
        std::string error;
        _device = AudioDevice::open(_mixer, error);
        if (_device) return;
        std::printf("Audio: no sound device could be opened (%s); the game runs without sound.\n",
                    error.c_str());
        std::fflush(stdout);
    }
    _null_device = std::make_unique<NullAudioDevice>(_tree, _mixer);
}

void AudioManager::_hand_over_music() {
    if (!_music_thread.is_started()) return;
    // Normally a running render means trying again next frame. With the headless flag the check is
    // skipped, and the wait below blocks the first frame until the music is ready.
    if (_music_thread.is_alive() && !_hand_over_on_first_frame) return;
    const std::optional<std::shared_ptr<AudioStream>> music = _music_thread.wait_to_finish();
    // Covers both an absent result and a null stream; the music voice then stays silent.
    if (!music || !*music) return;
    // Set before playing, so the first samples already have the right level.
    _mixer.set_volume_db(_music_player, MUSIC_VOLUME_DB);
    _mixer.play(_music_player, *music);
}
