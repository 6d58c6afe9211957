/*
 * Sets up the temporary data folder, the seed and the runtime for a test scene.
 */
#include "support/HeadlessScene.h"

namespace {
RuntimeOptions with_seed(RuntimeOptions options) {
    if (!options.seed) options.seed = HeadlessScene::SEED;
    return options;
}
}  // namespace

HeadlessScene::HeadlessScene(bool with_services)
    : HeadlessScene(RuntimeOptions{.services = with_services}) {}

// Members are built in declaration order, so the variable is set before the runtime starts.
HeadlessScene::HeadlessScene(RuntimeOptions options)
    : _xdg_data_home("XDG_DATA_HOME", data_home.path().string()), runtime(with_seed(options)) {}

void HeadlessScene::run_ticks(int count) {
    for (int i = 0; i < count; ++i)
        run_frame();
}
