#pragma once

#include <array>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <optional>

#include "engine/core/Signal.h"
#include "engine/physics/Area3D.h"
#include "services/PowerUpType.h"

class Material;
class Mesh;
class MeshInstance3D;
class ModelScene;

// A power-up item slot: a good item or a trap that the ball collects by touching it,
// inside a glowing aura. Made once with its segment, then only activated as a type and
// deactivated.
class PowerUp : public Area3D {
public:
    using Type = PowerUpType;
    using enum PowerUpType;
    static constexpr int TYPE_COUNT = POWER_UP_TYPE_COUNT;
    static constexpr float MODEL_SIZE = 0.85f;
    static constexpr float TRIGGER_RADIUS = 0.8f;
    static constexpr float SPIN_SPEED = 2.2f;
    static constexpr glm::vec4 AURA_GOOD{0.3f, 1.0f, 0.45f, 0.28f};
    static constexpr glm::vec4 AURA_BAD{1.0f, 0.16f, 0.12f, 0.28f};
    // The type's sign floats above the item, turned to the track behind it.
    static constexpr float ICON_SIZE = 0.75f;
    static constexpr float ICON_HEIGHT = 1.2f;
    static const std::array<const char*, TYPE_COUNT> MODEL_PATHS;
    static const std::array<glm::vec3, TYPE_COUNT> COLORS;
    // The slot of a type in the tables above.
    static std::size_t index(Type type) { return static_cast<std::size_t>(type); }
    static const char* model_path(Type type) { return MODEL_PATHS[index(type)]; }

    // Traps: BLIND, INVERT and QUAKE.
    static bool is_negative(Type type) { return type == BLIND || type == INVERT || type == QUAKE; }

    PowerUp();

    void activate(Type type);
    void deactivate();
    Type type() const { return _type; }
    bool uses_models() const { return _use_models; }
    // Round around a good item, spiked around a trap: the shape tells them apart as
    // well as the colour.
    MeshInstance3D* aura() const { return _aura; }
    MeshInstance3D* icon() const { return _icon; }
    // The two aura shapes: round (0) and spiked (1).
    static std::shared_ptr<Mesh> aura_mesh(bool trap);
    // The node that shows the current type: the model wrapper or the fallback mesh.
    Node3D* active_visual() const;

    // The ball collects a visible item: it hides and reports powerup_picked with its
    // type. Anything else, and any report after it was collected, is ignored.
    void _on_body_entered(PhysicsBody& body);

    // The loaded item models, by type (read by the start-up warm-up).
    static const std::map<Type, std::shared_ptr<ModelScene>>& model_scenes() {
        return _model_scenes;
    }
    // Empties the class-wide tables; called when the main scene ends.
    static void clear_class_caches();
    static bool has_class_resources() { return !_mats.empty() || _aura_mats[0] != nullptr; }

protected:
    void _enter_tree() override;
    void _physics_process(double delta) override;

private:
    static void _build_class_resources();
    static void _load_class_models();
    static std::shared_ptr<Mesh> _fallback_mesh(Type type);
    // A ball of spikes about as large as the round aura.
    static std::shared_ptr<Mesh> _make_spiked_aura();
    static std::shared_ptr<Mesh> _make_icon_quad();
    void _ensure_model_visual(Type type);

    static std::map<Type, std::shared_ptr<Material>> _mats;
    static std::array<std::shared_ptr<Material>, 2> _aura_mats;  // good, trap
    static std::array<std::shared_ptr<Mesh>, 2> _aura_meshes;    // round, spiked
    static std::array<std::shared_ptr<Material>, TYPE_COUNT> _icon_mats;
    static std::shared_ptr<Mesh> _icon_mesh;
    static std::map<Type, std::shared_ptr<ModelScene>> _model_scenes;
    static bool _models_loaded;

    Type _type = SHIELD;
    bool _built = false;
    float _turn = 0.0f;
    bool _use_models = false;
    std::array<MeshInstance3D*, TYPE_COUNT> _meshes{};
    MeshInstance3D* _aura = nullptr;
    MeshInstance3D* _icon = nullptr;
    Node3D* _model_visual = nullptr;
    std::optional<Type> _model_visual_type;
    Signal<PhysicsBody&>::Connection _entered;
};
