/*
 * Checks the colour maths that other tests can lean on: the CIEDE2000 difference against published
 * values, and the simulated colour deficiencies by how much closer they bring a red and a green.
 */
#include "support/ColourVision.h"

#include <gtest/gtest.h>

#include "support/CaseName.h"

namespace {

using colour_vision::Deficiency;

struct PairCase : NamedCase<PairCase> {
    glm::vec3 lab1, lab2;
    double delta_e;
};

class Ciede2000 : public ::testing::TestWithParam<PairCase> {};

}  // namespace

// Pairs from Sharma, Wu and Dalal's test data for the formula.
TEST_P(Ciede2000, MatchesThePublishedPairs) {
    const PairCase& c = GetParam();
    EXPECT_NEAR(colour_vision::ciede2000(c.lab1, c.lab2), c.delta_e, 1e-4);
    // The difference must not depend on which colour comes first.
    EXPECT_NEAR(colour_vision::ciede2000(c.lab2, c.lab1), c.delta_e, 1e-4);
}

// Pair7 starts from a grey, where a and b are both zero and the hue is undefined; Pair17 covers a
// large difference, the others small ones.
INSTANTIATE_TEST_SUITE_P(
    Sharma, Ciede2000,
    ::testing::Values(
        PairCase{"Pair1", {50.0f, 2.6772f, -79.7751f}, {50.0f, 0.0f, -82.7485f}, 2.0425},
        PairCase{"Pair7", {50.0f, 0.0f, 0.0f}, {50.0f, -1.0f, 2.0f}, 2.3669},
        PairCase{"Pair17", {50.0f, 2.5f, 0.0f}, {73.0f, 25.0f, -18.0f}, 27.1492},
        PairCase{
            "Pair25", {60.2574f, -34.0099f, 36.2677f}, {60.4626f, -34.1751f, 39.4387f}, 1.2644}),
    CaseName());

TEST(ColourVision, RedAndGreenMeetUnderDeuteranopiaButNotUnderNormalSight) {
    const glm::vec3 red{1.0f, 0.16f, 0.12f}, green{0.3f, 1.0f, 0.45f};
    // Simulates the deficiency on the RGB colours first and only then converts to Lab, where the
    // difference is measured.
    const auto difference = [&](Deficiency deficiency) {
        return colour_vision::ciede2000(
            colour_vision::lab(colour_vision::simulate(red, deficiency)),
            colour_vision::lab(colour_vision::simulate(green, deficiency)));
    };
    EXPECT_GT(difference(Deficiency::NONE), 60.0);
    EXPECT_LT(difference(Deficiency::DEUTERANOPIA), difference(Deficiency::NONE) / 2);
    EXPECT_LT(difference(Deficiency::PROTANOPIA), difference(Deficiency::NONE) / 2);
    // White stays white: each row of the matrices adds up to one.
    for (const Deficiency deficiency :
         {Deficiency::PROTANOPIA, Deficiency::DEUTERANOPIA, Deficiency::TRITANOPIA}) {
        // With all channels at one, each result is the sum of one matrix row, so a wrong row shows
        // up as a tint.
        const glm::vec3 white = colour_vision::simulate(glm::vec3(1.0f), deficiency);
        EXPECT_NEAR(white.r, 1.0f, 2e-3f);
        EXPECT_NEAR(white.g, 1.0f, 2e-3f);
        EXPECT_NEAR(white.b, 1.0f, 2e-3f);
    }
}
