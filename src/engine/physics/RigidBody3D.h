#pragma once

#include "engine/physics/PhysicsBody.h"

class btRigidBody;

// A simulated body. It never sleeps. Forces are applied at the centre of mass and
// last for the coming step only. A frozen body is held still and not simulated.
class RigidBody3D : public PhysicsBody {
public:
    explicit RigidBody3D(std::string name = "RigidBody3D");
    ~RigidBody3D() override;

    float mass() const { return _mass; }
    void set_mass(float mass);
    float linear_damping() const { return _linear_damping; }
    float angular_damping() const { return _angular_damping; }
    void set_damping(float linear, float angular);
    // Per world axis: 0 stops rotation about that axis whatever the contacts do.
    void set_angular_factor(const glm::vec3& factor);
    // Continuous collision detection against fast motion through thin bodies.
    void set_ccd_enabled(bool enabled);
    bool ccd_enabled() const { return _ccd; }

    bool frozen() const { return _frozen; }
    void set_frozen(bool frozen);

    glm::vec3 linear_velocity() const;
    void set_linear_velocity(const glm::vec3& velocity);
    glm::vec3 angular_velocity() const;
    void set_angular_velocity(const glm::vec3& velocity);

    void apply_central_force(const glm::vec3& force) { _pending_force += force; }
    // The force gathered for the coming step.
    const glm::vec3& pending_force() const { return _pending_force; }
    // The force that the last step applied (gravity not included).
    const glm::vec3& applied_force() const { return _applied_force; }

protected:
    std::unique_ptr<btCollisionObject> _create_object(btCollisionShape* shape) override;
    void _before_add() override;
    void _before_remove() override;

private:
    friend class PhysicsWorld;

    btRigidBody* _body() const;
    void _apply_mass();
    void _apply_settings();
    // Called by the world just before it steps.
    void _push_force();

    float _mass = 1.0f;
    float _linear_damping = 0.0f;
    float _angular_damping = 0.0f;
    glm::vec3 _angular_factor{1.0f};
    bool _ccd = false;
    bool _frozen = false;
    // Velocities kept while outside a world, so the node behaves the same there.
    glm::vec3 _linear_velocity{0.0f};
    glm::vec3 _angular_velocity{0.0f};
    glm::vec3 _pending_force{0.0f};
    glm::vec3 _applied_force{0.0f};
};
