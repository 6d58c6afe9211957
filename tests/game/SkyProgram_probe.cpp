/*
 * Evaluates functions of the sky shader for chosen directions and compares the colours with values
 * worked out here. Each test passes an expression and a list of cases to GlslProbe, where a case
 * carries its direction in `a`, and gets one vec4 back per case. A failed run yields an empty
 * result, so each test checks it before reading. The last test runs the same source through a
 * second probe for the ES dialect.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "game/shaders/sky.glsl.h"
#include "support/GlslProbe.h"

namespace {

const glm::vec3 CORE_DIRECTION = glm::normalize(glm::vec3(0.55f, 0.35f, -0.75f));

// `direction` turned by `degrees` about an axis perpendicular to it.
glm::vec3 turned(glm::vec3 direction, float degrees) {
    // `direction` must not point straight up or down: the cross product would be zero and
    // normalising it would give NaN.
    const glm::vec3 axis = glm::normalize(glm::cross(direction, glm::vec3(0.0f, 1.0f, 0.0f)));
    return glm::vec3(glm::rotate(glm::mat4(1.0f), glm::radians(degrees), axis) *
                     glm::vec4(direction, 0.0f));
}

GlslProbe::Case along(glm::vec3 direction) {
    return {glm::vec4(direction, 0.0f)};
}

struct SkyProgram : ::testing::Test {
    GlslProbe probe;
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can count on a
    // working probe.
    void SetUp() override { ASSERT_TRUE(probe.ready()) << probe.error(); }
};

TEST_F(SkyProgram, BaseRunsFromTheDarkBelowToThePurpleAbove) {
    const auto out = probe.run(shaders::sky, "vec4(sky_base(a.xyz), 0.0)",
                               {along({0, -1, 0}), along({0, 1, 0}), along({1, 0, 0})});
    ASSERT_TRUE(out) << probe.error();
    const glm::vec3 down{0.008f, 0.010f, 0.040f}, up{0.040f, 0.018f, 0.080f};
    // A level direction gets the mean of both ends, (0.024, 0.014, 0.060).
    const glm::vec3 expected[] = {down, up, (down + up) * 0.5f};
    for (int i = 0; i < 3; ++i) {
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR((*out)[i][c], expected[i][c], 1e-6) << i << "," << c;
    }
}

TEST_F(SkyProgram, CoreIsFullAlongItsDirectionAndFadesAsTheCosineTo24) {
    const auto out = probe.run(shaders::sky, "vec4(sky_core(a.xyz))",
                               {along(CORE_DIRECTION), along(turned(CORE_DIRECTION, 30.0f)),
                                along(turned(CORE_DIRECTION, 90.0f)), along(-CORE_DIRECTION)});
    ASSERT_TRUE(out) << probe.error();
    EXPECT_NEAR((*out)[0].x, 1.0, 1e-5);
    // cos 30° squared is 0.75, so the power of 24 is 0.75 to the 12th, about 0.032.
    EXPECT_NEAR((*out)[1].x, std::pow(std::cos(glm::radians(30.0)), 24.0), 1e-4);
    EXPECT_NEAR((*out)[1].x, 0.03, 0.005);
    EXPECT_NEAR((*out)[2].x, 0.0, 1e-6);
    // Opposite the core the cosine is -1, and an even power would turn it into a full 1. The exact
    // zero shows that negative cosines are cut off before the power.
    EXPECT_EQ((*out)[3].x, 0.0f);
}

// The bands, core and stars lie on top of the base (their darkening takes at most 55 %
// of it), and every colour is one the cube map can hold.
TEST_F(SkyProgram, WholeSkyIsFiniteAndHasBandsCoreOrStarsOverItsBase) {
    std::vector<GlslProbe::Case> cases;
    for (int i = 0; i < 512; ++i) {
        // A spiral over the sphere.
        const float y = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / 512.0f;
        // y takes the middle of each of 512 equal steps, from about 0.998 down to -0.998, so the
        // poles are left out and the root never gets a negative number. Each step turns by about
        // 137.5 degrees.
        const float r = std::sqrt(1.0f - y * y), angle = 2.39996f * static_cast<float>(i);
        cases.push_back(along({r * std::cos(angle), y, r * std::sin(angle)}));
    }
    const auto out =
        probe.run(shaders::sky, "vec4(sky(a.xyz), 0.0) - vec4(sky_base(a.xyz), 0.0)", cases);
    ASSERT_TRUE(out) << probe.error();
    float brightest = 0.0f;
    for (const glm::vec4& above_base : *out) {
        for (int c = 0; c < 3; ++c) {
            ASSERT_TRUE(std::isfinite(above_base[c]));
            // The largest base channel is 0.080, and 55 % of it is 0.044, so darkening alone stays
            // within this bound.
            EXPECT_GT(above_base[c], -0.05f);
            brightest = std::max(brightest, above_base[c]);
        }
    }
    EXPECT_GT(brightest, 0.5f) << "no band, core or star anywhere";
}

// The phone speaks GLSL ES: the same source gives the same sky there.
TEST_F(SkyProgram, GivesTheSameColoursInTheEsDialect) {
    const std::vector<GlslProbe::Case> cases = {
        along({0, -1, 0}), along(CORE_DIRECTION),
        along(glm::normalize(glm::vec3(-0.3f, 0.2f, 0.9f)))};
    const auto desktop = probe.run(shaders::sky, "vec4(sky(a.xyz), 0.0)", cases);
    ASSERT_TRUE(desktop) << probe.error();
    GlslProbe es(true);
    ASSERT_TRUE(es.ready()) << es.error();
    const auto phone = es.run(shaders::sky, "vec4(sky(a.xyz), 0.0)", cases);
    ASSERT_TRUE(phone) << es.error();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR((*phone)[i][c], (*desktop)[i][c], 1e-4);
    }
}

}  // namespace
