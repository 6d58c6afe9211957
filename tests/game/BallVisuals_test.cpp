/*
 * Checks how the ball looks, from single formulas up to a whole run. The glow and squash formulas
 * are called directly with tables of cases; then a BallVisuals on a bare node takes on skins,
 * models and squashes; last, a Player and a GameManager drive the same visuals through simulated
 * play. The tests advance time themselves, by tween steps, frames or ticks, so results do not hang
 * on the machine's speed. Model files come from a temporary asset root, and the class caches are
 * cleared around each test that uses it.
 */
#include "game/BallVisuals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <glm/gtc/constants.hpp>

#include "engine/assets/AssetRoot.h"
#include "engine/core/BasisParts.h"
#include "engine/render/CPUParticles3D.h"
#include "engine/render/Material.h"
#include "engine/render/MeshInstance3D.h"
#include "game/GameManager.h"
#include "game/Player.h"
#include "services/Global.h"
#include "services/Services.h"
#include "services/SkinManager.h"
#include "support/CaseName.h"
#include "support/HeadlessScene.h"
#include "support/ModelFixtures.h"
#include "support/TempDir.h"

namespace {

// Taken from the class, so the tests check which colour is chosen and do not break when a shade is
// adjusted.
constexpr glm::vec3 AMBER = BallVisuals::FANTOM_GLOW_COLOR;
constexpr glm::vec3 RED = BallVisuals::BOOST_GLOW_COLOR;

void expect_near(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

glm::vec3 scale_of(const Node3D& node) {
    return basis::get_scale(node.basis());
}

// --- The formulas.

struct BlinkCase : NamedCase<BlinkCase> {
    double time_left;
    bool lit;
    double expected;
};

class GlowBlink : public ::testing::TestWithParam<BlinkCase> {};

TEST_P(GlowBlink, BlinksOnlyInTheLastSecond) {
    const BlinkCase c = GetParam();
    EXPECT_NEAR(BallVisuals::glow_blink(c.time_left, c.lit), c.expected, 1e-9);
}

constexpr double PI = glm::pi<double>();

// Exactly one second left is still steady: unlit it gives 1.0, while 0.9 unlit gives 0.3. The
// steady rows pass lit as false so that a blink starting too early would show.
INSTANTIATE_TEST_SUITE_P(
    TimesLeft, GlowBlink,
    ::testing::Values(BlinkCase{"OneSecondLeftOnlyPulses", 1.0, false, 1.0},
                      BlinkCase{"ManySecondsLeftOnlyPulses", 7.5, false, 1.0},
                      BlinkCase{"PointNineLeftLitIsFull", 0.9, true, 1.0},
                      BlinkCase{"PointNineLeftDarkIsThreeTenths", 0.9, false, 0.3},
                      BlinkCase{"PointFourLeftDarkIsThreeTenths", 0.4, false, 0.3}),
    CaseName());

TEST(GlowPulse, SwingsFifteenPercentAboutOne) {
    // The two times are the crest and trough of 1 + 0.15 sin(8t): 8 × π/16 is π/2, giving 1.15,
    // and 8 × 3π/16 is 3π/2, giving 0.85.
    EXPECT_NEAR(BallVisuals::glow_pulse(PI / 16), 1.15, 1e-9);
    EXPECT_NEAR(BallVisuals::glow_pulse(3 * PI / 16), 0.85, 1e-9);
}

struct SquashCase : NamedCase<SquashCase> {
    double strength;
    glm::vec3 extreme;
};

class LandingSquash : public ::testing::TestWithParam<SquashCase> {};

TEST_P(LandingSquash, WidensAndFlattensWithTheStrength) {
    const SquashCase c = GetParam();
    expect_near(BallVisuals::landing_squash_scale(c.strength), c.extreme);
}

// Both rows fit a width of 1 + 0.25 × strength and a height of 1 - 0.35 × strength, so a strength
// of 0.4 gives 1.1 and 0.86.
INSTANTIATE_TEST_SUITE_P(Strengths, LandingSquash,
                         ::testing::Values(SquashCase{"Fullest", 1.0, {1.25f, 0.65f, 1.25f}},
                                           SquashCase{"Lightest", 0.4, {1.1f, 0.86f, 1.1f}}),
                         CaseName());

struct GlowCase : NamedCase<GlowCase> {
    double fantom, boost, invuln;
    glm::vec3 color;
    double time;
};

class GlowChoice : public ::testing::TestWithParam<GlowCase> {};

TEST_P(GlowChoice, FantomThenBoostThenInvulnerability) {
    const GlowCase c = GetParam();
    const BallVisuals::Glow glow = BallVisuals::choose_glow(c.fantom, c.boost, c.invuln);
    EXPECT_EQ(glow.time, c.time);
    // With no time left there is no glow, and its colour is left open.
    if (c.time > 0.0) expect_near(glow.color, c.color);
}

// The order of the effects decides, not the longest time: 0.5 s of fantom wins over 2 s of boost,
// and the time returned is the winner's own 0.5.
INSTANTIATE_TEST_SUITE_P(
    Effects, GlowChoice,
    ::testing::Values(GlowCase{"FantomAndBoostFollowTheFantom", 0.5, 2.0, 0.3, AMBER, 0.5},
                      GlowCase{"BoostAloneIsRed", 0.0, 2.0, 0.3, RED, 2.0},
                      GlowCase{"AfterAShieldBreakAmber", 0.0, 0.0, 0.4, AMBER, 0.4},
                      GlowCase{"NothingRunningNoGlow", 0.0, 0.0, 0.0, {}, 0.0}),
    CaseName());

// --- Skins, on a ball of its own in a headless scene, with the assets in a temporary
// root.

struct SkinFixture : ::testing::Test {
    // The order of these members matters. The root needs the directory, the nodes need the scene,
    // and visuals holds on to both nodes. Destruction runs the other way, so visuals goes before
    // the nodes and the scene before the asset root.
    TempDir assets;
    ScopedAssetRoot root{assets.path()};
    HeadlessScene scene;
    Node3D& ball = scene.root().create_child<Node3D>("Ball");
    MeshInstance3D& base = ball.create_child<MeshInstance3D>("Mesh");
    BallVisuals visuals{ball, base};

    // Tests put different files at the same model path, so a model cached by one would hide the
    // file written by the next. Clearing again in TearDown keeps models from the temporary root
    // away from later tests.
    void SetUp() override { BallVisuals::clear_class_caches(); }
    void TearDown() override { BallVisuals::clear_class_caches(); }

    // Call this before apply_skin, which looks for the file when the skin is put on.
    void write_model(std::string_view path, const std::vector<std::uint8_t>& bytes) {
        const std::filesystem::path file = assets.path() / path;
        std::filesystem::create_directories(file.parent_path());
        GlbWriter::save_bytes(file, bytes);
    }
    const Skin& skin(std::string_view id) { return skin_manager().get_skin(id); }
    // Compares addresses only and never reads through node, so a test can ask about a model the
    // scene has already freed.
    bool in_tree(const Node3D* node) const {
        for (std::size_t i = 0; i < ball.child_count(); ++i)
            if (ball.child(i) == node) return true;
        return false;
    }
};

struct MaterialCase : NamedCase<MaterialCase> {
    Skin skin;
    bool emits;
};

// WithParamInterface adds parameters to a fixture that already derives from Test; TestWithParam
// would bring in a second Test base.
class SkinMaterial : public SkinFixture, public ::testing::WithParamInterface<MaterialCase> {};

TEST_P(SkinMaterial, ColourMetalAndGlowComeFromTheSkin) {
    const MaterialCase c = GetParam();
    visuals.apply_skin(c.skin);
    const Material& material = visuals.ball_material();
    EXPECT_EQ(material.albedo_color, c.skin.color);
    EXPECT_EQ(material.metallic, c.skin.metallic);
    EXPECT_FLOAT_EQ(material.roughness, 0.35f);
    EXPECT_NE(material.albedo_texture, nullptr) << "the cellular noise";
    EXPECT_EQ(material.emission_enabled, c.emits);
    if (c.emits) {
        EXPECT_EQ(material.emission_color, glm::vec3(c.skin.color));
        EXPECT_EQ(material.emission_energy, c.skin.emission);
    }
    // The trail takes the skin's colour in every row, also where the ball's own glow is off.
    EXPECT_EQ(visuals.trail_material().albedo_color, c.skin.color);
    EXPECT_EQ(visuals.trail_material().emission_color, glm::vec3(c.skin.color));
    // These skins load no model, so the sphere itself stays visible and is the node that gets
    // squashed.
    EXPECT_TRUE(base.visible());
    EXPECT_EQ(&visuals.visual_node(), &base);
}

// The indices into SKINS depend on the order of that table. The two skins built here have an
// emission of 0 and of -1, so only a value above zero may switch the glow on.
INSTANTIATE_TEST_SUITE_P(
    Skins, SkinMaterial,
    ::testing::Values(
        MaterialCase{"NeonGlowsAtOnePointFour", SkinManager::SKINS[0], true},
        MaterialCase{"GoldIsMetallic", SkinManager::SKINS[3], true},
        MaterialCase{"NoEmissionTurnsTheGlowOff",
                     Skin{"dull", "dull", 0, {0.2f, 0.3f, 0.4f, 1.0f}, 0.5f, 0.0f, ""}, false},
        MaterialCase{"NegativeEmissionTurnsTheGlowOff",
                     Skin{"dark", "dark", 0, {0.9f, 0.1f, 0.1f, 1.0f}, 0.0f, -1.0f, ""}, false}),
    CaseName());

TEST_F(SkinFixture, ModelSkinIsWornAndAPlainOneBringsTheSphereBack) {
    // The box is longest along x, at 4. That side must come out as 1, which takes a factor of 1/4.
    write_model("assets/models/ball_lava.glb", model_fixtures::box({4, 2, 1}).bytes());
    visuals.apply_skin(skin("lava"));
    Node3D* model = visuals.skin_model();
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(in_tree(model)) << "a child of the ball";
    EXPECT_FALSE(base.visible());
    EXPECT_EQ(&visuals.visual_node(), model);
    const AABB box = Obstacle::_combined_aabb(*model, Transform3D{});
    EXPECT_NEAR(box.size.x, 1.0f, 1e-5f) << "fitted to the ball's diameter";
    expect_near(box.center(), glm::vec3(0.0f));

    visuals.apply_skin(skin("neon"));
    EXPECT_EQ(visuals.skin_model(), nullptr);
    EXPECT_TRUE(base.visible());
    EXPECT_EQ(visuals.ball_material().albedo_color, skin("neon").color);
    // The old model is only freed at the end of the frame, so the pointer may still be read here
    // but not after run_frame.
    EXPECT_FALSE(model->visible()) << "hidden until freed";
    scene.run_frame();
    EXPECT_FALSE(in_tree(model)) << "freed at the end of the frame";
}

TEST_F(SkinFixture, EachRefreshReplacesTheModelAndKeepsOnlyOne) {
    write_model("assets/models/ball_lava.glb", model_fixtures::box({1, 1, 1}).bytes());
    visuals.apply_skin(skin("lava"));
    visuals.apply_skin(skin("lava"));
    // The first model is still waiting to be freed at this point, so the children are counted only
    // after a frame has run.
    scene.run_frame();
    int models = 0;
    for (std::size_t i = 0; i < ball.child_count(); ++i)
        models += ball.child(i)->name() == "SkinModel" ? 1 : 0;
    EXPECT_EQ(models, 1);
    EXPECT_TRUE(in_tree(visuals.skin_model()));
}

struct BadModelCase : NamedCase<BadModelCase> {
    std::vector<std::uint8_t> bytes;  // empty: no file
};

class BadSkinModel : public SkinFixture, public ::testing::WithParamInterface<BadModelCase> {};

TEST_P(BadSkinModel, ShowsThePlainBallInTheSkinsColour) {
    const BadModelCase& c = GetParam();
    // The case without bytes writes nothing, which leaves the skin pointing at a file that does
    // not exist.
    if (!c.bytes.empty()) write_model("assets/models/ball_lava.glb", c.bytes);
    visuals.apply_skin(skin("lava"));
    EXPECT_EQ(visuals.skin_model(), nullptr);
    EXPECT_TRUE(base.visible());
    EXPECT_EQ(visuals.ball_material().albedo_color, skin("lava").color);
    EXPECT_EQ(visuals.trail_material().albedo_color, skin("lava").color);
}

INSTANTIATE_TEST_SUITE_P(Files, BadSkinModel,
                         ::testing::Values(BadModelCase{"Missing", {}},
                                           BadModelCase{"Truncated", model_fixtures::truncated()},
                                           BadModelCase{"NotGltf", model_fixtures::not_gltf()},
                                           BadModelCase{"IndexPastVertices",
                                                        model_fixtures::index_past_vertices()}),
                         CaseName());

// --- The squashes, with the tweens stepped by exact times.

struct TweenCase : NamedCase<TweenCase> {
    bool death;
    // Not used by the death case, which has one fixed extreme.
    double strength;
    double in_time, out_time;
    glm::vec3 extreme;
};

class Squash : public SkinFixture, public ::testing::WithParamInterface<TweenCase> {};

TEST_P(Squash, ReachesItsExtremeAndSettlesBackToOne) {
    const TweenCase c = GetParam();
    if (c.death) {
        visuals.play_death_fx();
    } else {
        visuals.play_landing_squash(c.strength);
    }
    // The tweens are stepped by exact times because frames would miss the extreme: 0.06 s is 3.6
    // ticks of 1/60 s. A full landing is looked at after 0.06 s, at its flattest, after 0.17 s,
    // when the height is above 1, and after 0.28 s, when it is back at 1.
    scene.tree.tweens().step(c.in_time, false);
    expect_near(scale_of(base), c.extreme);
    scene.tree.tweens().step(c.out_time * 0.5, false);
    EXPECT_GT(scale_of(base).y, 1.0f) << "the back easing overshoots";
    scene.tree.tweens().step(c.out_time * 0.5, false);
    expect_near(scale_of(base), glm::vec3(1.0f));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Squash,
    ::testing::Values(TweenCase{"FullLanding", false, 1.0, 0.06, 0.22, {1.25f, 0.65f, 1.25f}},
                      TweenCase{"LightLanding", false, 0.4, 0.06, 0.22, {1.1f, 0.86f, 1.1f}},
                      TweenCase{"Death", true, 0.0, 0.08, 0.25, {1.35f, 0.45f, 1.35f}}),
    CaseName());

TEST_F(SkinFixture, ResetScaleStopsASquashMidway) {
    visuals.play_death_fx();
    scene.tree.tweens().step(0.05, false);
    visuals.reset_scale();
    // Time goes on after the reset to prove that the tween itself was stopped. Had only the scale
    // been overwritten, the rest of the squash would move it away from 1 again.
    scene.tree.tweens().step(0.1, false);
    expect_near(scale_of(base), glm::vec3(1.0f));
}

TEST_F(SkinFixture, DeathBurstThrowsItsTwentySixCubesUpAtOnceAndTheyFall) {
    visuals.play_death_fx();
    scene.run_frame();
    const CPUParticles3D& burst = visuals.burst();
    EXPECT_EQ(burst.live_count(), 26);
    float lowest_rise = 1e9f;
    for (const auto& particle : burst.particles()) {
        // Keeps the smallest upward speed, so a single cube thrown sideways or down fails the
        // check. The count of 26 above matters too, since an empty burst would leave the starting
        // value of 1e9 and pass.
        lowest_rise = std::min(lowest_rise, particle.velocity.y);
    }
    EXPECT_GT(lowest_rise, 0.0f) << "within 70 degrees of straight up";
    // 60 ticks are one second, longer than the 0.7 s a cube lives. A burst that repeated would
    // still have live cubes by then.
    scene.run_ticks(60);
    EXPECT_EQ(burst.live_count(), 0) << "gone after 0.7 s, and emitted once";
    EXPECT_FALSE(burst.emitting());
}

// --- The ball in play.

struct PlayerLookFixture : ::testing::Test {
    HeadlessScene scene;
    Player& ball = scene.root().create_child<Player>();

    void SetUp() override {
        // Without gravity, forward force or lane spring, the ball hangs where it was put, so the
        // looks change only through what each test sets.
        scene.physics.set_gravity({0, 0, 0});
        ball.reset_state({0, 50, 0});
        ball.forward_force = 0.0;
        ball.lane_spring = 0.0;
        ball.lane_damping = 0.0;
        ball.set_frozen(false);
    }
    const BallVisuals& look() const { return ball.visuals(); }
};

TEST_F(PlayerLookFixture, WearsTheActiveSkinAndFollowsASelection) {
    EXPECT_EQ(look().ball_material().albedo_color, skin_manager().get_skin("neon").color);
    global().coins = 100;
    // The coins set above pay for the skin. The purchase is asserted because selecting a skin that
    // is not owned would make the colour checks meaningless.
    ASSERT_TRUE(skin_manager().buy("ruby"));
    skin_manager().select("ruby");
    // No frame has run since the selection, so the ball must change its colour within the select
    // call itself.
    EXPECT_EQ(look().ball_material().albedo_color, skin_manager().get_skin("ruby").color);
    EXPECT_EQ(look().trail_material().emission_color,
              glm::vec3(skin_manager().get_skin("ruby").color));
}

TEST_F(PlayerLookFixture, TrailRunsWhileRollingAndStopsOnTheFirstFrozenTick) {
    ball.set_frozen(true);
    scene.run_frame();
    EXPECT_FALSE(look().trail().emitting());
    ball.set_frozen(false);
    scene.run_ticks(10);
    EXPECT_TRUE(look().trail().emitting());
    EXPECT_GT(look().trail().live_count(), 0);
    ball.set_frozen(true);
    // One frame is all it gets: the trail has to stop on the first frozen tick, not fade out some
    // ticks later.
    scene.run_frame();
    EXPECT_FALSE(look().trail().emitting());
}

TEST_F(PlayerLookFixture, ShieldBubbleShowsExactlyWhileTheShieldIsUp) {
    EXPECT_FALSE(look().shield_visual().visible());
    ball.apply_powerup(PowerUp::SHIELD);
    // No ticks run in this test, so the bubble must follow the shield within each call, the reset
    // included.
    EXPECT_TRUE(look().shield_visual().visible());
    ASSERT_TRUE(ball.throw_shield());
    EXPECT_FALSE(look().shield_visual().visible());
    ball.set_shield(true);
    ball.reset_state({0, 50, 0});
    EXPECT_FALSE(look().shield_visual().visible());
}

TEST_F(PlayerLookFixture, GlowTurnsFromAmberToRedWhenTheFantomEndsBeforeTheBoost) {
    ball.fantom_time_left = 0.5;
    ball.boost_time_left = 2.0;
    scene.run_frame();
    EXPECT_TRUE(look().glow().visible());
    EXPECT_TRUE(look().sparks().emitting());
    expect_near(look().glow_material().emission_color, AMBER);
    expect_near(look().spark_material().emission_color, AMBER);
    expect_near(glm::vec3(look().sparks().color), AMBER);
    // With the frame above this makes 31 ticks, about 0.52 s, just past the fantom's 0.5 s. The
    // boost then has about 1.48 s left, still too much for a blink.
    scene.run_ticks(30);
    expect_near(look().glow_material().emission_color, RED);
    expect_near(glm::vec3(look().sparks().color), RED);
    // 2 s of boost: it only pulses, its strength never below 0.85.
    EXPECT_GE(look().glow_material().emission_energy, 1.9f * 0.85f - 1e-4f);
}

TEST_F(PlayerLookFixture, GlowReadsThisTicksTimesAndTheClockBeforeItAdvances) {
    ball.set_sim_time(0.7);
    ball._invuln_time = 0.4;
    scene.run_frame();
    const double t = 0.7;  // the clock advances after the glow
    // A blink starts lit.
    const double strength = BallVisuals::glow_pulse(t) * BallVisuals::glow_blink(0.4, true);
    // One strength, pulse times blink, scales both the energy from 1.9 and the alpha from 0.22.
    // The size follows the pulse alone, so the glow does not shrink when it blinks dark.
    EXPECT_NEAR(look().glow_material().emission_energy, 1.9 * strength, 1e-5);
    EXPECT_NEAR(look().glow_material().albedo_color.a, 0.22 * strength, 1e-5);
    expect_near(scale_of(look().glow()), glm::vec3(BallVisuals::glow_pulse(t)));
    expect_near(look().glow_material().emission_color, AMBER);
}

TEST_F(PlayerLookFixture, AfterAShieldBreakTheGlowBlinksForPointFourSecondsThenGoes) {
    ball._invuln_time = Player::INVULN_AFTER_BREAK;
    double weakest = 10.0, strongest = 0.0;
    // 24 ticks are 0.4 s, the time the glow lasts after a break, and it must be visible on each of
    // them, even while blinked dark.
    for (int tick = 0; tick < 24; ++tick) {
        scene.run_frame();
        ASSERT_TRUE(look().glow().visible()) << "tick " << tick;
        const double energy = look().glow_material().emission_energy;
        weakest = std::min(weakest, energy);
        strongest = std::max(strongest, energy);
    }
    // The limits lie between the two phases. A dark tick reaches at most 1.9 × 0.3 × 1.15, about
    // 0.66, and a lit one at least 1.9 × 0.85, about 1.62, so both phases must have occurred to
    // pass 0.95 and 1.52.
    EXPECT_LT(weakest, 1.9 * 0.5) << "it blinks throughout";
    EXPECT_GT(strongest, 1.9 * 0.8);
    // The last 1/60 s may stand a rounding above 0 for one more tick.
    scene.run_ticks(2);
    EXPECT_FALSE(look().glow().visible());
    EXPECT_FALSE(look().sparks().emitting());
    EXPECT_EQ(look().glow_material().albedo_color.a, 0.0f);
    EXPECT_EQ(look().glow_material().emission_energy, 0.0f);
}

TEST_F(PlayerLookFixture, ResetClearsTheGlowTheSparksAndTheSquash) {
    ball.boost_time_left = 2.0;
    scene.run_ticks(3);
    ball.play_death_fx();
    scene.run_frame();
    // After three ticks and a frame the boost still has over 1.9 s left and the squash is under
    // way, so only the reset can end them.
    ball.reset_state({0, 50, 0});
    // The extra ticks give a surviving timer or tween the chance to bring the glow or the squash
    // back.
    scene.run_ticks(5);
    EXPECT_FALSE(look().glow().visible());
    EXPECT_FALSE(look().sparks().emitting());
    EXPECT_EQ(look().glow_material().emission_energy, 0.0f);
    expect_near(scale_of(ball._visual_node()), glm::vec3(1.0f));
}

// --- The autotest's run, in the program's own loop.

TEST(AutotestLook, WearsLavaFromTickFiveNeonFromTick310AndBurstsAtTheFall) {
    HeadlessScene scene;
    GameManager::Options options;
    options.modes = {RunMode::AUTOTEST};
    auto& game = scene.root().add_child(std::make_unique<GameManager>(options));
    // Reads the material afresh on every call, since the colour changes while the run goes on.
    const auto ball_color = [&] { return game.player.visuals().ball_material().albedo_color; };
    const glm::vec4 neon = skin_manager().get_skin("neon").color;
    const glm::vec4 lava = skin_manager().get_skin("lava").color;
    scene.run_ticks(4);
    EXPECT_EQ(ball_color(), neon);
    // The fifth tick, run on its own so that the change is pinned to it: still neon after four,
    // lava after this one.
    scene.run_frame();
    EXPECT_EQ(ball_color(), lava);
    EXPECT_EQ(game.player.visuals().trail_material().albedo_color, lava);
    ASSERT_TRUE(scene.run_until([&] { return ball_color() == neon; }, 400));
    EXPECT_EQ(global().active_skin, "neon");
    ASSERT_TRUE(scene.run_until([&] { return game.state == GameManager::State::GAMEOVER; }, 300));
    // One more frame lets the burst emit its cubes. The squash takes 0.08 s to reach its flattest,
    // about five ticks, so the ball is still below full height here.
    scene.run_frame();
    EXPECT_EQ(game.player.visuals().burst().live_count(), 26);
    EXPECT_LT(scale_of(game.player._visual_node()).y, 1.0f) << "the death squash";
}

}  // namespace
