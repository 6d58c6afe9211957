// libFuzzer driver for the model loader, images included: any bytes must load or be
// refused, with a reason, without a crash, a leak, undefined behaviour or an
// allocation beyond the fuzzer's limit; and a model that loads indexes only inside
// its own vertices and holds whole textures.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/GltfLoader.h"
#include "engine/assets/ModelScene.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace {
void check_texture(const std::shared_ptr<Texture>& texture) {
    if (!texture) return;
    const auto pixels = static_cast<std::size_t>(texture->width()) * texture->height();
    if (texture->width() <= 0 || texture->rgba().size() != pixels * 4) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    std::string error;
    const auto scene = GltfLoader::load_from_memory(bytes, "Fuzzed", error);
    if (!scene) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    for (const ModelScene::Node& node : scene->nodes()) {
        if (!node.mesh) continue;
        for (const Mesh::Surface& surface : node.mesh->surfaces) {
            for (const std::uint32_t index : surface.indices) {
                if (index >= surface.vertices.size()) __builtin_trap();
            }
            check_texture(surface.material->albedo_texture);
            check_texture(surface.material->emission_texture);
        }
    }
    return 0;
}
