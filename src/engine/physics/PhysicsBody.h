#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Node3D.h"
#include "engine/core/Signal.h"
#include "engine/physics/CollisionShape.h"

class PhysicsWorld;
class btCollisionObject;
class btCollisionShape;
class btCompoundShape;
class btRigidBody;

// A body of the physics world, placed by its node's global transform. Static bodies
// and triggers follow the node when the game moves it; a rigid body moves the node.
//
// Enabling or disabling the body or one of its shapes, and changing its layer or
// mask, is a request: the world applies requests after the current step, in the order
// they were made (off-then-on within one step ends on). Outside a world they apply at
// once.
class PhysicsBody : public Node3D {
public:
    enum class Kind {
        STATIC,   // solid, never moved by the simulation
        RIGID,    // simulated
        TRIGGER,  // no contact response; reports bodies entering it
    };

    // A body on layer 1 that meets every layer, until the game says otherwise.
    static constexpr std::uint32_t DEFAULT_LAYER = 1u;
    static constexpr std::uint32_t ALL_LAYERS = 0xffffffffu;

    ~PhysicsBody() override;

    Kind kind() const { return _kind; }

    // --- Shapes, added while the world is being built. Returns the shape's index.
    int add_shape(const CollisionShape& shape);
    int shape_count() const { return static_cast<int>(_shapes.size()); }
    const CollisionShape& shape(int index) const { return _shapes[index].shape; }
    bool shape_enabled(int index) const { return _shapes[index].enabled; }
    void set_shape_enabled(int index, bool enabled);
    // Moves a shape within the body at once (a moving part such as a crusher's head).
    void set_shape_transform(int index, const Transform3D& local);
    // Scales one shape at once, not as a request: a trigger may shrink while it flies.
    void set_shape_scale(int index, const glm::vec3& scale);
    const glm::vec3& shape_scale(int index) const { return _shapes[index].scale; }

    // --- The whole body.
    bool collision_enabled() const { return _enabled; }
    void set_collision_enabled(bool enabled);
    std::uint32_t collision_layer() const { return _layer; }
    std::uint32_t collision_mask() const { return _mask; }
    void set_collision_layer(std::uint32_t layer);
    void set_collision_mask(std::uint32_t mask);

    // The game object this body stands for; the body's own node when none is set.
    void set_owner_node(Node* owner) { _owner = owner; }
    Node* owner_node() const { return _owner ? _owner : const_cast<PhysicsBody*>(this); }
    template <typename T>
    T* owner_as() const {
        return dynamic_cast<T*>(owner_node());
    }

    // Surface: combined with the other body's by multiplication.
    float friction() const { return _friction; }
    float bounce() const { return _bounce; }
    void set_friction(float friction);
    void set_bounce(float bounce);

    // Contacts on the top face of this body's boxes push along the box's up axis, so a
    // sphere rolling across the seam of two coplanar boxes does not catch on the edge.
    // For floors and joints; obstacles keep their true normals.
    bool flat_top() const { return _flat_top; }
    void set_flat_top(bool flat_top);

    // --- Contact monitoring: the set of bodies touching this one after each step, at
    // most `max_reported` of them, and a report when one starts touching.
    void set_contact_monitor(bool enabled, int max_reported);
    bool contact_monitor() const { return _max_reported > 0; }
    std::span<PhysicsBody* const> bodies_in_contact() const {
        return {_contacts.data(), _contact_count};
    }
    bool is_touching(const PhysicsBody& other) const;
    // Emitted after the step in which `other` starts touching this body.
    Signal<PhysicsBody&> body_entered;

    PhysicsWorld* world() const { return _world; }

protected:
    PhysicsBody(Kind kind, std::string name);

    void _enter_tree() override;
    void _exit_tree() override;

    // A rigid body's Bullet object, created by the world; null outside it.
    btCollisionObject* collision_object() const { return _object.get(); }
    // Creates the Bullet object (the world adds it). Subclasses make rigid bodies.
    virtual std::unique_ptr<btCollisionObject> _create_object(btCollisionShape* shape);
    // Just before the world adds the object to Bullet.
    virtual void _before_add() {}
    // Just before the world takes the object out of Bullet.
    virtual void _before_remove() {}
    // Takes the object out of Bullet and puts it back in its current state.
    void _refresh_in_world();

private:
    friend class PhysicsWorld;

    struct ShapeSlot {
        CollisionShape shape;
        bool enabled = true;
        glm::vec3 scale{1.0f};
        std::unique_ptr<btCollisionShape> bullet;
        // Static bodies and triggers: the shape's own Bullet object.
        std::unique_ptr<btCollisionObject> object;
        bool in_bullet = false;
    };

    void _build_bullet_shapes();
    void _rebuild_compound();
    void _apply_material_flags();
    void _prepare_object(btCollisionObject& object);
    void _place_shape_object(ShapeSlot& slot) const;
    void _refresh_aabbs();
    btRigidBody* _rigid_object() const;
    btCollisionShape* _root_shape() const;
    bool _any_shape_enabled() const;
    // In Bullet's world only while enabled with at least one enabled shape.
    bool _wants_bullet() const { return _enabled && _any_shape_enabled(); }

    Kind _kind;
    std::vector<ShapeSlot> _shapes;
    // Rigid bodies: one Bullet object, over a compound shape when there are several
    // shapes or one off-centre.
    std::unique_ptr<btCompoundShape> _compound;
    std::unique_ptr<btCollisionObject> _object;
    PhysicsWorld* _world = nullptr;
    Transform3D _synced;      // the global transform last given to or taken from Bullet
    bool _in_bullet = false;  // any of its objects is in Bullet's world
    bool _dirty = false;      // has changes waiting to reach Bullet

    Node* _owner = nullptr;
    bool _enabled = true;
    std::uint32_t _layer = DEFAULT_LAYER;
    std::uint32_t _mask = ALL_LAYERS;
    float _friction = 1.0f;
    float _bounce = 0.0f;
    bool _flat_top = false;

    int _max_reported = 0;
    std::vector<PhysicsBody*> _contacts;  // capacity _max_reported, first _contact_count used
    std::size_t _contact_count = 0;
    std::vector<PhysicsBody*> _previous_contacts;
    std::size_t _previous_count = 0;
};
