#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ModelScene;

// Loads binary glTF 2.0 models into ModelScenes: meshes with standard materials (base
// colour factor and texture, metallic, roughness, emission factor and texture) under
// nodes that keep their local transforms. Everything in the file is checked before it
// is used, and a model is held to limits far above any model of this game, so that no
// file can crash the game or exhaust its memory; a file that fails is reported once
// on stdout with its path and the reason, and yields null, so callers fall back to
// their built-in shape.
class GltfLoader {
public:
    static constexpr std::size_t MAX_FILE_BYTES = 32u << 20;
    static constexpr int MAX_NODE_DEPTH = 128;
    // Summed over every triangle primitive of the model.
    static constexpr std::size_t MAX_VERTICES = 1u << 20;
    static constexpr std::size_t MAX_TRIANGLES = 1u << 20;
    // Summed over its textures: two of 2048 × 2048.
    static constexpr std::size_t MAX_IMAGE_PIXELS = 8u << 20;

    // An asset path (relative to AssetRoot) or an absolute path.
    static std::shared_ptr<ModelScene> load(std::string_view path);
    // As load, but a missing file is no failure: null, and nothing is reported.
    static std::shared_ptr<ModelScene> load_if_present(std::string_view path);
    // `name` names the model's root node; on failure `error` says why.
    static std::shared_ptr<ModelScene> load_from_memory(const std::vector<std::uint8_t>& bytes,
                                                        const std::string& name,
                                                        std::string& error);
};
