/*
 * Runs CMake's install step on the configured build directory and returns the run.
 */
#include "support/InstallBuild.h"

BinaryRun install_build(const std::filesystem::path& prefix) {
    RunOptions options;
    options.program = ZARVEL_CMAKE_COMMAND;
    options.merge_stderr = true;
    return run_binary({"--install", ZARVEL_BUILD_DIR, "--prefix", prefix.string()}, options);
}
