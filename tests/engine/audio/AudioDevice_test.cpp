#include "engine/audio/AudioDevice.h"

#include <gtest/gtest.h>

#include <chrono>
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
