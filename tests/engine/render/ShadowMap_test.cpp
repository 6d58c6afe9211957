/*
 * Checks the matrix that ShadowMap::fit makes from a camera, its view angle and aspect, a
 * direction toward the light and a shadow distance. The tests put world points through the matrix
 * and judge where they land: points in view must stay within -1 to 1, depth must grow away from
 * the light, and a still point may shift only by whole texels as the camera moves. Nothing is
 * drawn.
 */
#include "engine/render/ShadowMap.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct FitCase {
    const char* name;
    glm::vec3 camera_position;
    glm::vec3 look_at;
    // Any length but zero will do, as the test normalizes it before the fit.
    glm::vec3 toward_light;
};

}  // namespace

// Every point the camera sees within the shadow distance lands inside the map.
TEST(ShadowMapFit, HoldsTheViewOutToTheShadowDistance) {
    constexpr float FOV = 70.0f, ASPECT = 16.0f / 9.0f, DISTANCE = 45.0f;
    for (const FitCase& c : {
             FitCase{"down the track", {0, 3, 6}, {0, 0, -10}, {-0.369f, 0.766f, 0.527f}},
             FitCase{"light overhead", {5, 2, 0}, {20, 1, 3}, {0, 1, 0}},
             FitCase{"low light", {-40, 10, 300}, {-45, 8, 280}, {0.9f, 0.1f, 0.0f}},
         }) {
        const Transform3D camera{basis::looking_at(c.look_at - c.camera_position),
                                 c.camera_position};
        const glm::mat4 matrix = ShadowMap::fit(camera, FOV, ASPECT, glm::normalize(c.toward_light),
                                                DISTANCE, ShadowMap::DEFAULT_SIZE);
        // Half the view's height at depth 1, about 0.70. At depth 45 the view therefore reaches
        // 31.5 up and 56 sideways from its axis.
        const float tan_half = std::tan(glm::radians(FOV) * 0.5f);
        // Depth is measured along the view axis, so the far corners lie about 78 from the camera
        // and must still fit.
        for (const float depth : {0.1f, DISTANCE * 0.5f, DISTANCE}) {
            for (const float sx : {-1.0f, 0.0f, 1.0f}) {
                for (const float sy : {-1.0f, 0.0f, 1.0f}) {
                    const glm::vec3 local(sx * depth * tan_half * ASPECT, sy * depth * tan_half,
                                          -depth);
                    const glm::vec4 clip = matrix * glm::vec4(camera.xform(local), 1.0f);
                    for (int axis = 0; axis < 3; ++axis) {
                        EXPECT_LE(std::abs(clip[axis] / clip.w), 1.0f)
                            << c.name << " depth " << depth << " axis " << axis;
                    }
                }
            }
        }
    }
}

// A caster between the light and the view, beyond the view's volume, still lands in
// front of the map's far side.
TEST(ShadowMapFit, KeepsCastersBetweenTheLightAndTheView) {
    const Transform3D camera{basis::looking_at({0, 0, -1}), {0, 2, 0}};
    const glm::vec3 toward_light{0, 1, 0};
    const glm::mat4 matrix = ShadowMap::fit(camera, 70.0f, 1.5f, toward_light, 45.0f, 2048, 100.0f);
    // At 20 ahead the camera sees up to about y = 16, so this point is far above its view. A z
    // below -1 would be clipped and cast no shadow.
    const glm::vec4 high = matrix * glm::vec4(0, 80, -20, 1);
    EXPECT_GE(high.z / high.w, -1.0f);
    const glm::vec4 ground = matrix * glm::vec4(0, 0, -20, 1);
    EXPECT_LT(high.z / high.w, ground.z / ground.w) << "nearer the light is nearer in depth";
}

// As the camera moves, a still point's place in the map changes only by whole texels,
// so the edges of still shadows stay put.
TEST(ShadowMapFit, MovesInWholeTexels) {
    constexpr int SIZE = 2048;
    const glm::vec3 toward_light = glm::normalize(glm::vec3(-0.369f, 0.766f, 0.527f));
    const Transform3D start{basis::looking_at({0, -0.2f, -1}), {0, 2, 0}};
    const glm::mat4 first = ShadowMap::fit(start, 70.0f, 1.5f, toward_light, 45.0f, SIZE);
    const glm::vec4 point(3, 0, -10, 1);
    // The map spans 2 units over SIZE texels, hence the half. Leaving out the divide by w relies
    // on w being 1.
    const glm::vec2 texel_first = glm::vec2(first * point) * (SIZE * 0.5f);
    for (float offset = 0.0f; offset < 0.5f; offset += 0.013f) {
        Transform3D moved = start;
        // Only the origin moves; the basis stays, so this covers sliding the camera and not
        // turning it.
        moved.origin += glm::vec3(offset, 0.3f * offset, -2.0f * offset);
        const glm::mat4 second = ShadowMap::fit(moved, 70.0f, 1.5f, toward_light, 45.0f, SIZE);
        const glm::vec2 shift = glm::vec2(second * point) * (SIZE * 0.5f) - texel_first;
        EXPECT_NEAR(shift.x, std::round(shift.x), 0.01f) << offset;
        EXPECT_NEAR(shift.y, std::round(shift.y), 0.01f) << offset;
    }
}
