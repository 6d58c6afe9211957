#pragma once

#include <glm/glm.hpp>
#include <memory>

#include "engine/core/Signal.h"
#include "engine/physics/Area3D.h"

class Material;
class ModelScene;

// A booster pad slot: launches the ball into a dash once per activation. Made once
// with its segment and only activated and deactivated afterwards.
class BoosterPad : public Area3D {
public:
    static constexpr const char* MODEL_PATH = "assets/models/Booster/Booster.glb";
    static constexpr glm::vec3 MODEL_SIZE{3.0f, 0.7f, 2.2f};
    static constexpr glm::vec3 TRIGGER_SIZE{2.4f, 1.4f, 3.2f};
    static constexpr float SHADE_RADIUS = 2.0f;

    BoosterPad();

    void activate();
    void deactivate();
    bool uses_model() const { return _model_visual != nullptr; }
    Node3D* model_visual() const { return _model_visual; }

    // The ball launches and the pad hides; other bodies are ignored.
    void _on_body_entered(PhysicsBody& body);

    // Empties the class-wide model; called when the main scene ends.
    static void clear_class_caches();
    // The high-contrast setting: a brighter plate and arrows on every pad, at once.
    static void set_high_contrast(bool high);
    static bool has_model() { return _scene != nullptr; }

protected:
    void _enter_tree() override;

private:
    void _build_visual();
    void _build_fallback();

    static void _build_materials();

    static std::shared_ptr<ModelScene> _scene;
    static inline std::shared_ptr<Material> _base_mat;
    static inline std::shared_ptr<Material> _arrow_mat;
    static inline bool _high_contrast = false;
    static bool _loaded;

    bool _built = false;
    Node3D* _model_visual = nullptr;
    Signal<PhysicsBody&>::Connection _entered;
};
