#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Transform3D.h"
#include "engine/render/Environment.h"
#include "engine/render/Frustum.h"
#include "engine/render/GpuCache.h"
#include "engine/render/Material.h"
#include "engine/render/ProgramVariants.h"
#include "engine/render/Renderer.h"
#include "engine/render/StandardProgram.h"

class CPUParticles3D;
class Camera3D;
class DirectionalLight3D;
class FullScreenTriangle;
class GpuMesh;
class GpuTexture;
class Mesh;
class MeshInstance3D;
class Node;
class PostProcess;
class RenderTarget;
class ShadowMap;
class Sky;
class SkyRenderer;
class SurfaceShader;
class Texture;
class Window;

// The forward OpenGL renderer. Each frame it walks the tree for the first current
// Camera3D, the first WorldEnvironment, the visible DirectionalLight3Ds (up to four),
// the visible MeshInstance3Ds and CPUParticles3Ds, and draws the meshes between their last two tick
// transforms into a linear HDR target: opaque surfaces, blended surfaces far to near,
// then the sky behind them. A post pass adds glow, tone maps and adjusts colour
// straight into the window's frame, which the overlay (UI) draws on.
// Meshes, textures and surface programs are made on first use and freed soon after
// their resource dies.
//
// Made after the window and destroyed before it, on the thread that owns the context:
//     GLRenderer renderer(*window);
//     each frame: renderer.render(tree, fraction); window->swap(); tree.notify_frame_drawn();
class GLRenderer : public Renderer {
public:
    explicit GLRenderer(Window& window);
    ~GLRenderer() override;
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    void render(SceneTree& tree, float fraction) override;
    // Pixels of the display frame (the window's drawable size).
    glm::ivec2 view_size() const override;
    // The last frame's 3D view composited again, with the overlay drawn as it stands
    // now, into a frame of its own (the window's is undefined once swapped).
    std::optional<Image> capture() override;

    // Drawn into each frame after the 3D view (the UI layer), and into captures. It is called with
    // the frame's size in pixels, the frame's framebuffer bound, the viewport covering it, and
    // depth test, blending and face culling off.
    void set_overlay(std::function<void(glm::ivec2 size)> draw_overlay) {
        _overlay = std::move(draw_overlay);
    }

    // The 3D view is drawn at this share of the frame's resolution (0.25 to 2) and
    // scaled to it; the overlay is always drawn at full resolution.
    void set_render_scale(float scale) override;
    float render_scale() const { return _render_scale; }
    // Samples per pixel of the 3D view (1: off), from the next frame. The driver may
    // give more (llvmpipe offers only 1 or 4) or, where it cannot, fewer.
    void set_msaa_samples(int samples) override;
    // What the last frame used.
    int msaa_samples() const;

    // False when the driver rejected the built-in shaders; frames then show nothing.
    bool ready() const { return _error.empty(); }
    const std::string& error() const { return _error; }
    // error(), else the first program of the scene (the sky's, a surface shader's) or
    // the shadow map that did not build.
    std::string failure() const override { return _error.empty() ? _failure : _error; }

    // GPU copies alive now, for leak checks.
    std::size_t gpu_mesh_count() const { return _meshes.size(); }
    std::size_t gpu_texture_count() const { return _textures.size(); }
    std::size_t surface_program_count() const { return _programs.size(); }
    // Compiled variants of the standard program, with and without surface shaders.
    std::size_t program_variant_count() const;

    // Milliseconds of each pass of the last frame, when timed (all 0 otherwise).
    struct PassTimes {
        double shadow = 0.0;
        double scene = 0.0;  // its clear, the opaque, sky and blended surfaces, MSAA resolve
        double glow = 0.0;
        double composite = 0.0;  // tone mapping and colour adjustment
        double overlay = 0.0;
    };
    struct FrameStats {
        int draw_calls = 0;
        int shadow_draw_calls = 0;
        long triangles = 0;  // of the view's draws
        int lights = 0;
        PassTimes passes;
    };
    // Waits for the GPU after each pass to time it: for measuring only, it stalls the
    // pipeline.
    void set_pass_timing(bool on) { _time_passes = on; }
    const FrameStats& last_frame_stats() const { return _stats; }

private:
    struct DrawItem {
        StandardProgram* program;  // chosen once the frame's lights are known; null: none built
        const GpuMesh* mesh;
        std::size_t surface;
        const Material* material;
        glm::mat4 model;
        glm::vec3 center;  // of the sphere around the surface, in the world
        float radius;
        float depth;  // along the camera's view, for sorting
        bool casts_shadow;
        glm::vec4 tint;  // multiplies the albedo (particle colour)
    };

