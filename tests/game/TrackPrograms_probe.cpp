/*
 * Evaluates single functions of the floor and strip shaders and compares the results with values
 * worked out in C++. A test passes a GLSL expression and a list of cases; the two vectors of a
 * case appear in the expression as a and b, and a case yields one vec4. The fixture's helpers pick
 * the shader source and uniforms and report a failed run. The last test runs the same expressions
 * through a second probe in the ES dialect and compares both.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <string_view>

#include "game/TrackPrograms.h"
#include "game/shaders/track_floor.glsl.h"
#include "game/shaders/track_strip.glsl.h"
#include "support/CaseName.h"
#include "support/GlslProbe.h"

namespace {

using namespace track_programs;

constexpr float PI = std::numbers::pi_v<float>;

void expect_near(const glm::vec4& got, const glm::vec3& expected, float tolerance,
                 const char* what) {
    // Stops before w, which the colour expressions fill with padding.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got[c], expected[c], tolerance) << what << ", component " << c;
}

struct TrackPrograms : ::testing::Test {
    GlslProbe probe;
    const std::vector<GlslProbe::Uniform> floor_uniforms{
        {"line_color", glm::vec4(FLOOR_LINE_COLOR, 0.0f)},
        {"edge_color", glm::vec4(FLOOR_EDGE_COLOR, 0.0f)},
        {"cell_size", glm::vec4(FLOOR_CELL_SIZE)}};
    // A fatal failure in SetUp makes gtest skip the test body, so no test goes on with a probe
    // that is not ready.
    void SetUp() override { ASSERT_TRUE(probe.ready()) << probe.error(); }

    // `used`: the uniforms the expression reads (the driver drops the others).
    std::vector<glm::vec4> floor(const char* expression, const std::vector<GlslProbe::Case>& cases,
                                 std::initializer_list<std::string_view> used) {
        std::vector<GlslProbe::Uniform> uniforms;
        for (const GlslProbe::Uniform& uniform : floor_uniforms) {
            // A test has to list what its expression reads, including what is read inside the
            // functions it calls.
            if (std::ranges::find(used, uniform.first) != used.end()) uniforms.push_back(uniform);
        }
        auto out = probe.run(shaders::track_floor, expression, cases, uniforms);
        EXPECT_TRUE(out) << probe.error();
        // The failure above is not fatal, so zeros of the right length let the caller index its
        // cases without going out of range.
        return out.value_or(std::vector<glm::vec4>(cases.size()));
    }
    std::vector<glm::vec4> strip(const char* expression, const std::vector<GlslProbe::Case>& cases,
                                 bool uses_color = false) {
        std::vector<GlslProbe::Uniform> uniforms;
        // Dash and flow depend on position and time alone, so those tests leave the colour out.
        if (uses_color) uniforms.push_back({"color", glm::vec4(STRIP_COLOR, 0.0f)});
        auto out = probe.run(shaders::track_strip, expression, cases, uniforms);
        EXPECT_TRUE(out) << probe.error();
        return out.value_or(std::vector<glm::vec4>(cases.size()));
    }
};

TEST_F(TrackPrograms, GridColourRunsFromTheLineColourOnTheCentreToTheEdgeColourAtTheEdge) {
    const auto out = floor("vec4(floor_grid_color(a.x), 0.0)",
                           {{{0.0f, 0, 0, 0}},
                            {{1.8f, 0, 0, 0}},
                            {{-1.8f, 0, 0, 0}},
                            {{3.6f, 0, 0, 0}},
                            {{-3.6f, 0, 0, 0}},
                            {{4.0f, 0, 0, 0}}},
                           {"line_color", "edge_color"});
    // The blend grows with the square of the distance from the centre: 1.8 is half of 3.6, and
    // 0.5² = 0.25. At 4.0 the square would be 1.23, so the last case shows that the blend is held
    // at 1.
    const glm::vec3 quarter = FLOOR_LINE_COLOR + (FLOOR_EDGE_COLOR - FLOOR_LINE_COLOR) * 0.25f;
    expect_near(out[0], FLOOR_LINE_COLOR, 1e-6f, "centre line");
    expect_near(out[1], quarter, 1e-6f, "1.8 right");
    expect_near(out[2], quarter, 1e-6f, "1.8 left");
    expect_near(out[3], FLOOR_EDGE_COLOR, 1e-6f, "right edge");
    expect_near(out[4], FLOOR_EDGE_COLOR, 1e-6f, "left edge");
    expect_near(out[5], FLOOR_EDGE_COLOR, 1e-6f, "past the edge (a joint's overhang)");
}

TEST_F(TrackPrograms, OffTheLinesTheCentreLineGlowsWithASixthOfTheLineColour) {
    // (0.825, 0.825) lies inside a square of both grids, where the wave is 0 at t = 0.
    const auto out = floor("vec4(floor_emission(a.xyz, a.w, b.x), 0.0)",
                           {{{0.825f, 0.0f, 0.825f, 0.0f}},
                            {{0.825f, 0.0f, 0.825f, 1.0f}},
                            {{0.825f, 0.0f, 0.825f, 3.6f}}},
                           {"line_color", "edge_color", "cell_size"});
    // The glow is 0.16 × exp(-1.6 s), where s is the sideways distance passed in a.w: 0.16 at s =
    // 0, about 0.032 at 1 and 0.0005 at 3.6.
    expect_near(out[0], FLOOR_LINE_COLOR * 0.16f, 1e-6f, "s = 0");
    expect_near(out[1], FLOOR_LINE_COLOR * 0.16f * std::exp(-1.6f), 1e-6f, "s = 1");
    expect_near(out[2], FLOOR_LINE_COLOR * 0.16f * std::exp(-1.6f * 3.6f), 1e-6f, "s = 3.6");
}

TEST_F(TrackPrograms, OnALineAtTheEdgeTheGridShowsTheEdgeColourPulsedAndFine) {
    // (0, 0) lies on a line of both grids; at t = 0 the pulse is 0.6 and the wave 0.
    const auto out = floor("vec4(floor_emission(a.xyz, a.w, b.x), 0.0)",
                           {{{0.0f, 0.0f, 0.0f, 3.6f}}}, {"line_color", "edge_color", "cell_size"});
    // Three parts add up: the coarse line at the pulse's 0.6, the fine line at 0.14, both in the
    // edge colour because s = 3.6, and what is left of the centre glow. World position and s are
    // separate inputs, so the origin can stand for a point at the track's edge.
    const glm::vec3 expected =
        FLOOR_EDGE_COLOR * (0.6f + 0.14f) + FLOOR_LINE_COLOR * 0.16f * std::exp(-1.6f * 3.6f);
    expect_near(out[0], expected, 1e-5f, "edge line");
}

struct LineCase : NamedCase<LineCase> {
    glm::vec2 xz;
    float line, fine;  // the coarse grid's line and the fine grid's share (at most 0.14)
};

class FloorLines : public TrackPrograms, public ::testing::WithParamInterface<LineCase> {};

TEST_P(FloorLines, LieOnTheBordersOfSquaresFixedInWorldXAndZ) {
    const LineCase c = GetParam();
    // A world position goes in and no segment heading, so the squares run on unbroken where the
    // track bends.
    const auto out = floor("vec4(floor_line(a.xyz), floor_fine(a.xyz), 0.0, 0.0)",
                           {{{c.xz.x, 0.0f, c.xz.y, 0.0f}}}, {"cell_size"});
    EXPECT_NEAR(out[0].x, c.line, 1e-5f);
    EXPECT_NEAR(out[0].y, c.fine, 1e-5f);
}

// A cell is 2.2 wide: x = 4.4 is two cells out and z = -6.6 three cells back, both on lines, while
// 1.1 is half a cell. A line in one direction is enough for the full value. The fine grid has a
// line at 1.1 too, so a coarse cell's middle still shows 0.14.
INSTANTIATE_TEST_SUITE_P(
    Positions, FloorLines,
    ::testing::Values(LineCase{"OnTheOrigin", {0.0f, 0.0f}, 1.0f, 0.14f},
                      LineCase{"OnALineOfX", {4.4f, 1.1f}, 1.0f, 0.14f},
                      LineCase{"OnALineOfZ", {-1.1f, -6.6f}, 1.0f, 0.14f},
                      LineCase{"InACellsMiddle", {1.1f, 1.1f}, 0.0f, 0.14f},
                      LineCase{"InsideBothGrids", {0.825f, -0.825f}, 0.0f, 0.0f},
                      // |fract - 0.5| = 0.465: halfway up the line's edge.
                      LineCase{"OnALinesEdge", {2.2f * 0.035f, 0.825f}, 0.5f, 0.0f}),
    CaseName());

TEST_F(TrackPrograms, PulseAndWaveFollowTheClockAndTheWorldZ) {
    // The inputs bring a sine to its crest at π/2. For the pulse that is t = 1.571 / 2.5 = 0.628
    // or z = -1.571 / 0.35 = -4.49; for the wave t = 1.571 / 2.2 = 0.714 or z = 1.571 / 0.10 =
    // 15.7. The signs of z differ because the pulse's phase falls with z while the wave's grows.
    const float quarter_turn = PI / 2.0f;
    const auto out = floor("vec4(floor_pulse(a.xyz, b.x), floor_wave(a.xyz, b.x), 0.0, 0.0)",
                           {{{0, 0, 0, 0}, {0, 0, 0, 0}},
                            {{0, 0, 0, 0}, {quarter_turn / 2.5f, 0, 0, 0}},
                            {{0, 0, -quarter_turn / 0.35f, 0}, {0, 0, 0, 0}},
                            {{0, 0, 0, 0}, {quarter_turn / 2.2f, 0, 0, 0}},
                            {{0, 0, quarter_turn / 0.10f, 0}, {0, 0, 0, 0}},
                            {{0, 0, std::asin(0.9f) / 0.10f, 0}, {0, 0, 0, 0}}},
                           {});
    EXPECT_NEAR(out[0].x, 0.6f, 1e-5f) << "pulse at rest";
    EXPECT_NEAR(out[1].x, 1.0f, 1e-5f) << "pulse at its crest by the clock";
    EXPECT_NEAR(out[2].x, 1.0f, 1e-5f) << "pulse at its crest by z";
    EXPECT_NEAR(out[0].y, 0.0f, 1e-6f) << "wave at rest";
    EXPECT_NEAR(out[3].y, 1.0f, 1e-4f) << "wave at its crest by the clock";
    EXPECT_NEAR(out[4].y, 1.0f, 1e-4f) << "wave at its crest by z";
    // A value of just 0.5 at a sine of 0.9 means the wave shows as a narrow band around its crest.
    EXPECT_NEAR(out[5].y, 0.5f, 1e-3f) << "halfway up, where its sine is 0.9";
}

TEST_F(TrackPrograms, DashRisesFromPointThreeFiveHoldsFromPointFiveToPointSixFiveAndFallsToOne) {
    // The samples include the middle of both ramps: 0.425 between 0.35 and 0.5, and 0.825 between
    // 0.65 and 1. At 0.999 a straight ramp would still give 0.0029, over the tolerance, so the
    // fall has to flatten out near its end.
    const float flows[] = {0.0f, 0.35f, 0.425f, 0.5f, 0.575f, 0.65f, 0.825f, 0.999f};
    const float expected[] = {0.0f, 0.0f, 0.5f, 1.0f, 1.0f, 1.0f, 0.5f, 0.0f};
    std::vector<GlslProbe::Case> cases;
    for (const float flow : flows)
        cases.push_back({{flow, 0, 0, 0}});
    const auto out = strip("vec4(strip_dash(a.x))", cases);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_NEAR(out[i].x, expected[i], 1e-3f) << "flow " << flows[i];
}

TEST_F(TrackPrograms, DashesRepeatEveryTwoPointEightSixAndMoveTowardSmallerZPlusX) {
    // The phase is 0.35 × (z + x) + 1.8 × t, so a period is 1 / 0.35 = 2.857 units and one second
    // moves the dashes by 1.8 / 0.35 = 5.143.
    const float period = 1.0f / 0.35f;
    const float per_second = 1.8f / 0.35f;
    const auto out = strip("vec4(strip_flow(a.xyz, b.x))",
                           {{{0.5f, 0.0f, 0.0f, 0}, {0, 0, 0, 0}},
                            {{0.5f, 0.0f, period, 0}, {0, 0, 0, 0}},
                            {{0.0f, 0.0f, 0.5f, 0}, {0, 0, 0, 0}},
                            {{0.5f - per_second, 0.0f, 0.0f, 0}, {1.0f, 0, 0, 0}},
                            {{0.5f, 0.0f, 0.1f, 0}, {0, 0, 0, 0}}});
    // The phase is 0.175 in the first case and 1.175 here; equal results mean that the flow is the
    // fractional part.
    EXPECT_NEAR(out[1].x, out[0].x, 1e-4f) << "one period along z";
    EXPECT_NEAR(out[2].x, out[0].x, 1e-5f) << "x and z count alike";
    // Going back 5.143 units takes 1.8 off the phase and one second adds it again. As 1.8 is not a
    // whole number, wrapping alone could not make these equal.
    EXPECT_NEAR(out[3].x, out[0].x, 1e-4f) << "a second later, 5.1 units further back";
    EXPECT_NEAR(out[4].x - out[0].x, 0.035f, 1e-5f) << "flow grows with z + x";
}

TEST_F(TrackPrograms, StripGlowsFromPointSevenToTwoPointSevenTimesItsColour) {
    // flow = 0.35 × (z + x): 0 at the origin, 0.5 at z = 0.5 / 0.35.
    const auto out = strip("vec4(strip_emission(a.xyz, 0.0), 0.0)",
                           {{{0, 0, 0, 0}}, {{0, 0, 0.5f / 0.35f, 0}}}, true);
    // With the dash at 0 the colour is scaled by 0.7, and with the dash at 1 by 2.7. A flow of 0.5
    // is where the dash has just reached full height.
    expect_near(out[0], STRIP_COLOR * 0.7f, 1e-5f, "between dashes");
    expect_near(out[1], STRIP_COLOR * 2.7f, 1e-4f, "on a dash");
    // strip_albedo takes no input, but one empty case is still needed to get one result.
    const auto albedo = strip("vec4(strip_albedo(), 0.0)", {{}}, true);
    expect_near(albedo[0], STRIP_COLOR * 0.2f, 1e-6f, "albedo");
}

TEST_F(TrackPrograms, GiveTheSameLightInTheEsDialect) {
    // The fixture's own probe stays on the desktop dialect, so both can be compared within one
    // test.
    GlslProbe es(true);
    ASSERT_TRUE(es.ready()) << es.error();
    // The cases cover both sides of the track, a z far from the origin and a later clock time,
    // where rounding differences between the dialects are more likely to show.
    const std::vector<GlslProbe::Case> cases{{{0.0f, 0.0f, 0.0f, 0.0f}, {0.3f, 0, 0, 0}},
                                             {{4.1f, 0.0f, -7.3f, 2.9f}, {12.5f, 0, 0, 0}},
                                             {{-3.3f, 0.5f, 101.7f, -3.6f}, {0.9f, 0, 0, 0}}};
    const char* floor_light = "vec4(floor_emission(a.xyz, a.w, b.x), 0.0)";
    const char* strip_light = "vec4(strip_emission(a.xyz, b.x), 0.0)";
    // floor_emission reads all three uniforms, so the full list goes in unfiltered.
    const auto floor_es = es.run(shaders::track_floor, floor_light, cases, floor_uniforms);
    const auto strip_es =
        es.run(shaders::track_strip, strip_light, cases, {{"color", glm::vec4(STRIP_COLOR, 0.0f)}});
    // Has to be fatal, because the loop further down dereferences both results.
    ASSERT_TRUE(floor_es && strip_es) << es.error();
    const auto floor_desktop = floor(floor_light, cases, {"line_color", "edge_color", "cell_size"});
    const auto strip_desktop = strip(strip_light, cases, true);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        expect_near((*floor_es)[i], glm::vec3(floor_desktop[i]), 1e-4f, "floor");
        expect_near((*strip_es)[i], glm::vec3(strip_desktop[i]), 1e-4f, "strip");
    }
}

}  // namespace
