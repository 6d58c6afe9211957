// zarvel-server-load: a bounded load on running servers. Each client registers a guest,
// then sends the rest of its requests in a fixed mix (half of them score saves), one at
// a time; at the end every player's stored high score must equal the highest it sent.
//   zarvel-server-load --url https://127.0.0.1:PORT/api [--url ...] --ca FILE
//                      [--clients 200] [--requests 50] [--seconds 30]
// Exit 0 when no request failed, no high score was lost and the run kept to its time.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

struct Target {
    std::string host;
    int port = 0;
};

struct Options {
    std::vector<Target> targets;
    std::string ca_file;
    int clients = 200;
    int requests = 50;
    double seconds = 30;
};

struct ClientResult {
    std::vector<double> latencies_ms;  // the first one also pays for connecting
    int errors = 0;
    bool lost = false;
};

bool parse(int argc, char** argv, Options& options) {
    static const std::regex URL(R"(https://([^:/]+):(\d+)/api)");
    for (int at = 1; at + 1 < argc; at += 2) {
        const std::string flag = argv[at];
        const std::string value = argv[at + 1];
        std::smatch match;
        if (flag == "--url" && std::regex_match(value, match, URL)) {
            options.targets.push_back({match[1].str(), std::stoi(match[2].str())});
        } else if (flag == "--ca") {
            options.ca_file = value;
        } else if (flag == "--clients") {
            options.clients = std::max(1, std::stoi(value));
        } else if (flag == "--requests") {
            options.requests = std::max(2, std::stoi(value));
        } else if (flag == "--seconds") {
            options.seconds = std::stod(value);
        } else {
            return false;
        }
    }
    return !options.targets.empty() && !options.ca_file.empty();
}

bool succeeded(const httplib::Result& result, Json& body) {
    if (!result || result->status != 200) return false;
    body = Json::parse(result->body, nullptr, false);
    return body.is_object() && body.value("success", false);
}

ClientResult run_client(const Options& options, int index, std::barrier<>& start) {
    const Target& target =
        options.targets[static_cast<std::size_t>(index) % options.targets.size()];
    httplib::SSLClient client(target.host, target.port);
    client.set_ca_cert_path(options.ca_file.c_str());
    client.enable_server_certificate_verification(true);
    client.set_keep_alive(true);
    // No Nagle delay between a request's header and its body, as in the game's client
    // (libcurl sets TCP_NODELAY); and X25519 offered first, as most systems do, even on
    // one whose OpenSSL defaults prefer P-384.
    client.set_tcp_nodelay(true);
    if (SSL_CTX* context = client.ssl_context()) SSL_CTX_set1_groups_list(context, "X25519:P-256");
    client.set_read_timeout(30);
    std::mt19937 random(static_cast<unsigned>(index) * 7919u + 17u);
    ClientResult result;
    start.arrive_and_wait();

    const auto timed = [&](auto&& send) {
        const auto began = Clock::now();
        Json body;
        const bool ok = succeeded(send(), body);
        result.latencies_ms.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - began).count());
        if (!ok) ++result.errors;
        return body;
    };
    const Json registered = timed([&] {
        const std::string body =
            Json{{"username", "load_" + std::to_string(index)}, {"game", "zarvel"}}.dump();
        return client.Post("/api/auth/guest", body, "application/json");
    });
    if (!registered.contains("data")) {
        result.errors += options.requests - 1;
        return result;
    }
    const httplib::Headers auth = {
        {"Authorization", "Bearer " + registered["data"]["access_token"].get<std::string>()}};
    int highest = 0;
    for (int request = 1; request < options.requests; ++request) {
        switch (request % 4) {
            case 0:
            case 2: {
                const int score = static_cast<int>(random() % 100000) + 1;
                highest = std::max(highest, score);
                const std::string body =
                    Json{{"game", "zarvel"}, {"score", score}, {"level", 1}}.dump();
                timed(
                    [&] { return client.Put("/api/player/data", auth, body, "application/json"); });
                break;
            }
            case 1:
                timed([&] { return client.Get("/api/leaderboard?game=zarvel&limit=20&page=1"); });
                break;
            default:
                timed([&] { return client.Get("/api/leaderboard/me?game=zarvel", auth); });
        }
    }
    Json stored;
    if (!succeeded(client.Get("/api/player/data?game=zarvel", auth), stored) ||
        stored["data"].value("high_score", -1) != highest)
        result.lost = true;
    return result;
}

double percentile(const std::vector<double>& sorted, double share) {
    if (sorted.empty()) return 0;
    const auto at = static_cast<std::size_t>(share * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(at, sorted.size() - 1)];
}

void print_latencies(const char* label, std::vector<double> latencies) {
    std::sort(latencies.begin(), latencies.end());
    std::printf("%s ms: p50 %.2f  p90 %.2f  p99 %.2f  max %.2f\n", label,
                percentile(latencies, 0.5), percentile(latencies, 0.9), percentile(latencies, 0.99),
                latencies.empty() ? 0.0 : latencies.back());
}
}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: zarvel-server-load --url https://HOST:PORT/api [--url ...] --ca FILE "
                     "[--clients N] [--requests N] [--seconds S]\n");
        return 2;
    }
    std::vector<ClientResult> results(static_cast<std::size_t>(options.clients));
    std::barrier start(options.clients + 1);
    std::vector<std::thread> clients;
    for (int index = 0; index < options.clients; ++index)
        clients.emplace_back([&, index] { results[index] = run_client(options, index, start); });
    start.arrive_and_wait();
    const auto began = Clock::now();
    for (auto& client : clients)
        client.join();
    const double wall = std::chrono::duration<double>(Clock::now() - began).count();

    std::vector<double> latencies;
    std::vector<double> first_requests;
    std::vector<double> later_requests;
    int errors = 0;
    int lost = 0;
    for (const auto& result : results) {
        latencies.insert(latencies.end(), result.latencies_ms.begin(), result.latencies_ms.end());
        if (!result.latencies_ms.empty()) {
            first_requests.push_back(result.latencies_ms.front());
            later_requests.insert(later_requests.end(), result.latencies_ms.begin() + 1,
                                  result.latencies_ms.end());
        }
        errors += result.errors;
        lost += result.lost ? 1 : 0;
    }
    std::printf("clients %d x requests %d on %zu server(s): %zu requests in %.2f s (%.0f/s)\n",
                options.clients, options.requests, options.targets.size(), latencies.size(), wall,
                static_cast<double>(latencies.size()) / wall);
    print_latencies("latency", latencies);
    // Connecting (TCP, TLS) is paid by each client's first request only.
    print_latencies("first requests", first_requests);
    print_latencies("later requests", later_requests);
    std::printf("errors %d, lost high scores %d\n", errors, lost);
    return errors == 0 && lost == 0 && wall <= options.seconds ? 0 : 1;
}
