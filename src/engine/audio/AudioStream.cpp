/*
 * Stores PCM frames with an optional loop range and serialises them as a WAV image. The put
 * helpers append little-endian fields to a byte vector; save_wav builds the whole image in memory,
 * then writes it in one call. The loop chunk relies on the range that set_loop has checked.
 */
#include "engine/audio/AudioStream.h"

#include <fstream>
#include <string_view>

namespace {

void put_u16(std::vector<char>& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

// Low byte first, whatever the host's byte order: 44100 (0xAC44) goes out as 44 AC 00 00.
void put_u32(std::vector<char>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>(value >> shift));
}

void put_tag(std::vector<char>& out, std::string_view tag) {
    out.insert(out.end(), tag.begin(), tag.end());
}

}  // namespace

AudioStream::AudioStream(std::vector<std::int16_t> frames, int mix_rate)
    : _frames(std::move(frames)), _mix_rate(mix_rate) {}

// Turning the loop off ignores begin and end and zeroes both. An empty stream cannot loop, since
// no begin < end fits within zero frames.
bool AudioStream::set_loop(LoopMode mode, std::size_t begin, std::size_t end) {
    if (mode == LoopMode::FORWARD && !(begin < end && end <= _frames.size())) return false;
    _loop_mode = mode;
    _loop_begin = mode == LoopMode::FORWARD ? begin : 0;
    _loop_end = mode == LoopMode::FORWARD ? end : 0;
    return true;
}

bool AudioStream::save_wav(const std::filesystem::path& path) const {
    const bool looped = _loop_mode == LoopMode::FORWARD;
    const std::uint32_t data_bytes = static_cast<std::uint32_t>(_frames.size() * 2);
    // Nine 4-byte header fields and one 24-byte loop record: 36 + 24 = 60.
    const std::uint32_t smpl_bytes = looped ? 60 : 0;

    std::vector<char> out;
    out.reserve(44 + data_bytes + smpl_bytes + 8);
    put_tag(out, "RIFF");
    // Counts what follows this field: "WAVE", then each chunk with its 8-byte header. For 100
    // unlooped frames that is 4 + 24 + 208 = 236, in a file of 244 bytes.
    put_u32(out, 4 + (8 + 16) + (8 + data_bytes) + (looped ? 8 + smpl_bytes : 0));
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put_u32(out, 16);
    put_u16(out, 1);  // PCM
    put_u16(out, 1);  // mono
    put_u32(out, static_cast<std::uint32_t>(_mix_rate));
    put_u32(out, static_cast<std::uint32_t>(_mix_rate) * 2);
    put_u16(out, 2);
    put_u16(out, 16);
    put_tag(out, "data");
    put_u32(out, data_bytes);
    for (const std::int16_t frame : _frames)
        put_u16(out, static_cast<std::uint16_t>(frame));
    if (looped) {
        put_tag(out, "smpl");
        put_u32(out, smpl_bytes);
        put_u32(out, 0);                           // manufacturer
        put_u32(out, 0);                           // product
        put_u32(out, 1'000'000'000u / _mix_rate);  // sample period, ns
        put_u32(out, 60);                          // MIDI unity note
        put_u32(out, 0);                           // pitch fraction
        put_u32(out, 0);                           // SMPTE format
        put_u32(out, 0);                           // SMPTE offset
        put_u32(out, 1);                           // one loop
        put_u32(out, 0);                           // no sampler data
        put_u32(out, 0);                           // cue point id
        put_u32(out, 0);                           // forward
        put_u32(out, static_cast<std::uint32_t>(_loop_begin));
        // Our end is exclusive and the chunk's is not: a loop [0, 100) stores 99. A forward loop
        // has end > begin, so the subtraction cannot wrap.
        put_u32(out, static_cast<std::uint32_t>(_loop_end - 1));  // the last frame, inclusive
        put_u32(out, 0);                                          // fraction
        put_u32(out, 0);                                          // play forever
    }

    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    // Flushing before the test brings out write errors that the destructor would swallow.
    return static_cast<bool>(file.flush());
}
