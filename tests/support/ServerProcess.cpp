/*
 * Runs the server binary as a child process whose standard output and error share one pipe. A
 * reader thread appends what arrives to `_output` under `_mutex`, while the constructor polls that
 * text for the listening line to learn the port. A positive `_pid` stands for a child not yet
 * waited for; the signalling methods do nothing without one. `stop()` and `kill_hard()` both end
 * in `_wait()`, which collects the child and joins the reader.
 */
#include "support/ServerProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>

extern char** environ;

ServerProcess::ServerProcess(const std::vector<std::string>& arguments) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return;
    std::vector<std::string> argv_texts = {ZARVEL_SERVER_BINARY};
    argv_texts.insert(argv_texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argv_texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    const int spawned =
        posix_spawn(&_pid, ZARVEL_SERVER_BINARY, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child now holds the write end; a copy left open here would keep `read` from ever seeing
    // end of file, and joining the reader would hang.
    close(pipe_fds[1]);
    if (spawned != 0) {
        _pid = -1;
        close(pipe_fds[0]);
        return;
    }
    _output_fd = pipe_fds[0];
    _reader = std::thread([this] {
        char buffer[4096];
        ssize_t got = 0;
        while ((got = read(_output_fd, buffer, sizeof buffer)) > 0) {
            const std::lock_guard lock(_mutex);
            _output.append(buffer, static_cast<std::size_t>(got));
        }
    });
    static const std::regex LISTENING(R"(Listening on https://[^:]+:(\d+)/api)");
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < give_up) {
        std::smatch match;
        const std::string so_far = output();
        if (std::regex_search(so_far, match, LISTENING)) {
            _port = std::stoi(match[1].str());
            return;
        }
        // The child exited before listening and this call has collected it, so the id is cleared
        // to keep later signals off it; `_port` stays 0.
        if (waitpid(_pid, nullptr, WNOHANG) == _pid) {
            _pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

ServerProcess::~ServerProcess() {
    if (_pid > 0) stop();
    if (_reader.joinable()) _reader.join();
    if (_output_fd >= 0) close(_output_fd);
}

std::string ServerProcess::base_url() const {
    return "https://127.0.0.1:" + std::to_string(_port) + "/api";
}

std::string ServerProcess::output() const {
    const std::lock_guard lock(_mutex);
    return _output;
}

void ServerProcess::kill_hard() {
    if (_pid <= 0) return;
    kill(_pid, SIGKILL);
    _wait();
}

void ServerProcess::pause() {
    if (_pid > 0) kill(_pid, SIGSTOP);
}

void ServerProcess::resume() {
    if (_pid > 0) kill(_pid, SIGCONT);
}

int ServerProcess::stop() {
    if (_pid <= 0) return -1;
    kill(_pid, SIGTERM);
    kill(_pid, SIGCONT);  // a paused server would not see the SIGTERM
    return _wait();
}

// Joining after the wait means the output is complete on return. A child killed by SIGKILL (9)
// gives 137.
int ServerProcess::_wait() {
    int status = 0;
    waitpid(_pid, &status, 0);
    _pid = -1;
    if (_reader.joinable()) _reader.join();
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
