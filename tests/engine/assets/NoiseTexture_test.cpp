/*
 * Checks the noise images used as textures: the same seed repeats an image, edges meet when it is
 * tiled, values fill the unit range, octaves add detail and a colour ramp turns values into
 * pixels. Properties shared by both kinds of noise run once for each kind. Some tests read single
 * values through value_at, others the finished bytes from generate, and the ramp test compares the
 * two.
 */
#include "engine/assets/NoiseTexture.h"

#include <gtest/gtest.h>

#include "engine/render/Texture.h"

namespace {

// The size is fixed at 64 x 64; the seam test needs a square image and the ramp test counts on
// rows of 64 pixels.
NoiseTexture make(NoiseTexture::Kind kind, std::uint32_t seed, float frequency, int octaves) {
    NoiseTexture noise;
    noise.kind = kind;
    noise.seed = seed;
    noise.frequency = frequency;
    noise.octaves = octaves;
    noise.width = 64;
    noise.height = 64;
    return noise;
}

// Mean squared step between neighbouring pixels of one row.
double roughness_along(const NoiseTexture& noise, int y) {
    double sum = 0.0;
    for (int x = 1; x < noise.width; ++x) {
        const double step = noise.value_at(x, y) - noise.value_at(x - 1, y);
        sum += step * step;
    }
    // A row of 64 pixels has 63 steps between neighbours, so the width must be at least 2.
    return sum / (noise.width - 1);
}

}  // namespace

// Outside the unnamed namespace, where gtest's lookup by argument finds it.
static void PrintTo(NoiseTexture::Kind kind, std::ostream* out) {
    *out << (kind == NoiseTexture::Kind::CELLULAR ? "Cellular" : "SimplexSmooth");
}

class NoiseKinds : public testing::TestWithParam<NoiseTexture::Kind> {};

// The names printed above become the end of the test names, so they may hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Noise, NoiseKinds,
                         testing::Values(NoiseTexture::Kind::CELLULAR,
                                         NoiseTexture::Kind::SIMPLEX_SMOOTH),
                         testing::PrintToStringParamName());

TEST_P(NoiseKinds, SameSeedSameImageOtherSeedOtherImage) {
    const auto a = make(GetParam(), 19, 0.07f, 2).generate();
    const auto b = make(GetParam(), 19, 0.07f, 2).generate();
    const auto c = make(GetParam(), 20, 0.07f, 2).generate();
    EXPECT_EQ(a->rgba(), b->rgba());
    EXPECT_NE(a->rgba(), c->rgba());
}

// Across the seam the step is no bigger than between any two neighbours inside.
TEST_P(NoiseKinds, SeamlessImagesWrapAtTheEdges) {
    const NoiseTexture noise = make(GetParam(), 7, 0.07f, 3);
    double inside = 0.0, seam_x = 0.0, seam_y = 0.0;
    // i is a row for the left and right seam and a column for the top and bottom one, which works
    // because width and height are equal.
    for (int i = 0; i < noise.width; ++i) {
        seam_x = std::max<double>(
            seam_x, std::abs(noise.value_at(0, i) - noise.value_at(noise.width - 1, i)));
        seam_y = std::max<double>(
            seam_y, std::abs(noise.value_at(i, 0) - noise.value_at(i, noise.height - 1)));
        for (int x = 1; x < noise.width; ++x) {
            // Only steps along rows are gathered, yet their largest serves as the bound for both
            // seams, on the footing that the noise varies alike in both directions.
            inside =
                std::max<double>(inside, std::abs(noise.value_at(x, i) - noise.value_at(x - 1, i)));
        }
    }
    EXPECT_LE(seam_x, inside * 1.05 + 1e-6);
    EXPECT_LE(seam_y, inside * 1.05 + 1e-6);
}

TEST_P(NoiseKinds, ValuesSpreadOverTheUnitRange) {
    const NoiseTexture noise = make(GetParam(), 3, 0.05f, 1);
    float low = 1.0f, high = 0.0f;
    for (int y = 0; y < noise.height; ++y) {
        for (int x = 0; x < noise.width; ++x) {
            low = std::min(low, noise.value_at(x, y));
            high = std::max(high, noise.value_at(x, y));
        }
    }
    EXPECT_GE(low, 0.0f);
    EXPECT_LE(high, 1.0f);
    // Without this a flat grey image would pass the two range checks.
    EXPECT_GT(high - low, 0.4f);
}

TEST(NoiseTexture, SimplexIsSmoothAndOctavesAddDetail) {
    const NoiseTexture smooth = make(NoiseTexture::Kind::SIMPLEX_SMOOTH, 42, 0.03f, 1);
    const NoiseTexture detailed = make(NoiseTexture::Kind::SIMPLEX_SMOOTH, 42, 0.03f, 4);
    // Neighbouring pixels of one octave at this frequency differ by little.
    EXPECT_LT(roughness_along(smooth, 10), 0.002);
    EXPECT_GT(roughness_along(detailed, 10), roughness_along(smooth, 10));
}

TEST(NoiseTexture, ColourRampMapsValues) {
    NoiseTexture noise = make(NoiseTexture::Kind::SIMPLEX_SMOOTH, 42, 0.008f, 4);
    const glm::vec4 low(0.25f, 0.12f, 0.45f, 1.0f), mid(0.15f, 0.5f, 0.7f, 1.0f),
        high(0.9f, 0.5f, 0.75f, 1.0f);
    noise.ramp = ColorRamp({{0.0f, low}, {0.5f, mid}, {1.0f, high}});
    EXPECT_EQ(noise.ramp.sample(0.0f), low);
    EXPECT_EQ(noise.ramp.sample(0.5f), mid);
    // A position past the last stop gives the last stop's colour.
    EXPECT_EQ(noise.ramp.sample(1.5f), high);
    const glm::vec4 quarter = noise.ramp.sample(0.25f);
    // 0.25 lies halfway between the stops at 0 and 0.5, so green is (0.12 + 0.5) / 2 = 0.31.
    EXPECT_NEAR(quarter.g, 0.31f, 1e-5f);
    const auto texture = noise.generate();
    const float value = noise.value_at(5, 9);
    const glm::vec4 expected = noise.ramp.sample(value);
    // Rows are stored one after another with four bytes a pixel, so the pixel at x 5, y 9 starts
    // at byte (576 + 5) * 4 = 2324.
    const std::uint8_t* pixel = texture->rgba().data() + (9 * 64 + 5) * 4;
    // Rounding to the nearest byte is off by at most 0.5, which the tolerance lets through;
    // cutting 63.75 down to 63 would fail.
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(pixel[c], expected[c] * 255.0f, 0.51f);
}
