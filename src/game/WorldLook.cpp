/*
 * Turns a rendering profile into concrete settings in two independent steps: one adjusts the frame
 * cap and the renderer, the other adds lights and environment nodes under a parent. The phone
 * profile gives up shadows, glow, multisampling, resolution and sky size, while colours, fog and
 * grading are the same for both.
 */
#include "game/WorldLook.h"

#include "engine/core/SceneTree.h"
#include "engine/core/Transform3D.h"
#include "engine/platform/SystemInfo.h"
#include "engine/render/Environment.h"
#include "engine/render/Light3D.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sky.h"
#include "engine/render/WorldEnvironment.h"
#include "game/shaders/sky.glsl.h"

RenderProfile WorldLook::platform_profile() {
    return SystemInfo::is_mobile_platform() ? RenderProfile::PHONE : RenderProfile::DESKTOP;
}

void WorldLook::tune(RenderProfile profile, SceneTree& tree, Renderer* view) {
    const bool phone = profile == RenderProfile::PHONE;
    tree.set_max_fps(phone ? 60 : 120);
    // The frame cap is already set by now, so a tree without a renderer still gets it.
    if (!view) return;
    // Screen-space anti-aliasing stays at the renderer's default (none) on both.
    view->set_render_scale(phone ? 0.7f : 1.0f);
    view->set_msaa_samples(phone ? 1 : 2);
}

void WorldLook::build(RenderProfile profile, Node& parent) {
    const bool phone = profile == RenderProfile::PHONE;
    auto& key = parent.create_child<DirectionalLight3D>("StarLight");
    key.set_basis(basis::from_euler(glm::radians(-50.0f), glm::radians(-35.0f)));
    key.color = {0.85f, 0.9f, 1.0f};
    key.energy = 1.35f;
    // The shadow settings below are written for both profiles but matter only where shadows are
    // on.
    key.shadow_enabled = !phone;
    key.shadow_max_distance = SHADOW_MAX_DISTANCE;
    key.shadow_bias = 0.04f;
    key.shadow_blur = 1.2f;

    auto& fill = parent.create_child<DirectionalLight3D>("FillLight");
    fill.set_basis(basis::from_euler(glm::radians(-20.0f), glm::radians(150.0f)));
    fill.color = {1.0f, 0.72f, 0.55f};
    // A third of the key light's 1.35, so the warm fill lifts the dark sides while the key still
    // dominates.
    fill.energy = 0.45f;

    auto sky = phone ? std::make_shared<Sky>(std::string(shaders::sky), PHONE_SKY_SIZE)
                     : std::make_shared<Sky>(std::string(shaders::sky));
    auto environment = std::make_shared<Environment>();
    environment->sky = std::move(sky);
    environment->tonemap_mode = Environment::ToneMapper::FILMIC;
    environment->ambient_light_color = {0.34f, 0.32f, 0.5f};
    environment->ambient_light_energy = 0.26f;
    // Glow is off on the phone, which leaves the intensity and bloom below without effect there.
    environment->glow_enabled = !phone;
    environment->glow_intensity = 0.55f;
    environment->glow_bloom = 0.04f;
    environment->fog_enabled = true;
    environment->fog_density = 0.024f;
    environment->fog_light_color = {0.28f, 0.22f, 0.42f};
    // At zero the fog leaves the sky alone, so the stars stay clear while distant track fades.
    environment->fog_sky_affect = 0.0f;
    environment->adjustment_enabled = true;
    environment->adjustment_brightness = 0.99f;
    environment->adjustment_contrast = 1.12f;
    environment->adjustment_saturation = 1.32f;
    auto& world = parent.create_child<WorldEnvironment>("WorldEnvironment");
    world.environment = std::move(environment);
}
