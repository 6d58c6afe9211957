#pragma once

#include <sys/types.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The real zarvel-server binary, started with the given arguments; its output is read
// all along (so it never blocks on a full pipe) and kept for the test to search.
class ServerProcess {
public:
    explicit ServerProcess(const std::vector<std::string>& arguments);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Whether it printed its listening line within a generous bound.
    bool started() const { return _port > 0; }
    int port() const { return _port; }
    std::string base_url() const;
    std::string output() const;

    // SIGKILL, as a crash would; then waits for it.
    void kill_hard();
    // SIGSTOP and SIGCONT: a stopped server accepts and answers nothing, while the
    // kernel goes on queueing connections for it.
    void pause();
    void resume();
    // SIGTERM, then waits; the exit code.
    int stop();

private:
    int _wait();

    pid_t _pid = -1;
    int _output_fd = -1;
    int _port = 0;
    std::thread _reader;
    mutable std::mutex _mutex;
    std::string _output;
};
