// What a frame pays for the HTTP client: poll() with nothing in flight, and with
// requests waiting on a loopback server that accepts connections but never answers;
// and what the main thread pays to open connections with the system's authorities.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/SceneTree.h"
#include "engine/net/HttpClient.h"

namespace {
// A listening socket nobody accepts on: the kernel completes the handshake and the
// client then waits for a TLS answer that never comes.
class SilentListener {
public:
    SilentListener() {
        _socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(_socket, 64);
        socklen_t length = sizeof address;
        ::getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(_socket); }
    int port() const { return _port; }

private:
    int _socket = -1;
    int _port = 0;
};

Task<> wait_for(HttpClient& client, std::string url) {
    HttpClient::Request request;
    request.url = std::move(url);
    request.timeout_seconds = 600.0;
    co_await client.send(std::move(request));
}

void BM_PollWithRequestsWaiting(benchmark::State& state) {
    Clock clock(Clock::Mode::SIMULATED);
    SceneTree tree(clock);
    SilentListener listener;
    HttpClient client(tree);
    std::vector<Task<>> waiting;
    const std::string url = "https://127.0.0.1:" + std::to_string(listener.port()) + "/api/x";
    for (int i = 0; i < state.range(0); ++i) {
        waiting.push_back(wait_for(client, url));
        waiting.back().start();
    }
    // The authorities are read on a thread of their own; then each request connects and
    // sends its hello.
    for (int i = 0; i < 200; ++i) {
        client.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (auto _ : state)
        client.poll();
    state.counters["in_flight"] = static_cast<double>(client.in_flight());
}
BENCHMARK(BM_PollWithRequestsWaiting)->Arg(0)->Arg(1)->Arg(4);

double thread_cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// A new client with the system's authorities opens eight connections at once, as the
// start-up sequence and a menu can: the main thread's own time in poll() over the
// 200 ms that the hellos take.
void BM_EightNewConnections(benchmark::State& state) {
    SilentListener listener;
    const std::string url = "https://127.0.0.1:" + std::to_string(listener.port()) + "/api/x";
    for (auto _ : state) {
        Clock clock(Clock::Mode::SIMULATED);
        SceneTree tree(clock);
        HttpClient client(tree);
        std::vector<Task<>> waiting;
        for (int i = 0; i < 8; ++i) {
            waiting.push_back(wait_for(client, url));
            waiting.back().start();
        }
        double main_thread = 0.0;
        for (int i = 0; i < 200; ++i) {
            const double before = thread_cpu_seconds();
            client.poll();
            main_thread += thread_cpu_seconds() - before;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        state.SetIterationTime(main_thread);
    }
}
BENCHMARK(BM_EightNewConnections)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace

BENCHMARK_MAIN();
