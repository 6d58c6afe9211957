/*
 * Turns a scene tree into a finished picture in the window. render() empties the last frame's
 * lists, walks the tree for a camera, an environment, lights and draw items, then derives
 * matrices, fog and sort depths from them. The shadow map comes first, then the world in linear
 * HDR, then sky, glow, compositing and the overlay. Programs are chosen only after the shadow
 * pass, which can still switch the shadow off. Draw items hold plain pointers to resources and
 * cached GPU objects, so they serve only the frame that gathered them. capture() composites the
 * last frame again into its own target.
 */
#include "engine/render/GLRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/SceneTree.h"
#include "engine/platform/Window.h"
#include "engine/render/CPUParticles3D.h"
#include "engine/render/Camera3D.h"
#include "engine/render/ColorSpace.h"
#include "engine/render/FullScreenTriangle.h"
#include "engine/render/GpuMesh.h"
#include "engine/render/GpuTexture.h"
#include "engine/render/Light3D.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshInstance3D.h"
#include "engine/render/PostProcess.h"
#include "engine/render/RenderInterpolation.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/ShadowMap.h"
#include "engine/render/SkyRenderer.h"
#include "engine/render/SurfaceShader.h"
#include "engine/render/Texture.h"
#include "engine/render/WorldEnvironment.h"

namespace {

// Room set aside up front. Clearing a vector keeps its capacity, so a frame within this count adds
// items without allocating, and a larger one simply grows the list.
constexpr std::size_t RESERVED_DRAW_ITEMS = 1024;

}  // namespace

// The post and sky passes are built on the triangle, so it has to be constructed before them.
// Members are initialised in the order the class declares them, not in the order of this list, so
// keep _triangle declared ahead of both.
GLRenderer::GLRenderer(Window& window)
    : _window(window),
      _triangle(std::make_unique<FullScreenTriangle>()),
      _standard(std::make_unique<ProgramVariants>()),
      _post(std::make_unique<PostProcess>(*_triangle)),
      _sky(std::make_unique<SkyRenderer>(*_triangle)),
      _scene(std::make_unique<RenderTarget>(RenderTarget::Format::RGBA16F, true)),
      _resolved(std::make_unique<RenderTarget>(RenderTarget::Format::RGBA16F, false)),
      _output(std::make_unique<RenderTarget>(RenderTarget::Format::RGBA8, false)) {
    // The variant with the most code, so that a driver that cannot run the lit
    // program says so at once.
    const StandardProgram& lit = _standard->get({.lights = StandardProgram::MAX_DIRECTIONAL_LIGHTS,
                                                 .shadow_light = 0,
                                                 .fog = StandardProgram::Fog::TINT,
                                                 .albedo_texture = true,
                                                 .emission_texture = true,
                                                 .opaque = false});
    // Only the first failing program is reported. Any text in _error makes ready() false, and
    // render() then skips the shadow map and the world.
    if (!lit.ready()) {
        _error = "cannot build the renderer's lit program (" + lit.error() + ")";
    } else if (!_post->ready()) {
        _error = "cannot build the renderer's post-process program (" + _post->error() + ")";
    } else if (!_sky->ready()) {
        _error = "cannot build the renderer's sky program (" + _sky->error() + ")";
    }
    _opaque.reserve(RESERVED_DRAW_ITEMS);
    _blended.reserve(RESERVED_DRAW_ITEMS);
    _warm.reserve(RESERVED_DRAW_ITEMS);
}

// Only the caches are emptied by hand. The remaining GPU owners are unique_ptr members and go
// right after this body, so the context must stay current until the whole destructor has finished.
GLRenderer::~GLRenderer() {
    // GPU objects go while the window's context is still current.
    _meshes.clear();
    _textures.clear();
    _programs.clear();
}

glm::ivec2 GLRenderer::view_size() const {
    return _window.drawable_size();
}

// Adds the plain standard variants to those built for surface shaders. With 3 plain ones and two
// shaders of 2 variants each, the result is 7.
std::size_t GLRenderer::program_variant_count() const {
    std::size_t count = _standard->size();
    _programs.for_each([&](const ProgramVariants& variants) { count += variants.size(); });
    return count;
}

