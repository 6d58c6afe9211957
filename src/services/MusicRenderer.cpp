/*
 * Renders the music loop one sample at a time. Each sample's time gives its step, bar and chord;
 * decaying tones and noise bursts are then added up, limited and handed to
 * AudioManager::_make_wav. Noise comes from one generator with a fixed seed, so adding, removing
 * or reordering draws changes all the noise after that point.
 */
#include "services/MusicRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/audio/AudioStream.h"
#include "engine/core/Random.h"
#include "services/AudioManager.h"

namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;

// The result lies in [0, 1), also for negative input: -0.25 gives 0.75. The oscillators use it as
// their phase.
double fraction(double x) {
    return x - std::floor(x);
}

double square(double t, double frequency) {
    return fraction(t * frequency) < 0.5 ? 0.5 : -0.5;
}

double lerp(double a, double b, double x) {
    return a + (b - a) * x;
}

// Every frequency the loop uses, computed once: chord notes an octave down (bass),
// one up (arpeggio) and two up (lead).
struct NoteTable {
    std::array<double, 128> hz{};
    NoteTable() {
        for (int note = 0; note < 128; ++note)
            hz[note] = MusicRenderer::note_frequency(note);
    }
};

}  // namespace

double MusicRenderer::note_frequency(int midi_note) {
    // Twelve notes double the frequency: 69 gives 440 Hz, 81 gives 880 and 57 gives 220.
    return 440.0 * std::pow(2.0, (midi_note - 69) / 12.0);
}

std::shared_ptr<AudioStream> MusicRenderer::_build_music() {
    const NoteTable notes;
    Random random(SEED);
    std::vector<double> samples(TOTAL_SAMPLES);
    for (int i = 0; i < TOTAL_SAMPLES; ++i) {
        const double t = static_cast<double>(i) / AudioManager::MIX_RATE;
        // A step lasts 0.1171875 s, so the 15 s of samples hold 128 steps: eight bars, in which
        // the four chords pass twice.
        const int step = static_cast<int>(t / STEP_SECONDS);
        const double ts = t - step * STEP_SECONDS;
        const int bar = step / STEPS_PER_BAR;
        const std::array<int, 3>& chord = CHORDS[bar % CHORDS.size()];

        const double bt = std::fmod(t, BEAT_SECONDS);
        double s = square(t, notes.hz[chord[0] - 12]) * 0.2 * std::exp(-3.0 * bt);

        // A triangle wave: phase 0 gives 1 and phase 0.5 gives -1.
        const double p = fraction(t * notes.hz[chord[ARPEGGIO[step % 4]] + 12]);
        s += (4.0 * std::abs(p - 0.5) - 1.0) * 0.15 * std::exp(-6.0 * ts);

        const int lead = LEAD[step % 8];
        if (lead != REST) {
            // ROOT_NOTE is 4, past the end of a three-note chord, so it must be mapped to chord[0]
            // before indexing, just as REST is excluded above.
            const int note = (lead == ROOT_NOTE ? chord[0] : chord[lead]) + 24;
            s += square(t, notes.hz[note]) * 0.13 * std::exp(-4.5 * ts);
        }

        if (step % 2 == 1) s += (2.0 * random.randf() - 1.0) * 0.05 * std::exp(-45.0 * ts);
        if (step % 8 == 0) {
            // The pitch falls from 120 to 42 over the first 0.12 s of the step, then holds.
            const double g = lerp(120.0, 42.0, std::min(ts / 0.12, 1.0));
            s += std::sin(TWO_PI * g * ts) * 0.55 * std::exp(-15.0 * ts);
        }
        if (step % 8 == 4) {
            s += (2.0 * random.randf() - 1.0) * 0.28 * std::exp(-28.0 * ts);
            s += std::sin(TWO_PI * 190.0 * ts) * 0.12 * std::exp(-30.0 * ts);
        }
        samples[i] = std::clamp(s, -MAX_LEVEL, MAX_LEVEL);
    }
    std::shared_ptr<AudioStream> stream =
        AudioManager::_make_wav(samples, AudioManager::MIX_RATE, true);
    stream->set_loop(AudioStream::LoopMode::FORWARD, 0, TOTAL_SAMPLES);
    return stream;
}
