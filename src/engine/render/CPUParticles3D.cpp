/*
 * Simulates a fixed pool of particles and computes where to draw them. Each advance first ages and
 * moves the live ones, then, while emitting, finds the slots whose birth time falls inside the
 * frame and respawns them with random heading, speed and scale. The live counter mirrors the alive
 * flags and lets idle emitters return early, so code that changes a flag must adjust the counter
 * too.
 */
#include "engine/render/CPUParticles3D.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int DEFAULT_AMOUNT = 8;

// Keeps the rotation but drops the scale, so a scaled emitter does not change launch speeds. A
// zero-length axis stays zero instead of being divided by zero.
glm::mat3 unscaled(const glm::mat3& basis) {
    const auto axis = [&](int i) {
        const float length = glm::length(basis[i]);
        return length > 0.0f ? basis[i] / length : glm::vec3(0.0f);
    };
    return glm::mat3(axis(0), axis(1), axis(2));
}

}  // namespace

CPUParticles3D::CPUParticles3D(std::string name)
    : Node3D(std::move(name)),
      _particles(DEFAULT_AMOUNT),
      _random(Random::clock_seed(RANDOM_STREAM)) {}

void CPUParticles3D::set_amount(int amount) {
    _particles.assign(static_cast<std::size_t>(std::max(amount, 1)), Particle{});
    _live = 0;
    _time = 0.0;
}

void CPUParticles3D::set_emitting(bool emitting) {
    // Only a switch from off to on rewinds the clock; repeating true leaves the running cycle
    // alone.
    if (emitting && !_emitting) _time = 0.0;
    _emitting = emitting;
}

void CPUParticles3D::restart() {
    for (Particle& particle : _particles)
        particle.alive = false;
    _live = 0;
    _time = 0.0;
    _emitting = true;
}

glm::vec3 CPUParticles3D::_random_direction() {
    const float length = glm::length(direction);
    const glm::vec3 axis = length > 0.0f ? direction / length : glm::vec3(1, 0, 0);
    // Uniform over the cap of the cone: the cosine of the angle off the axis is uniform.
    const float spread = glm::radians(std::clamp(spread_degrees, 0.0f, 180.0f));
    // Runs from 1 on the axis down to cos(spread) at the rim: with a spread of 90 degrees, a draw
    // of 0.25 gives 0.75.
    const float cos_angle = 1.0f - static_cast<float>(_random.randf()) * (1.0f - std::cos(spread));
    const float sin_angle = std::sqrt(std::max(0.0f, 1.0f - cos_angle * cos_angle));
    const float turn = static_cast<float>(_random.randf()) * 6.28318531f;
    // The helper must not be nearly parallel to the axis, or the cross product would shrink
    // towards zero and could not be normalized.
    const glm::vec3 helper = std::abs(axis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    const glm::vec3 side = glm::normalize(glm::cross(helper, axis));
    const glm::vec3 up = glm::cross(axis, side);
    return axis * cos_angle + (side * std::cos(turn) + up * std::sin(turn)) * sin_angle;
}

void CPUParticles3D::_spawn(Particle& particle, float age, const Transform3D& emitter) {
    const glm::vec3 heading = _random_direction();
    const float speed = static_cast<float>(_random.randf_range(
        initial_velocity_min, std::max(initial_velocity_min, initial_velocity_max)));
    particle.scale = static_cast<float>(
        _random.randf_range(scale_amount_min, std::max(scale_amount_min, scale_amount_max)));
    if (local_coords) {
        particle.position = glm::vec3(0.0f);
        particle.velocity = heading * speed;
    } else {
        particle.position = emitter.origin;
        particle.velocity = unscaled(emitter.basis) * heading * speed;
    }
    const bool was_alive = particle.alive;
    particle.alive = age < lifetime;
    // The slot may still be alive when it is reused, so the count moves by the difference: +1 for
    // dead to alive, 0 for alive to alive.
    _live += static_cast<int>(particle.alive) - static_cast<int>(was_alive);
    // A particle born part-way through the frame has already moved a little.
    particle.velocity += gravity * age;
    particle.position += particle.velocity * age;
    particle.age = age;
}

void CPUParticles3D::advance(double delta) {
    // Idle (nothing alive, nothing to be born): nothing to do.
    if (delta <= 0.0 || (_live == 0 && !_emitting)) return;
    const float dt = static_cast<float>(delta);
    // Runs before the births, so a particle born in this frame is not moved twice.
    for (Particle& particle : _particles) {
        if (!particle.alive) continue;
        particle.age += dt;
        if (particle.age >= lifetime) {
            particle.alive = false;
            --_live;
            continue;
        }
        // Velocity first, then position from the new velocity; _spawn takes its partial step in
        // the same order.
        particle.velocity += gravity * dt;
        particle.position += particle.velocity * dt;
    }
    // The cycle clock stands still while emission is off. A zero lifetime must stop here because
    // the birth arithmetic divides by it.
    if (!_emitting || lifetime <= 0.0f) return;

    const double from = _time, to = _time + delta;
    _time = to;
    const double cycle = lifetime;
    const double stagger = cycle * (1.0 - std::clamp(explosiveness, 0.0f, 1.0f));
    const Transform3D emitter = global_transform();
    const std::size_t count = _particles.size();
    // Slot i is born at offset_i + k · lifetime; this frame covers [from, to).
    for (std::size_t i = 0; i < count; ++i) {
        // With 4 slots, a lifetime of 2 and explosiveness 0, births fall at 0, 0.5, 1 and 1.5.
        double birth = stagger * static_cast<double>(i) / static_cast<double>(count);
        if (birth < from) {
            if (one_shot) continue;
            // Moves on to the first birth at or after `from`: birth 0.5, cycle 2 and from 3 give
            // two cycles, so 4.5.
            birth += std::ceil((from - birth) / cycle) * cycle;
        }
        if (birth < to) _spawn(_particles[i], static_cast<float>(to - birth), emitter);
    }
    // First births all fall before the end of the cycle, so by now each slot has had its turn.
    if (one_shot && to >= cycle) _emitting = false;
}

glm::mat4 CPUParticles3D::particle_transform(const Particle& particle,
                                             const Transform3D& emitter) const {
    const float life = lifetime > 0.0f ? std::clamp(particle.age / lifetime, 0.0f, 1.0f) : 1.0f;
    // A birth scale of 2 with scale_at_end 0 is down to 1 at half life.
    const float scale = particle.scale * (1.0f + (scale_at_end - 1.0f) * life);
    Transform3D local{glm::mat3(scale), particle.position};
    if (local_coords) local = emitter * local;
    return local.to_mat4();
}
