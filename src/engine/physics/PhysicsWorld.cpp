#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/BroadphaseCollision/btAxisSweep3.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>

#include "engine/core/SceneTree.h"
#include "engine/physics/BulletAllocator.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/RigidBody3D.h"

namespace {

// Bodies far out are clamped to these bounds by the broadphase, which stays correct,
// only slower; an endless track reaches them after hours of play. Its ray-test
// accelerator is off: a dynamic tree whose nodes are allocated as bodies come and go.
constexpr float WORLD_BOUND = 1.0e6f;
constexpr unsigned short MAX_BROADPHASE_HANDLES = 8192;

// Manifolds come from Bullet's pool; the list of them is a plain array that grows as
// contacts reach a new high. Reserving it keeps a step from allocating.
class ReservingDispatcher : public btCollisionDispatcher {
public:
    ReservingDispatcher(btCollisionConfiguration* configuration, int manifolds)
        : btCollisionDispatcher(configuration) {
        m_manifoldsPtr.reserve(manifolds);
    }
};
constexpr int RESERVED_MANIFOLDS = 1024;

PhysicsBody* body_of(const btCollisionObject* object) {
    return static_cast<PhysicsBody*>(object->getUserPointer());
}

// Layers and masks as Bullet has them (each side's group in the other's mask), and
// never two static bodies: floors overlap their neighbours and would pair forever.
// A trigger detects what its own mask names, whatever the other side's mask says, so a
// trigger on no layer can still see every body.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        const auto* object_a = static_cast<const btCollisionObject*>(a->m_clientObject);
        const auto* object_b = static_cast<const btCollisionObject*>(b->m_clientObject);
        const bool trigger_a = !object_a->hasContactResponse();
        const bool trigger_b = !object_b->hasContactResponse();
        if (trigger_a || trigger_b) {
            return (trigger_a && (a->m_collisionFilterMask & b->m_collisionFilterGroup) != 0) ||
                   (trigger_b && (b->m_collisionFilterMask & a->m_collisionFilterGroup) != 0);
        }
        if ((a->m_collisionFilterGroup & b->m_collisionFilterMask) == 0) return false;
        if ((b->m_collisionFilterGroup & a->m_collisionFilterMask) == 0) return false;
        return !(object_a->isStaticObject() && object_b->isStaticObject());
    }
};
PairFilter pair_filter;

// Rolling across the seam of two coplanar boxes, a sphere meets the edge of the next
// box a hair below the top face, and the edge's slanted normal throws it upward. For
// a contact on the top face of a flat-top box, with the sphere's centre over the box
// across its width, the contact becomes one with the face itself: normal along the
// box's up axis, distance the centre's height over the face minus the radius.
void flatten_top_contact(btManifoldPoint& point, const btCollisionObjectWrapper* box,
                         const btCollisionObjectWrapper* sphere, bool box_is_a) {
    const PhysicsBody* body = body_of(box->getCollisionObject());
    if (!body || !body->flat_top()) return;
    if (box->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) return;
    if (sphere->getCollisionShape()->getShapeType() != SPHERE_SHAPE_PROXYTYPE) return;

    const btTransform& box_transform = box->getWorldTransform();
    const btVector3 half =
        static_cast<const btBoxShape*>(box->getCollisionShape())->getHalfExtentsWithMargin();
    const btVector3 centre = sphere->getWorldTransform().getOrigin();
    const btVector3 local_centre = box_transform.invXform(centre);
    const btVector3& on_box = box_is_a ? point.m_positionWorldOnA : point.m_positionWorldOnB;
    const btVector3 local_on_box = box_transform.invXform(on_box);
    constexpr btScalar FACE_TOLERANCE = 0.01f;
    if (std::abs(local_on_box.y() - half.y()) > FACE_TOLERANCE) return;
    if (local_centre.y() <= half.y() || std::abs(local_centre.x()) > half.x()) return;

    const btScalar radius =
        static_cast<const btSphereShape*>(sphere->getCollisionShape())->getRadius();
    const btVector3 up = box_transform.getBasis().getColumn(1);
    const btVector3 on_sphere = centre - up * radius;
    const btScalar distance = (on_sphere - on_box).dot(up);
    const btVector3 box_point = on_box;
    if (box_is_a) {
        point.m_normalWorldOnB = -up;
        point.m_positionWorldOnA = box_point;
        point.m_positionWorldOnB = on_sphere;
    } else {
        point.m_normalWorldOnB = up;
        point.m_positionWorldOnA = on_sphere;
        point.m_positionWorldOnB = box_point;
    }
    const btCollisionObjectWrapper* a = box_is_a ? box : sphere;
    const btCollisionObjectWrapper* b = box_is_a ? sphere : box;
    point.m_localPointA =
        a->getCollisionObject()->getWorldTransform().invXform(point.m_positionWorldOnA);
    point.m_localPointB =
        b->getCollisionObject()->getWorldTransform().invXform(point.m_positionWorldOnB);
    point.m_distance1 = distance;
}

