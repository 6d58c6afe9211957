#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>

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
    // The camera's rotation only, and the fog over the sky, for this frame's lookups.
    void set_view(const glm::mat4& inverse_view_projection, const glm::vec3& fog_color,
                  float fog_amount);
    // Into the bound single-sample target, behind what is drawn there: each pixel takes
    // the sky by the share of it that its alpha leaves uncovered. After a prepare()
    // that succeeded.
    void draw() const;
    // For a full-screen program built from VERTEX_SOURCE and LOOKUP_SOURCE (whose
    // `sky_behind(v_far_point)` is the sky, fogged, along the pixel's view): uses it,
    // sets its view and binds the cube map to LOOKUP_UNIT.
    void bind_lookup(const ShaderProgram& program) const;
    static const std::string_view VERTEX_SOURCE;  // hands `v_uv` and `v_far_point` on
    static const std::string_view LOOKUP_SOURCE;
    static constexpr int LOOKUP_UNIT = 2;
    // Frees the cube map (no sky in view).
    void release();

    // False when the driver rejected the background program.
    bool ready() const { return _background != nullptr; }
    // Why the background program or the last sky did not build, in one line.
    const std::string& error() const { return _error; }

private:
    bool _bake(const Sky& sky);
    // Half floats to a shared exponent (RGB9_E5: four bytes a texel instead of eight,
    // nine bits a channel): each frame's lookups read half the memory.
    void _repack_shared_exponent(int size);

    const FullScreenTriangle& _triangle;
    std::unique_ptr<ShaderProgram> _background;
    std::uint32_t _cubemap = 0;
    std::uint64_t _baked_id = 0;
    int _baked_size = 0;
    std::uint64_t _failed_id = 0;
    glm::mat4 _inverse_view_projection{1.0f};
    glm::vec3 _fog_color{0.0f};
    float _fog_amount = 0.0f;
    std::string _error;
};
