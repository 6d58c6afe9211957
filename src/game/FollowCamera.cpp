/*
 * Holds the camera behind and above its target along the track's yaw, easing toward that place
 * each physics tick.
 */
#include "game/FollowCamera.h"

#include <algorithm>
#include <cmath>

#include "game/TrackGenerator.h"

Transform3D FollowCamera::_wanted() const {
    const glm::vec3 ball = target->global_position();
    const float yaw = track ? static_cast<float>(track->current_yaw) : 0.0f;
    // At yaw 0 this is +Z: the eye sits 7 back and 3.2 up, looking 4 ahead.
    const glm::vec3 behind(std::sin(yaw), 0.0f, std::cos(yaw));
    const glm::vec3 eye = ball + behind * 7.0f + glm::vec3(0.0f, 3.2f, 0.0f);
    const glm::vec3 look = ball - behind * 4.0f;
    return {basis::looking_at(look - eye), eye};
}

void FollowCamera::snap_to_target() {
    if (!target) return;
    set_global_transform(_wanted());
    reset_physics_interpolation();
}

void FollowCamera::_physics_process(double delta) {
    if (!target) return;
    const Transform3D wanted = _wanted();
    // The clamp makes a tick of 0.1 s or more land on the goal instead of overshooting.
    const float weight = static_cast<float>(std::clamp(delta * 10.0, 0.0, 1.0));
    set_global_transform(interpolate(global_transform(), wanted, weight));
}
