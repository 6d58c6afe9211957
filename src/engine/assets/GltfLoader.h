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
// is used; a file that fails is reported once on stdout with its path and yields null,
// so callers fall back to their built-in shape.
class GltfLoader {
public:
    // An asset path (relative to AssetRoot) or an absolute path.
    static std::shared_ptr<ModelScene> load(std::string_view path);
    // As load, but a missing file is no failure: null, and nothing is reported.
    static std::shared_ptr<ModelScene> load_if_present(std::string_view path);
    // `name` names the model's root node; on failure `error` says why.
    static std::shared_ptr<ModelScene> load_from_memory(const std::vector<std::uint8_t>& bytes,
                                                        const std::string& name,
                                                        std::string& error);
};
