#pragma once

#include <memory>

#include "engine/core/Node3D.h"
#include "game/CurveEvent.h"

class Material;
class Mesh;
class MeshInstance3D;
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

    // --- Population (the slot objects and the pending obstacles join here).
    // False while the segment's obstacles wait for the ball to come near.
    bool revealed = true;
};
