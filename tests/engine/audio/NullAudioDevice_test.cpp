/*
 * Drives a Mixer from the scene tree's frames and checks how many mixed frames a NullAudioDevice
 * stores and hands out. A tree frame makes the device mix the audio that its time covers, and
 * pull() then removes stored frames from the front.
 */
#include "engine/audio/NullAudioDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/audio/AudioStream.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Clock.h"
#include "engine/core/SceneTree.h"

namespace {

// The tree needs the clock, so the clock is declared first. A device made in a test body goes
// before the tree and mixer it was given.
struct NullDeviceFixture : ::testing::Test {
    Clock clock{Clock::Mode::SIMULATED};
    SceneTree tree{clock};
    Mixer mixer{44100};
};

}  // namespace

TEST_F(NullDeviceFixture, EachFrameMixesTheFramesItsTimeCoversAlsoWhilePaused) {
    NullAudioDevice device(tree, mixer);
    tree.set_paused(true);
    tree.process_frame(SceneTree::TICK_SECONDS);
    // One tick at 44100 Hz covers 44100 / 60 = 735 frames.
    EXPECT_EQ(device.available(), 735u);
    tree.process_frame(SceneTree::TICK_SECONDS / 2);
    tree.process_frame(SceneTree::TICK_SECONDS / 2);
    // Half a tick is 367.5 frames, so the fraction must carry over for two halves to add another
    // 735.
    EXPECT_EQ(device.available(), 1470u);
}

TEST_F(NullDeviceFixture, PullHandsOverWhatWouldHaveBeenPlayedInOrder) {
    const Mixer::VoiceId voice = mixer.create_voice(Mixer::MASTER);
    std::vector<std::int16_t> data(2000);
    for (int i = 0; i < 2000; ++i)
        data[i] = static_cast<std::int16_t>(i);
    mixer.play(voice, std::make_shared<AudioStream>(std::move(data), 44100));

    NullAudioDevice device(tree, mixer);
    tree.process_frame(SceneTree::TICK_SECONDS);
    tree.process_frame(SceneTree::TICK_SECONDS);
    std::vector<float> out(1000);
    ASSERT_EQ(device.pull(out), 1000u);
    EXPECT_FLOAT_EQ(out[999], 999.0f / 32768.0f);
    // Two ticks store 1470 frames. After the first 1000 are taken, a request for 1000 more returns
    // the remaining 470, starting at sample 1000.
    ASSERT_EQ(device.pull(out), 470u);
    EXPECT_FLOAT_EQ(out[0], 1000.0f / 32768.0f);
    EXPECT_EQ(device.available(), 0u);
}

// Ten ticks mix 7350 frames, but the limit of 1000 holds.
TEST_F(NullDeviceFixture, KeepsOnlyTheNewestFramesWhenNobodyPulls) {
    NullAudioDevice device(tree, mixer, 1000);
    for (int i = 0; i < 10; ++i)
        tree.process_frame(SceneTree::TICK_SECONDS);
    EXPECT_EQ(device.available(), 1000u);
}

TEST_F(NullDeviceFixture, StopsMixingWhenItGoes) {
    const Mixer::VoiceId voice = mixer.create_voice(Mixer::MASTER);
    mixer.play(voice, std::make_shared<AudioStream>(std::vector<std::int16_t>(44100), 44100));
    {
        NullAudioDevice device(tree, mixer);
        tree.process_frame(SceneTree::TICK_SECONDS);
    }
    const double played = mixer.playback_position(voice);
    // The voice must have moved, or the comparison below would hold for a voice that never played.
    ASSERT_GT(played, 0.0);
    tree.process_frame(SceneTree::TICK_SECONDS);  // the hook is gone with the device
    EXPECT_EQ(mixer.playback_position(voice), played);
}