void GLRenderer::set_render_scale(float scale) {
    // std::clamp would hand a NaN straight through, and the target's size would be computed from
    // it. A non-finite scale therefore leaves the previous one in force.
    if (!std::isfinite(scale)) return;
    _render_scale = std::clamp(scale, 0.25f, 2.0f);
}

void GLRenderer::set_msaa_samples(int samples) {
    _msaa_samples = std::clamp(samples, 1, 16);
}

// Asks the target rather than returning _msaa_samples, because the driver may have granted another
// number than the one requested.
int GLRenderer::msaa_samples() const {
    return _scene->samples();
}

// The order of the steps matters: the target is sized before _prepare_frame reads its aspect
// ratio, and the tree is walked before depths are computed for the items found.
void GLRenderer::render(SceneTree& tree, float fraction) {
    _stats = {};
    _camera = nullptr;
    _environment = nullptr;
    _shadow_light = nullptr;
    _frame.light_count = 0;
    _frame.shadow_light = -1;
    ++_frame.serial;
    _opaque.clear();
    _blended.clear();
    _warm.clear();
    // Collected only after the lists are emptied, since the old items point at cached meshes and
    // programs that may be freed here.
    _meshes.collect();
    _textures.collect();
    _programs.collect();

    // Each lap ends a pass: the time since the last one, once the GPU has finished.
    using Steady = std::chrono::steady_clock;
    // Set only when timing is on. The glFinish before it drains earlier GPU work, which would
    // otherwise be counted in the first pass.
    Steady::time_point lap_start;
    if (_time_passes) {
        glFinish();
        lap_start = Steady::now();
    }
    const auto lap = [&](double& milliseconds) {
        if (!_time_passes) return;
        glFinish();
        const Steady::time_point now = Steady::now();
        milliseconds = std::chrono::duration<double, std::milli>(now - lap_start).count();
        lap_start = now;
    };

    // A minimised window can report a size of 0. At least one pixel a side keeps the aspect ratio
    // from dividing by zero and the targets from being empty.
    const glm::ivec2 size = glm::max(_window.drawable_size(), glm::ivec2(1));
    // Rounded to whole pixels: 1920 × 1080 at a scale of 0.5 gives 960 × 540. A tiny window at a
    // small scale still gets one pixel a side.
    const glm::ivec2 scene_size =
        glm::max(glm::ivec2(glm::round(glm::vec2(size) * _render_scale)), glm::ivec2(1));
    _scene->ensure(scene_size, _msaa_samples);
    if (_scene->samples() > 1) _resolved->ensure(scene_size, 1);

    _gather(tree.root(), true, fraction);
    // Without a WorldEnvironment in the tree the default one applies: a grey background, no sky,
    // no fog and no glow.
    const Environment& environment = _environment ? *_environment : _default_environment;
    _prepare_frame(environment, fraction, static_cast<float>(tree.clock().now()));

    // Without a camera there is no view to draw from. The frame still goes on through the clear,
    // the post pass and the overlay, so the UI shows over the plain background colour.
    const bool draws_world = _camera && ready();
    // False also when the sky's program does not build. The background colour then takes the sky's
    // place.
    const bool sky_behind = draws_world && environment.sky && _prepare_sky(*environment.sky);
    if (!environment.sky) _sky->release();

    // The overlay may have left a scissor behind, which would clip the clears.
    glDisable(GL_SCISSOR_TEST);
    if (draws_world) {
        _draw_shadow_map();
        lap(_stats.passes.shadow);
    }
    // Cleared after the shadow map, so that the shadow pass's time is its own: clearing
    // four samples a pixel costs more than the map at two threads, the same either way.
    _scene->bind();
    // Alpha keeps how much of each pixel the world covers, for the sky to fill the rest.
    const glm::vec3 background =
        sky_behind ? glm::vec3(0.0f) : color_space::srgb_to_linear(environment.background_color);
    // glClear obeys the depth mask. If something left it off, the old depths would survive the
    // clear and hide the new frame's surfaces.
    glDepthMask(GL_TRUE);
    glClearColor(background.r, background.g, background.b, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (draws_world) _draw_world();

    // From here on `scene` is the image with one sample a pixel: the target itself, or its
    // resolved copy when multisampling is on.
    const RenderTarget* scene = _scene.get();
    if (_scene->samples() > 1) {
        _scene->resolve_into(*_resolved);
        scene = _resolved.get();
    }
    // Behind the world once it is resolved, one sample a pixel: the sky is most of the
    // view, and under multisampling it would be written four times over. A scene of
    // the frame's size leaves it to the post passes, which read each pixel anyway; a
    // scaled one takes it at its own resolution, as the world.
    const SkyRenderer* sky_in_post = nullptr;
    if (sky_behind) {
        // With fog off the sky gets none, whatever fog_sky_affect says.
        const float fog = environment.fog_enabled ? environment.fog_sky_affect : 0.0f;
        _sky->set_view(_sky_inverse_view_projection, _frame.fog_color, std::clamp(fog, 0.0f, 1.0f));
        if (scene->size() == size) {
            sky_in_post = _sky.get();
        } else {
            scene->bind();
            _sky->draw();
        }
    }
    lap(_stats.passes.scene);
    const bool glow = _post->ready() && _post->gather_glow(*scene, environment, sky_in_post);
    lap(_stats.passes.glow);
    // Straight into the window: a copy of the frame is made only when captured.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size.x, size.y);
    // Stored before compositing and the overlay, which both read it. capture() later uses it to
    // size its own frame.
    _frame_size = size;
    _composite(scene, environment, glow, sky_in_post);
    lap(_stats.passes.composite);
    _draw_overlay();
    lap(_stats.passes.overlay);
}

// Shared by render() and capture(), and writes to whichever framebuffer the caller has bound. When
// the post program is missing it clears to opaque black, so that the overlay still lands on a
// defined picture.
void GLRenderer::_composite(const RenderTarget* scene, const Environment& environment, bool glow,
                            const SkyRenderer* sky) {
    if (!_post->ready()) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    if (scene) {
        _post->composite(*scene, environment, glow, _frame_size, sky);
    } else {
        _post->composite_again();
    }
}

// Puts the state back to what the overlay is promised, whatever the passes before it left enabled.
// Serves window frames and captures alike.
void GLRenderer::_draw_overlay() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    if (_overlay) _overlay(_frame_size);
}

