/*
 * Drives coins, power-up items, booster pads and the ball through a headless scene and checks what
 * an activation, a tick or a contact changes. The fixture points asset loading at a temporary
 * folder, so the objects use their built-in shapes unless a test saves a model there before it
 * creates them. What the classes load is cached per class, which is why the caches are emptied
 * after each test. A pick is observed from two sides: the signal bus, and the object's own
 * visibility and collision state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/assets/AssetRoot.h"
#include "engine/core/BasisParts.h"
#include "engine/physics/RigidBody3D.h"
#include "engine/physics/StaticBody3D.h"
#include "engine/render/Material.h"
#include "engine/render/MeshInstance3D.h"
#include "game/BoosterPad.h"
#include "game/Coin.h"
#include "game/GameManager.h"
#include "game/ItemIcons.h"
#include "game/Obstacle.h"
#include "game/Player.h"
#include "game/PowerUp.h"
#include "services/Services.h"
#include "services/SignalBus.h"
#include "support/HeadlessScene.h"
#include "support/ModelFixtures.h"

namespace {

class PickupTest : public testing::Test {
protected:
    // The class caches outlive the objects and would carry one test's models, or the lack of them,
    // into the next test's folder. TearDown runs before the fixture's members are destroyed, so
    // the scene still exists here.
    void TearDown() override {
        Coin::clear_class_caches();
        PowerUp::clear_class_caches();
        BoosterPad::clear_class_caches();
        Obstacle::clear_class_caches();
    }

    // Sets the position before the object joins the tree, so it never spends a moment at the
    // origin touching something else. The scene owns the object; the reference lasts until the
    // node is removed.
    template <typename T>
    T& make_at(const glm::vec3& at) {
        auto object = std::make_unique<T>();
        object->set_position(at);
        return scene.root().add_child(std::move(object));
    }

    // The ball, awake, at a point.
    Player& make_ball(const glm::vec3& at) {
        Player& ball = make_at<Player>(at);
        ball.set_frozen(false);
        return ball;
    }

    // Another body on the ball's layer that is not the ball.
    RigidBody3D& make_stranger(const glm::vec3& at, const Player& like) {
        // Takes over the ball's layer and mask, so collision filtering cannot tell the two apart.
        // Only a check of what the body is can keep it from picking up a coin.
        auto& body = make_at<RigidBody3D>(at);
        body.add_shape(CollisionShape::sphere(0.5f));
        body.set_collision_layer(like.collision_layer());
        body.set_collision_mask(like.collision_mask());
        return body;
    }

    // The order of these members matters: the asset root needs the folder's path, and destruction
    // runs in reverse, so the scene goes first and the folder last.
    const TempDir assets;
    const ScopedAssetRoot root{assets.path()};
    HeadlessScene scene;
};

}  // namespace

TEST_F(PickupTest, CoinIsCollectedOnceByTheBallOnly) {
    int picked = 0;
    auto connection = signal_bus().coin_picked.connect([&] { ++picked; });
    Coin& coin = make_at<Coin>({0.0f, 0.95f, 0.0f});
    EXPECT_TRUE(coin.has_tag("coins"));
    EXPECT_FALSE(coin.visible());
    // Thirty units away, out of the ball's reach, so only the obstacle and the stranger placed
    // there can touch it.
    Coin& far_coin = make_at<Coin>({30.0f, 0.95f, 0.0f});
    coin.activate();
    far_coin.activate();

    // A body that is not the ball, and an obstacle, overlap the far coin: nothing.
    auto& obstacle = make_at<Obstacle>({30.0f, 0.0f, 0.0f});
    Random rng(3);
    obstacle.activate(Obstacle::GUARDBLOCK, rng);
    Player& ball = make_ball({0.0f, 0.95f, 0.0f});
    make_stranger({30.0f, 0.95f, 0.0f}, ball);
    scene.run_ticks(3);
    EXPECT_EQ(picked, 1);
    EXPECT_FALSE(coin.visible());
    // A count of one could also come from the wrong coin; the visibility of the two coins shows
    // which one was taken.
    EXPECT_TRUE(far_coin.visible());

    // A late report, before detection is off, does nothing.
    coin._on_body_entered(ball);
    EXPECT_EQ(picked, 1);
    EXPECT_FALSE(coin.collision_enabled());
}

TEST_F(PickupTest, CoinSpinsOnlyWhileVisible) {
    Coin& coin = make_at<Coin>({});
    scene.run_ticks(10);
    // The ten hidden ticks have to leave the basis untouched, so that the angle below comes from
    // the 15 visible ticks alone.
    EXPECT_EQ(coin.basis(), glm::mat3(1.0f));
    coin.activate();
    scene.run_ticks(15);
    // 3.2 radians per second over 15 ticks of 1/60 s gives 0.8 radians, well below pi, so the
    // angle read back has not wrapped.
    EXPECT_NEAR(basis::get_euler(coin.basis()).y, 3.2f * 15.0f / 60.0f, 1e-4f);
}

TEST_F(PickupTest, ItemShowsItsTypeInTheRightAuraAndIsCollectedOnce) {
    std::vector<PowerUp::Type> picked;
    auto connection =
        signal_bus().powerup_picked.connect([&](PowerUp::Type type) { picked.push_back(type); });
    PowerUp& item = make_at<PowerUp>({0.0f, 1.0f, 4.5f});
    EXPECT_FALSE(item.uses_models());
    // The same item goes from type to type without being deactivated, so a shape left over from
    // the previous type would raise the count of shown meshes above one.
    for (int i = 0; i < PowerUp::TYPE_COUNT; ++i) {
        SCOPED_TRACE(i);
        const auto type = static_cast<PowerUp::Type>(i);
        item.activate(type);
        EXPECT_TRUE(item.visible());
        int shown = 0;
        // This i hides the outer one only inside the loop. The colour lookup further down uses the
        // outer i, the type's number.
        for (std::size_t i = 0; i < item.child_count(); ++i) {
            auto* mesh = dynamic_cast<MeshInstance3D*>(item.child(i));
            // The aura and the icon are meshes too and are checked separately, so they are left
            // out; a visible mesh adds 1 and a hidden one 0.
            if (mesh && mesh != item.aura() && mesh != item.icon()) shown += mesh->visible();
        }
        EXPECT_EQ(shown, 1);
        ASSERT_TRUE(item.aura()->visible());
        const bool trap = PowerUp::is_negative(type);
        const glm::vec4 aura = item.aura()->material_override->albedo_color;
        EXPECT_EQ(aura, trap ? PowerUp::AURA_BAD : PowerUp::AURA_GOOD);
        EXPECT_EQ(item.aura()->mesh, PowerUp::aura_mesh(trap)) << "spiked around a trap";
        ASSERT_TRUE(item.icon()->visible());
        EXPECT_EQ(item.icon()->material_override->albedo_texture, ItemIcons::texture(type));
        auto* visual = dynamic_cast<MeshInstance3D*>(item.active_visual());
        ASSERT_NE(visual, nullptr);
        const Material* look = visual->material_for_surface(0);
        ASSERT_NE(look, nullptr);
        EXPECT_EQ(glm::vec3(look->albedo_color), PowerUp::COLORS[i]);
    }
    item.activate(PowerUp::MAGNET);
    // Placed exactly on the item, so the two overlap from the first tick without the ball having
    // to travel.
    Player& ball = make_ball({0.0f, 1.0f, 4.5f});
    scene.run_ticks(2);
    EXPECT_EQ(picked, std::vector<PowerUp::Type>{PowerUp::MAGNET});
    EXPECT_FALSE(item.visible());
    EXPECT_FALSE(item.aura()->visible());
    EXPECT_FALSE(item.icon()->visible());
    item._on_body_entered(ball);
    EXPECT_EQ(picked.size(), 1u) << "a report after the pick does nothing";
}

TEST_F(PickupTest, TheItemsSignKeepsFacingTheTrackBehindWhileTheItemTurns) {
    PowerUp& item = make_at<PowerUp>({});
    item.activate(PowerUp::QUAKE);
    for (int i = 0; i < 40; ++i) {
        scene.run_ticks(1);
        // Column 2 of a basis is its local Z axis. The item's rotation takes the icon's axis into
        // world space, and a z of 1 means it points along +Z, against the -Z direction of travel.
        // The icon therefore has to undo the item's turn on each tick.
        const glm::vec3 facing = item.global_transform().basis * item.icon()->basis()[2];
        ASSERT_NEAR(facing.z, 1.0f, 1e-4f) << "tick " << i;
    }
    // This x is zero for an unturned item. Without the check, the loop above would also pass for
    // an item that never spins.
    EXPECT_GT(std::abs(item.basis()[2].x), 0.1f) << "while the item itself has turned";
}

TEST(ItemAura, ATrapsAuraIsSpikedAroundTheRoundOneOfAGoodItem) {
    // Measures the nearest and farthest vertex from the mesh's origin. The starting values are
    // beyond any real radius, so the first vertex replaces both.
    const auto radii = [](const Mesh& mesh) {
        float least = 1e9f, most = 0.0f;
        for (const Vertex& vertex : mesh.surfaces.at(0).vertices) {
            least = std::min(least, glm::length(vertex.position));
            most = std::max(most, glm::length(vertex.position));
        }
        return std::pair{least, most};
    };
    const auto [round_least, round_most] = radii(*PowerUp::aura_mesh(false));
    const auto [spiked_least, spiked_most] = radii(*PowerUp::aura_mesh(true));
    // Equal least and most radii mean a sphere of 0.72. The spiked mesh has to reach below 0.6 and
    // above 0.8, so its surface passes through the round one's radius in both directions.
    EXPECT_NEAR(round_least, 0.72f, 1e-4f);
    EXPECT_NEAR(round_most, 0.72f, 1e-4f);
    EXPECT_LT(spiked_least, 0.6f);
    EXPECT_GT(spiked_most, 0.8f);
    // This test runs without the fixture, so it has to empty the class cache itself.
    PowerUp::clear_class_caches();
}

TEST_F(PickupTest, ItemAuraPulsesWithTheClock) {
    PowerUp& item = make_at<PowerUp>({});
    item.activate(PowerUp::BOOST);
    scene.run_ticks(20);
    const double ms = static_cast<double>(scene.clock.ticks_msec());
    // The scale swings between 0.88 and 1.12 and follows the clock, not the time since activation.
    // At 333 ms, for example, sin(1.667) is about 0.995, which gives a scale of about 1.119.
    const float expected = 1.0f + 0.12f * static_cast<float>(std::sin(0.005 * ms));
    EXPECT_NEAR(basis::get_scale(item.aura()->basis()).x, expected, 1e-3f);
}

TEST_F(PickupTest, ItemWithModelsReusesItsWrapperForTheSameType) {
    // Both files have to be in place before the item is created, since it is asked for its models
    // right afterwards, before any activation.
    model_fixtures::box({1, 2, 1}).save(assets.path() / PowerUp::model_path(PowerUp::SHIELD));
    model_fixtures::nested().save(assets.path() / PowerUp::model_path(PowerUp::QUAKE));
    PowerUp& item = make_at<PowerUp>({});
    ASSERT_TRUE(item.uses_models());
    item.activate(PowerUp::SHIELD);
    Node3D* shield = item.active_visual();
    ASSERT_NE(shield, nullptr);
    const AABB box = Obstacle::_combined_aabb(*shield, Transform3D{});
    // The longest side is the one fitted to MODEL_SIZE; for this 1 x 2 x 1 box that is the height.
    EXPECT_NEAR(std::max({box.size.x, box.size.y, box.size.z}), PowerUp::MODEL_SIZE, 1e-4f);
    item.deactivate();
    item.activate(PowerUp::SHIELD);
    // The same pointer after a deactivation shows that the wrapper was kept and not built again.
    EXPECT_EQ(item.active_visual(), shield);
    item.activate(PowerUp::QUAKE);
    EXPECT_NE(item.active_visual(), shield);
    // The old wrapper is hidden, not freed, when the type changes; this read through the earlier
    // pointer depends on that.
    EXPECT_FALSE(shield->visible());
    // A type without a model still shows its built-in shape.
    item.activate(PowerUp::BLIND);
    ASSERT_NE(item.active_visual(), nullptr);
    EXPECT_TRUE(item.active_visual()->visible());
}

TEST_F(PickupTest, PadWithoutModelShowsTheTiltedBaseAndThreeArrows) {
    BoosterPad& pad = make_at<BoosterPad>({});
    EXPECT_TRUE(pad.has_tag("booster"));
    EXPECT_FALSE(pad.uses_model());
    ASSERT_EQ(pad.shape_count(), 1);
    EXPECT_EQ(pad.shape(0).size, glm::vec3(2.4f, 1.4f, 3.2f));
    // Half of the 1.4 height, so the trigger box stands on the floor and reaches from 0 to 1.4.
    EXPECT_EQ(pad.shape(0).local.origin, glm::vec3(0.0f, 0.7f, 0.0f));
    auto* base = pad.get_node_as<MeshInstance3D>("Base");
    ASSERT_NE(base, nullptr);
    EXPECT_NEAR(glm::degrees(basis::get_euler(base->basis()).x), -18.0f, 1e-3f);
    std::vector<glm::vec3> arrows;
    for (std::size_t i = 0; i < pad.child_count(); ++i) {
        // The arrows share one name, so they are told apart by child order alone: arrows[2] is the
        // last one found.
        if (pad.child(i)->name() == "Arrow")
            arrows.push_back(pad.child(i)->as_node3d()->position());
    }
    ASSERT_EQ(arrows.size(), 3u);
    EXPECT_NEAR(arrows[2].y, 0.62f, 1e-5f);
    EXPECT_NEAR(arrows[2].z, -0.55f, 1e-5f);
}

TEST_F(PickupTest, PadModelIsFittedAndItsTriggerIsTheSame) {
    model_fixtures::box({2, 1, 4}).save(assets.path() / BoosterPad::MODEL_PATH);
    BoosterPad& pad = make_at<BoosterPad>({});
    ASSERT_TRUE(pad.uses_model());
    Node3D& wrapper = *pad.model_visual();
    EXPECT_EQ(wrapper.position(), glm::vec3(0.0f, 0.25f, 0.0f));
    // Model axes 3.0 × 0.7 × 2.2, turned -90° about the vertical: 3.0 along the track.
    const AABB box = Obstacle::_combined_aabb(wrapper, Transform3D{});
    EXPECT_NEAR(box.size.x, 2.2f, 1e-4f);
    EXPECT_NEAR(box.size.y, 0.7f, 1e-4f);
    EXPECT_NEAR(box.size.z, 3.0f, 1e-4f);
    // The measured box includes the wrapper's own position: 0.7 high and centred on 0.25, it runs
    // from -0.1 to 0.6.
    EXPECT_NEAR(box.position.y, -0.1f, 1e-4f) << "the underside sinks 0.1 below the floor";
    // The same numbers as for a pad without a model, so the look of a pad does not change how
    // easily it is hit.
    EXPECT_EQ(pad.shape(0).size, glm::vec3(2.4f, 1.4f, 3.2f));
}

TEST_F(PickupTest, PadLaunchesTheBallOnce) {
    BoosterPad& pad = make_at<BoosterPad>({});
    pad.activate();
    // At a height of 0.5 the ball is already inside the trigger box.
    Player& ball = make_ball({0.0f, 0.5f, 0.0f});
    scene.run_ticks(2);
    EXPECT_GT(ball.fantom_time_left, 0.0) << "launched";
    // A launch sets off at 9.5 upwards; the lower bound leaves room for what the ticks since then
    // have taken away.
    EXPECT_GT(ball.linear_velocity().y, 8.0f);
    EXPECT_FALSE(pad.visible());
    EXPECT_FALSE(pad.collision_enabled());
    // Still inside the box, and reported again: no second launch.
    ball.fantom_time_left = 0.0;
    // With the timer cleared and the ball back in the box, a second launch would show as a timer
    // above zero.
    ball.set_position({0.0f, 0.5f, 0.0f});
    scene.run_ticks(5);
    EXPECT_EQ(ball.fantom_time_left, 0.0);
}

TEST_F(PickupTest, MainSceneTeardownEmptiesTheClassWideTables) {
    model_fixtures::box({1, 1, 2}).save(assets.path() / Obstacle::MODEL_PATHS[Obstacle::CRYSTAL]);
    model_fixtures::box({1, 1, 2}).save(assets.path() / PowerUp::model_path(PowerUp::SHIELD));
    model_fixtures::box({1, 1, 2}).save(assets.path() / BoosterPad::MODEL_PATH);
    GameManager& game = scene.root().add_child(std::make_unique<GameManager>());
    make_at<Coin>({});
    make_at<PowerUp>({}).activate(PowerUp::SHIELD);
    make_at<BoosterPad>({});
    Random rng(8);
    make_at<Obstacle>({}).activate(Obstacle::CRYSTAL, rng);
    // These assertions prove that the tables are filled. Without them, the checks after the
    // removal would also pass on tables that had never held anything.
    ASSERT_TRUE(Obstacle::has_class_resources());
    ASSERT_FALSE(Obstacle::model_scenes().empty());
    ASSERT_GT(Obstacle::material_cache_size(), 0u);
    ASSERT_TRUE(Coin::shared_material());
    ASSERT_TRUE(PowerUp::has_class_resources());
    ASSERT_FALSE(PowerUp::model_scenes().empty());
    ASSERT_TRUE(BoosterPad::has_model());

    // Only the game node leaves. The coin, item, pad and obstacle are still children of the root,
    // so it is the game's departure that empties the tables, not the end of the last object.
    scene.root().remove_child(game);
    EXPECT_FALSE(Obstacle::has_class_resources());
    EXPECT_TRUE(Obstacle::model_scenes().empty());
    EXPECT_EQ(Obstacle::material_cache_size(), 0u);
    EXPECT_FALSE(Coin::shared_material());
    EXPECT_FALSE(PowerUp::has_class_resources());
    EXPECT_TRUE(PowerUp::model_scenes().empty());
    EXPECT_FALSE(BoosterPad::has_model());
}

TEST_F(PickupTest, BrokenPadAndItemModelsAreReportedOnceAndBuiltInShapesShow) {
    // The two files fail in different ways: one is not glTF at all, the other has an index beyond
    // its vertices. Both are written before the first pad or item exists.
    GlbWriter::save_bytes(assets.path() / BoosterPad::MODEL_PATH, model_fixtures::not_gltf());
    GlbWriter::save_bytes(assets.path() / PowerUp::model_path(PowerUp::BOOST),
                          model_fixtures::index_past_vertices());
    // The capture spans the creation of two pads and two items, so a failure that was not
    // remembered by the class would be printed twice.
    testing::internal::CaptureStdout();
    BoosterPad& first = make_at<BoosterPad>({});
    BoosterPad& second = make_at<BoosterPad>({});
    PowerUp& item = make_at<PowerUp>({});
    make_at<PowerUp>({});
    const std::string out = testing::internal::GetCapturedStdout();
    for (const std::string path : {BoosterPad::MODEL_PATH, PowerUp::model_path(PowerUp::BOOST)}) {
        EXPECT_NE(out.find(path), std::string::npos) << out;
        // The first and the last occurrence are at the same place only if the path was printed
        // exactly once.
        EXPECT_EQ(out.find(path), out.rfind(path)) << "reported once: " << out;
    }
    EXPECT_FALSE(first.uses_model());
    EXPECT_FALSE(second.uses_model());
    EXPECT_NE(second.get_node("Base"), nullptr);
    EXPECT_FALSE(item.uses_models());
    item.activate(PowerUp::BOOST);
    // A built-in shape is itself a mesh instance, so the cast tells that the item fell back to it.
    EXPECT_NE(dynamic_cast<MeshInstance3D*>(item.active_visual()), nullptr);
}

TEST_F(PickupTest, HitBoosterLaunchesUpAndForwardAndKeepsALongerFantom) {
    // The first case raises an empty timer to the full duration, the second keeps the longer 2.0
    // already running. The target offset is halved on either side of the middle: 2 to 1 and -4 to
    // -2.
    const struct {
        double fantom_before, fantom_after;
        double offset_before, offset_after;
    } cases[] = {{0.0, Player::FANTOM_DURATION, 2.0, 1.0}, {2.0, 2.0, -4.0, -2.0}};
    for (const auto& c : cases) {
        Player& ball = make_ball({0.0f, 0.5f, 0.0f});
        ball.fantom_time_left = c.fantom_before;
        ball.target_offset = c.offset_before;
        ball.set_linear_velocity({3.0f, -4.0f, -2.0f});
        ball.hit_booster();
        EXPECT_DOUBLE_EQ(ball.fantom_time_left, c.fantom_after);
        EXPECT_DOUBLE_EQ(ball.target_offset, c.offset_after);
        // Without a track, forward is the ball's own -Z.
        const glm::vec3 velocity = ball.linear_velocity();
        EXPECT_NEAR(velocity.x, 3.0f, 1e-5f);
        // The fall of -4 ends as a climb of 9.5, the forward speed goes from -2 to -11, and the
        // sideways 3 is left alone.
        EXPECT_NEAR(velocity.y, 9.5f, 1e-5f);
        EXPECT_NEAR(velocity.z, -11.0f, 1e-5f);
        // The next case creates its ball at the same point, where this one would otherwise still
        // be in the way.
        scene.root().remove_child(ball);
    }
}
