#pragma once

#include <array>
#include <memory>

#include "engine/core/Node3D.h"
#include "game/CurveEvent.h"
#include "game/SegmentLayout.h"

class Material;
class Mesh;
class MeshInstance3D;
class BoosterPad;
class Coin;
class Obstacle;
class PowerUp;
class StaticBody3D;

// One straight piece of the track. Its transform is its TrackFrame: -Z along the
// track, +X to the right, +Y up; the origin is the centre of the floor's top face.
// z = +6 is where it meets the previous segment, z = -6 its end. Built once, then only
// moved and repopulated.
class TrackSegment : public Node3D {
public:
    // The meshes and materials every segment shares, built once by the track.
    struct Look {
        std::shared_ptr<Mesh> floor_mesh;
        std::shared_ptr<Mesh> joint_mesh;
        std::shared_ptr<Mesh> edge_mesh;
        std::shared_ptr<Mesh> decor_mesh;
    };

    // A floating decoration and what its animation reads, written when it is placed.
    struct Decoration {
        Node3D* node = nullptr;
        glm::vec3 euler{0.0f};
        glm::vec3 scale{1.0f};
        float base_y = 0.0f;
        glm::vec3 spin{0.0f};
        float bob_amp = 0.0f;
        float bob_speed = 0.0f;
        float bob_phase = 0.0f;
    };

    static constexpr float JOINT_Y = -0.505f;

    explicit TrackSegment(const Look& look);

    // The heading this segment was placed with, and the event then in force.
    double yaw = 0.0;
    double pitch = 0.0;
    CurveEvent event = CurveEvent::STRAIGHT;

    StaticBody3D* floor = nullptr;
    // Fills the seam with the previous segment when both are nearly level.
    StaticBody3D* joint = nullptr;
    int joint_coll = 0;  // the joint's collision shape

    // --- Slots, built once with the segment.
    std::array<Obstacle*, SegmentLayout::LANES> obstacles{};  // in lane order
    std::array<Coin*, SegmentLayout::COINS> coins{};
    PowerUp* powerup = nullptr;
    BoosterPad* booster = nullptr;
    std::array<Decoration, SegmentLayout::DECOR_SLOTS> decor{};

    // The obstacles waiting for the ball to come near, first pending_count used.
    std::array<SegmentLayout::PendingObstacle, SegmentLayout::MAX_BLOCKED> pending{};
    int pending_count = 0;
    // False while the segment's obstacles wait for the ball to come near.
    bool revealed = true;
};