bool GLRenderer::_prepare_sky(const Sky& sky) {
    if (_sky->prepare(sky)) return true;
    // Only the first failure is kept: this runs each frame with a sky, and later failures must not
    // replace the one that was reported first.
    if (_failure.empty()) _failure = "cannot build the sky's program (" + _sky->error() + ")";
    return false;
}

// Works in two stages: first textures and programs are made ready for all items, then the sorted
// lists are drawn. It has to follow _draw_shadow_map, because _within_shadow reads the distance
// set there and the shadow index that a failed map resets to -1.
void GLRenderer::_draw_world() {
    // Before any binding: an upload uses the active texture unit. The programs hang on
    // the frame's lights and shadow, known only now.
    for (DrawItem& item : _opaque)
        item.program = _prepare(*item.material, _within_shadow(item));
    for (DrawItem& item : _blended)
        item.program = _prepare(*item.material, _within_shadow(item));
    // The returned program is not needed: the call is made for the building and uploading it does.
    // A mesh that becomes visible later then finds its material ready.
    for (const Material* material : _warm)
        _prepare(*material, true);
    // Set every frame: the overlay may leave any state behind.
    glEnable(GL_DEPTH_TEST);
    // Less-or-equal lets a surface at exactly the depth already stored draw over it, so a later
    // coplanar surface wins.
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CCW);
    // Bound once for the whole pass, on a unit of its own apart from the albedo and emission
    // textures that change with the material.
    if (_frame.shadow_light >= 0) {
        glActiveTexture(GL_TEXTURE0 + StandardProgram::SHADOW_UNIT);
        glBindTexture(GL_TEXTURE_2D, _shadow_map->texture());
    }
    // Runs of one material, near to far, in an order that no address decides: surfaces
    // that share a plane then meet the same way in every run and build.
    std::sort(_opaque.begin(), _opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        const std::uint64_t a_id = a.material->resource_id(), b_id = b.material->resource_id();
        return a_id != b_id ? a_id < b_id : a.depth < b.depth;
    });
    // Earlier passes used other programs, so nothing remembered from the last frame holds.
    // Clearing the program is enough, as _draw then forgets the material too.
    _bound_program = nullptr;
    for (const DrawItem& item : _opaque) {
        // Culled here and not while gathering, because an item outside the view may still throw a
        // shadow into it.
        if (_view_frustum.intersects(item.center, item.radius)) _draw(item);
    }
    // Far to near, the reverse of the opaque list: alpha blending mixes with what is already in
    // the target, so a nearer surface must come after the ones seen through it.
    std::sort(_blended.begin(), _blended.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });
    for (const DrawItem& item : _blended) {
        if (_view_frustum.intersects(item.center, item.radius)) _draw(item);
    }
    glBindVertexArray(0);
    // The last blended material may have switched depth writes off. They are turned on again so
    // that later depth clears and depth passes work.
    glDepthMask(GL_TRUE);
}

