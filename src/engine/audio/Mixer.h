#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

class AudioStream;

// Buses and voices, mixed into mono float frames at the output rate.
//
// The control side (every method but mix) runs on the main thread; mix runs on the
// device's thread. They meet in one short lock, taken only to copy the control state
// into the render state at the start of a buffer and to publish play positions at its
// end, never across the mixing itself. Capacities are fixed, so nothing on either side
// allocates once buses and voices exist.
class Mixer {
public:
    using BusId = int;
    using VoiceId = int;

    static constexpr BusId MASTER = 0;
    static constexpr int MAX_BUSES = 8;
    static constexpr int MAX_VOICES = 16;
    static constexpr int DEFAULT_RATE = 44100;

    explicit Mixer(int output_rate = DEFAULT_RATE);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int output_rate() const;
    void set_output_rate(int rate);

    // A new bus at the end of the list, sending to an existing one; -1 when the name is
    // taken, the send is unknown or the list is full. Bus 0 is "Master".
    BusId add_bus(std::string_view name, BusId send = MASTER);
    BusId bus_index(std::string_view name) const;
    int bus_count() const;
    // A muted bus (or one that sends to a muted bus) is silent; its voices play on unheard.
    void set_bus_mute(BusId bus, bool mute);
    bool is_bus_mute(BusId bus) const;
    // A linear gain in [0, 1] on everything the bus carries, multiplied along its sends.
    void set_bus_volume(BusId bus, float gain);
    float bus_volume(BusId bus) const;

    // -1 when the bus is unknown or the pool is full.
    VoiceId create_voice(BusId bus);
    // Plays the stream from its first frame, cutting whatever the voice played.
    void play(VoiceId voice, std::shared_ptr<const AudioStream> stream);
    void stop(VoiceId voice);
    void set_volume_db(VoiceId voice, float db);
    float volume_db(VoiceId voice) const;
    bool is_playing(VoiceId voice) const;
    // Position in frames of the voice's stream, as of the last mixed buffer.
    double playback_position(VoiceId voice) const;
    std::shared_ptr<const AudioStream> stream(VoiceId voice) const;

    // Frees, on the calling thread, the streams that the render side has let go of.
    void release_retired();

    // Mixes out.size() frames; the device thread's only entry point.
    void mix(std::span<float> out);

private:
    struct BusControl {
        std::string name;
        BusId send = MASTER;
        bool mute = false;
        float volume = 1.0f;
    };
    struct VoiceControl {
        BusId bus = MASTER;
        std::shared_ptr<const AudioStream> stream;
        float volume_db = 0.0f;
        float gain = 1.0f;
        std::uint32_t generation = 0;  // bumped by play and stop
        bool playing = false;
        double position = 0.0;
    };
    struct VoiceRender {
        std::shared_ptr<const AudioStream> stream;
        std::uint32_t generation = 0;
        std::uint64_t position = 0;  // 32.32 fixed point, in stream frames
        float gain = 0.0f;
        bool playing = false;
    };

    bool _valid_voice(VoiceId voice) const { return voice >= 0 && voice < _voice_count; }
    // The product of the volumes along the bus's sends; 0 when one of them is muted.
    float _bus_gain_locked(BusId bus) const;
    void _begin_buffer();
    void _end_buffer();
    void _retire(std::shared_ptr<const AudioStream> stream);
    void _mix_voice(VoiceRender& voice, std::span<float> out) const;

    mutable std::mutex _lock;
    // Guarded by _lock.
    int _output_rate;
    std::array<BusControl, MAX_BUSES> _buses;
    int _bus_count = 1;
    std::array<VoiceControl, MAX_VOICES> _voices;
    int _voice_count = 0;
    std::array<std::shared_ptr<const AudioStream>, MAX_VOICES> _retired;
    int _retired_count = 0;

    // Only mix touches these.
    std::array<VoiceRender, MAX_VOICES> _render;
    int _render_voice_count = 0;
    int _render_rate = DEFAULT_RATE;
};
