#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Transform3D.h"
#include "engine/render/Environment.h"
#include "engine/render/GpuCache.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/StandardProgram.h"

class Camera3D;
class GpuMesh;
class GpuTexture;
class Mesh;
class MeshInstance3D;
class Node;
class RenderTarget;
class Texture;
class Window;

// The forward OpenGL renderer. Each frame it walks the tree for the first current
// Camera3D, the first WorldEnvironment, the visible DirectionalLight3Ds (up to four)
// and the visible MeshInstance3Ds, and draws the meshes between their last two tick
// transforms: opaque first, then blended ones far to near. Meshes and textures are
// uploaded on first use and freed soon after their resource dies.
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
    // Pixels of the 3D view (the window's drawable size).
    glm::ivec2 view_size() const override;
    std::optional<Image> capture() override;

    // Drawn into each frame after the 3D view, before the frame goes to the window (the
    // UI layer), so captures hold it too. It is called with the frame's size in pixels,
    // the frame's framebuffer bound, the viewport covering it, and depth test, blending
    // and face culling off.
    void set_overlay(std::function<void(glm::ivec2 size)> draw_overlay) {
        _overlay = std::move(draw_overlay);
    }

    // False when the driver rejected the shaders; frames then show only the background.
    bool ready() const { return _program != nullptr; }
    const std::string& error() const { return _error; }

    // GPU copies alive now, for leak checks.
    std::size_t gpu_mesh_count() const { return _meshes.size(); }
    std::size_t gpu_texture_count() const { return _textures.size(); }

    struct FrameStats {
        int draw_calls = 0;
        int lights = 0;
    };
    const FrameStats& last_frame_stats() const { return _stats; }

private:
    struct DrawItem {
        const GpuMesh* mesh;
        std::size_t surface;
        const Material* material;
        glm::mat4 model;
        float depth;  // along the camera's view, for sorting blended surfaces
    };

    void _gather(Node& node, bool visible, float fraction);
    void _add_instance(const MeshInstance3D& instance, float fraction);
    void _prepare_frame(float fraction);
    void _draw(const DrawItem& item);
    void _apply_state(const Material& material);
    const GpuTexture& _texture_or(const std::shared_ptr<Texture>& texture,
                                  const GpuTexture& fallback);

    Window& _window;
    std::string _error;
    std::unique_ptr<StandardProgram> _program;
    std::unique_ptr<RenderTarget> _target;
    std::unique_ptr<GpuTexture> _white;
    GpuCache<Mesh, GpuMesh> _meshes;
    GpuCache<Texture, GpuTexture> _textures;

    // Found by the walk of the current frame.
    Camera3D* _camera = nullptr;
    Transform3D _camera_transform;
    const Environment* _environment = nullptr;
    StandardProgram::Frame _frame;
    std::vector<DrawItem> _opaque;
    std::vector<DrawItem> _blended;

    std::function<void(glm::ivec2)> _overlay;
    Environment _default_environment;
    Material _default_material;
    FrameStats _stats;
};