// Fits the map to the camera's view and draws the opaque casters into it. Blended surfaces are not
// in the list it walks, so they cast no shadow.
void GLRenderer::_draw_shadow_map() {
    if (!_shadow_light) return;
    if (!_shadow_map) _shadow_map = std::make_unique<ShadowMap>();
    if (!_shadow_map->ready()) {
        if (_failure.empty()) _failure = _shadow_map->error();
        // Withdrawing the light's index before any variant is chosen makes all surfaces take
        // programs without a shadow. The light itself goes on shining.
        _frame.shadow_light = -1;
        return;
    }
    const glm::ivec2 size = _scene->size();
    // A distance of at least 1 keeps the volume to be fitted from collapsing when the light's
    // setting is zero or negative.
    const float max_distance = std::max(_shadow_light->shadow_max_distance, 1.0f);
    _frame.shadow_matrix = ShadowMap::fit(
        _camera_transform, _camera->fov_degrees, static_cast<float>(size.x) / size.y,
        _frame.light_directions[_frame.shadow_light], max_distance, _shadow_map->size());
    _frame.shadow_bias = std::max(_shadow_light->shadow_bias, 0.0f);
    // Turns the blur from texels into a share of the map's width: a blur of 2 on a map of size
    // 2048 gives about 0.00098.
    _frame.shadow_spread = std::max(_shadow_light->shadow_blur, 0.0f) / _shadow_map->size();
    _frame.shadow_max_distance = max_distance;
    _shadow_map->begin(_frame.shadow_matrix);
    // The map's box reaches toward the light beyond the view: casters are culled
    // against it, not against the view.
    const Frustum reach(_frame.shadow_matrix);
    for (const DrawItem& item : _opaque) {
        if (!item.casts_shadow || !reach.intersects(item.center, item.radius)) continue;
        _shadow_map->draw(*item.mesh, item.surface, item.model);
        ++_stats.shadow_draw_calls;
    }
    _shadow_map->end();
}

// Walks depth first, parents before children, so "first" for the camera, the environment and the
// shadow light means first in tree order. `visible` is passed by value: hiding a node hides all
// below it but not its siblings. A node that is not a Node3D hands the flag on unchanged.
void GLRenderer::_gather(Node& node, bool visible, float fraction) {
    if (Node3D* spatial = node.as_node3d()) {
        visible = visible && spatial->visible();
        // Visibility is not asked for here: a current camera under a hidden parent still gives the
        // view. Later current cameras are ignored.
        if (auto* camera = dynamic_cast<Camera3D*>(spatial); camera && camera->current) {
            if (!_camera) _camera = camera;
        } else if (auto* light = dynamic_cast<DirectionalLight3D*>(spatial)) {
            // Lights past the maximum are dropped, which keeps the index inside the frame's fixed
            // arrays. Hidden lights take up no slot.
            if (visible && _frame.light_count < StandardProgram::MAX_DIRECTIONAL_LIGHTS) {
                const Transform3D global = interpolated_global_transform(*light, fraction);
                const int index = _frame.light_count++;
                // One light at most casts shadows. If the second visible light is the first with
                // shadows enabled, shadow_light becomes 1 and matches its place in the arrays
                // below.
                if (light->shadow_enabled && !_shadow_light) {
                    _shadow_light = light;
                    _frame.shadow_light = index;
                }
                // The light's own +Z axis in the world, normalised because a scaled parent would
                // change its length.
                _frame.light_directions[index] = glm::normalize(global.basis[2]);
                _frame.light_colors[index] =
                    color_space::srgb_to_linear(light->color) * light->energy;
            }
        } else if (auto* instance = dynamic_cast<MeshInstance3D*>(spatial)) {
            if (visible) {
                _add_instance(*instance, fraction);
            } else if (instance->mesh) {
                // A hidden mesh is not uploaded and makes no draw item; only its materials are
                // noted for warming.
                _add_warm(*instance->mesh, nullptr, instance);
            }
        } else if (auto* particles = dynamic_cast<CPUParticles3D*>(spatial)) {
            if (visible) _add_particles(*particles, fraction);
            // Done for visible emitters as well, since one without a live particle adds no draw
            // item that would get its program built.
            if (particles->mesh)
                _add_warm(*particles->mesh, particles->material_override.get(), nullptr);
        }
    } else if (auto* world = dynamic_cast<WorldEnvironment*>(&node)) {
        if (!_environment && world->environment) _environment = world->environment.get();
    }
    for (std::size_t i = 0; i < node.child_count(); ++i) {
        _gather(*node.child(i), visible, fraction);
    }
}

