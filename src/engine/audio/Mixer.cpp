/*
 * Resamples each playing voice to the output rate and sums them into mono float frames. Control
 * methods edit bus and voice records under the lock; mix copies what it needs into render records,
 * mixes without the lock, then reports positions and finished voices back. A generation number per
 * voice tells either side that a play or stop came in between. Streams that the render side
 * replaces wait in a retired list until release_retired takes them.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/audio/AudioStream.h"

namespace {

constexpr int FRACTION_BITS = 32;
constexpr double FRACTION_SCALE = 1.0 / 4294967296.0;
constexpr float SAMPLE_SCALE = 1.0f / 32768.0f;

// 0 dB gives 1, -20 dB gives 0.1, and minus infinity gives 0.
float gain_from_db(float db) {
    return std::pow(10.0f, db / 20.0f);
}

}  // namespace

Mixer::Mixer(int output_rate) : _output_rate(output_rate), _render_rate(output_rate) {
    _buses[MASTER].name = "Master";
}

Mixer::~Mixer() = default;

int Mixer::output_rate() const {
    const std::lock_guard guard(_lock);
    return _output_rate;
}

void Mixer::set_output_rate(int rate) {
    if (rate <= 0) return;
    const std::lock_guard guard(_lock);
    _output_rate = rate;
}

Mixer::BusId Mixer::add_bus(std::string_view name, BusId send) {
    const std::lock_guard guard(_lock);
    if (_bus_count == MAX_BUSES || send < 0 || send >= _bus_count) return -1;
    for (int i = 0; i < _bus_count; ++i) {
        if (_buses[i].name == name) return -1;
    }
    // A bus only sends to one created before it, so sends never form a cycle.
    _buses[_bus_count] = BusControl{std::string(name), send};
    return _bus_count++;
}

Mixer::BusId Mixer::bus_index(std::string_view name) const {
    const std::lock_guard guard(_lock);
    for (int i = 0; i < _bus_count; ++i) {
        if (_buses[i].name == name) return i;
    }
    return -1;
}

int Mixer::bus_count() const {
    const std::lock_guard guard(_lock);
    return _bus_count;
}

void Mixer::set_bus_mute(BusId bus, bool mute) {
    const std::lock_guard guard(_lock);
    if (bus < 0 || bus >= _bus_count) return;
    _buses[bus].mute = mute;
}

bool Mixer::is_bus_mute(BusId bus) const {
    const std::lock_guard guard(_lock);
    return bus >= 0 && bus < _bus_count && _buses[bus].mute;
}

void Mixer::set_bus_volume(BusId bus, float gain) {
    const std::lock_guard guard(_lock);
    // std::clamp lets NaN through, and a NaN gain would spoil every sample its voices are added
    // to, so such values leave the volume as it was.
    if (bus < 0 || bus >= _bus_count || !std::isfinite(gain)) return;
    _buses[bus].volume = std::clamp(gain, 0.0f, 1.0f);
}

float Mixer::bus_volume(BusId bus) const {
    const std::lock_guard guard(_lock);
    return bus >= 0 && bus < _bus_count ? _buses[bus].volume : 0.0f;
}

Mixer::VoiceId Mixer::create_voice(BusId bus) {
    const std::lock_guard guard(_lock);
    // Ids are indices and no method gives one back, so callers keep a voice and play stream after
    // stream on it.
    if (_voice_count == MAX_VOICES || bus < 0 || bus >= _bus_count) return -1;
    _voices[_voice_count] = VoiceControl{};
    _voices[_voice_count].bus = bus;
    return _voice_count++;
}

void Mixer::play(VoiceId voice, std::shared_ptr<const AudioStream> stream) {
    // Locals are destroyed in reverse order, so declaring this before the guard frees a large
    // stream only once the lock is open, and the device thread does not wait for it.
    std::shared_ptr<const AudioStream> previous;  // released after the lock
    const std::lock_guard guard(_lock);
    if (!_valid_voice(voice)) return;
    VoiceControl& control = _voices[voice];
    previous = std::exchange(control.stream, std::move(stream));
    // Bumped even when the same stream is played again; comparing stream pointers would miss that
    // restart.
    ++control.generation;
    control.playing = control.stream != nullptr;
    control.position = 0.0;
}

void Mixer::stop(VoiceId voice) {
    play(voice, nullptr);
}

void Mixer::set_volume_db(VoiceId voice, float db) {
    const std::lock_guard guard(_lock);
    if (!_valid_voice(voice)) return;
    _voices[voice].volume_db = db;
    _voices[voice].gain = gain_from_db(db);
}

float Mixer::volume_db(VoiceId voice) const {
    const std::lock_guard guard(_lock);
    return _valid_voice(voice) ? _voices[voice].volume_db : 0.0f;
}

bool Mixer::is_playing(VoiceId voice) const {
    const std::lock_guard guard(_lock);
    return _valid_voice(voice) && _voices[voice].playing;
}

double Mixer::playback_position(VoiceId voice) const {
    const std::lock_guard guard(_lock);
    return _valid_voice(voice) ? _voices[voice].position : 0.0;
}

std::shared_ptr<const AudioStream> Mixer::stream(VoiceId voice) const {
    const std::lock_guard guard(_lock);
    return _valid_voice(voice) ? _voices[voice].stream : nullptr;
}

void Mixer::release_retired() {
    // Declared ahead of the guard as in play, so the references drop on the caller's thread with
    // the lock already open.
    std::array<std::shared_ptr<const AudioStream>, MAX_VOICES> released;
    const std::lock_guard guard(_lock);
    for (int i = 0; i < _retired_count; ++i)
        released[i] = std::move(_retired[i]);
    _retired_count = 0;
}

void Mixer::mix(std::span<float> out) {
    _begin_buffer();
    std::fill(out.begin(), out.end(), 0.0f);
    for (int i = 0; i < _render_voice_count; ++i) {
        if (_render[i].playing) _mix_voice(_render[i], out);
    }
    // Voices are summed without limit until here: two at 0.8 make 1.6, which is cut to 1.
    for (float& sample : out)
        sample = std::clamp(sample, -1.0f, 1.0f);
    _end_buffer();
}

// The caller holds _lock, which is not recursive, so this must not call the public getters. Each
// send has a lower index than its bus, so the walk ends at MASTER. A bus at 0.5 sending to a
// master at 0.8 gives 0.4.
float Mixer::_bus_gain_locked(BusId bus) const {
    float gain = 1.0f;
    for (BusId at = bus;; at = _buses[at].send) {
        if (_buses[at].mute) return 0.0f;
        gain *= _buses[at].volume;
        if (at == MASTER) return gain;
    }
}

void Mixer::_retire(std::shared_ptr<const AudioStream> stream) {
    if (!stream) return;
    // With the list full the stream is freed here; the list holds one per voice, so
    // that only happens when the main thread has not collected for several buffers.
    if (_retired_count < MAX_VOICES) _retired[_retired_count++] = std::move(stream);
}

void Mixer::_begin_buffer() {
    const std::lock_guard guard(_lock);
    _render_rate = _output_rate;
    _render_voice_count = _voice_count;
    for (int i = 0; i < _voice_count; ++i) {
        const VoiceControl& control = _voices[i];
        VoiceRender& render = _render[i];
        if (render.generation != control.generation) {
            // The old stream is handed to the retired list, because dropping its last reference
            // here would free memory on the device thread.
            _retire(std::exchange(render.stream, control.stream));
            render.generation = control.generation;
            render.position = 0;
            render.playing = render.stream != nullptr;
        }
        // Refreshed for every voice in every buffer, so volume and mute changes are heard from the
        // next buffer on without restarting the stream.
        render.gain = control.gain * _bus_gain_locked(control.bus);
    }
}

void Mixer::_end_buffer() {
    const std::lock_guard guard(_lock);
    for (int i = 0; i < _render_voice_count; ++i) {
        VoiceControl& control = _voices[i];
        const VoiceRender& render = _render[i];
        // A play or stop since the buffer began has already reset these.
        if (control.generation != render.generation) continue;
        control.playing = render.playing;
        control.position = static_cast<double>(render.position) * FRACTION_SCALE;
    }
}

void Mixer::_mix_voice(VoiceRender& voice, std::span<float> out) const {
    const AudioStream& stream = *voice.stream;
    const std::int16_t* data = stream.frames().data();
    const std::uint64_t count = stream.frame_count();
    const bool looped = stream.loop_mode() == AudioStream::LoopMode::FORWARD;
    const std::uint64_t loop_begin = stream.loop_begin();
    const std::uint64_t loop_end = stream.loop_end();
    const std::uint64_t loop_length = (loop_end - loop_begin) << FRACTION_BITS;
    // Stream frames per output frame in 32.32 fixed point: a 22050 Hz stream at a 44100 Hz output
    // steps by 0.5, stored as 2^31.
    const std::uint64_t step =
        (static_cast<std::uint64_t>(stream.mix_rate()) << FRACTION_BITS) / _render_rate;
    const float gain = voice.gain * SAMPLE_SCALE;

    std::uint64_t position = voice.position;
    for (float& sample : out) {
        const std::uint64_t index = position >> FRACTION_BITS;
        // Only an unlooped stream gets here, as the wrap below keeps a looped one under loop_end,
        // which is at most count. The rest of the buffer keeps what other voices added.
        if (index >= count) {
            voice.playing = false;
            break;
        }
        // The frame after the loop's last is its first, so the wrap is seamless.
        std::uint64_t next = index + 1;
        if (looped && next == loop_end) next = loop_begin;
        const float a = data[index];
        // Past the last frame the interpolation heads for silence instead of reading beyond the
        // data.
        const float b = next < count ? data[next] : 0.0f;
        const float fraction =
            static_cast<float>(static_cast<double>(position & 0xFFFFFFFFu) * FRACTION_SCALE);
        // Linear interpolation: between frames 100 and 200, a fraction of 0.25 gives 125 before
        // the gain.
        sample += (a + (b - a) * fraction) * gain;
        position += step;
        if (looped) {
            // One step can be longer than a short loop, hence a loop and not a single test: with
            // [10, 12), position 15.5 goes to 13.5, then 11.5. Subtracting the length keeps the
            // fraction.
            while ((position >> FRACTION_BITS) >= loop_end)
                position -= loop_length;
        }
    }
    voice.position = position;
}
