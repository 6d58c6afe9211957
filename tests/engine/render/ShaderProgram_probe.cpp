// The probe itself: cases come back in order and exact, uniforms reach the program,
// and a source that does not compile says so with the driver's log.
#include <gtest/gtest.h>

#include "support/GlslProbe.h"

namespace {

struct Probe : ::testing::Test {
    GlslProbe probe;
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with a probe
    // that is not ready.
    void SetUp() override { ASSERT_TRUE(probe.ready()) << probe.error(); }
};

TEST_F(Probe, GivesEachCaseItsOwnResultInOrder) {
    std::vector<GlslProbe::Case> cases;
    for (int i = 0; i < 3000; ++i) {
        const float x = static_cast<float>(i);
        // Each case gives a different result, so a swapped or repeated one shows. These values and
        // their sums are exact in a float, which allows the exact compare below.
        cases.push_back({{x, -x, 0.25f * x, 1.0f}, {1.0f, 2.0f, 3.0f, x}});
    }
    const auto out = probe.run("vec4 twice(vec4 v) { return v * 2.0; }", "twice(a) + b", cases);
    ASSERT_TRUE(out) << probe.error();
    ASSERT_EQ(out->size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ASSERT_EQ((*out)[i], cases[i].a * 2.0f + cases[i].b) << "case " << i;
    }
}

TEST_F(Probe, SetsTheUniformsTheSourceDeclares) {
    // The values are passed as four floats whatever the uniform's type, and the spare ones are
    // ignored: tint * k is (2, 4, 6) * 0.5.
    const auto out =
        probe.run("uniform float k; uniform vec3 tint; uniform int n;", "vec4(tint * k, float(n))",
                  {{}}, {{"k", glm::vec4(0.5f)}, {"tint", {2, 4, 6, 0}}, {"n", {7, 0, 0, 0}}});
    ASSERT_TRUE(out) << probe.error();
    EXPECT_EQ((*out)[0], glm::vec4(1, 2, 3, 7));
    // A value for a uniform the source does not declare fails the run.
    EXPECT_FALSE(probe.run("uniform float k;", "vec4(k)", {{}}, {{"missing", glm::vec4(1)}}));
    EXPECT_NE(probe.error().find("missing"), std::string::npos) << probe.error();
}

TEST_F(Probe, ReportsASourceThatDoesNotCompile) {
    EXPECT_FALSE(probe.run("float broken( { return 1.0; }", "vec4(broken())", {{}}));
    EXPECT_NE(probe.error().find("does not compile"), std::string::npos) << probe.error();
}

}  // namespace