bool GLRenderer::_within_shadow(const DrawItem& item) const {
    // A hair of slack: where the test is in doubt the surface keeps its shadow.
    const float reach = _frame.shadow_max_distance * 1.001f + item.radius;
    return _frame.shadow_light >= 0 && glm::distance(item.center, _frame.camera_position) < reach;
}

// Maps a material and the frame's state to the smallest program that can draw it. Two items of one
// material can get different variants in the same frame, one within the shadow's reach and one
// beyond it.
StandardProgram::Variant GLRenderer::_variant_for(const Material& material, bool shadowed) const {
    using Fog = StandardProgram::Fog;
    const bool lit = !material.unshaded;
    const bool fog = material.receives_fog && _frame.fog_density > 0.0f;
    return {
        .lights = static_cast<std::uint8_t>(lit ? _frame.light_count : 0),
        .shadow_light = static_cast<std::int8_t>(lit && shadowed ? _frame.shadow_light : -1),
        .unshaded = material.unshaded,
        .fog = !fog                                     ? Fog::NONE
               : material.blend == Material::Blend::ADD ? Fog::FADE
                                                        : Fog::TINT,
        .albedo_texture = material.albedo_texture != nullptr,
        .emission_texture = material.emission_enabled && material.emission_texture != nullptr,
        .opaque = material.blend == Material::Blend::OPAQUE,
    };
}

StandardProgram* GLRenderer::_prepare(const Material& material, bool shadowed) {
    // Fetched for the upload alone. _set_material asks the cache again when the texture has to be
    // bound.
    if (material.albedo_texture) _textures.get(material.albedo_texture);
    if (material.emission_enabled && material.emission_texture) {
        _textures.get(material.emission_texture);
    }
    // A surface may cross the shadow's reach either way: its other variant is built now
    // too, not in the frame it crosses.
    if (_frame.shadow_light >= 0 && !material.unshaded) _program_for(material, !shadowed);
    return _program_for(material, shadowed);
}

// Tries the material's own shader first and falls back to the standard program of the same
// variant, so a broken shader still leaves a visible surface. On null, _draw skips the item.
StandardProgram* GLRenderer::_program_for(const Material& material, bool shadowed) {
    const StandardProgram::Variant variant = _variant_for(material, shadowed);
    if (material.shader) {
        StandardProgram& program = _programs.get(material.shader).get(variant);
        if (program.ready()) return &program;
        if (_failure.empty()) {
            _failure = "cannot build " + material.shader->name() + " (" + program.error() + ")";
        }
    }
    StandardProgram& program = _standard->get(variant);
    if (program.ready()) return &program;
    if (_failure.empty()) {
        _failure = "cannot build the renderer's lit program (" + program.error() + ")";
    }
    return nullptr;
}

void GLRenderer::_add_instance(const MeshInstance3D& instance, float fraction) {
    if (!instance.mesh || instance.mesh->surfaces.empty()) return;
    const GpuMesh& mesh = _meshes.get(instance.mesh);
    const glm::mat4 model = interpolated_global_transform(instance, fraction).to_mat4();
    _add_surfaces(mesh, *instance.mesh, model, nullptr, &instance, instance.cast_shadow,
                  glm::vec4(1.0f));
}

