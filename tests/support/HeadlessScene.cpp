#include "support/HeadlessScene.h"

#include "engine/core/Random.h"

HeadlessScene::HeadlessScene(bool with_services)
    : _xdg_data_home("XDG_DATA_HOME", data_home.path().string()) {
    // As `--seed` does: every clock-seeded generator repeats from run to run.
    Random::set_seed_override(SEED);
    physics.attach(tree);
    if (with_services) _services = std::make_unique<Services>(ServiceContext{tree, true});
}

HeadlessScene::~HeadlessScene() {
    // The scene leaves while the services and the physics world still exist, as it
    // does in the binary.
    Node& root = tree.root();
    while (root.child_count() > 0)
        root.remove_child(*root.child(root.child_count() - 1));
    tree.flush_deleted();
    _services.reset();
    physics.detach(tree);
}

void HeadlessScene::run_frame() {
    clock.advance(SceneTree::TICK_SECONDS);
    tree.tick();
    tree.process_frame(SceneTree::TICK_SECONDS);
    tree.notify_frame_drawn();
    tree.flush_deleted();
}

void HeadlessScene::run_ticks(int count) {
    for (int i = 0; i < count; ++i)
        run_frame();
}
