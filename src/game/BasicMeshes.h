#pragma once

#include <glm/glm.hpp>
#include <memory>

class Material;
class Mesh;

// The plain shapes the track and the ball are drawn with.
namespace basic_meshes {

std::shared_ptr<Mesh> box(const glm::vec3& size, std::shared_ptr<Material> material);
std::shared_ptr<Mesh> sphere(float radius, int radial_segments, int rings,
                             std::shared_ptr<Material> material);

}  // namespace basic_meshes
