#pragma once

#include <filesystem>

// The user's own folders, as the desktop names them.
class UserFolders {
public:
    // XDG_PICTURES_DIR from the environment, else from $XDG_CONFIG_HOME/user-dirs.dirs
    // (~/.config by default), else ~/Pictures. Empty when no home folder is known.
    static std::filesystem::path pictures();
};
