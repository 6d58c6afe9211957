#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/core/Node3D.h"
#include "engine/core/Random.h"

class Material;
class Mesh;

// A particle emitter simulated on the CPU once per rendered frame (so it stops while
// the game is paused). Each particle is the mesh, drawn with the material override or
// the mesh's own material, its albedo tinted by `color`. Particles live in a pool of
// `amount()` made at set-up; nothing is allocated while it runs.
class CPUParticles3D : public Node3D {
public:
    // The fixed stream of every emitter's clock-seeded generator; seed() sets another.
    static constexpr std::uint64_t RANDOM_STREAM = 1000;

    explicit CPUParticles3D(std::string name = "CPUParticles3D");

    struct Particle {
        glm::vec3 position{0.0f};  // world space, or the emitter's own with local_coords
        glm::vec3 velocity{0.0f};
        float age = 0.0f;
        float scale = 1.0f;  // at birth
        bool alive = false;
    };

    // The pool's size; changing it restarts the emitter.
    void set_amount(int amount);
    int amount() const { return static_cast<int>(_particles.size()); }

    // Starts a new cycle when switched on; when switched off, live particles finish.
    void set_emitting(bool emitting);
    bool emitting() const { return _emitting; }
    // Clears every particle and starts emitting afresh.
    void restart();

    float lifetime = 1.0f;
    // Emits one cycle of `amount` particles, then switches emitting off.
    bool one_shot = false;
    // 0: births spread evenly over the lifetime; 1: all at the start of each cycle.
    float explosiveness = 0.0f;
    // In the emitter's frame; each particle leaves within `spread_degrees` of it.
    glm::vec3 direction{1.0f, 0.0f, 0.0f};
    float spread_degrees = 45.0f;
    float initial_velocity_min = 0.0f;
    float initial_velocity_max = 0.0f;
    glm::vec3 gravity{0.0f, -9.8f, 0.0f};
    float scale_amount_min = 1.0f;
    float scale_amount_max = 1.0f;
    // The scale at the end of a particle's life, as a share of its birth scale
    // (linear in between): 0 shrinks it away.
    float scale_at_end = 1.0f;
    // False: particles stay where they were born as the emitter moves on.
    bool local_coords = false;
    glm::vec4 color{1.0f};

    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material_override;

    const std::vector<Particle>& particles() const { return _particles; }
    int live_count() const { return _live; }
    // Where to draw a live particle (world space).
    glm::mat4 particle_transform(const Particle& particle, const Transform3D& emitter) const;

    // Runs the simulation by `delta` seconds (the per-frame hook calls it).
    void advance(double delta);
    void seed(std::uint64_t seed) { _random.seed(seed); }

protected:
    void _process(double delta) override { advance(delta); }

private:
    void _spawn(Particle& particle, float age, const Transform3D& emitter);
    glm::vec3 _random_direction();

    std::vector<Particle> _particles;
    Random _random;
    int _live = 0;  // particles alive in the pool
    bool _emitting = true;
    double _time = 0.0;  // since the cycle started
};
