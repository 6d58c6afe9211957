#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

class PhysicsBody;
class SceneTree;
class btBroadphaseInterface;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btConstraintSolver;
class btDiscreteDynamicsWorld;

// The one Bullet world. Each step: push the transforms that the game changed into
// Bullet, run one fixed substep, copy simulated bodies back to their nodes, report
// the contacts that began, then apply the queued collision changes in request order.
class PhysicsWorld {
public:
    static constexpr float DEFAULT_GRAVITY = 9.8f;
    // A manifold point at most this far apart counts as touching.
    static constexpr float TOUCH_DISTANCE = 0.01f;

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Makes this the tree's world: its bodies join it and each tick steps it.
    void attach(SceneTree& tree);
    void detach(SceneTree& tree);

    void set_gravity(const glm::vec3& gravity);
    glm::vec3 gravity() const;

    // One fixed step of `delta` seconds, as the tree calls it each tick.
    void step(double delta);
    bool stepping() const { return _stepping; }
    std::uint64_t steps_run() const { return _steps_run; }

    std::size_t body_count() const { return _bodies.size(); }
    std::size_t pending_changes() const { return _changes.size(); }

private:
    friend class PhysicsBody;

    enum class ChangeType { BODY_ENABLED, SHAPE_ENABLED, LAYER, MASK };
    struct Change {
        PhysicsBody* body;
        ChangeType type;
        int shape;
        std::uint32_t value;
    };

    void _add_body(PhysicsBody& body);
    void _remove_body(PhysicsBody& body);
    void _queue(const Change& change);
    void _apply(const Change& change);
    void _reinsert(PhysicsBody& body);
    void _take_out(PhysicsBody& body);
    static void _note_contact(PhysicsBody& monitor, PhysicsBody& other);

    void _push_transforms();
    void _pull_transforms();
    void _gather_contacts();
    void _dispatch_reports();
    void _apply_changes();

    std::unique_ptr<btCollisionConfiguration> _configuration;
    std::unique_ptr<btCollisionDispatcher> _dispatcher;
    std::unique_ptr<btBroadphaseInterface> _broadphase;
    std::unique_ptr<btConstraintSolver> _solver;
    std::unique_ptr<btDiscreteDynamicsWorld> _world;

    std::vector<PhysicsBody*> _bodies;
    std::vector<PhysicsBody*> _monitored;
    std::vector<Change> _changes;
    std::vector<Change> _changes_running;
    struct Report {
        PhysicsBody* monitor;
        PhysicsBody* other;
    };
    std::vector<Report> _reports;
    bool _stepping = false;
    std::uint64_t _steps_run = 0;
    SceneTree* _tree = nullptr;
};
