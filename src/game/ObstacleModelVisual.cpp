// The model-fitting half of Obstacle: make_model_visual and the tinted-material cache.
#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <glm/gtc/constants.hpp>
#include <typeinfo>

#include "engine/assets/ModelScene.h"
#include "engine/core/BasisParts.h"
#include "engine/render/Material.h"
#include "engine/render/MeshInstance3D.h"
#include "game/Obstacle.h"

namespace {

constexpr float MIN_EXTENT = 0.0001f;

// Moves all eight corners and boxes the result, since a turned box's extremes may come from any of
// them. The bits of corner pick the side on each axis: 5 is the far end in X and Z and the near
// end in Y. The first corner seeds both limits, as starting from zero would stretch the box to the
// origin.
AABB transformed(const AABB& box, const Transform3D& xform) {
    glm::vec3 low(0.0f), high(0.0f);
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 point =
            box.position + box.size * glm::vec3(corner & 1, (corner >> 1) & 1, (corner >> 2) & 1);
        const glm::vec3 moved = xform.xform(point);
        low = corner == 0 ? moved : glm::min(low, moved);
        high = corner == 0 ? moved : glm::max(high, moved);
    }
    return {low, high - low};
}

bool is_empty(const AABB& box) {
    return box.size == glm::vec3(0.0f) && box.position == glm::vec3(0.0f);
}

// Custom-program materials derive from Material; only the plain kind is tinted.
bool is_standard(const Material& material) {
    // Compares the exact type, since a dynamic_cast would let derived kinds through, and
    // _cached_material copies into a plain Material, which would cut off whatever they add.
    return typeid(material) == typeid(Material);
}

}  // namespace

std::unordered_map<std::string, std::shared_ptr<Material>> Obstacle::_mat_cache;

std::unique_ptr<Node3D> Obstacle::make_model_visual(const ModelScene& scene, TargetSize target_size,
                                                    float emission, bool align_longest_to_x,
                                                    glm::vec4 tint) {
    auto wrapper = std::make_unique<Node3D>("ModelVisual");
    std::unique_ptr<Node3D> instance = scene.instantiate();
    const AABB box = _combined_aabb(*instance, Transform3D{});
    const glm::vec3 center = box.center();
    if (const glm::vec3* sizes = std::get_if<glm::vec3>(&target_size)) {
        glm::vec3 factors(1.0f);
        for (int axis = 0; axis < 3; ++axis) {
            // An axis with no thickness keeps factor 1, which avoids dividing by zero for flat
            // models.
            if (box.size[axis] > MIN_EXTENT) factors[axis] = (*sizes)[axis] / box.size[axis];
        }
        instance->set_basis(basis::with_scale(instance->basis(), factors));
        instance->set_position(-center * factors);
    } else {
        const float longest = std::max({box.size.x, box.size.y, box.size.z});
        if (longest > MIN_EXTENT) {
            // A box from 0 to 4 on its longest axis with target 2 gives s = 0.5 and an offset of
            // -1, so it spans -1 to 1 around the wrapper's origin.
            const float s = std::get<float>(target_size) / longest;
            instance->set_basis(basis::with_scale(instance->basis(), glm::vec3(s)));
            instance->set_position(-center * s);
        }
    }
    _boost_emission(*instance, emission, tint);
    wrapper->add_child(std::move(instance));
    // The wrapper turns, not the instance, so the fit stays as it is. Ties go to Y first, and a
    // model already longest along X is left unturned.
    if (align_longest_to_x) {
        const glm::vec3 size = box.size;
        constexpr float QUARTER = glm::half_pi<float>();
        if (size.y >= size.x && size.y >= size.z) {
            wrapper->set_basis(basis::rotation_z(QUARTER));
        } else if (size.z >= size.x && size.z >= size.y) {
            wrapper->set_basis(basis::rotation_y(QUARTER));
        }
    }
    return wrapper;
}

AABB Obstacle::_combined_aabb(const Node& node, const Transform3D& xform) {
    Transform3D here = xform;
    if (const Node3D* spatial = node.as_node3d()) here = xform * spatial->transform();
    AABB result;
    bool content = false;
    const auto* mesh_node = dynamic_cast<const MeshInstance3D*>(&node);
    if (mesh_node && mesh_node->mesh) {
        result = transformed(mesh_node->mesh->aabb(), here);
        content = true;
    }
    for (std::size_t i = 0; i < node.child_count(); ++i) {
        const AABB sub = _combined_aabb(*node.child(i), here);
        // A branch without meshes yields this empty box; merging it would stretch the result to
        // the origin.
        if (is_empty(sub)) continue;
        result = content ? result.merged(sub) : sub;
        content = true;
    }
    return result;
}

void Obstacle::_boost_emission(Node& node, float energy, const glm::vec4& tint) {
    auto* mesh_node = dynamic_cast<MeshInstance3D*>(&node);
    if (mesh_node && mesh_node->mesh) {
        const auto& surfaces = mesh_node->mesh->surfaces;
        // Overrides belong to the node, so the mesh itself keeps its materials. The list only
        // grows, and surfaces skipped below keep their entry.
        if (mesh_node->surface_overrides.size() < surfaces.size()) {
            mesh_node->surface_overrides.resize(surfaces.size());
        }
        for (std::size_t i = 0; i < surfaces.size(); ++i) {
            const std::shared_ptr<Material>& material = surfaces[i].material;
            if (material && is_standard(*material)) {
                mesh_node->surface_overrides[i] = _cached_material(material, energy, tint);
            }
        }
    }
    for (std::size_t i = 0; i < node.child_count(); ++i) {
        _boost_emission(*node.child(i), energy, tint);
    }
}

std::string Obstacle::_material_key(const Material& src, float energy, const glm::vec4& tint) {
    // Resource 7 at energy 0.32 with a white tint gives 7|0.320|1.000_1.000_1.000.
    std::array<char, 128> key{};
    std::snprintf(key.data(), key.size(), "%" PRIu64 "|%.3f|%.3f_%.3f_%.3f", src.resource_id(),
                  energy, tint.r, tint.g, tint.b);
    return key.data();
}

// Hands out the same copy for the same key, so a later change to it shows on every visual that
// uses it.
std::shared_ptr<Material> Obstacle::_cached_material(const std::shared_ptr<Material>& src,
                                                     float energy, const glm::vec4& tint) {
    std::string key = _material_key(*src, energy, tint);
    if (const auto found = _mat_cache.find(key); found != _mat_cache.end()) return found->second;
    auto copy = std::make_shared<Material>(*src);  // textures are shared, not copied
    copy->albedo_color = tint;
    // Scaled down, then held within limits: 1.0 becomes 0.6 and 0.1 becomes 0.14.
    copy->roughness = std::clamp(src->roughness * 0.6f, 0.14f, 0.66f);
    // A source with its own active glow texture keeps it at an energy of at least 1.6, whatever
    // was asked for. Otherwise a request of 0.4 or more glows in the tint through the albedo
    // texture, and a lower one switches emission off, even if the source had a plain emission
    // colour.
    if (src->emission_enabled && src->emission_texture) {
        copy->emission_energy = std::max(src->emission_energy, 1.6f);
    } else if (energy >= 0.4f) {
        copy->emission_enabled = true;
        copy->emission_color = glm::vec3(tint);
        copy->emission_texture = copy->albedo_texture;
        copy->emission_energy = energy;
    } else {
        copy->emission_enabled = false;
    }
    _mat_cache.emplace(std::move(key), copy);
    return copy;
}
