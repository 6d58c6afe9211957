#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>

class FullScreenTriangle;
class ShaderProgram;
class Sky;

// Draws a static sky behind the world. The sky's code runs once per texel into a cube
// map, baked again only when the sky or its size changes; each frame then only looks
// the cube map up.
class SkyRenderer {
public:
    explicit SkyRenderer(const FullScreenTriangle& triangle);
    ~SkyRenderer();
    SkyRenderer(const SkyRenderer&) = delete;
    SkyRenderer& operator=(const SkyRenderer&) = delete;

    // Bakes the cube map when the sky or its size changed; false when the sky's code
    // does not compile.
    bool prepare(const Sky& sky);
    // Into the bound single-sample target, behind what is drawn there: each pixel takes
    // the sky by the share of it that its alpha leaves uncovered. After a prepare()
    // that succeeded; `inverse_view_projection` is of the camera's rotation only.
    void draw(const glm::mat4& inverse_view_projection, const glm::vec3& fog_color,
              float fog_amount);
    // Frees the cube map (no sky in view).
    void release();

    // False when the driver rejected the background program.
    bool ready() const { return _background != nullptr; }
    // Why the background program or the last sky did not build, in one line.
    const std::string& error() const { return _error; }

private:
    bool _bake(const Sky& sky);

    const FullScreenTriangle& _triangle;
    std::unique_ptr<ShaderProgram> _background;
    std::uint32_t _cubemap = 0;
    std::uint64_t _baked_id = 0;
    int _baked_size = 0;
    std::uint64_t _failed_id = 0;
    std::string _error;
};
