/*
 * Finds the folder the game's assets are read from and turns asset paths into file paths. At
 * start, search_for gathers the candidates from the environment, SDL and the compiled-in folders,
 * and locate picks one without touching the shared root. The caller hands the result to set_path,
 * and resolve, exists and output_folder work from that static root from then on.
 */
#include "engine/assets/AssetRoot.h"

#include <SDL_filesystem.h>
#include <SDL_stdinc.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>

#include "engine/platform/DataDir.h"

#ifndef ZARVEL_SOURCE_ROOT
#define ZARVEL_SOURCE_ROOT "."
#endif
#ifndef ZARVEL_BUILD_ROOT
// An empty build folder switches off the fallback to the source tree in locate.
#define ZARVEL_BUILD_ROOT ""
#endif

namespace fs = std::filesystem;

namespace {

bool is_folder(const fs::path& path) {
    std::error_code error;
    return !path.empty() && fs::is_directory(path, error);
}

// Whether `path` is `folder` or lies below it, after both are made canonical.
bool lies_within(const fs::path& path, const fs::path& folder) {
    std::error_code error;
    const fs::path inner = fs::weakly_canonical(path, error);
    if (error) return false;
    const fs::path outer = fs::weakly_canonical(folder, error);
    if (error) return false;
    // Paths are compared component by component, so /work/build-old/bin does not count as lying
    // within /work/build.
    const auto [stop, unused] =
        std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return stop == outer.end();
}

fs::path absolute_or_empty(const fs::path& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    // Normalising folds the ".." that locate adds: /opt/game/bin/../share/app becomes
    // /opt/game/share/app.
    return error ? fs::path() : absolute.lexically_normal();
}

// Creating a file is the only test that also holds for read-only mounts and for a
// process whose permission checks differ from its user's.
bool can_create_files_in(const fs::path& folder) {
    if (!is_folder(folder)) return false;
    std::string probe = (folder / ".write-probe-XXXXXX").string();
    // mkstemp writes the name it chose back into the probe string, which is the name unlink then
    // needs.
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

}  // namespace

fs::path AssetRoot::_root = ZARVEL_SOURCE_ROOT;

AssetRoot::Search AssetRoot::search_for(std::string_view app_name) {
    Search search;
    std::string variable(app_name);
    // toupper is undefined for negative values, hence the detour through unsigned char.
    std::transform(variable.begin(), variable.end(), variable.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    variable += "_DATA_DIR";
    if (const char* value = std::getenv(variable.c_str())) search.data_dir_variable = value;
    if (char* base = SDL_GetBasePath()) {
        search.executable_folder = base;
        SDL_free(base);
    }
    search.build_folder = ZARVEL_BUILD_ROOT;
    search.source_folder = ZARVEL_SOURCE_ROOT;
    return search;
}

fs::path AssetRoot::locate(const Search& search, std::string_view app_name) {
    if (search.data_dir_variable && !search.data_dir_variable->empty()) {
        // A set variable ends the search even when its folder does not exist; there is no
        // fall-through to the other places.
        return absolute_or_empty(*search.data_dir_variable);
    }
    if (!search.executable_folder.empty()) {
        const fs::path installed = search.executable_folder / ".." / "share" / app_name;
        if (is_folder(installed)) return absolute_or_empty(installed);
        if (!search.build_folder.empty() && is_folder(search.source_folder) &&
            lies_within(search.executable_folder, search.build_folder)) {
            return absolute_or_empty(search.source_folder);
        }
    }
    return {};
}

// The reference follows later calls of set_path, so whoever wants to restore the old root must
// copy it, as ScopedAssetRoot does.
const fs::path& AssetRoot::path() {
    return _root;
}

void AssetRoot::set_path(fs::path root) {
    _root = std::move(root);
}

fs::path AssetRoot::resolve(std::string_view asset_path) {
    const fs::path relative(asset_path);
    if (relative.is_absolute()) return relative;
    return _root / relative;
}

bool AssetRoot::exists(std::string_view asset_path) {
    if (asset_path.empty()) return false;
    std::error_code error;
    return fs::is_regular_file(resolve(asset_path), error);
}

fs::path AssetRoot::output_folder(std::string_view app_name) {
    if (can_create_files_in(_root)) return _root;
    return DataDir::ensure(app_name).value_or(fs::path());
}
