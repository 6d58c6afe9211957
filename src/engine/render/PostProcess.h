#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>

class Environment;
class FullScreenTriangle;
class RenderTarget;
class ShaderProgram;
class SkyRenderer;

// Turns the linear HDR frame into the display frame in as few full-screen passes as
// it can: glow is gathered and blurred at half and a quarter of the resolution into
// one texture, then one pass
// adds it, tone maps, encodes sRGB and adjusts brightness, contrast and saturation.
class PostProcess {
public:
    explicit PostProcess(const FullScreenTriangle& triangle);
    ~PostProcess();
    PostProcess(const PostProcess&) = delete;
    PostProcess& operator=(const PostProcess&) = delete;

    bool ready() const { return _ready; }
    const std::string& error() const { return _error; }

    // `scene` is single-sampled. Glow first (false when the environment has none and
    // nothing is drawn), then the composite into the bound framebuffer of
    // `output_size`, which may be the window's. With `sky` (prepared, its view set)
    // both add the sky where the scene's alpha leaves it uncovered, instead of a pass
    // of its own.
    bool gather_glow(const RenderTarget& scene, const Environment& environment,
                     const SkyRenderer* sky);
    void composite(const RenderTarget& scene, const Environment& environment, bool glow,
                   glm::ivec2 output_size, const SkyRenderer* sky);
    // The last composite once more, into the bound framebuffer (of the same size), from
    // the textures it read, which hold until the next frame is drawn.
    void composite_again() const;

private:
    // What a composite program does, as bits of its index in `_composites`.
    enum CompositeFeature : unsigned {
        SCENE_AT_FULL_SIZE = 1,
        GLOW = 2,
        FILMIC = 4,
        ADJUST = 8,
        SKY = 16
    };
    static constexpr unsigned COMPOSITE_VARIANTS = 32;

    void _blur(const RenderTarget& target, RenderTarget& scratch);

    const FullScreenTriangle& _triangle;
    std::string _error;
    std::unique_ptr<ShaderProgram> _downsample;
    std::unique_ptr<ShaderProgram> _downsample_sky;
    std::unique_ptr<ShaderProgram> _blur_program;
    std::unique_ptr<ShaderProgram> _add;
    std::array<std::unique_ptr<ShaderProgram>, COMPOSITE_VARIANTS> _composites;
    bool _ready = false;
    std::unique_ptr<RenderTarget> _half;  // holds both levels once gathered
    std::unique_ptr<RenderTarget> _quarter;
    std::unique_ptr<RenderTarget> _quarter_scratch;
    // What the last composite ran and read.
    const ShaderProgram* _composite = nullptr;
    const SkyRenderer* _sky = nullptr;
    std::uint32_t _scene_texture = 0;
    std::uint32_t _glow_texture = 0;
};