    void _gather(Node& node, bool visible, float fraction);
    void _add_instance(const MeshInstance3D& instance, float fraction);
    void _add_particles(const CPUParticles3D& particles, float fraction);
    void _add_surfaces(const GpuMesh& mesh, const Mesh& source, const glm::mat4& model,
                       const Material* override_material, const MeshInstance3D* instance,
                       bool casts_shadow, const glm::vec4& tint);
    void _add_warm(const Mesh& source, const Material* override_material,
                   const MeshInstance3D* instance);
    const Material& _material_of(const Mesh& source, std::size_t surface,
                                 const Material* override_material,
                                 const MeshInstance3D* instance) const;
    // Whether any point of the surface lies within the shadow's maximum distance, where
    // the shadow fades out: beyond it the shadow term is exactly 1, and the surface
    // takes the variant without its four shadow-map taps (most of a lit pixel's cost).
    bool _within_shadow(const DrawItem& item) const;
    StandardProgram::Variant _variant_for(const Material& material, bool shadowed) const;
    // Uploads the material's new textures and returns its program for this frame, built
    // now when it is new (with the shadow when `shadowed` and the frame has one): the
    // plain standard one when the material's shader does not build, null when neither
    // does.
    StandardProgram* _prepare(const Material& material, bool shadowed);
    StandardProgram* _program_for(const Material& material, bool shadowed);
    void _prepare_frame(const Environment& environment, float fraction, float time);
    // Bakes the sky's cube map when it changed; false when its program does not build.
    bool _prepare_sky(const Sky& sky);
    void _draw_world();
    void _draw_shadow_map();
    // The display frame from the scene into the bound framebuffer; without a scene, the
    // last frame's once more.
    void _composite(const RenderTarget* scene, const Environment& environment, bool glow,
                    const SkyRenderer* sky);
    void _draw_overlay();
    void _draw(const DrawItem& item);
    void _set_material(StandardProgram& program, const Material& material, const glm::vec4& tint);
    void _apply_state(const Material& material);

    Window& _window;
    std::string _error;
    std::string _failure;  // the first of the scene's resources
    std::unique_ptr<FullScreenTriangle> _triangle;
    std::unique_ptr<ProgramVariants> _standard;
    std::unique_ptr<PostProcess> _post;
    std::unique_ptr<SkyRenderer> _sky;
    std::unique_ptr<ShadowMap> _shadow_map;   // made when a light first casts shadows
    std::unique_ptr<RenderTarget> _scene;     // HDR, depth, maybe multisampled
    std::unique_ptr<RenderTarget> _resolved;  // HDR, when the scene is multisampled
    std::unique_ptr<RenderTarget> _output;    // the display frame, when captured
    glm::ivec2 _frame_size{0};                // of the last frame drawn
    GpuCache<Mesh, GpuMesh> _meshes;
    GpuCache<Texture, GpuTexture> _textures;
    GpuCache<SurfaceShader, ProgramVariants> _programs;
    float _render_scale = 1.0f;
    int _msaa_samples = 1;
    std::function<void(glm::ivec2)> _overlay;

    // Found by the walk of the current frame.
    Camera3D* _camera = nullptr;
    Transform3D _camera_transform;
    const Environment* _environment = nullptr;
    const DirectionalLight3D* _shadow_light = nullptr;
    StandardProgram::Frame _frame;
    glm::mat4 _sky_inverse_view_projection{1.0f};
    Frustum _view_frustum;
    std::vector<DrawItem> _opaque;
    std::vector<DrawItem> _blended;
    // Of hidden meshes and of emitters, so that their programs are built before they
    // show (a build takes tens of milliseconds).
    std::vector<const Material*> _warm;
    // What the last draw left bound, so runs of one material skip its uniforms,
    // textures and blend, cull and depth state.
    StandardProgram* _bound_program = nullptr;
    const Material* _bound_material = nullptr;
    glm::vec4 _bound_tint{1.0f};

    Environment _default_environment;
    Material _default_material;
    FrameStats _stats;
    bool _time_passes = false;
};
