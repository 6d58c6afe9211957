#pragma once

#include "game/RenderProfile.h"

class Node;
class Renderer;
class SceneTree;

// What lights and frames the world for a rendering profile: the renderer's quality
// and the frame cap, then a cool key light with its shadow, a warm fill light, the
// star sky and the environment (ambient light, glow, fog, tone mapping, grading).
// The main scene sets it up at its start; a benchmark's bare scene takes the same.
class WorldLook {
public:
    // The key light's shadow reaches this far from the camera.
    static constexpr float SHADOW_MAX_DISTANCE = 45.0f;
    // The phone's sky map, pixels a side; elsewhere the renderer's default.
    static constexpr int PHONE_SKY_SIZE = 128;

    // A phone when the platform is a mobile one.
    static RenderProfile platform_profile();
    // Without a view only the tree's frame cap is set.
    static void tune(RenderProfile profile, SceneTree& tree, Renderer* view);
    // Adds `StarLight`, `FillLight` and `WorldEnvironment` to `parent`, in that order.
    static void build(RenderProfile profile, Node& parent);
};
