#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// A fresh XDG_DATA_HOME for the services' save file while a benchmark runs, so no
// run touches the data of the user running it.
class TempDataHome {
public:
    TempDataHome() {
        char pattern[] = "/tmp/zarvel-bench-XXXXXX";
        _path = mkdtemp(pattern) ? pattern : "/tmp";
        setenv("XDG_DATA_HOME", _path.c_str(), 1);
    }
    ~TempDataHome() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    TempDataHome(const TempDataHome&) = delete;
    TempDataHome& operator=(const TempDataHome&) = delete;

private:
    std::string _path;
};
