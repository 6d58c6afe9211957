#include "engine/platform/DataDir.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::filesystem::path home_directory() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return {};
}

bool is_plain_folder_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool is_existing_directory(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::filesystem::path DataDir::locate(std::string_view app_name) {
    if (!is_plain_folder_name(app_name)) return {};
    // Relative values are invalid for XDG variables and are ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        return std::filesystem::path(xdg) / app_name;
    }
    const auto home = home_directory();
    if (home.empty()) return {};
    return home / ".local" / "share" / app_name;
}

std::optional<std::filesystem::path> DataDir::ensure(std::string_view app_name) {
    const auto directory = locate(app_name);
    if (directory.empty()) return std::nullopt;
    std::filesystem::path partial;
    for (const auto& part : directory.lexically_normal()) {
        partial /= part;
        if (part.empty() || is_existing_directory(partial)) continue;
        if (::mkdir(partial.c_str(), 0700) != 0 &&
            !(errno == EEXIST && is_existing_directory(partial))) {
            return std::nullopt;
        }
    }
    return directory;
}
