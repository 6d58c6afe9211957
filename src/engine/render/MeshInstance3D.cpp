/*
 * Picks a surface's material: the whole-mesh override, then a non-null surface override, then the
 * mesh's own, which may be null, as for an index out of range.
 */
#include "engine/render/MeshInstance3D.h"

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

const Material* MeshInstance3D::material_for_surface(std::size_t surface) const {
    if (material_override) return material_override.get();
    if (surface < surface_overrides.size() && surface_overrides[surface]) {
        return surface_overrides[surface].get();
    }
    if (mesh && surface < mesh->surfaces.size()) return mesh->surfaces[surface].material.get();
    return nullptr;
}
