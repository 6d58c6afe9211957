#pragma once

#include <memory>
#include <vector>

#include "engine/core/Node3D.h"

class Material;
class Mesh;

// Draws a mesh. A material override replaces the mesh's own material on every surface;
// surface overrides replace a single surface's.
class MeshInstance3D : public Node3D {
public:
    explicit MeshInstance3D(std::string name = "MeshInstance3D") : Node3D(std::move(name)) {}

    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material_override;
    std::vector<std::shared_ptr<Material>> surface_overrides;
    bool cast_shadow = true;

    // What the renderer uses for a surface.
    const Material* material_for_surface(std::size_t surface) const;
};