bool on_contact_added(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                      const btCollisionObjectWrapper* b, int, int) {
    flatten_top_contact(point, a, b, true);
    flatten_top_contact(point, b, a, false);
    return true;
}

bool is_touching(const btPersistentManifold& manifold) {
    for (int i = 0; i < manifold.getNumContacts(); ++i) {
        if (manifold.getContactPoint(i).getDistance() <= PhysicsWorld::TOUCH_DISTANCE) return true;
    }
    return false;
}

}  // namespace

void PhysicsWorld::_note_contact(PhysicsBody& monitor, PhysicsBody& other) {
    if (monitor._contact_count >= monitor._contacts.size()) return;
    const auto begin = monitor._contacts.begin();
    const auto end = begin + static_cast<std::ptrdiff_t>(monitor._contact_count);
    if (std::find(begin, end, &other) != end) return;
    monitor._contacts[monitor._contact_count++] = &other;
}

PhysicsWorld::PhysicsWorld() {
    BulletAllocator::install();
    _configuration = std::make_unique<btDefaultCollisionConfiguration>();
    _dispatcher = std::make_unique<ReservingDispatcher>(_configuration.get(), RESERVED_MANIFOLDS);
    _broadphase = std::make_unique<bt32BitAxisSweep3>(
        btVector3(-WORLD_BOUND, -WORLD_BOUND, -WORLD_BOUND),
        btVector3(WORLD_BOUND, WORLD_BOUND, WORLD_BOUND), MAX_BROADPHASE_HANDLES, nullptr,
        /*disableRaycastAccelerator=*/true);
    _broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&pair_filter);
    _solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    _world = std::make_unique<btDiscreteDynamicsWorld>(_dispatcher.get(), _broadphase.get(),
                                                       _solver.get(), _configuration.get());
    _world->setGravity(btVector3(0.0f, -DEFAULT_GRAVITY, 0.0f));
    // Static bodies get their bounds refreshed when they move, not every step.
    _world->setForceUpdateAllAabbs(false);
    // Slots leave and rejoin the world as they are switched; reserve the world's own
    // list so that a new high of active bodies never grows it during a step.
    _world->getCollisionObjectArray().reserve(MAX_BROADPHASE_HANDLES);
    gContactAddedCallback = on_contact_added;
    _bodies.reserve(1024);
    _monitored.reserve(64);
    _changes.reserve(1024);
    _changes_running.reserve(1024);
    _reports.reserve(256);
}

PhysicsWorld::~PhysicsWorld() {
    if (_tree) detach(*_tree);
    while (!_bodies.empty())
        _remove_body(*_bodies.back());
}

void PhysicsWorld::attach(SceneTree& tree) {
    _tree = &tree;
    tree.set_physics_world(this);
    tree.set_physics_step([this](double delta) { step(delta); });
}

void PhysicsWorld::detach(SceneTree& tree) {
    if (tree.physics_world() != this) return;
    tree.set_physics_world(nullptr);
    tree.set_physics_step(nullptr);
    _tree = nullptr;
}

void PhysicsWorld::set_gravity(const glm::vec3& gravity) {
    _world->setGravity(bullet_math::to_bt(gravity));
}

