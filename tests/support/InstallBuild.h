#pragma once

#include <filesystem>

#include "support/RunBinary.h"

// `cmake --install` of this build into `prefix`, as `make install PREFIX=...` does.
BinaryRun install_build(const std::filesystem::path& prefix);