// Turns each live particle into draw items of its own: 100 live particles with a mesh of two
// surfaces make 200 items. They cast no shadow, and the emitter's colour goes along as their tint.
void GLRenderer::_add_particles(const CPUParticles3D& particles, float fraction) {
    if (!particles.mesh || particles.mesh->surfaces.empty()) return;
    const GpuMesh& mesh = _meshes.get(particles.mesh);
    const Transform3D emitter = interpolated_global_transform(particles, fraction);
    for (const CPUParticles3D::Particle& particle : particles.particles()) {
        if (!particle.alive) continue;
        _add_surfaces(mesh, *particles.mesh, particles.particle_transform(particle, emitter),
                      particles.material_override.get(), nullptr, false, particles.color);
    }
}

void GLRenderer::_add_surfaces(const GpuMesh& mesh, const Mesh& source, const glm::mat4& model,
                               const Material* override_material, const MeshInstance3D* instance,
                               bool casts_shadow, const glm::vec4& tint) {
    // The longest axis of the model matrix scales the bounding sphere, so it still encloses the
    // surface under uneven scaling. With scales 1, 3 and 2 a radius of 2 becomes 6; a smaller
    // factor could cull a surface still in view.
    const float scale =
        std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                  glm::length(glm::vec3(model[2]))});
    for (std::size_t surface = 0; surface < mesh.surfaces().size(); ++surface) {
        const GpuMesh::Surface& bounds = mesh.surfaces()[surface];
        if (bounds.count == 0) continue;
        const Material* material = &_material_of(source, surface, override_material, instance);
        // Program and depth are only placeholders here. _prepare_frame fills in the depth once the
        // camera is known, and _draw_world the program.
        const DrawItem item{nullptr,
                            &mesh,
                            surface,
                            material,
                            model,
                            glm::vec3(model * glm::vec4(bounds.center, 1.0f)),
                            bounds.radius * scale,
                            0.0f,
                            casts_shadow,
                            tint};
        if (material->blend == Material::Blend::OPAQUE) {
            _opaque.push_back(item);
        } else {
            _blended.push_back(item);
        }
    }
}

void GLRenderer::_add_warm(const Mesh& source, const Material* override_material,
                           const MeshInstance3D* instance) {
    for (std::size_t surface = 0; surface < source.surfaces.size(); ++surface) {
        _warm.push_back(&_material_of(source, surface, override_material, instance));
    }
}

// The first that exists wins: the caller's override, the instance's material, the mesh's own, the
// default. There is thus always a material to return, even for a surface index the source mesh
// does not have.
const Material& GLRenderer::_material_of(const Mesh& source, std::size_t surface,
                                         const Material* override_material,
                                         const MeshInstance3D* instance) const {
    if (override_material) return *override_material;
    if (instance) {
        if (const Material* material = instance->material_for_surface(surface)) return *material;
    }
    if (surface < source.surfaces.size() && source.surfaces[surface].material) {
        return *source.surfaces[surface].material;
    }
    return _default_material;
}

// Needs the walk's results and the sized target. Without a camera it stops after light and fog,
// leaving the matrices and depths untouched, which is sound because render() then draws no world.
void GLRenderer::_prepare_frame(const Environment& environment, float fraction, float time) {
    _stats.lights = _frame.light_count;
    _frame.time = time;
    _frame.ambient = color_space::srgb_to_linear(environment.ambient_light_color) *
                     environment.ambient_light_energy;
    _frame.fog_color = color_space::srgb_to_linear(environment.fog_light_color);
    // Disabled fog and a density of zero or less all end up as 0, the one value _variant_for
    // checks to leave fog out of the program.
    _frame.fog_density = environment.fog_enabled ? std::max(environment.fog_density, 0.0f) : 0.0f;
    if (!_camera) return;
    _camera_transform = interpolated_global_transform(*_camera, fraction);
    const glm::ivec2 size = _scene->size();
    const glm::mat4 view = _camera->view(_camera_transform);
    const glm::mat4 projection = _camera->projection(static_cast<float>(size.x) / size.y);
    _frame.view_projection = projection * view;
    _frame.camera_position = glm::vec3(glm::inverse(view)[3]);
    // Reducing the view to its 3×3 part drops the camera's position, so the sky turns with the
    // camera but never shifts as it moves.
    _sky_inverse_view_projection = glm::inverse(projection * glm::mat4(glm::mat3(view)));
    _view_frustum = Frustum(_frame.view_projection);
    const glm::vec3 eye = _frame.camera_position;
    // The camera looks along its own -Z axis, so depths grow with distance in front of it and are
    // negative behind it.
    const glm::vec3 forward = -glm::normalize(_camera_transform.basis[2]);
    for (DrawItem& item : _blended)
        item.depth = glm::dot(glm::vec3(item.model[3]) - eye, forward);
    for (DrawItem& item : _opaque)
        item.depth = glm::dot(item.center - eye, forward);
}

