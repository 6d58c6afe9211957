#pragma once

#include <memory>
#include <string>

class Environment;
class FullScreenTriangle;
class RenderTarget;
class ShaderProgram;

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

    bool ready() const { return _composite != nullptr; }
    const std::string& error() const { return _error; }

    // `scene` is single-sampled; `output` receives the display frame. The two steps
    // one after the other, so a caller can time each.
    void apply(const RenderTarget& scene, const Environment& environment,
               const RenderTarget& output) {
        composite(scene, environment, gather_glow(scene, environment), output);
    }
    // False when the environment has no glow (nothing is drawn).
    bool gather_glow(const RenderTarget& scene, const Environment& environment);
    void composite(const RenderTarget& scene, const Environment& environment, bool glow,
                   const RenderTarget& output);

private:
    void _blur(const RenderTarget& target, RenderTarget& scratch);

    const FullScreenTriangle& _triangle;
    std::string _error;
    std::unique_ptr<ShaderProgram> _downsample;
    std::unique_ptr<ShaderProgram> _blur_program;
    std::unique_ptr<ShaderProgram> _add;
    std::unique_ptr<ShaderProgram> _composite;
    std::unique_ptr<RenderTarget> _half;  // holds both levels once gathered
    std::unique_ptr<RenderTarget> _half_scratch;
    std::unique_ptr<RenderTarget> _quarter;
    std::unique_ptr<RenderTarget> _quarter_scratch;
};
