#pragma once

#include <array>
#include <memory>

#include "engine/core/Node3D.h"
#include "game/CurveEvent.h"
#include "game/SegmentLayout.h"

class BoosterPad;
class Coin;
class EdgeStrip;
class Material;
class Mesh;
class ModelScene;
class Obstacle;
class PowerUp;
class Random;
class StaticBody3D;

// One straight piece of the track. Its transform is its TrackFrame: -Z along the
// track, +X to the right, +Y up; the origin is the centre of the floor's top face.
// z = +6 is where it meets the previous segment, z = -6 its end. Built once, then only
// moved and repopulated.
class TrackSegment : public Node3D {
public:
    // The meshes, materials and model every segment shares, built once by the track.
    struct Look {
        std::shared_ptr<Material> floor_mat;  // every floor and joint
        std::shared_ptr<Material> strip_mat;  // every edge strip
        std::shared_ptr<Mesh> floor_mesh;
        std::shared_ptr<Mesh> joint_mesh;
        std::shared_ptr<Mesh> asteroid_mesh;  // in the asteroid material
        std::shared_ptr<Material> asteroid_mat;
        std::shared_ptr<ModelScene> decor_crystal_scene;  // null when the model is missing
    };
    // The crystal decorations' tints, one drawn for each at its build.
    static constexpr std::array<glm::vec3, 6> DECOR_PALETTE{{
        {0.35f, 0.9f, 1.0f},
        {1.0f, 0.35f, 0.8f},
        {0.55f, 1.0f, 0.5f},
        {1.0f, 0.65f, 0.25f},
        {0.6f, 0.45f, 1.0f},
        {1.0f, 0.85f, 0.35f},
    }};
    static constexpr float CRYSTAL_SIZE = 2.4f;
    static constexpr float CRYSTAL_EMISSION = 0.6f;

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

    // `rng` draws the crystal decoration's tint.
    TrackSegment(const Look& look, Random& rng);

    // The heading this segment was placed with, and the event then in force.
    double yaw = 0.0;
    double pitch = 0.0;
    CurveEvent event = CurveEvent::STRAIGHT;

    StaticBody3D* floor = nullptr;
    // Fills the seam with the previous segment when both are nearly level.
    StaticBody3D* joint = nullptr;
    int joint_coll = 0;                 // the joint's collision shape
    std::array<EdgeStrip*, 2> edges{};  // left, right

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

private:
    // Slot 1 is a crystal when the model is loaded; every other slot an asteroid.
    Node3D& _build_decoration(const Look& look, bool crystal, Random& rng);
};
