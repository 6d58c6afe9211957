/*
 * Makes the dark pools under track objects from one shared quad and one shared material, both
 * built at the first call of make. Size is set on each pool's own basis, while darkness lives in
 * the shared material, so a change of contrast reaches every pool that uses it.
 */
#include "game/FloorShade.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshInstance3D.h"
#include "engine/render/Texture.h"

namespace {

constexpr int TEXTURE_SIZE = 64;

// Black, opaque in the middle and fading out toward the rim.
std::shared_ptr<Texture> pool_texture() {
    std::vector<std::uint8_t> rgba(TEXTURE_SIZE * TEXTURE_SIZE * 4, 0);
    for (int y = 0; y < TEXTURE_SIZE; ++y) {
        for (int x = 0; x < TEXTURE_SIZE; ++x) {
            // Pixel centres mapped to -1..1, so the pool is symmetric about the middle of the
            // texture.
            const float u = (x + 0.5f) / TEXTURE_SIZE * 2.0f - 1.0f;
            const float v = (y + 0.5f) / TEXTURE_SIZE * 2.0f - 1.0f;
            const float d = std::sqrt(u * u + v * v);
            // Opaque up to 0.78 of the radius, then a smooth fade: at d = 0.89, t is 0.5 and alpha
            // about half. The corners lie beyond d = 1 and clamp to clear.
            const float t = std::clamp((d - 0.78f) / 0.22f, 0.0f, 1.0f);
            const float alpha = 1.0f - t * t * (3.0f - 2.0f * t);
            rgba[(static_cast<std::size_t>(y) * TEXTURE_SIZE + x) * 4 + 3] =
                static_cast<std::uint8_t>(std::lround(alpha * 255.0f));
        }
    }
    auto texture = std::make_shared<Texture>(TEXTURE_SIZE, TEXTURE_SIZE, std::move(rgba));
    texture->repeat = false;
    return texture;
}

}  // namespace

void FloorShade::_build() {
    if (_mesh) return;
    Mesh::Surface surface;
    // A unit square in the floor's plane, facing up; each pool scales it.
    surface.vertices = {{{-1.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f}},
                        {{-1.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f}},
                        {{1.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f}},
                        {{1.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f}}};
    surface.indices = {0, 1, 2, 0, 2, 3};
    _mesh = std::make_shared<Mesh>(std::move(surface));
    _material = std::make_shared<Material>();
    _material->unshaded = true;
    _material->blend = Material::Blend::ALPHA;
    // The pool is only blended over the floor, so it must not hide things drawn later through the
    // depth buffer.
    _material->depth_write = false;
    // Dark at every distance: fog would turn a far pool into the fog's own colour.
    _material->receives_fog = false;
    _material->albedo_texture = pool_texture();
    _material->albedo_color = {0.0f, 0.0f, 0.0f,
                               _high_contrast ? HIGH_CONTRAST_DARKNESS : DARKNESS};
}

std::unique_ptr<MeshInstance3D> FloorShade::make(float radius) {
    _build();
    auto shade = std::make_unique<MeshInstance3D>("Shade");
    shade->mesh = _mesh;
    shade->material_override = _material;
    shade->cast_shadow = false;
    shade->set_position({0.0f, LIFT, 0.0f});
    set_radius(*shade, radius);
    return shade;
}

// The quad reaches 1 either way from its centre, so radius is a half-width: 2 covers 4 across the
// track and 6.4 along it.
void FloorShade::set_radius(MeshInstance3D& shade, float radius) {
    shade.set_basis(glm::mat3(glm::vec3(radius, 0.0f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f),
                              glm::vec3(0.0f, 0.0f, radius * ALONG)));
}

// The flag is kept as well, so a call before the first pool still counts when _build runs.
void FloorShade::set_high_contrast(bool high) {
    _high_contrast = high;
    if (_material) _material->albedo_color.a = high ? HIGH_CONTRAST_DARKNESS : DARKNESS;
}

void FloorShade::clear_class_caches() {
    _mesh.reset();
    _material.reset();
    _high_contrast = false;
}
