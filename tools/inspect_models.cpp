// Prints the node tree and the combined bounding box of the booster and guard-block
// models. Runs as its own main loop; builds no game scene.
//
//     inspect_models [--root DIR]    (DIR: the asset root, the source tree by default)
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/assets/AssetRoot.h"
#include "engine/assets/GltfLoader.h"
#include "engine/assets/ModelScene.h"
#include "engine/core/BasisParts.h"
#include "engine/core/Clock.h"
#include "engine/core/Node3D.h"
#include "engine/core/SceneTree.h"
#include "game/Obstacle.h"

namespace {

constexpr const char* MODELS[] = {"assets/models/Booster/Booster.glb",
                                  "assets/models/GuardBlock/GuardBlock.glb"};

// Shortest form up to four decimals: 1 → "1", 2.6 → "2.6"; no "-0".
std::string real(float value) {
    if (std::abs(value) < 0.00005f) return "0";
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", value);
    std::string result(text);
    while (result.back() == '0')
        result.pop_back();
    if (result.back() == '.') result.pop_back();
    return result;
}

std::string triple(const glm::vec3& v) {
    return "(" + real(v.x) + ", " + real(v.y) + ", " + real(v.z) + ")";
}

// Nodes that are not 3D print no line; their children still go one level deeper.
void print_tree(const Node& node, int depth) {
    if (const Node3D* spatial = node.as_node3d()) {
        const glm::mat3& b = spatial->basis();
        std::printf("%s%s T=%s R=%s S=%s\n", std::string(depth * 2, ' ').c_str(),
                    node.name().c_str(), triple(spatial->position()).c_str(),
                    triple(glm::degrees(basis::get_euler(b))).c_str(),
                    triple(basis::get_scale(b)).c_str());
    }
    for (std::size_t i = 0; i < node.child_count(); ++i)
        print_tree(*node.child(i), depth + 1);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--root") == 0) AssetRoot::set_path(argv[i + 1]);
    }
    Clock clock(Clock::Mode::SIMULATED);
    SceneTree tree(clock);
    for (const char* path : MODELS) {
        // A missing file is only the FAIL line; a broken one also gets the loader's reason.
        const auto scene = AssetRoot::exists(path) ? GltfLoader::load(path) : nullptr;
        if (!scene) {
            std::printf("FAIL load %s\n", path);
            continue;
        }
        Node3D& instance = tree.root().add_child(scene->instantiate());
        std::printf("=== %s ===\n", path);
        print_tree(instance, 0);
        const AABB box = Obstacle::_combined_aabb(instance, Transform3D{});
        std::printf("COMBINED AABB pos=%s size=%s\n\n", triple(box.position).c_str(),
                    triple(box.size).c_str());
        instance.queue_free();
        tree.flush_deleted();
    }
    std::fflush(stdout);
    return 0;
}
