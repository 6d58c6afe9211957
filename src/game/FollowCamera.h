#pragma once

#include "engine/render/Camera3D.h"

class TrackGenerator;

// A plain camera behind and above the ball on the track's heading, until the chase
// camera takes its place.
class FollowCamera : public Camera3D {
public:
    FollowCamera() : Camera3D("FollowCamera") {}

    const Node3D* target = nullptr;
    const TrackGenerator* track = nullptr;

    void snap_to_target();

protected:
    void _physics_process(double delta) override;

private:
    Transform3D _wanted() const;
};
