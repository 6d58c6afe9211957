#pragma once

#include <array>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>

#include "engine/core/TweenManager.h"
#include "engine/physics/StaticBody3D.h"
#include "engine/render/Mesh.h"

class Material;
class MeshInstance3D;
class ModelScene;
class Random;
class Texture;

// A hazard slot that blocks one lane of a segment. It is made once with its segment
// and only activated (as one of six types) and deactivated afterwards. It shows a
// fitted glTF model or a built-in shape; its collision shapes are always built in.
//
// The class also owns the routine that fits any glTF model to a size and tints its
// materials (make_model_visual), with the class-wide cache of tinted copies.
class Obstacle : public StaticBody3D {
public:
    enum Type { ASTEROID = 0, CRYSTAL = 1, BEAM = 2, SLIDER = 3, CRUSHER = 4, GUARDBLOCK = 5 };
    static constexpr int TYPE_COUNT = 6;
    static constexpr float CRUSHER_REST_Y = 0.92f;
    static constexpr float BEAM_SPIN_SPEED = 3.4f;
    static constexpr double SPAWN_TIME = 0.34;
    static constexpr float SPAWN_DROP = 2.6f;
    static constexpr float SPAWN_SCALE = 0.25f;
    static const std::array<const char*, TYPE_COUNT> MODEL_PATHS;
    static const std::array<float, TYPE_COUNT> MODEL_TARGET_SIZE;

    Obstacle();
    ~Obstacle() override;

    void activate(Type type, Random& rng);
    void deactivate();

    Type active_type() const { return _active_type; }
    float spin_speed() const { return _spin_speed; }
    bool uses_models() const { return _use_models; }
    // The node that shows the active type: the model wrapper or the fallback mesh.
    Node3D* active_visual() const;
    // Index of a type's collision shape on this body.
    int collision_shape_index(Type type) const { return _colls[type]; }
    const glm::vec3& rest_position(Type type) const { return _part_pos[type]; }
    bool spawn_animating() const { return _spawn_tween.is_running(); }
    // Height of the crusher above its rest height at motion time t.
    static float crusher_offset(double t);

    // --- Model fitting, class-wide.
    using TargetSize = std::variant<float, glm::vec3>;
    // A wrapper holding one instance of `scene`, scaled to `target_size` (the longest
    // side, or each side along the model's own axes) and centred on the wrapper, with
    // tinted materials; on request its longest axis is turned onto X.
    static std::unique_ptr<Node3D> make_model_visual(const ModelScene& scene,
                                                     TargetSize target_size, float emission = 0.3f,
                                                     bool align_longest_to_x = false,
                                                     glm::vec4 tint = glm::vec4(1.0f));
    // The box of every mesh under `node`, in the space of `xform`.
    static AABB _combined_aabb(const Node& node, const Transform3D& xform);
    // Overrides each standard material of every mesh under `node` with its tinted copy.
    static void _boost_emission(Node& node, float energy, const glm::vec4& tint);
    static std::shared_ptr<Material> _cached_material(const std::shared_ptr<Material>& src,
                                                      float energy, const glm::vec4& tint);
    static std::string _material_key(const Material& src, float energy, const glm::vec4& tint);
    static std::size_t material_cache_size() { return _mat_cache.size(); }

    // The loaded obstacle models, by type (read by the start-up warm-up).
    static const std::map<Type, std::shared_ptr<ModelScene>>& model_scenes() {
        return _model_scenes;
    }
    // The model of a type, loading every model on first use; null when missing or broken.
    static std::shared_ptr<ModelScene> model_scene(Type type);
    // Empties the class-wide tables; called when the main scene ends.
    static void clear_class_caches();
    // The high-contrast setting: brighter glows on every obstacle, at once.
    static void set_high_contrast(bool high);
    // The pool of shade under each type: the crusher is the widest.
    static const std::array<float, TYPE_COUNT> SHADE_RADIUS;
    static constexpr float HIGH_CONTRAST_GLOW = 2.6f;
    static bool has_class_resources() { return !_mats.empty() || _rock_tex != nullptr; }

protected:
    void _enter_tree() override;
    void _physics_process(double delta) override;

private:
    void _build_class_resources();
    static void _load_class_models();
    static std::shared_ptr<Mesh> _fallback_mesh(Type type);
    void _add_part(Type type, const CollisionShape& shape, const glm::vec3& at,
                   const glm::vec3& mesh_rot_degrees = glm::vec3(0.0f));
    std::unique_ptr<Node3D> _build_model_visual(Type type) const;
    void _ensure_model_visual(Type type);
    void _play_spawn_animation();
    void _set_crusher_height(float y);

    static std::map<Type, std::shared_ptr<Material>> _mats;
    static inline std::map<Type, float> _glow_energy;  // with the setting off
    static inline bool _high_contrast = false;
    static std::shared_ptr<Texture> _rock_tex;
    static std::map<Type, std::shared_ptr<ModelScene>> _model_scenes;
    static bool _models_loaded;
    static std::unordered_map<std::string, std::shared_ptr<Material>> _mat_cache;

    Type _active_type = ASTEROID;
    float _spin_speed = 0.0f;
    float _turn = 0.0f;  // about the vertical
    double _anim_t = 0.0;
    glm::vec3 _base_pos{0.0f};
    bool _use_models = false;
    bool _built = false;
    std::array<glm::vec3, TYPE_COUNT> _part_pos{};
    std::array<int, TYPE_COUNT> _colls{};
    std::array<MeshInstance3D*, TYPE_COUNT> _meshes{};
    Node3D* _model_visual = nullptr;
    int _model_visual_type = -1;
    MeshInstance3D* _shade = nullptr;
    TweenHandle _spawn_tween;
};
