/*
 * Holds a body's shapes and settings and turns them into the Bullet objects that PhysicsWorld
 * simulates. Static bodies and triggers get one object per shape; a rigid body gets a single
 * object over its lone shape or a compound. Entering the tree hands the body to the world, whose
 * _reinsert builds the shapes first, then creates, prepares and places the objects. Inside a
 * world, changes of enabling, layer and mask are queued, while surface, shape transform and scale
 * changes act at once.
 */
#include "engine/physics/PhysicsBody.h"

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/core/SceneTree.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"

namespace {
bool is_identity(const Transform3D& t) {
    return t == Transform3D{};
}

// Bullet takes half extents where CollisionShape holds full sizes: a box of 2 x 4 x 6 becomes (1,
// 2, 3), and a cylinder of radius 1 and height 4 becomes (1, 2, 1).
std::unique_ptr<btCollisionShape> make_bullet_shape(const CollisionShape& shape) {
    switch (shape.type) {
        case CollisionShape::Type::BOX:
            return std::make_unique<btBoxShape>(bullet_math::to_bt(shape.size * 0.5f));
        case CollisionShape::Type::SPHERE:
            return std::make_unique<btSphereShape>(shape.size.x);
        case CollisionShape::Type::CYLINDER:
            return std::make_unique<btCylinderShape>(
                btVector3(shape.size.x, shape.size.y * 0.5f, shape.size.x));
    }
    return std::make_unique<btSphereShape>(0.5f);
}
}  // namespace

PhysicsBody::PhysicsBody(Kind kind, std::string name) : Node3D(std::move(name)), _kind(kind) {}

PhysicsBody::~PhysicsBody() {
    if (_world) _world->_remove_body(*this);
}

int PhysicsBody::add_shape(const CollisionShape& shape) {
    // Growing the vector moves the slots but not the Bullet shapes and objects they own, so
    // pointers held by Bullet stay valid.
    _shapes.push_back({shape, true, glm::vec3(1.0f), nullptr, nullptr, false});
    if (_world) _world->_reinsert(*this);
    return static_cast<int>(_shapes.size()) - 1;
}

void PhysicsBody::set_shape_enabled(int index, bool enabled) {
    // Checked here because the world later applies the queued index without checking it.
    if (index < 0 || index >= shape_count()) return;
    if (_world) {
        _world->_queue({this, PhysicsWorld::ChangeType::SHAPE_ENABLED, index, enabled ? 1u : 0u});
        return;
    }
    _shapes[index].enabled = enabled;
}

void PhysicsBody::set_shape_transform(int index, const Transform3D& local) {
    if (index < 0 || index >= shape_count()) return;
    ShapeSlot& slot = _shapes[index];
    if (slot.shape.local == local) return;
    slot.shape.local = local;
    if (slot.object) {
        _place_shape_object(slot);
        // A disabled shape still has its object, which is moved too, but only one that is in
        // Bullet's world has bounds there to refresh.
        if (slot.in_bullet) _world->_world->updateSingleAabb(slot.object.get());
        return;
    }
    if (!_compound) {
        // A lone shape at the origin has no compound to move it in.
        if (_object) _refresh_in_world();
        return;
    }
    // The stored transform is enough for a disabled shape: _rebuild_compound reads it when the
    // shape is enabled again.
    if (!slot.enabled) return;
    // The compound holds enabled shapes only, so the child index is the number of enabled slots
    // before this one: with slots on, off, on, index 2 is child 1.
    int child = 0;
    for (int i = 0; i < index; ++i)
        child += _shapes[i].enabled ? 1 : 0;
    if (child >= _compound->getNumChildShapes()) return;
    _compound->updateChildTransform(child, bullet_math::to_bt(local), true);
    _refresh_aabbs();
}

void PhysicsBody::set_shape_scale(int index, const glm::vec3& scale) {
    if (index < 0 || index >= shape_count()) return;
    ShapeSlot& slot = _shapes[index];
    if (slot.scale == scale) return;
    slot.scale = scale;
    // Without a Bullet shape yet, the stored scale waits for _build_bullet_shapes to apply it.
    if (!slot.bullet) return;
    slot.bullet->setLocalScaling(bullet_math::to_bt(scale));
    // The compound caches its bounds and does not notice that a child was resized.
    if (_compound) _compound->recalculateLocalAabb();
    _refresh_aabbs();
}

// The world does not refresh the bounds of static bodies on every step, so a change of size must
// do it here or the broadphase keeps testing the old extent.
void PhysicsBody::_refresh_aabbs() {
    if (!_world || !_in_bullet) return;
    if (_object) _world->_world->updateSingleAabb(_object.get());
    for (ShapeSlot& slot : _shapes) {
        if (slot.in_bullet) _world->_world->updateSingleAabb(slot.object.get());
    }
}

void PhysicsBody::set_collision_enabled(bool enabled) {
    if (_world) {
        _world->_queue({this, PhysicsWorld::ChangeType::BODY_ENABLED, -1, enabled ? 1u : 0u});
        return;
    }
    _enabled = enabled;
}

void PhysicsBody::set_collision_layer(std::uint32_t layer) {
    if (_world) {
        _world->_queue({this, PhysicsWorld::ChangeType::LAYER, -1, layer});
        return;
    }
    _layer = layer;
}

void PhysicsBody::set_collision_mask(std::uint32_t mask) {
    if (_world) {
        _world->_queue({this, PhysicsWorld::ChangeType::MASK, -1, mask});
        return;
    }
    _mask = mask;
}

void PhysicsBody::set_friction(float friction) {
    _friction = friction;
    if (_object) _object->setFriction(friction);
    for (ShapeSlot& slot : _shapes) {
        if (slot.object) slot.object->setFriction(friction);
    }
}

