#pragma once

#include <string>
#include <vector>

// The output and exit code of one run of the game's binary.
struct BinaryRun {
    int exit_code = -1;
    std::string output;              // standard output
    std::vector<std::string> lines;  // the same, split at newlines
};

// Runs ZARVEL_BINARY with the given arguments (no shell involved) and waits for it.
BinaryRun run_binary(const std::vector<std::string>& arguments);
