#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "server/accounts/Accounts.h"
#include "server/http/RateLimiter.h"
#include "server/http/Reply.h"
#include "server/http/RequestBody.h"
#include "server/http/RequestDeadline.h"
#include "server/referrals/Referrals.h"
#include "server/replays/ReplayUploads.h"
#include "server/scores/Leaderboard.h"
#include "server/scores/PlayerData.h"

namespace httplib {
class SSLServer;
struct Request;
struct Response;
}  // namespace httplib

class Database;
class ServerClock;
class ServerCertificates;

// The backend over HTTPS: every endpoint below /api, each answer in the envelope, with
// the limits applied before any work (rate per address and per token, body size,
// nesting, time-outs). One line per request goes to stdout: address, method, path and
// status, never a header, a query or a body.
class ZarvelServer {
public:
    struct Limits {
        double address_rate = 50;  // requests per second; 0: none
        double token_rate = 10;
        int threads = 256;
        int read_timeout_seconds = 5;
        int write_timeout_seconds = 5;
        int keep_alive_seconds = 5;
        // From the start of a connection, or from its last answer, to the end of the
        // next answer; the idle keep-alive wait counts.
        int request_deadline_seconds = 15;
        ReplayChecker::Options replay_checks;
    };

    ZarvelServer(Database& database, const ServerClock& clock, Limits limits);
    ~ZarvelServer();
    ZarvelServer(const ZarvelServer&) = delete;
    ZarvelServer& operator=(const ZarvelServer&) = delete;

    // Loads the certificate and binds; the port (useful with port 0), or 0 on failure.
    int bind(const ServerCertificates& certificates, const std::string& host, int port);
    // Serves until stop(); false when it could not run.
    bool run();
    void stop();
    bool is_running() const;

private:
    struct Route {
        bool authorised;
        std::function<Reply(std::int64_t user_id, RequestBody& fields)> handle;
        std::size_t max_body = RequestBody::MAX_BYTES;
    };

    void _add_routes();
    // The route of a request, by method and path below /api; null for none.
    const Route* _route_of(const std::string& method, const std::string& path) const;
    void _serve(const httplib::Request& request, httplib::Response& response);
    Reply _answer(const httplib::Request& request);
    void _maintain();

    Database& _database;
    const ServerClock& _clock;
    Limits _limits;
    Accounts _accounts;
    PlayerData _player_data;
    Leaderboard _leaderboard;
    Referrals _referrals;
    ReplayUploads _replays;
    RateLimiter _per_address;
    RateLimiter _per_token;
    std::map<std::string, Route> _routes;  // "METHOD /path"
    RequestDeadline _deadline;             // before the server, which it outlives
    std::unique_ptr<httplib::SSLServer> _server;

    std::mutex _mutex;
    std::condition_variable _stopping;
    bool _stopped = false;
};
