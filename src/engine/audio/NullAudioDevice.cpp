/*
 * Drives the mixer from the tree's frame hook and keeps the output in a ring buffer. advance turns
 * time into whole frames, mixes them in chunks and pushes them; pull takes from the oldest end,
 * which _start marks.
 */
#include "engine/audio/NullAudioDevice.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Mixer.h"
#include "engine/core/SceneTree.h"

// The ring holds at least one frame, because every index is taken modulo its size.
NullAudioDevice::NullAudioDevice(SceneTree& tree, Mixer& mixer, std::size_t capacity)
    : _tree(tree), _mixer(mixer), _chunk(CHUNK_FRAMES), _ring(std::max<std::size_t>(capacity, 1)) {
    _hook = _tree.add_frame_hook([this](double delta) { advance(delta); }, true);
}

NullAudioDevice::~NullAudioDevice() {
    _tree.remove_frame_hook(_hook);
}

void NullAudioDevice::advance(double seconds) {
    if (seconds <= 0.0) return;
    // The fraction carries over: 1/64 s at 44100 Hz is 689.0625 frames, so every sixteenth such
    // call mixes 690.
    _pending_frames += seconds * _mixer.output_rate();
    auto frames = static_cast<std::size_t>(std::floor(_pending_frames));
    _pending_frames -= static_cast<double>(frames);
    while (frames > 0) {
        const std::size_t count = std::min(frames, CHUNK_FRAMES);
        const std::span<float> chunk(_chunk.data(), count);
        _mixer.mix(chunk);
        _push(chunk);
        frames -= count;
    }
}

std::size_t NullAudioDevice::pull(std::span<float> out) {
    const std::size_t count = std::min(out.size(), _size);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = _ring[(_start + i) % _ring.size()];
    _start = (_start + count) % _ring.size();
    _size -= count;
    return count;
}

void NullAudioDevice::_push(std::span<const float> frames) {
    for (const float frame : frames) {
        // When the ring is full this slot is _start itself, the oldest frame.
        _ring[(_start + _size) % _ring.size()] = frame;
        if (_size < _ring.size()) {
            ++_size;
        } else {
            _start = (_start + 1) % _ring.size();  // full: the oldest frame goes
        }
    }
}
