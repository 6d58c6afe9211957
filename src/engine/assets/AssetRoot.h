#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The game's read-only resource root. Asset paths such as
// "assets/models/obstacle_beam.glb" are relative to it. The program finds it at start
// (locate); until then, and in tests, it is the source tree; tests point it elsewhere
// with ScopedAssetRoot.
class AssetRoot {
public:
    // Where to look for the root, in order; the first that applies wins.
    struct Search {
        // The value of <APP>_DATA_DIR: taken as it is when set and not empty.
        std::optional<std::string> data_dir_variable;
        // The folder of the running program: <it>/../share/<app> when that is a folder.
        std::filesystem::path executable_folder;
        // The build folder the program was built in and the source tree it was built
        // from: the source tree serves a program that still runs from that build.
        std::filesystem::path build_folder;
        std::filesystem::path source_folder;
    };

    // The search as the running program sees it: ZARVEL_DATA_DIR for "zarvel", the
    // program's own folder, and the folders compiled in.
    static Search search_for(std::string_view app_name);
    // The root the search finds, absolute; empty when nothing applies.
    static std::filesystem::path locate(const Search& search, std::string_view app_name);

    static const std::filesystem::path& path();
    static void set_path(std::filesystem::path root);

    // The absolute path of an asset path; an absolute path is kept as it is.
    static std::filesystem::path resolve(std::string_view asset_path);
    // Whether the asset exists as a regular file.
    static bool exists(std::string_view asset_path);

    // Where the program writes the files it makes of its own accord (the scripted
    // modes' screenshots): the root when a file can be created in it, else the user's
    // data folder for the app (created when missing). Empty when neither can be written.
    static std::filesystem::path output_folder(std::string_view app_name);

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
