/*
 * Runs a loading screen frame by frame in a headless scene and checks that its bar shows the lower
 * of two fills, one that grows with time and one set by the reported work. The tests report work
 * through set_progress(), run frames so the bar can follow, then read the labels, the bar's anchor
 * and displayed(). The last test checks the star backdrop, first as data and then as drawn quads.
 */
#include "game/ui/LoadingScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasLayer.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/Label.h"
#include "support/CaseName.h"
#include "support/HeadlessScene.h"

namespace {

// The screen over a portrait view; each frame of the headless scene is 1/60 s.
struct LoadingFixture : ::testing::Test {
    HeadlessScene scene{false};
    // Declared after `scene`, since members are initialised in declaration order and this
    // initialiser builds the screen inside the scene's tree.
    LoadingScreen& screen =
        scene.root().create_child<CanvasLayer>("UI").create_child<LoadingScreen>();

    LoadingFixture() {
        scene.tree.input().set_view_size({720.0f, 1280.0f});
        EXPECT_EQ(screen.load(), std::nullopt);
    }

    void run_seconds(double seconds) {
        // Adding 0.5 rounds to the nearest frame, so a product just under a whole number loses no
        // frame: 0.5 s gives 30.5, cut to 30 frames.
        for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i)
            scene.run_frame();
    }
    std::string label(const char* name) const {
        const auto* found = dynamic_cast<const Label*>(screen.find_unique(name));
        return found ? found->text() : "(none)";
    }
    float bar_right_anchor() const { return screen.find_unique("BarFill")->anchor_right; }
};

struct FillCase : NamedCase<FillCase> {
    double seconds;
    const char* percent;
};

class TimeFill : public LoadingFixture, public ::testing::WithParamInterface<FillCase> {};

}  // namespace

TEST_P(TimeFill, WithAllWorkReportedAtOnceTheBarFollowsTheTimeFill) {
    screen.set_progress(1.0);
    run_seconds(GetParam().seconds);
    EXPECT_EQ(label("Percent"), GetParam().percent);
    EXPECT_FLOAT_EQ(bar_right_anchor(), static_cast<float>(screen.displayed()));
}

// The values fit a smoothstep over two seconds: at 0.5 s a quarter has passed, and 3 * 0.0625 - 2
// * 0.015625 = 0.156 shows as 16%.
INSTANTIATE_TEST_SUITE_P(Times, TimeFill,
                         ::testing::Values(FillCase{"HalfASecond", 0.5, "16%"},
                                           FillCase{"OneSecond", 1.0, "50%"},
                                           FillCase{"OneAndAHalfSeconds", 1.5, "84%"}),
                         CaseName());

TEST_F(LoadingFixture, IsDoneNotBeforeAboutTwoSecondsThoughAllWorkWasDone) {
    screen.set_progress(1.0);
    int hundred_at = 0;
    int done_at = 0;
    // Stops at the first done frame or after 3 s; if the end does not come, done_at stays 0 and
    // fails the check on 1.96.
    for (int frame = 1; frame <= 180 && !done_at; ++frame) {
        scene.run_frame();
        if (!hundred_at && label("Percent") == "100%") hundred_at = frame;
        if (screen.is_done()) done_at = frame;
    }
    // 100% shows at a display of 0.995 (about 1.92 s), a few frames before the end.
    EXPECT_NEAR(hundred_at / 60.0, 1.92, 0.02);
    EXPECT_NEAR(done_at / 60.0, 1.96, 0.02);
    EXPECT_GE(done_at - hundred_at, 2);
}

TEST_F(LoadingFixture, LongAfterTheTimeFillTheBarShowsTheWork) {
    // Uses up the time fill while no work is reported, so from here on the work alone limits the
    // bar and one frame is enough to show 60%.
    run_seconds(3.0);
    EXPECT_EQ(label("Percent"), "0%");
    screen.set_progress(0.6, "بارگذاریِ اجرام…");
    scene.run_frame();
    EXPECT_EQ(label("Percent"), "60%");
    EXPECT_FLOAT_EQ(bar_right_anchor(), 0.6f);
    EXPECT_FALSE(screen.is_done());
    screen.set_progress(0.9985);
    scene.run_frame();
    EXPECT_FALSE(screen.is_done()) << "work below 0.999 never ends the wait";
}

TEST_F(LoadingFixture, TheBarNeverMovesBackAndEveryTextShows) {
    struct Step {
        double frac;
        const char* status;
        double work_after;
    };
    // 0.75 after 0.9 must leave the work at 0.9, an empty status must keep the text before it, and
    // 1.5 must be cut to 1.0.
    const std::vector<Step> steps = {{0.15, "a", 0.15}, {0.6, "b", 0.6},  {0.9, "c", 0.9},
                                     {0.75, "d", 0.9},  {0.92, "", 0.92}, {1.5, "e", 1.0}};
    double shown = 0.0;
    for (const Step& step : steps) {
        const std::string before = label("Status");
        screen.set_progress(step.frac, step.status);
        EXPECT_DOUBLE_EQ(screen.work(), step.work_after) << step.frac;
        EXPECT_EQ(label("Status"), *step.status ? step.status : before) << step.frac;
        for (int i = 0; i < 20; ++i) {
            scene.run_frame();
            EXPECT_GE(screen.displayed(), shown);
            shown = screen.displayed();
        }
    }
}

TEST_F(LoadingFixture, TheSameSkyAtEveryStartAndNoStarBelowTheHorizon) {
    scene.run_frame();
    LoadingScreen& again =
        scene.root().create_child<CanvasLayer>("Other").create_child<LoadingScreen>();
    scene.run_frame();
    int above_horizon = 0;
    for (std::size_t i = 0; i < screen.stars().size(); ++i) {
        const LoadingScreen::Star& star = screen.stars()[i];
        EXPECT_EQ(star.p, again.stars()[i].p);
        EXPECT_GE(star.r, 0.6f);
        EXPECT_LT(star.r, 2.2f);
        EXPECT_GE(star.a, 0.25f);
        EXPECT_LT(star.a, 0.9f);
        above_horizon += star.p.y <= LoadingScreen::HORIZON ? 1 : 0;
    }
    // Without a star below the horizon, the count of drawn circles could not show that such stars
    // are left out.
    ASSERT_LT(above_horizon, LoadingScreen::STAR_COUNT) << "the seed puts some stars below";

    // Drawn: the backdrop's circles (shape radius = half size) are the stars above it.
    GlyphAtlas atlas;
    Canvas canvas(atlas);
    canvas.begin({720.0f, 1280.0f});
    canvas.draw_tree(*screen.parent());
    int circles = 0;
    for (const Canvas::Batch& batch : canvas.batches()) {
        if (batch.kind != Canvas::BOX) continue;
        for (std::uint32_t quad = batch.first_quad; quad < batch.first_quad + batch.quad_count;
             ++quad) {
            // A quad has four vertices, so quad * 4 is its first: quad 3 starts at vertex 12.
            const glm::vec4& shape = canvas.vertices()[quad * 4].shape;
            circles += shape.x == shape.y && shape.x == shape.z && shape.x > 0.0f ? 1 : 0;
        }
    }
    EXPECT_EQ(circles, above_horizon);
}