glm::vec3 PhysicsWorld::gravity() const {
    return bullet_math::to_glm(_world->getGravity());
}

void PhysicsWorld::step(double delta) {
    _stepping = true;
    _push_transforms();
    const btScalar dt = static_cast<btScalar>(delta);
    _world->stepSimulation(dt, 1, dt);
    ++_steps_run;
    _pull_transforms();
    _gather_contacts();
    _dispatch_reports();
    _stepping = false;
    _apply_changes();
}

void PhysicsWorld::_add_body(PhysicsBody& body) {
    if (body._world) return;
    body._world = this;
    _bodies.push_back(&body);
    if (body.contact_monitor()) _monitored.push_back(&body);
    body._dirty = false;
    _reinsert(body);
}

void PhysicsWorld::_remove_body(PhysicsBody& body) {
    if (body._world != this) return;
    _take_out(body);
    body._object.reset();
    for (PhysicsBody::ShapeSlot& slot : body._shapes)
        slot.object.reset();
    body._world = nullptr;
    body._contact_count = 0;
    body._previous_count = 0;
    std::erase(_bodies, &body);
    std::erase(_monitored, &body);
    // No report, change or contact list may point at it any more.
    for (Report& report : _reports) {
        if (report.monitor == &body || report.other == &body) report = {nullptr, nullptr};
    }
    for (auto* list : {&_changes, &_changes_running}) {
        for (Change& change : *list) {
            if (change.body == &body) change.body = nullptr;
        }
    }
    for (PhysicsBody* monitor : _monitored) {
        for (auto* contacts : {&monitor->_contacts, &monitor->_previous_contacts}) {
            std::replace(contacts->begin(), contacts->end(), &body,
                         static_cast<PhysicsBody*>(nullptr));
        }
        const auto compact = [](std::vector<PhysicsBody*>& list, std::size_t& count) {
            const auto end = std::remove(
                list.begin(), list.begin() + static_cast<std::ptrdiff_t>(count), nullptr);
            count = static_cast<std::size_t>(end - list.begin());
        };
        compact(monitor->_contacts, monitor->_contact_count);
        compact(monitor->_previous_contacts, monitor->_previous_count);
    }
}

void PhysicsWorld::_queue(const Change& change) {
    _changes.push_back(change);
}

void PhysicsWorld::_apply(const Change& change) {
    PhysicsBody& body = *change.body;
    switch (change.type) {
        case ChangeType::BODY_ENABLED:
            body._enabled = change.value != 0;
            break;
        case ChangeType::SHAPE_ENABLED:
            body._shapes[change.shape].enabled = change.value != 0;
            break;
        case ChangeType::LAYER:
            body._layer = change.value;
            break;
        case ChangeType::MASK:
            body._mask = change.value;
            break;
    }
    body._dirty = true;
}

void PhysicsWorld::_apply_changes() {
    // Every request lands on the body's fields in order; then each changed body is
    // brought into Bullet once, in its final state.
    _changes_running.swap(_changes);
    for (const Change& change : _changes_running) {
        if (change.body) _apply(change);
    }
    for (const Change& change : _changes_running) {
        if (change.body && change.body->_dirty) _reinsert(*change.body);
    }
    _changes_running.clear();
}

void PhysicsWorld::_take_out(PhysicsBody& body) {
    if (!body._in_bullet) return;
    if (auto* rigid = body._rigid_object()) {
        body._before_remove();
        _world->removeRigidBody(rigid);
    }
    for (PhysicsBody::ShapeSlot& slot : body._shapes) {
        if (!slot.in_bullet) continue;
        _world->removeCollisionObject(slot.object.get());
        slot.in_bullet = false;
    }
    body._in_bullet = false;
}

