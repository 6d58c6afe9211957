#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// How to start one run: which program, what changes in the environment it inherits,
// and where its output goes.
struct RunOptions {
    std::filesystem::path program = ZARVEL_BINARY;
    std::vector<std::pair<std::string, std::string>> set_env;
    std::vector<std::string> unset_env;
    // XDG_DATA_HOME of the run; without one the run gets a fresh directory of its own,
    // so it never touches the data of the user running the tests.
    std::optional<std::filesystem::path> data_home;
    // Standard error joins standard output, in the order written; otherwise it is
    // captured on its own.
    bool merge_stderr = false;
    // Sends SIGINT this many seconds after the start, as Ctrl+C would.
    std::optional<double> interrupt_after;
};

// The output and exit code of one run (128 + the signal when it was killed by one).
struct BinaryRun {
    int exit_code = -1;
    std::string output;              // standard output, with standard error if merged
    std::string errors;              // standard error when not merged
    std::vector<std::string> lines;  // `output`, split at newlines
};

// Runs the program with the given arguments (no shell involved) and waits for it.
BinaryRun run_binary(const std::vector<std::string>& arguments, const RunOptions& options = {});
