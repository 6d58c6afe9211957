#pragma once

#include <cstdint>

#include "app/Runtime.h"
#include "support/TempDir.h"

// A headless scene as the binary runs it: the program's Runtime on the simulated
// clock, with the real physics world, the six services with their data under a fresh
// temporary XDG_DATA_HOME, and generators seeded as with --seed. One line in a test:
//
//     HeadlessScene scene;
//     auto& ball = scene.root().create_child<RigidBody3D>("Ball");
//     scene.run_ticks(60);
class HeadlessScene {
public:
    // Seeds every clock-seeded generator, so a test repeats.
    static constexpr std::uint64_t SEED = 20260101;

    explicit HeadlessScene(bool with_services = true);
    // Other runtime options, such as a backend on loopback; no window. The seed is
    // SEED unless they give one.
    explicit HeadlessScene(RuntimeOptions options);
    HeadlessScene(const HeadlessScene&) = delete;
    HeadlessScene& operator=(const HeadlessScene&) = delete;

    Node& root() { return tree.root(); }

    // One loop iteration of the headless binary: one tick and one frame, every clock
    // advanced by one tick.
    void run_frame() { runtime.run_iteration(); }
    void run_ticks(int count);
    // Iterations until `done` returns true or `limit` runs out; true when done.
    template <typename Done>
    bool run_until(Done done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            run_frame();
        }
        return done();
    }

    TempDir data_home;

private:
    ScopedEnv _xdg_data_home;

public:
    Runtime runtime;
    Clock& clock = runtime.clock();
    SceneTree& tree = runtime.tree();
    PhysicsWorld& physics = runtime.physics();
};
