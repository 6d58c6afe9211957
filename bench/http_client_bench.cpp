// What a frame pays for the HTTP client: poll() with nothing in flight, and with
// requests waiting on a loopback server that accepts connections but never answers.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>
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
    for (int i = 0; i < 50; ++i)
        client.poll();  // connected, hello sent
    for (auto _ : state)
        client.poll();
    state.counters["in_flight"] = static_cast<double>(client.in_flight());
}
BENCHMARK(BM_PollWithRequestsWaiting)->Arg(0)->Arg(1)->Arg(4);
}  // namespace

BENCHMARK_MAIN();
