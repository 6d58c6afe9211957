/*
 * Checks what the ball's timed effects and its shield do: which protection decides a contact, how
 * the timers run, how a shield is thrown and how the magnet pulls coins. The base fixture holds
 * one ball still and records the smashed, broken and died signals in the order they arrive.
 * Obstacles are laid already overlapping the ball, so a contact needs no motion. Tests write the
 * ball's timers directly, run frames, and read back events, forces or positions. A second fixture
 * adds a real track and parks the ball high above it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Random.h"
#include "game/Coin.h"
#include "game/CollisionLayers.h"
#include "game/Obstacle.h"
#include "game/Player.h"
#include "game/PowerUp.h"
#include "game/ShieldProjectile.h"
#include "game/TrackGenerator.h"
#include "services/AudioManager.h"
#include "services/Services.h"
#include "services/SignalBus.h"
#include "support/HeadlessScene.h"

namespace {

constexpr double TICK = 1.0 / 60.0;

// A ball alone in weightless space, held still by zero drive and spring, with the
// outcomes of its contacts recorded.
struct EffectsFixture : ::testing::Test {
    HeadlessScene scene;
    Random rng{3};
    Player& ball = scene.root().create_child<Player>();
    std::vector<std::string> events;
    // Declared after the events vector, so the connections are destroyed before the vector their
    // callbacks write to.
    std::vector<Signal<>::Connection> connections;

    void SetUp() override {
        scene.physics.set_gravity({0, 0, 0});
        ball.reset_state({0, 0, 0});
        // Zeroed after reset_state, and again after later resets in these tests, so that a reset
        // cannot bring the drive back and move the ball.
        ball.forward_force = 0.0;
        ball.lane_spring = 0.0;
        ball.lane_damping = 0.0;
        ball.set_frozen(false);
        SignalBus& bus = signal_bus();
        connections.push_back(
            bus.obstacle_smashed.connect([this] { events.push_back("smashed"); }));
        connections.push_back(bus.shield_broken.connect([this] { events.push_back("broken"); }));
        connections.push_back(bus.player_died.connect([this] { events.push_back("died"); }));
    }

    // A guard block (box 1.8 x 1.8 x 1.4) whose near face grazes the ball from `side`.
    Obstacle& add_obstacle_touching(float side) {
        auto obstacle = std::make_unique<Obstacle>();
        // On its layer, as the track lays it.
        obstacle->set_collision_layer(collision_layers::OBSTACLE);
        obstacle->set_collision_mask(collision_layers::BALL);
        const glm::vec3 ball_at = ball.global_position();
        // Half the block's width plus the ball's radius, less an overlap of 0.02, puts the block's
        // centre 1.38 to the side. The block's origin is at its foot, so lowering it by 0.9, half
        // its height, centres it on the ball.
        obstacle->set_position(ball_at + glm::vec3(side * (0.9f + 0.5f - 0.02f), -0.9f, 0.0f));
        Obstacle& ref = scene.root().add_child(std::move(obstacle));
        ref.activate(Obstacle::GUARDBLOCK, rng);
        return ref;
    }
    // Runs until an outcome is recorded; the number of ticks it took.
    int ticks_until_event(int limit = 10) {
        // Stops after the first frame that records something, and that frame may add several
        // events. A result equal to the limit can also mean that nothing happened, so callers
        // check the events themselves.
        const std::size_t before = events.size();
        int ticks = 0;
        while (events.size() == before && ticks < limit) {
            scene.run_frame();
            ++ticks;
        }
        return ticks;
    }
};

}  // namespace

TEST_F(EffectsFixture, ContactOutcomeFollowsTheProtection) {
    struct Case {
        const char* name;
        double fantom, boost, invuln;
        bool shield;
        std::vector<std::string> outcome;
    };
    const Case cases[] = {
        {"fantom", 1.0, 0.0, 0.0, false, {"smashed"}},
        {"boost", 0.0, 1.0, 0.0, false, {"smashed"}},
        {"after a break", 0.0, 0.0, 0.3, false, {"smashed"}},
        {"fantom with a shield", 1.0, 0.0, 0.0, true, {"smashed"}},
        {"shield", 0.0, 0.0, 0.0, true, {"smashed", "broken"}},
        {"nothing", 0.0, 0.0, 0.0, false, {"died"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        // Clears what the previous case left over; the timers are then set directly, so each case
        // has exactly the protection it lists.
        ball.clear_powerups();
        ball.fantom_time_left = c.fantom;
        ball.boost_time_left = c.boost;
        ball._invuln_time = c.invuln;
        ball.set_shield(c.shield);
        Obstacle& obstacle = add_obstacle_touching(1.0f);
        ticks_until_event();
        EXPECT_EQ(events, c.outcome);
        const bool smashed = c.outcome.front() == "smashed";
        EXPECT_EQ(obstacle.visible(), !smashed);
        // A shield survives only where the fantom took the hit for it. In the case with the shield
        // alone there are two outcomes, smashed and broken, and it is gone.
        EXPECT_EQ(ball.shield_active, c.shield && c.outcome.size() == 1 && c.fantom > 0.0);
        // The block is freed later, not in this call, so a frame has to pass before the next case
        // lays its own block in the same place.
        obstacle.queue_free();
        scene.run_frame();
    }
}

TEST_F(EffectsFixture, TwoObstaclesInOneStepWithOnlyTheShieldAreBothSmashed) {
    ball.set_shield(true);
    Obstacle& left = add_obstacle_touching(-1.0f);
    Obstacle& right = add_obstacle_touching(1.0f);
    ticks_until_event();
    // The first contact smashes its block and uses up the shield, which starts the short
    // invulnerability. That already covers the second contact of the same step, so it adds a
    // smash, with neither a second break nor a death.
    EXPECT_EQ(events, (std::vector<std::string>{"smashed", "broken", "smashed"}));
    EXPECT_FALSE(left.visible());
    EXPECT_FALSE(right.visible());
    EXPECT_FALSE(ball.shield_active);
    EXPECT_NEAR(ball._invuln_time, Player::INVULN_AFTER_BREAK, 1e-9);
}

TEST_F(EffectsFixture, HitsAfterABreakAreSmashedFor0Point4Seconds) {
    struct Case {
        double after;
        const char* outcome;
    };
    // The two delays lie on either side of the 0.4 second window.
    for (const Case c : {Case{0.3, "smashed"}, Case{0.5, "died"}}) {
        SCOPED_TRACE(c.after);
        // Starts the second round without the timers or the shield state left by the first.
        ball.reset_state(ball.global_position());
        ball.forward_force = 0.0;
        ball.set_frozen(false);
        events.clear();
        ball.set_shield(true);
        add_obstacle_touching(-1.0f);
        ticks_until_event();
        ASSERT_EQ(events.back(), "broken");
        // The next obstacle is laid so that it touches the ball `after` seconds later.
        const int wait = static_cast<int>(std::lround(c.after / TICK));
        int waited = 0;
        // Stops two ticks early, at 16 for the 0.3 s case, because a new block needs a moment
        // before its contact is reported. The ticks spent waiting for that report are added
        // afterwards.
        for (; waited + 2 < wait; ++waited)
            scene.run_frame();
        add_obstacle_touching(1.0f);
        waited += ticks_until_event();
        // For 0.3 s this accepts 17 to 19 ticks, still well inside the window, so the outcome
        // cannot hinge on a single tick.
        EXPECT_NEAR(waited * TICK, c.after, 1.5 * TICK);
        EXPECT_EQ(events.back(), c.outcome);
    }
}

TEST_F(EffectsFixture, BoosterPadKeepsALongerFantomAndLaunchesTheBall) {
    struct Case {
        double fantom_before, fantom_after;
    };
    // The result is the larger of the time left and 1.6: 3.0 stays, while 0.5 and 0.0 are raised.
    for (const Case c : {Case{3.0, 3.0}, Case{0.5, 1.6}, Case{0.0, 1.6}}) {
        ball.fantom_time_left = c.fantom_before;
        // A launch changes both the velocity and the offset, so each case sets them afresh.
        ball.set_linear_velocity({1.0f, -4.0f, -2.0f});
        ball.target_offset = 3.0;
        ball.hit_booster();
        EXPECT_DOUBLE_EQ(ball.fantom_time_left, c.fantom_after);
        // Without a track, forward is the ball's own -Z (it has not turned).
        const glm::vec3 v = ball.linear_velocity();
        EXPECT_NEAR(v.x, 1.0f, 1e-5f);
        EXPECT_NEAR(v.y, 9.5f, 1e-5f);
        EXPECT_NEAR(v.z, -2.0f - 9.0f, 1e-5f);
        EXPECT_DOUBLE_EQ(ball.target_offset, 1.5);
    }
}

TEST_F(EffectsFixture, FantomOutranksBoostUntilItRunsOut) {
    ball.forward_force = 30.0;
    ball.fantom_time_left = 0.5;
    ball.apply_powerup(PowerUp::BOOST);
    scene.run_frame();
    // Forward is -Z, hence the sign: 30 x 2.6 is a drive of 78, although the boost is running too.
    EXPECT_NEAR(-ball.applied_force().z, 30.0 * 2.6, 0.5) << "the fantom's drive at rest";
    // The drive is compared at rest, so the speed gained so far is removed before each reading.
    ball.set_linear_velocity(glm::vec3(0.0f));
    scene.run_ticks(36);  // 0.6 s: the fantom is over, 1.9 s of boost are left
    ball.set_linear_velocity(glm::vec3(0.0f));
    scene.run_frame();
    EXPECT_DOUBLE_EQ(ball.fantom_time_left, 0.0);
    // With 1.9 s left after 0.6 s, the boost began at 2.5 s. The 38 frames run in all leave about
    // 1.87 s, so it kept counting down beneath the fantom.
    EXPECT_GT(ball.boost_time_left, 1.8);
    EXPECT_NEAR(-ball.applied_force().z, 30.0 * 2.0, 0.5) << "the boost's drive at rest";
}

TEST_F(EffectsFixture, PowerupsRestartAtTheirFullDuration) {
    // Starting from time still left tells a restart from an addition, which would end above the
    // full duration.
    ball.magnet_time_left = 2.0;
    ball.apply_powerup(PowerUp::MAGNET);
    EXPECT_DOUBLE_EQ(ball.magnet_time_left, Player::MAGNET_DURATION);
    ball.apply_powerup(PowerUp::QUAKE);
    ball.apply_powerup(PowerUp::QUAKE);
    EXPECT_DOUBLE_EQ(ball.quake_time_left, Player::QUAKE_DURATION);
}

TEST_F(EffectsFixture, ThrowNeedsAShield) {
    const std::size_t nodes = Node::instance_count();
    // This value moves on when a sound is played, so an unchanged one means silence.
    const int sounds = audio_manager().sfx_next();
    EXPECT_FALSE(ball.throw_shield());
    EXPECT_EQ(Node::instance_count(), nodes);
    EXPECT_EQ(audio_manager().sfx_next(), sounds) << "a refused throw plays nothing";
    ball.set_shield(true);
    EXPECT_TRUE(ball.throw_shield());
    EXPECT_FALSE(ball.shield_active);
    EXPECT_GT(Node::instance_count(), nodes);
    EXPECT_NE(audio_manager().sfx_next(), sounds) << "the throw plays its whoosh";
    EXPECT_FALSE(ball.throw_shield()) << "the shield went with the first throw";
}

TEST_F(EffectsFixture, ThrownShieldStartsAboveTheBallAndFliesForward) {
    ball.set_global_position({1, 2, 3});
    ball.set_shield(true);
    ASSERT_TRUE(ball.throw_shield());
    ShieldProjectile* projectile = nullptr;
    // Searches the root's children, not the ball's: a projectile attached to the ball would be
    // carried along with it.
    for (std::size_t i = 0; i < scene.root().child_count(); ++i) {
        if (auto* p = dynamic_cast<ShieldProjectile*>(scene.root().child(i))) projectile = p;
    }
    ASSERT_NE(projectile, nullptr) << "it flies free of the ball, beside it";
    // The start is 0.15 above the ball's centre, from 2 to 2.15, and is read before any frame has
    // moved it.
    EXPECT_NEAR(glm::distance(projectile->global_position(), glm::vec3(1, 2.15f, 3)), 0.0f, 1e-5f);
    scene.run_frame();
    EXPECT_LT(projectile->global_position().z, 3.0f) << "forward is -Z without a track";
}

// --- The magnet, on a real track's coins.

struct MagnetFixture : EffectsFixture {
    TrackGenerator& track = scene.root().create_child<TrackGenerator>();
    Coin* coin = nullptr;

    void SetUp() override {
        // The base set-up comes first, since it removes gravity; without that the ball would fall
        // away from its place above the track.
        EffectsFixture::SetUp();
        track.build_world();
        ball.track = &track;
        // High above the track, where nothing touches the ball.
        ball.reset_state({0, 50, 0});
        ball.forward_force = 0.0;
        ball.lane_spring = 0.0;
        ball.lane_damping = 0.0;
        ball.set_frozen(false);
        // Leaves no other coin switched on, so the one picked below is the only one a test has to
        // follow.
        for (Coin* c : track.coins())
            c->deactivate();
        coin = track.coins().front();
    }
    // The coin's distance to the ball after one tick with the magnet on.
    float distance_after_a_tick(const glm::vec3& offset, bool shown = true) {
        // The coin is placed anew and the magnet refilled on each call, so the measurements do not
        // depend on one another. The ball stays still, so a change in distance is the coin's own
        // movement.
        coin->set_global_position(ball.global_position() + offset);
        coin->set_visible(shown);
        ball.magnet_time_left = Player::MAGNET_DURATION;
        scene.run_frame();
        return glm::distance(coin->global_position(), ball.global_position());
    }
};

TEST_F(MagnetFixture, PullsCoinsWithinItsRadiusStraightAtTheBall) {
    // The pull is 16 units per second, about 0.267 per tick.
    const float step = 16.0f / 60.0f;
    EXPECT_NEAR(distance_after_a_tick({5.9f, 0, 0}), 5.9f - step, 1e-4f);
    // The remaining 0.1 is shorter than a step, so the coin stops on the ball and does not shoot
    // past it.
    EXPECT_NEAR(distance_after_a_tick({0, 0, 0.1f}), 0.0f, 1e-4f);
    EXPECT_NEAR(distance_after_a_tick({0.0005f, 0, 0}), 0.0005f, 1e-6f) << "too close to move";
    EXPECT_NEAR(distance_after_a_tick({6.1f, 0, 0}), 6.1f, 1e-4f) << "out of reach";
    EXPECT_NEAR(distance_after_a_tick({3.0f, 0, 0}, false), 3.0f, 1e-4f) << "hidden";
}

TEST_F(MagnetFixture, PullsOnTheTickTheMagnetRunsOut) {
    coin->set_global_position(ball.global_position() + glm::vec3(4, 0, 0));
    coin->set_visible(true);
    // Half a tick is left, yet the coin still moves a whole step, from 4 to about 3.733, in the
    // frame that brings the timer to zero. The second frame shows that the pull has then ended.
    ball.magnet_time_left = TICK * 0.5;
    scene.run_frame();
    EXPECT_DOUBLE_EQ(ball.magnet_time_left, 0.0);
    EXPECT_NEAR(glm::distance(coin->global_position(), ball.global_position()),
                4.0f - 16.0f / 60.0f, 1e-4f);
    scene.run_frame();
    EXPECT_NEAR(glm::distance(coin->global_position(), ball.global_position()),
                4.0f - 16.0f / 60.0f, 1e-4f);
}
