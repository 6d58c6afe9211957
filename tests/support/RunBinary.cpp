/*
 * Runs a program as a child process and collects its output, exit code and lines. The environment
 * and argument texts are built first, then the pipes, then the child is spawned; both pipes are
 * read to their end before the child is waited for. Unless the caller names a data folder, each
 * run gets a fresh one that is removed when the run returns.
 */
#include "support/RunBinary.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <sstream>
#include <string_view>

#include "support/TempDir.h"

extern char** environ;

namespace {

// The inherited environment, less the names the run sets or unsets, plus the ones it sets.
std::vector<std::string> environment_for(const RunOptions& options,
                                         const std::filesystem::path& data_home) {
    std::vector<std::pair<std::string, std::string>> set = options.set_env;
    set.emplace_back("XDG_DATA_HOME", data_home.string());
    auto replaced = [&](std::string_view entry) {
        // An entry without "=" counts as a name in full.
        const std::string_view name = entry.substr(0, entry.find('='));
        return std::ranges::find(options.unset_env, name) != options.unset_env.end() ||
               std::ranges::any_of(set, [&](const auto& pair) { return pair.first == name; });
    };
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!replaced(*entry)) environment.emplace_back(*entry);
    }
    for (const auto& [name, value] : set)
        environment.push_back(name + "=" + value);
    return environment;
}

// The pointers lead into `texts`, which must stay alive and unchanged while they are used. The
// null at the end marks where the list stops.
std::vector<char*> pointers_to(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Reads both pipes until each is closed, so neither fills up and stalls the child;
// interrupts the child once when its time comes.
void drain(int out_fd, int err_fd, std::string& out, std::string& err, pid_t child,
           std::optional<double> interrupt_after) {
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* sinks[2] = {&out, &err};
    // With stderr merged into stdout there is no second pipe, and only the first is watched.
    const nfds_t count = err_fd < 0 ? 1 : 2;
    char buffer[4096];
    int open = static_cast<int>(count);
    using Clock = std::chrono::steady_clock;
    const auto interrupt_at =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(interrupt_after.value_or(0.0)));
    while (open > 0) {
        int timeout_ms = -1;
        if (interrupt_after) {
            const auto left = interrupt_at - Clock::now();
            // Rounded up, so that 0.4 ms left waits 1 ms instead of counting as zero and
            // interrupting early.
            timeout_ms = static_cast<int>(
                std::max<long long>(0, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
            if (timeout_ms == 0) {
                kill(child, SIGINT);
                // Only one SIGINT is sent; from here on poll waits without a limit for the pipes
                // to close.
                interrupt_after.reset();
                timeout_ms = -1;
            }
        }
        if (poll(fds, count, timeout_ms) < 0) {
            // A signal cut the wait short; the next round works out the time left afresh.
            if (errno == EINTR) continue;
            return;
        }
        for (nfds_t i = 0; i < count; ++i) {
            // A closed pipe may report a hang-up without POLLIN, so any event leads to a read,
            // which returns the remaining data and then 0.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // poll skips negative descriptors, so the other pipe can still be read.
            fds[i].fd = -1;
            --open;
        }
    }
}

}  // namespace

BinaryRun run_binary(const std::vector<std::string>& arguments, const RunOptions& options) {
    BinaryRun run;
    // Declared at function level so that the folder lasts until the child has ended.
    std::optional<TempDir> fresh_data_home;
    if (!options.data_home) fresh_data_home.emplace();
    std::vector<std::string> environment =
        environment_for(options, options.data_home ? *options.data_home : fresh_data_home->path());
    std::vector<std::string> argv_text{options.program.string()};
    argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
    // Taken only once the texts are complete, since adding more could move them and leave the
    // pointers dangling.
    std::vector<char*> argv = pointers_to(argv_text);
    std::vector<char*> envp = pointers_to(environment);

    int out_pipe[2];
    int err_pipe[2] = {-1, -1};
    if (pipe(out_pipe) != 0) return run;
    if (!options.merge_stderr && pipe(err_pipe) != 0) {
        close(out_pipe[0]);
        close(out_pipe[1]);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, options.merge_stderr ? out_pipe[1] : err_pipe[1],
                                     STDERR_FILENO);
    // Runs in the child after the two copies are made. Descriptors up to 2 are kept, as they are
    // the child's standard streams, and the -1 of an unused pipe is skipped.
    for (const int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
        if (fd > STDERR_FILENO) posix_spawn_file_actions_addclose(&actions, fd);
    }
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write ends, or the reads would never see the end of the output.
    close(out_pipe[1]);
    if (err_pipe[1] >= 0) close(err_pipe[1]);
    if (spawned == 0) {
        drain(out_pipe[0], err_pipe[0], run.output, run.errors, pid, options.interrupt_after);
    }
    close(out_pipe[0]);
    if (err_pipe[0] >= 0) close(err_pipe[0]);
    if (spawned != 0) return run;

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal is reported as a shell would: SIGINT, signal 2, gives 130.
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);

    std::istringstream stream(run.output);
    // A last line without a newline still counts. Lines from stderr appear here only when it was
    // merged.
    for (std::string line; std::getline(stream, line);)
        run.lines.push_back(line);
    return run;
}
