#pragma once

#include <array>
#include <cstdint>
#include <memory>

class AudioStream;

// Composes and renders the eight-bar music loop. Only constants and its own generator
// go in, so every render gives the same loop; it runs on the music thread.
class MusicRenderer {
public:
    static constexpr std::uint64_t SEED = 20260707;
    static constexpr double STEP_SECONDS = 60.0 / 128.0 / 4.0;
    static constexpr double BEAT_SECONDS = STEP_SECONDS * 4.0;
    static constexpr int STEPS_PER_BAR = 16;
    static constexpr int BARS = 8;
    static constexpr int TOTAL_SAMPLES = 330750;
    static constexpr double MAX_LEVEL = 0.95;
    static constexpr std::array<std::array<int, 3>, 4> CHORDS{
        {{57, 60, 64}, {53, 57, 60}, {60, 64, 67}, {55, 59, 62}}};
    static constexpr std::array<int, 4> ARPEGGIO{0, 1, 2, 1};
    static constexpr int REST = -1;
    static constexpr int ROOT_NOTE = 4;
    static constexpr std::array<int, 8> LEAD{2, REST, 1, REST, ROOT_NOTE, 2, REST, 1};

    // The finished stream, looping forward over its samples.
    static std::shared_ptr<AudioStream> _build_music();

    static double note_frequency(int midi_note);
};