// Sets blending, culling and depth writes outright in all cases, since the previous material may
// have left any of them the other way.
void GLRenderer::_apply_state(const Material& material) {
    switch (material.blend) {
        case Material::Blend::OPAQUE:
            glDisable(GL_BLEND);
            break;
        case Material::Blend::ALPHA:
            glEnable(GL_BLEND);
            // Colour is mixed by the source's alpha, while the target's alpha gathers coverage:
            // two layers of 0.5 give 0.5 + 0.5 · 0.5 = 0.75, leaving a quarter of the pixel to the
            // sky.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
            break;
        case Material::Blend::ADD:
            glEnable(GL_BLEND);
            // Adds light but keeps the target's alpha, so a glowing surface does not count as
            // covering the sky behind it.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            break;
    }
    switch (material.cull) {
        case Material::Cull::BACK:
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            break;
        case Material::Cull::FRONT:
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT);
            break;
        case Material::Cull::DISABLED:
            glDisable(GL_CULL_FACE);
            break;
    }
    glDepthMask(material.depth_write ? GL_TRUE : GL_FALSE);
}

void GLRenderer::_draw(const DrawItem& item) {
    if (!item.program) return;
    StandardProgram& program = *item.program;
    if (&program != _bound_program) {
        program.use(_frame);
        _bound_program = &program;
        // Uniforms belong to a program, so a switch makes the material be set again even when it
        // is the same one as before.
        _bound_material = nullptr;
    }
    // The tint is compared too: particles of two emitters can share a material and differ only in
    // colour.
    if (item.material != _bound_material || item.tint != _bound_tint) {
        _set_material(program, *item.material, item.tint);
        _bound_material = item.material;
        _bound_tint = item.tint;
    }
    program.set_model(item.model);
    item.mesh->draw(item.surface);
    ++_stats.draw_calls;
    // Three indices make a triangle, so a surface with a count of 36 adds 12.
    _stats.triangles += item.mesh->surfaces()[item.surface].count / 3;
}

void GLRenderer::_set_material(StandardProgram& program, const Material& material,
                               const glm::vec4& tint) {
    _apply_state(material);
    StandardProgram::Surface surface;
    // The tint is multiplied in display space, before the conversion: 0.5 times 0.5 is 0.25, which
    // becomes about 0.051 in linear light. Alpha is a coverage and is not converted.
    const glm::vec4 albedo = material.albedo_color * tint;
    surface.albedo = glm::vec4(color_space::srgb_to_linear(glm::vec3(albedo)), albedo.a);
    if (material.emission_enabled) {
        // The energy is applied after the conversion, so it scales linear light and may lift the
        // emission above 1.
        surface.emission =
            color_space::srgb_to_linear(material.emission_color) * material.emission_energy;
    }
    surface.metallic = material.metallic;
    surface.roughness = material.roughness;
    program.set_surface(surface);
    if (material.shader) program.set_parameters(material.shader_parameters);
    // Only the variants with a texture sample one.
    if (material.albedo_texture) {
        _textures.get(material.albedo_texture).bind(StandardProgram::ALBEDO_UNIT);
    }
    if (material.emission_enabled && material.emission_texture) {
        _textures.get(material.emission_texture).bind(StandardProgram::EMISSION_UNIT);
    }
}

std::optional<Image> GLRenderer::capture() {
    // The size stays 0 until the first render(), so there is nothing to capture before that.
    if (_frame_size.x <= 0) return std::nullopt;
    // The last frame again, from the textures it was made of, into a frame of its own:
    // the window's back buffer is undefined once swapped.
    _output->ensure(_frame_size);
    _output->bind();
    glDisable(GL_SCISSOR_TEST);
    // Without a scene the other arguments go unread; they only fill the parameters.
    _composite(nullptr, _default_environment, false, nullptr);
    _draw_overlay();
    Image image = _output->read_pixels();
    // Hands the window's framebuffer back, so that whatever is drawn next does not land in the
    // capture.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return image;
}
