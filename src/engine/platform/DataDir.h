#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

// The per-user data directory of an application: $XDG_DATA_HOME/<app>/ when that
// variable holds an absolute path, else ~/.local/share/<app>/.
class DataDir {
public:
    // Empty when no home directory is known or the name is not a single plain folder name.
    static std::filesystem::path locate(std::string_view app_name);

    // The same, created with any missing parents (each mode 0700). Nothing when it
    // cannot be made.
    static std::optional<std::filesystem::path> ensure(std::string_view app_name);
};
