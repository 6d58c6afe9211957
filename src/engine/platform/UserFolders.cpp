/*
 * Resolves the pictures folder by asking the environment, then the desktop's settings file, then
 * falling back to a fixed name under the home folder. An empty path from a helper means no answer
 * and sends control on to the next source. No step checks that the folder exists.
 */
#include "engine/platform/UserFolders.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

namespace {

fs::path absolute_variable(const char* name) {
    const char* value = std::getenv(name);
    // An empty value fails the slash test too, so empty and relative values both count as unset.
    if (!value || value[0] != '/') return {};
    return value;
}

// One line of user-dirs.dirs: NAME="$HOME/Folder" or NAME="/absolute/folder".
std::optional<fs::path> user_dirs_value(std::string_view line, std::string_view name,
                                        const fs::path& home) {
    // Requiring =" right after the name rejects longer names that share the prefix.
    if (!line.starts_with(name) || line.substr(name.size(), 2) != "=\"") return std::nullopt;
    std::string_view value = line.substr(name.size() + 2);
    const std::size_t end = value.find('"');
    if (end == std::string_view::npos) return std::nullopt;
    value = value.substr(0, end);
    // With home /home/u, "$HOME/Pics" gives /home/u/Pics.
    if (value.starts_with("$HOME/")) return home / value.substr(6);
    if (value.starts_with('/')) return fs::path(value);
    return std::nullopt;
}

fs::path from_user_dirs(const fs::path& home) {
    fs::path config = absolute_variable("XDG_CONFIG_HOME");
    if (config.empty()) config = home / ".config";
    std::ifstream file(config / "user-dirs.dirs");
    for (std::string line; std::getline(file, line);) {
        // The first line that parses wins; a missing file ends the loop at once.
        if (auto folder = user_dirs_value(line, "XDG_PICTURES_DIR", home)) return *folder;
    }
    return {};
}

}  // namespace

fs::path UserFolders::pictures() {
    if (fs::path folder = absolute_variable("XDG_PICTURES_DIR"); !folder.empty()) return folder;
    const fs::path home = absolute_variable("HOME");
    if (home.empty()) return {};
    if (fs::path folder = from_user_dirs(home); !folder.empty()) return folder;
    return home / "Pictures";
}
