#include "server/replays/ReplayCheck.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <regex>
#include <thread>

extern char** environ;

namespace {
using Verdict = ReplayCheck::Verdict;
using Clock = std::chrono::steady_clock;

// The child's answer is one line; anything past this is not worth reading.
constexpr std::size_t MAX_OUTPUT_BYTES = 4096;
constexpr int POLL_SLICE_MS = 100;

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : _fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return _fd; }
    void reset(int fd = -1) {
        if (_fd >= 0) ::close(_fd);
        _fd = fd;
    }

private:
    int _fd;
};

Verdict failed(std::string message) {
    return Verdict{Verdict::Outcome::FAILED, 0, 0, std::move(message)};
}

// A socket pair rather than a pipe: a child that dies early makes the write fail
// instead of raising SIGPIPE in the server. Close-on-exec, so that no other child the
// server starts meanwhile holds these ends open.
bool socket_pair(Descriptor& ours, Descriptor& theirs) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
    ours.reset(fds[0]);
    theirs.reset(fds[1]);
    return ::fcntl(fds[0], F_SETFL, O_NONBLOCK) == 0;
}

// The last line of the child's output.
std::string last_line(std::string output) {
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    const std::size_t start = output.rfind('\n');
    return start == std::string::npos ? output : output.substr(start + 1);
}

Verdict verdict_of(int status, const std::string& output) {
    const std::string line = last_line(output);
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        // Past the CPU budget: SIGXCPU, or SIGKILL at the hard limit.
        if (signal == SIGXCPU || signal == SIGKILL)
            return Verdict{Verdict::Outcome::REJECTED, 0, 0,
                           "the run takes longer to check than this server allows"};
        return failed("the replay checker stopped on signal " + std::to_string(signal));
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 0) {
        static const std::regex VERIFIED(R"(verified score=(\d+) coins=(\d+))");
        std::smatch match;
        if (!std::regex_match(line, match, VERIFIED))
            return failed("the replay checker gave no verdict");
        return Verdict{Verdict::Outcome::VERIFIED, std::stoll(match[1]), std::stoll(match[2]),
                       line};
    }
    if ((code == 1 || code == 2) && !line.empty())
        return Verdict{Verdict::Outcome::REJECTED, 0, 0, line};
    return failed("the replay checker failed (exit status " + std::to_string(code) + ")");
}
}  // namespace

Verdict ReplayCheck::run(const std::filesystem::path& program, std::string_view replay,
                         const Budget& budget, const std::atomic<bool>& cancelled) {
    Descriptor input, child_input, output, child_output;
    if (!socket_pair(input, child_input) || !socket_pair(output, child_output))
        return failed("cannot start the replay checker");

    const std::string program_text = program.string();
    char* argv[] = {const_cast<char*>(program_text.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, child_input.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, child_output.get(), STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Nothing else of the server's: cpp-httplib's sockets are not close-on-exec, and a
    // child holding the listening socket or a client's connection would keep the port
    // taken, or the connection open, after the server itself is gone.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program_text.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    child_input.reset();
    child_output.reset();
    if (spawned != 0) return failed("cannot start the replay checker " + program_text);
    // The budget is set before the child has its replay, so it has done no work yet:
    // SIGXCPU at the soft limit, SIGKILL a second later should it be caught.
    const rlimit cpu{static_cast<rlim_t>(budget.cpu_seconds),
                     static_cast<rlim_t>(budget.cpu_seconds + 1)};
    if (::prlimit(pid, RLIMIT_CPU, &cpu, nullptr) != 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return failed("cannot limit the replay checker's time");
    }

    // Feed the replay and collect the answer together, so that neither side waits on
    // the other, until the child closes its output or the deadline passes.
    const auto give_up = Clock::now() + budget.deadline;
    std::size_t written = 0;
    std::string answer;
    bool timed_out = false;
    for (;;) {
        if (cancelled || Clock::now() >= give_up) {
            timed_out = true;
            break;
        }
        pollfd fds[2] = {{output.get(), POLLIN, 0}, {input.get(), POLLOUT, 0}};
        const nfds_t count = input.get() >= 0 ? 2 : 1;
        if (::poll(fds, count, POLL_SLICE_MS) < 0 && errno != EINTR) break;
        if (count == 2 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t sent = ::send(input.get(), replay.data() + written,
                                        replay.size() - written, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent > 0) written += static_cast<std::size_t>(sent);
            if (sent < 0 && errno != EAGAIN && errno != EINTR) written = replay.size();
            if (written == replay.size()) input.reset();  // the end of the replay
        }
        if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
            char buffer[1024];
            const ssize_t got = ::read(output.get(), buffer, sizeof buffer);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) break;
            if (got > 0 && answer.size() < MAX_OUTPUT_BYTES)
                answer.append(buffer, static_cast<std::size_t>(got));
        }
    }
    // A child that closed its output may linger; the deadline holds for it too.
    if (timed_out) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (!timed_out && (cancelled || Clock::now() >= give_up)) {
            timed_out = true;
            ::kill(pid, SIGKILL);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Out of wall time, the server was busier than the run is long: worth another try.
    if (timed_out)
        return failed(cancelled ? "the server stopped before the check ended"
                                : "the check did not end in time");
    return verdict_of(status, answer);
}
