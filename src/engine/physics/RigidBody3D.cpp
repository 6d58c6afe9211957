/*
 * Keeps a simulated body's settings in plain fields and mirrors them into a Bullet rigid body
 * while one exists. Setters store the value first, so a setting made without a body is not lost:
 * _before_add later writes the fields into the new object. Velocities also flow back, since the
 * simulation changes them: _before_remove saves the live ones. Forces gather separately and
 * _push_force hands them over once per step.
 */
#include "engine/physics/RigidBody3D.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <btBulletCollisionCommon.h>

#include "engine/physics/BulletMath.h"

using bullet_math::to_bt;
using bullet_math::to_glm;

RigidBody3D::RigidBody3D(std::string name) : PhysicsBody(Kind::RIGID, std::move(name)) {}

RigidBody3D::~RigidBody3D() = default;

// Null while there is no collision object, so callers that can run outside a world must test the
// result.
btRigidBody* RigidBody3D::_body() const {
    btCollisionObject* object = collision_object();
    return object ? btRigidBody::upcast(object) : nullptr;
}

std::unique_ptr<btCollisionObject> RigidBody3D::_create_object(btCollisionShape* shape) {
    // Without a motion state the transform lives in the body itself. The inertia stays zero here
    // until _apply_mass computes it from the shape.
    btRigidBody::btRigidBodyConstructionInfo info(_mass, nullptr, shape);
    return std::make_unique<btRigidBody>(info);
}

// Needs the collision object to exist already, as the result of _body() is used unchecked.
void RigidBody3D::_before_add() {
    _apply_settings();
    _apply_mass();
    btRigidBody* body = _body();
    body->setLinearVelocity(to_bt(_linear_velocity));
    body->setAngularVelocity(to_bt(_angular_velocity));
}

// Must run while the Bullet object still exists: the getters read it, and the fields hold only
// what was last set, not what the simulation made of it.
void RigidBody3D::_before_remove() {
    _linear_velocity = linear_velocity();
    _angular_velocity = angular_velocity();
}

void RigidBody3D::_apply_settings() {
    btRigidBody* body = _body();
    if (!body) return;
    // Setting a velocity or applying a central force does not wake a sleeping Bullet body, so
    // sleep is ruled out.
    body->setActivationState(DISABLE_DEACTIVATION);
    body->setDamping(_linear_damping, _angular_damping);
    body->setAngularFactor(to_bt(_angular_factor));
    btScalar radius = 0.5f;
    btVector3 centre;
    body->getCollisionShape()->getBoundingSphere(centre, radius);
    // A sweep thinner than the body: it catches walls that a fast step would skip,
    // and never the floor the body rolls on.
    body->setCcdMotionThreshold(_ccd ? radius * 0.5f : 0.0f);
    // With a bounding radius of 0.5, sweeping starts when a step moves the body more than 0.25 and
    // uses a sphere of 0.4. A threshold of 0 turns it off.
    body->setCcdSweptSphereRadius(_ccd ? radius * 0.8f : 0.0f);
}

void RigidBody3D::_apply_mass() {
    btRigidBody* body = _body();
    if (!body) return;
    int flags = body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (_frozen) {
        body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body->setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
        body->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
        body->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    } else {
        // Flags go before the mass: they may still hold the static flag that a zero mass set, and
        // setMassProps clears it for a positive mass.
        body->setCollisionFlags(flags);
        btVector3 inertia(0.0f, 0.0f, 0.0f);
        body->getCollisionShape()->calculateLocalInertia(_mass, inertia);
        body->setMassProps(_mass, inertia);
    }
    // The world-space tensor is derived from the local inertia just set, so it would otherwise be
    // stale.
    body->updateInertiaTensor();
    body->activate(true);
}

void RigidBody3D::set_mass(float mass) {
    // Zero, negative and NaN masses become 1, because Bullet treats mass 0 as immovable.
    _mass = mass > 0.0f ? mass : 1.0f;
    _refresh_in_world();
}

void RigidBody3D::set_damping(float linear, float angular) {
    _linear_damping = linear;
    _angular_damping = angular;
    _apply_settings();
}

void RigidBody3D::set_angular_factor(const glm::vec3& factor) {
    _angular_factor = factor;
    _apply_settings();
}

void RigidBody3D::set_ccd_enabled(bool enabled) {
    _ccd = enabled;
    _apply_settings();
}

void RigidBody3D::set_frozen(bool frozen) {
    if (_frozen == frozen) return;
    _frozen = frozen;
    if (frozen) {
        _linear_velocity = glm::vec3(0.0f);
        _angular_velocity = glm::vec3(0.0f);
    }
    // Bullet sorts bodies into simulated and not when they are added.
    _refresh_in_world();
}

glm::vec3 RigidBody3D::linear_velocity() const {
    if (const btRigidBody* body = _body()) return to_glm(body->getLinearVelocity());
    return _linear_velocity;
}

void RigidBody3D::set_linear_velocity(const glm::vec3& velocity) {
    _linear_velocity = velocity;
    if (btRigidBody* body = _body()) body->setLinearVelocity(to_bt(velocity));
}

glm::vec3 RigidBody3D::angular_velocity() const {
    if (const btRigidBody* body = _body()) return to_glm(body->getAngularVelocity());
    return _angular_velocity;
}

void RigidBody3D::set_angular_velocity(const glm::vec3& velocity) {
    _angular_velocity = velocity;
    if (btRigidBody* body = _body()) body->setAngularVelocity(to_bt(velocity));
}

// Pending force is cleared even when it cannot be applied, so pushes on a frozen body do not pile
// up and fire on release. Two calls of 3 and 4 along one axis act as a single 7.
void RigidBody3D::_push_force() {
    btRigidBody* body = _body();
    if (_frozen || !body) {
        _applied_force = glm::vec3(0.0f);
    } else {
        body->applyCentralForce(to_bt(_pending_force));
        _applied_force = _pending_force;
    }
    _pending_force = glm::vec3(0.0f);
}
