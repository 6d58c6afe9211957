#pragma once

#include <glm/glm.hpp>
#include <memory>

class Material;
class Mesh;

// Generators of the basic shapes, centred on the origin with +Y up, with outward
// normals, UVs and counter-clockwise front faces. Segment counts below the minimum
// (3 around, 1 ring) are raised to it; negative sizes count as 0.
namespace primitives {

struct SphereParams {
    float radius = 0.5f;
    float height = 1.0f;  // 2 × radius for a round sphere; otherwise an ellipsoid
    int radial_segments = 64;
    int rings = 32;  // parallels between the poles: rings + 1 bands
};

struct BoxParams {
    glm::vec3 size{1.0f};
};

// A cone is a cylinder with a top radius of 0.
struct CylinderParams {
    float top_radius = 0.5f;
    float bottom_radius = 0.5f;
    float height = 2.0f;
    int radial_segments = 64;
    int rings = 4;  // edge rings between the caps: rings + 1 bands
};

// Lies in the XZ plane around the Y axis.
struct TorusParams {
    float inner_radius = 0.5f;
    float outer_radius = 1.0f;
    int rings = 64;          // segments around the Y axis
    int ring_segments = 32;  // segments around the tube
};

// A triangular prism: the triangle stands in the XY plane, its base along the bottom,
// and is extruded along Z. `left_to_right` places the apex from the left (0) to the
// right (1) edge.
struct PrismParams {
    glm::vec3 size{1.0f};
    float left_to_right = 0.5f;
};

std::shared_ptr<Mesh> sphere(const SphereParams& params,
                             std::shared_ptr<Material> material = nullptr);
std::shared_ptr<Mesh> box(const BoxParams& params, std::shared_ptr<Material> material = nullptr);
std::shared_ptr<Mesh> cylinder(const CylinderParams& params,
                               std::shared_ptr<Material> material = nullptr);
std::shared_ptr<Mesh> cone(float radius, float height, int radial_segments = 64, int rings = 4,
                           std::shared_ptr<Material> material = nullptr);
std::shared_ptr<Mesh> torus(const TorusParams& params,
                            std::shared_ptr<Material> material = nullptr);
std::shared_ptr<Mesh> prism(const PrismParams& params,
                            std::shared_ptr<Material> material = nullptr);

}  // namespace primitives
