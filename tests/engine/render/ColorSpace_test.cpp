#include "engine/render/ColorSpace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/CaseName.h"

namespace {

// What GL reads from an RGB9_E5 texel: each 9-bit mantissa times 2^(exponent - 15 - 9).
glm::vec3 decode_rgb9e5(std::uint32_t texel) {
    const float scale = std::ldexp(1.0f, static_cast<int>(texel >> 27) - 24);
    return {static_cast<float>(texel & 511u) * scale,
            static_cast<float>((texel >> 9) & 511u) * scale,
            static_cast<float>((texel >> 18) & 511u) * scale};
}

struct PackCase : NamedCase<PackCase> {
    glm::vec3 color;
    glm::vec3 read;
};

class SharedExponent : public ::testing::TestWithParam<PackCase> {};

}  // namespace

TEST_P(SharedExponent, ReadsBackAsGlDecodesIt) {
    const PackCase& c = GetParam();
    const glm::vec3 read = decode_rgb9e5(color_space::pack_rgb9e5(c.color));
    EXPECT_EQ(read.r, c.read.r);
    EXPECT_EQ(read.g, c.read.g);
    EXPECT_EQ(read.b, c.read.b);
}

constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
constexpr float INFINITE = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Colors, SharedExponent,
    ::testing::Values(
        PackCase{"Black", {0, 0, 0}, {0, 0, 0}},
        PackCase{"PowersOfTwoExactly", {1, 0.5f, 0.25f}, {1, 0.5f, 0.25f}},
        PackCase{"ABrightCore", {6, 4.5f, 3}, {6, 4.5f, 3}},
        // The smaller channels share the largest one's exponent: 2^-8 steps.
        PackCase{"SmallBesideLarge", {1, 0.001f, 0.003f}, {1, 0, 0.00390625f}},
        // Rounding the largest up to 512 steps takes the next exponent.
        PackCase{"RoundsUpIntoTheNextPowerOfTwo", {0.9995f, 0, 0}, {1, 0, 0}},
        PackCase{"NegativeAndNotANumberAsZero", {-1, NOT_A_NUMBER, 0.5f}, {0, 0, 0.5f}},
        PackCase{"BeyondTheLargestAsTheLargest", {INFINITE, 1e9f, 2}, {65408, 65408, 0}}),
    CaseName());

// Across the range a sky takes, each channel lies within half a step (the largest
// channel's 2^-9 of its power of two) of the colour given.
TEST(SharedExponentRange, KeepsEachChannelWithinHalfAStep) {
    for (int power = -14; power <= 15; ++power) {
        for (const float fraction : {1.0f, 1.3f, 1.77f, 1.99f}) {
            const float largest = std::ldexp(fraction, power);
            const glm::vec3 color{largest, largest * 0.37f, largest * 0.011f};
            const glm::vec3 read = decode_rgb9e5(color_space::pack_rgb9e5(color));
            const float half_step = std::ldexp(1.0f, power - 9);
            for (int channel = 0; channel < 3; ++channel) {
                EXPECT_NEAR(read[channel], color[channel], half_step)
                    << "2^" << power << " * " << fraction << ", channel " << channel;
            }
        }
    }
}
