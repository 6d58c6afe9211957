#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/core/Resource.h"

// A mono, signed 16-bit PCM sound at its own mix rate, with an optional forward loop.
// Voices share streams read-only, so a stream is not changed once it is playing.
class AudioStream : public Resource {
public:
    enum class LoopMode { DISABLED, FORWARD };

    AudioStream(std::vector<std::int16_t> frames, int mix_rate);

    const std::vector<std::int16_t>& frames() const { return _frames; }
    std::size_t frame_count() const { return _frames.size(); }
    int mix_rate() const { return _mix_rate; }

    LoopMode loop_mode() const { return _loop_mode; }
    // Frames [loop_begin, loop_end) repeat; frames after loop_end are never reached.
    std::size_t loop_begin() const { return _loop_begin; }
    std::size_t loop_end() const { return _loop_end; }
    // Refuses (and changes nothing) unless begin < end <= frame_count.
    bool set_loop(LoopMode mode, std::size_t begin, std::size_t end);

    // A RIFF/WAVE file; a looped stream also gets a "smpl" chunk with its loop.
    bool save_wav(const std::filesystem::path& path) const;

private:
    std::vector<std::int16_t> _frames;
    int _mix_rate;
    LoopMode _loop_mode = LoopMode::DISABLED;
    std::size_t _loop_begin = 0;
    std::size_t _loop_end = 0;
};