void PhysicsWorld::_reinsert(PhysicsBody& body) {
    body._dirty = false;
    _take_out(body);
    if (body._shapes.empty()) return;
    body._build_bullet_shapes();
    body._synced = body.global_transform();
    const int group = static_cast<int>(body._layer);
    const int mask = static_cast<int>(body._mask);
    if (body.kind() != PhysicsBody::Kind::RIGID) {
        // One Bullet object per shape: a shape switches on and off by joining and
        // leaving the world, and no compound shape sits between the ball and a box.
        for (PhysicsBody::ShapeSlot& slot : body._shapes) {
            if (!slot.object) {
                slot.object = body._create_object(slot.bullet.get());
                body._prepare_object(*slot.object);
            }
            body._place_shape_object(slot);
            if (!body._enabled || !slot.enabled) continue;
            _world->addCollisionObject(slot.object.get(), group, mask);
            slot.in_bullet = true;
            body._in_bullet = true;
        }
        return;
    }
    if (!body._object || body._object->getCollisionShape() != body._root_shape()) {
        body._object = body._create_object(body._root_shape());
        body._prepare_object(*body._object);
    }
    const btTransform transform = bullet_math::to_bt(body._synced);
    body._object->setWorldTransform(transform);
    body._object->setInterpolationWorldTransform(transform);
    if (!body._wants_bullet()) return;
    body._before_add();
    _world->addRigidBody(body._rigid_object(), group, mask);
    body._in_bullet = true;
}

void PhysicsWorld::_push_transforms() {
    for (PhysicsBody* body : _bodies) {
        if (!body->_in_bullet) continue;
        if (body->kind() == PhysicsBody::Kind::RIGID)
            static_cast<RigidBody3D*>(body)->_push_force();
        const Transform3D global = body->global_transform();
        if (global == body->_synced) continue;
        body->_synced = global;
        if (btCollisionObject* object = body->_object.get()) {
            const btTransform transform = bullet_math::to_bt(global);
            object->setWorldTransform(transform);
            object->setInterpolationWorldTransform(transform);
            _world->updateSingleAabb(object);
            continue;
        }
        for (PhysicsBody::ShapeSlot& slot : body->_shapes) {
            body->_place_shape_object(slot);
            if (slot.in_bullet) _world->updateSingleAabb(slot.object.get());
        }
    }
}

void PhysicsWorld::_pull_transforms() {
    for (PhysicsBody* body : _bodies) {
        if (!body->_in_bullet || body->kind() != PhysicsBody::Kind::RIGID) continue;
        if (static_cast<RigidBody3D*>(body)->frozen()) continue;
        body->set_global_transform(bullet_math::to_glm(body->_object->getWorldTransform()));
        body->_synced = body->global_transform();
    }
}

void PhysicsWorld::_gather_contacts() {
    for (PhysicsBody* monitor : _monitored) {
        std::swap(monitor->_contacts, monitor->_previous_contacts);
        monitor->_previous_count = monitor->_contact_count;
        monitor->_contact_count = 0;
    }
    if (_monitored.empty()) return;
    const int manifolds = _dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold& manifold = *_dispatcher->getManifoldByIndexInternal(i);
        if (!is_touching(manifold)) continue;
        PhysicsBody* a = body_of(manifold.getBody0());
        PhysicsBody* b = body_of(manifold.getBody1());
        if (!a || !b) continue;
        if (a->contact_monitor()) _note_contact(*a, *b);
        if (b->contact_monitor()) _note_contact(*b, *a);
    }
    for (PhysicsBody* monitor : _monitored) {
        const auto previous_begin = monitor->_previous_contacts.begin();
        const auto previous_end =
            previous_begin + static_cast<std::ptrdiff_t>(monitor->_previous_count);
        for (std::size_t i = 0; i < monitor->_contact_count; ++i) {
            PhysicsBody* other = monitor->_contacts[i];
            if (std::find(previous_begin, previous_end, other) != previous_end) continue;
            if (_reports.size() < _reports.capacity()) _reports.push_back({monitor, other});
        }
    }
}

void PhysicsWorld::_dispatch_reports() {
    // By index: a handler may remove bodies, which blanks their reports.
    for (std::size_t i = 0; i < _reports.size(); ++i) {
        const Report report = _reports[i];
        if (report.monitor && report.other) report.monitor->body_entered.emit(*report.other);
    }
    _reports.clear();
}