void PhysicsBody::set_bounce(float bounce) {
    _bounce = bounce;
    if (_object) _object->setRestitution(bounce);
    for (ShapeSlot& slot : _shapes) {
        if (slot.object) slot.object->setRestitution(bounce);
    }
}

void PhysicsBody::set_flat_top(bool flat_top) {
    _flat_top = flat_top;
    _apply_material_flags();
}

// Bullet calls the contact-added callback only for pairs in which an object carries this flag, so
// it is what lets the world flatten contacts on this body.
void PhysicsBody::_apply_material_flags() {
    const int flag = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    const auto apply = [&](btCollisionObject& object) {
        const int flags = object.getCollisionFlags();
        object.setCollisionFlags(_flat_top ? flags | flag : flags & ~flag);
    };
    if (_object) apply(*_object);
    for (ShapeSlot& slot : _shapes) {
        if (slot.object) apply(*slot.object);
    }
}

// The object must already be stored in _object or its slot, since _apply_material_flags reaches it
// only through those. The user pointer is how the world gets from a Bullet contact back to the
// body.
void PhysicsBody::_prepare_object(btCollisionObject& object) {
    object.setUserPointer(this);
    object.setFriction(_friction);
    object.setRestitution(_bounce);
    _apply_material_flags();
}

void PhysicsBody::_place_shape_object(ShapeSlot& slot) const {
    // Uses the transform last exchanged with Bullet, not the node's current one; if the node has
    // moved since, _push_transforms places the shape again before the next step.
    const btTransform transform = bullet_math::to_bt(_synced * slot.shape.local);
    slot.object->setWorldTransform(transform);
    slot.object->setInterpolationWorldTransform(transform);
}

btRigidBody* PhysicsBody::_rigid_object() const {
    return _object ? btRigidBody::upcast(_object.get()) : nullptr;
}

void PhysicsBody::set_contact_monitor(bool enabled, int max_reported) {
    // Zero means monitoring is off, so an enabled monitor keeps room for at least one body.
    _max_reported = enabled ? std::max(max_reported, 1) : 0;
    _contacts.assign(static_cast<std::size_t>(_max_reported), nullptr);
    // Both lists have the same size because the world swaps them each step. Clearing them means
    // bodies that are still touching count as new contacts.
    _previous_contacts.assign(static_cast<std::size_t>(_max_reported), nullptr);
    _contact_count = 0;
    _previous_count = 0;
    if (_world) _world->_reinsert(*this);
}

bool PhysicsBody::is_touching(const PhysicsBody& other) const {
    const auto contacts = bodies_in_contact();
    return std::find(contacts.begin(), contacts.end(), &other) != contacts.end();
}

void PhysicsBody::_refresh_in_world() {
    if (_world) _world->_reinsert(*this);
}

void PhysicsBody::_enter_tree() {
    if (PhysicsWorld* world = tree()->physics_world()) world->_add_body(*this);
}

void PhysicsBody::_exit_tree() {
    // The world may have been destroyed first; it clears _world in each body it lets go.
    if (_world) _world->_remove_body(*this);
}

std::unique_ptr<btCollisionObject> PhysicsBody::_create_object(btCollisionShape* shape) {
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(shape);
    if (_kind == Kind::TRIGGER) {
        // Kinematic, so that it pairs with static bodies too; never asleep.
        object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                  btCollisionObject::CF_KINEMATIC_OBJECT);
        object->setActivationState(DISABLE_DEACTIVATION);
    } else {
        object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        // Static bodies never wake: two of them never make a pair worth testing.
        object->setActivationState(ISLAND_SLEEPING);
    }
    return object;
}

void PhysicsBody::_build_bullet_shapes() {
    for (ShapeSlot& slot : _shapes) {
        // Shapes already built are kept, so a rigid body's root pointer can stay the same and its
        // object be reused.
        if (slot.bullet) continue;
        slot.bullet = make_bullet_shape(slot.shape);
        slot.bullet->setLocalScaling(bullet_math::to_bt(slot.scale));
    }
    // A lone shape at the origin can be the root itself; several shapes, or one with an offset,
    // need a compound to carry their local transforms.
    const bool single = _shapes.size() == 1 && is_identity(_shapes[0].shape.local);
    if (_kind != Kind::RIGID || single) {
        _compound.reset();
        return;
    }
    if (!_compound) {
        // No inner tree: its nodes would be allocated on every change of shapes.
        _compound = std::make_unique<btCompoundShape>(false, static_cast<int>(_shapes.size()));
    }
    _rebuild_compound();
}

void PhysicsBody::_rebuild_compound() {
    if (!_compound) return;
    // Removing from the end avoids reordering the remaining children. Adding them back in slot
    // order keeps the child index that set_shape_transform counts out.
    while (_compound->getNumChildShapes() > 0) {
        _compound->removeChildShapeByIndex(_compound->getNumChildShapes() - 1);
    }
    for (ShapeSlot& slot : _shapes) {
        if (slot.enabled)
            _compound->addChildShape(bullet_math::to_bt(slot.shape.local), slot.bullet.get());
    }
}

// _reinsert compares this with the shape the rigid object uses and makes a new object when they
// differ, as when a compound replaces a lone shape.
btCollisionShape* PhysicsBody::_root_shape() const {
    if (_compound) return _compound.get();
    return _shapes.empty() ? nullptr : _shapes[0].bullet.get();
}

bool PhysicsBody::_any_shape_enabled() const {
    return std::any_of(_shapes.begin(), _shapes.end(),
                       [](const ShapeSlot& s) { return s.enabled; });
}
