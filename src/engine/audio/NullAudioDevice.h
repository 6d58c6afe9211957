#pragma once

#include <cstddef>
#include <span>
#include <vector>

class Mixer;
class SceneTree;

// The device of a run without sound hardware: a frame hook, which also runs while the
// tree is paused, mixes as many frames as the frame's time covers, so the game's clock
// (simulated when headless) drives the mixer. The newest frames are kept, up to a fixed
// capacity, for whoever wants to check what would have been played.
class NullAudioDevice {
public:
    static constexpr std::size_t DEFAULT_CAPACITY = 1 << 17;  // about three seconds

    NullAudioDevice(SceneTree& tree, Mixer& mixer, std::size_t capacity = DEFAULT_CAPACITY);
    ~NullAudioDevice();
    NullAudioDevice(const NullAudioDevice&) = delete;
    NullAudioDevice& operator=(const NullAudioDevice&) = delete;

    // Mixes frames for this much time; what the frame hook calls.
    void advance(double seconds);

    std::size_t available() const { return _size; }
    // Moves up to out.size() of the oldest kept frames into out; returns how many.
    std::size_t pull(std::span<float> out);
    void discard() { _size = 0; }

private:
    static constexpr std::size_t CHUNK_FRAMES = 512;

    void _push(std::span<const float> frames);

    SceneTree& _tree;
    Mixer& _mixer;
    std::size_t _hook;
    double _pending_frames = 0.0;
    std::vector<float> _chunk;
    std::vector<float> _ring;
    std::size_t _start = 0;
    std::size_t _size = 0;
};
