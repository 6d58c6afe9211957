#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The game's read-only resource root. Asset paths such as
// "assets/models/obstacle_beam.glb" are relative to it. The build compiles the source
// root in as the default; tests point it elsewhere with ScopedAssetRoot.
class AssetRoot {
public:
    static const std::filesystem::path& path();
    static void set_path(std::filesystem::path root);

    // The absolute path of an asset path; an absolute path is kept as it is.
    static std::filesystem::path resolve(std::string_view asset_path);
    // Whether the asset exists as a regular file.
    static bool exists(std::string_view asset_path);

private:
    static std::filesystem::path _root;
};

// Points the asset root elsewhere for the life of the object.
class ScopedAssetRoot {
public:
    explicit ScopedAssetRoot(std::filesystem::path root) : _old(AssetRoot::path()) {
        AssetRoot::set_path(std::move(root));
    }
    ~ScopedAssetRoot() { AssetRoot::set_path(_old); }
    ScopedAssetRoot(const ScopedAssetRoot&) = delete;
    ScopedAssetRoot& operator=(const ScopedAssetRoot&) = delete;

private:
    std::filesystem::path _old;
};
