#include "engine/audio/AudioDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/audio/Mixer.h"
#include "support/TempDir.h"

TEST(AudioDevice, ThePlatformsCallbackPullsFramesFromTheMixer) {
    // SDL's dummy driver runs a real callback thread with no sound card.
    const ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    Mixer mixer;
    std::string error;
    const auto device = AudioDevice::open(mixer, error);
    ASSERT_NE(device, nullptr) << error;
    EXPECT_EQ(mixer.output_rate(), device->rate());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (device->buffers_mixed() < 3 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(device->buffers_mixed(), 3u);
}

TEST(AudioDevice, ReportsWhyNoDeviceOpened) {
    const ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    Mixer mixer;
    std::string error;
    EXPECT_EQ(AudioDevice::open(mixer, error), nullptr);
    EXPECT_FALSE(error.empty());
}

// ALSA writes eight lines of its own to standard error when it finds no card; the
// reason reaches the game, which says it in one line.
TEST(AudioDevice, TheSoundBackEndsOwnMessagesStayOffTheTerminal) {
    const ScopedEnv driver("SDL_AUDIODRIVER", "alsa");
    const ScopedEnv card("ALSA_CARD", "zarvel-no-such-card");
    Mixer mixer;
    std::string error;
    testing::internal::CaptureStderr();
    const auto device = AudioDevice::open(mixer, error);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(device, nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(written, "");
}
