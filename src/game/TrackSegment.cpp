/*
 * Creates all the nodes of a track segment in the constructor, as children of the segment, and
 * keeps plain pointers to them in its fields. Floor and joint go through one helper that gives
 * both the same collision setup. Meshes and materials come shared from the Look, while the
 * caller's generator is used only for crystal tints.
 */
#include "game/TrackSegment.h"

#include "engine/core/Random.h"
#include "engine/physics/StaticBody3D.h"
#include "engine/render/MeshInstance3D.h"
#include "game/BoosterPad.h"
#include "game/Coin.h"
#include "game/CollisionLayers.h"
#include "game/EdgeStrip.h"
#include "game/Obstacle.h"
#include "game/PowerUp.h"
#include "game/TrackGenerator.h"
#include "services/Global.h"

namespace {
// Collision comes from the size and looks from the mesh, independently, so the joint can be drawn
// slightly smaller than it collides.
StaticBody3D& add_track_body(Node3D& parent, const char* name, const glm::vec3& size,
                             const std::shared_ptr<Mesh>& mesh) {
    auto& body = parent.create_child<StaticBody3D>(name);
    body.add_shape(CollisionShape::box(size));
    body.set_collision_layer(collision_layers::TRACK);
    body.set_collision_mask(collision_layers::TRACK_MASK);
    body.set_flat_top(true);
    auto& visual = body.create_child<MeshInstance3D>("Mesh");
    visual.mesh = mesh;
    return body;
}
}  // namespace

TrackSegment::TrackSegment(const Look& look, Random& rng) : Node3D("TrackSegment") {
    const float width = static_cast<float>(TrackGenerator::TRACK_WIDTH);
    const float length =
        static_cast<float>(TrackGenerator::SEGMENT_LENGTH + TrackGenerator::FLOOR_OVERLAP);
    floor = &add_track_body(*this, "Floor", {width, 1.0f, length}, look.floor_mesh);
    // The box is 1 high and centred at -0.5, so its top lies at y = 0, the segment's origin. Its
    // length of 12.06 reaches 0.03 past each end, overlapping the neighbours.
    floor->set_position({0.0f, -0.5f, 0.0f});

    joint = &add_track_body(*this, "Joint", TrackGenerator::JOINT_SIZE, look.joint_mesh);
    joint_coll = 0;
    // Centred on the seam at z = +6, the joint spans z 4.5 to 7.5. Its top is at -0.505 + 0.5 =
    // -0.005, just under the floor's, so the two faces never coincide.
    joint->set_position({0.0f, JOINT_Y, static_cast<float>(TrackGenerator::SEGMENT_LENGTH) * 0.5f});

    edges = {&create_child<EdgeStrip>(-1.0f, look.strip_mat),
             &create_child<EdgeStrip>(1.0f, look.strip_mat)};

    for (int lane = 0; lane < SegmentLayout::LANES; ++lane) {
        auto& obstacle = create_child<Obstacle>();
        obstacle.set_collision_layer(collision_layers::OBSTACLE);
        obstacle.set_collision_mask(collision_layers::BALL);
        obstacle.set_position({static_cast<float>(Global::lane_to_x(lane)), 0.0f, 0.0f});
        obstacles[lane] = &obstacle;
    }
    for (Coin*& coin : coins)
        coin = &create_child<Coin>();
    powerup = &create_child<PowerUp>();
    booster = &create_child<BoosterPad>();
    for (std::size_t i = 0; i < decor.size(); ++i) {
        decor[i].node = &_build_decoration(look, i % 2 == 1, rng);
        decor[i].node->set_visible(false);
    }
}

Node3D& TrackSegment::_build_decoration(const Look& look, bool crystal, Random& rng) {
    if (crystal && look.decor_crystal_scene) {
        // A draw of 13 gives 13 % 6 = 1, the second tint. Without the crystal model nothing is
        // drawn, so later values from the same generator shift.
        const auto tint = DECOR_PALETTE[rng.next_u64() % DECOR_PALETTE.size()];
        return add_child(Obstacle::make_model_visual(*look.decor_crystal_scene, CRYSTAL_SIZE,
                                                     CRYSTAL_EMISSION, false,
                                                     glm::vec4(tint, 1.0f)));
    }
    auto& asteroid = create_child<MeshInstance3D>("Decoration");
    asteroid.mesh = look.asteroid_mesh;
    return asteroid;
}
