/*
 * Checks the rendered music loop against a second computation of the same composition, sample by
 * sample. The fixture renders the loop once and the tests only read it; ReferenceLoop supplies the
 * expected values and keeps a random generator that has to advance in step with the renderer's.
 * Other cases cover the loop bounds, the peak level, repeatability and note pitches.
 */
#include "services/MusicRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <random>

#include "engine/audio/AudioStream.h"

namespace {

// The loop computed again from its rules, apart from the renderer's code, with the
// generator's draws taken from mt19937_64 directly.
class ReferenceLoop {
public:
    // Call with i = 0, 1, 2 and so on, without gaps: noisy steps take one draw per sample, so a
    // skipped or repeated call shifts all later noise.
    double sample(int i) {
        constexpr int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {60, 64, 67}, {55, 59, 62}};
        constexpr int arpeggio[4] = {0, 1, 2, 1};
        constexpr int lead[8] = {2, -1, 1, -1, 4, 2, -1, 1};
        const double t = i / 22050.0;
        // A step lasts 15/128 s, which a double holds exactly. Sixteen steps make a bar of 1.875
        // s, and eight bars fill 15 s, or 330750 samples.
        const int step = static_cast<int>(t / 0.1171875);
        const double ts = t - step * 0.1171875;
        const int* chord = chords[(step / 16) % 4];

        double s = square(t, hz(chord[0] - 12)) * 0.2 * std::exp(-3.0 * std::fmod(t, 0.46875));
        // A triangle wave: phase 0 gives 1 and phase 0.5 gives -1.
        const double p = fraction(t * hz(chord[arpeggio[step % 4]] + 12));
        s += (4.0 * std::abs(p - 0.5) - 1.0) * 0.15 * std::exp(-6.0 * ts);
        const int v = lead[step % 8];
        // -1 is a rest, and 4 stands for the chord's root; other values index the chord.
        if (v >= 0)
            s += square(t, hz((v == 4 ? chord[0] : chord[v]) + 24)) * 0.13 * std::exp(-4.5 * ts);
        if (step % 2 == 1) s += (2.0 * draw() - 1.0) * 0.05 * std::exp(-45.0 * ts);
        if (step % 8 == 0) {
            // The pitch value slides from 120 to 42 within 0.12 s, passing 81 at 0.06 s, then
            // holds.
            const double g = 120.0 + (42.0 - 120.0) * std::min(ts / 0.12, 1.0);
            s += std::sin(2.0 * std::numbers::pi * g * ts) * 0.55 * std::exp(-15.0 * ts);
        }
        if (step % 8 == 4) {
            s += (2.0 * draw() - 1.0) * 0.28 * std::exp(-28.0 * ts);
            s += std::sin(2.0 * std::numbers::pi * 190.0 * ts) * 0.12 * std::exp(-30.0 * ts);
        }
        return std::clamp(s, -0.95, 0.95);
    }

private:
    static double hz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }
    static double fraction(double x) { return x - std::floor(x); }
    static double square(double t, double f) { return fraction(t * f) < 0.5 ? 0.5 : -0.5; }
    // Keeps the top 53 bits and divides by 2^53, giving a value from 0 up to but not including 1.
    double draw() { return static_cast<double>(_engine() >> 11) / 9007199254740992.0; }

    std::mt19937_64 _engine{20260707};
};

struct MusicFixture : ::testing::Test {
    static void SetUpTestSuite() { music = MusicRenderer::_build_music(); }
    static void TearDownTestSuite() { music.reset(); }
    static inline std::shared_ptr<AudioStream> music;
};

}  // namespace

TEST_F(MusicFixture, HoldsFifteenSecondsLoopedForwardWithThePaddingBeyondTheLoop) {
    EXPECT_EQ(music->mix_rate(), 22050);
    // 330750 looped frames plus 32 of padding, which repeat the first 32.
    EXPECT_EQ(music->frame_count(), 330782u);
    EXPECT_EQ(music->loop_mode(), AudioStream::LoopMode::FORWARD);
    EXPECT_EQ(music->loop_begin(), 0u);
    EXPECT_EQ(music->loop_end(), 330750u);
    const auto& frames = music->frames();
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(frames[330750 + i], frames[i]) << "padding " << i;
}

TEST_F(MusicFixture, NoValueGoesBeyondTheClampLevel) {
    const auto [low, high] = std::minmax_element(music->frames().begin(), music->frames().end());
    // 0.95 * 32767 is 31128.65, cut to 31128.
    EXPECT_GE(*low, -31128);
    EXPECT_LE(*high, 31128);
}

TEST_F(MusicFixture, EverySampleFollowsTheCompositionRules) {
    ReferenceLoop reference;
    int worst = 0;
    int worst_at = 0;
    for (int i = 0; i < 330750; ++i) {
        // The cast cuts toward zero; the tolerance of 1 below absorbs tiny floating-point
        // differences at a whole number.
        const int expected = static_cast<int>(reference.sample(i) * 32767.0);
        const int error = std::abs(expected - music->frames()[i]);
        if (error > worst) {
            worst = error;
            worst_at = i;
        }
    }
    // The reference picks the chord by bar mod 4, so this also shows bars 4 to 7 (from
    // sample 165375, step 64, on) replaying the chords of bars 0 to 3.
    EXPECT_LE(worst, 1) << "at sample " << worst_at;
}

TEST_F(MusicFixture, TwoRendersAreIdentical) {
    // Holds only if each render starts its noise from the same generator state.
    EXPECT_EQ(MusicRenderer::_build_music()->frames(), music->frames());
}

TEST(MusicRenderer, NoteFrequenciesFollowTheEqualTemperedScale) {
    EXPECT_DOUBLE_EQ(MusicRenderer::note_frequency(69), 440.0);
    EXPECT_NEAR(MusicRenderer::note_frequency(45), 110.0, 1e-9);   // bass of A minor
    EXPECT_NEAR(MusicRenderer::note_frequency(41), 87.307, 1e-3);  // bass of F major
    EXPECT_NEAR(MusicRenderer::note_frequency(48), 130.813, 1e-3);
    EXPECT_NEAR(MusicRenderer::note_frequency(43), 97.999, 1e-3);
}
