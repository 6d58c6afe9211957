#include "engine/assets/AssetRoot.h"

#include <system_error>

#ifndef ZARVEL_SOURCE_ROOT
#define ZARVEL_SOURCE_ROOT "."
#endif

std::filesystem::path AssetRoot::_root = ZARVEL_SOURCE_ROOT;

const std::filesystem::path& AssetRoot::path() {
    return _root;
}

void AssetRoot::set_path(std::filesystem::path root) {
    _root = std::move(root);
}

std::filesystem::path AssetRoot::resolve(std::string_view asset_path) {
    const std::filesystem::path relative(asset_path);
    if (relative.is_absolute()) return relative;
    return _root / relative;
}

bool AssetRoot::exists(std::string_view asset_path) {
    if (asset_path.empty()) return false;
    std::error_code error;
    return std::filesystem::is_regular_file(resolve(asset_path), error);
}
