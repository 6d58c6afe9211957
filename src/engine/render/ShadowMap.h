#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "engine/core/Transform3D.h"

class GpuMesh;
class ShaderProgram;

// The depth map of one directional light, seen orthographically over the part of the
// camera's view that lies within the light's shadow distance.
class ShadowMap {
public:
    // Over a 45-unit shadow distance a texel is about 0.1 unit.
    static constexpr int DEFAULT_SIZE = 1024;

    explicit ShadowMap(int size = DEFAULT_SIZE);
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    bool ready() const { return _program != nullptr && _framebuffer != 0; }
    // Why it is not ready, in one line.
    const std::string& error() const { return _error; }

    // The light's view-projection that holds the camera's view out to `max_distance`.
    // Its centre moves in whole texels, so still shadows do not shimmer as the camera
    // moves. Casters up to `reach` behind that volume (toward the light) still cast.
    static glm::mat4 fit(const Transform3D& camera, float fov_y_degrees, float aspect,
                         const glm::vec3& toward_light, float max_distance, int map_size,
                         float reach = 100.0f);

    // Between begin and end, each draw adds a caster to the map.
    void begin(const glm::mat4& light_view_projection);
    void draw(const GpuMesh& mesh, std::size_t surface, const glm::mat4& model) const;
    void end() const;

    std::uint32_t texture() const { return _texture; }
    int size() const { return _size; }

private:
    int _size;
    std::unique_ptr<ShaderProgram> _program;
    std::uint32_t _framebuffer = 0;
    std::uint32_t _texture = 0;
    int _model_location = -1;
    int _view_projection_location = -1;
    std::string _error;
};
