/*
 * Answers HTTPS requests from one table of routes, keyed by method and path, which the constructor
 * fills and later calls only read. bind() must succeed before run(), which blocks while the
 * library's worker threads pass requests to _serve() and on to _answer(). There the address rate,
 * the route, the body and the token are checked in that order before the route's handler gets a
 * user id and the fields. Beside them a maintenance thread purges expired account data until
 * _stopped, guarded by _mutex, is set.
 */
#include "server/app/ZarvelServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>

#include "server/accounts/SecretToken.h"
#include "server/app/ServerCertificates.h"
#include "server/app/ServerClock.h"
#include "server/http/RequestBody.h"

namespace {
using Json = Reply::Json;

constexpr const char* API_PREFIX = "/api";
constexpr std::size_t MAX_TOKEN_BYTES = 128;
constexpr auto MAINTENANCE_INTERVAL = std::chrono::hours(1);
// The two groups every TLS 1.3 peer has, and the fast ones: a system default that
// prefers P-384 would cost the server some 5 ms of CPU per handshake.
constexpr const char* KEY_EXCHANGE_GROUPS = "X25519:P-256";

// The query of a GET as a record: whole decimal numbers become numbers, the rest text.
Json query_record(const httplib::Params& params) {
    // Gives a GET the same typed fields as a JSON body: "20" and "-5" become numbers, while "12a",
    // an empty value and digits too many for 64 bits stay text. When a name is repeated, the last
    // one visited wins.
    Json record = Json::object();
    for (const auto& [name, value] : params) {
        std::int64_t number = 0;
        const auto [end, error] =
            std::from_chars(value.data(), value.data() + value.size(), number);
        const bool whole =
            !value.empty() && error == std::errc() && end == value.data() + value.size();
        record[name] = whole ? Json(number) : Json(value);
    }
    return record;
}

// An empty result stands for a missing header, another scheme and a scheme with nothing after it
// alike. The scheme's case must match exactly.
std::string bearer_token(const httplib::Request& request) {
    const std::string header = request.get_header_value("Authorization");
    constexpr std::string_view SCHEME = "Bearer ";
    if (header.size() <= SCHEME.size() || header.compare(0, SCHEME.size(), SCHEME) != 0) return {};
    return header.substr(SCHEME.size());
}

std::string json_text(const Json& body) {
    // Bytes that are not valid UTF-8 are replaced; the default handler would throw on them, and an
    // answer may carry text that came from a client.
    return body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Reply too_large(std::size_t max_bytes) {
    return Reply::failure(
        413, "too_large",
        "the request body is larger than " + std::to_string(max_bytes / 1024) + " KiB");
}

// Failures that cpp-httplib answers itself, before any route runs.
Reply transport_failure(int status) {
    switch (status) {
        case 413:
            return too_large(RequestBody::MAX_BYTES);
        case 414:
            return Reply::failure(414, "too_long", "the request line is too long");
        case 404:
            return Reply::failure(404, "not_found", "there is no such endpoint");
        case 400:
            return Reply::bad_request("the request is not valid HTTP");
        default:
            return Reply::failure(status, "failed", "the request failed");
    }
}

// Plain SO_REUSEADDR: a restart may take over the port from connections still in
// TIME_WAIT, but a second server on the same port is refused rather than sharing it.
void reuse_address(int socket) {
    const int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
}

Reply rate_limited() {
    return Reply::failure(429, "rate_limited", "too many requests; try again in a moment");
}
}  // namespace

// The second limiter argument is the burst: 50 requests a second per address allow 100 at once,
// and 10 per token allow 30. A rate of 0 still means no limit.
ZarvelServer::ZarvelServer(Database& database, const ServerClock& clock, Limits limits)
    : _database(database),
      _clock(clock),
      _limits(limits),
      _accounts(database, clock),
      _player_data(database, clock),
      _leaderboard(database),
      _referrals(database, clock),
      _replays(database, clock, limits.replay_checks),
      _per_address(limits.address_rate, limits.address_rate * 2),
      _per_token(limits.token_rate, limits.token_rate * 3),
      _deadline(std::chrono::seconds(limits.request_deadline_seconds)) {
    _add_routes();
}

// stop() does not wait for run() to return, so a run() on another thread must have ended before
// the object is destroyed.
ZarvelServer::~ZarvelServer() {
    stop();
}

void ZarvelServer::_add_routes() {
    // Registers an Accounts method that works without an access token, so the user id is dropped.
    // The handlers hold "this", which stays valid because the server cannot be copied.
    const auto open = [this](const char* route, auto handle) {
        _routes[route] = Route{false, [this, handle](std::int64_t, RequestBody& fields) {
                                   return (_accounts.*handle)(fields);
                               }};
    };
    open("POST /auth/guest", &Accounts::guest_register);
    open("POST /auth/guest/login", &Accounts::guest_login);
    open("POST /auth/login", &Accounts::login);
    open("POST /auth/refresh", &Accounts::refresh);
    open("POST /auth/logout", &Accounts::logout);
    // "true" makes _answer() authenticate first, so the handler receives the id of the token's
    // owner and never one named by the client.
    _routes["POST /auth/guest/upgrade"] = {true, [this](std::int64_t user, RequestBody& fields) {
                                               return _accounts.upgrade(user, fields);
                                           }};
    _routes["PUT /auth/username"] = {true, [this](std::int64_t user, RequestBody& fields) {
                                         return _accounts.change_username(user, fields);
                                     }};
    _routes["PUT /player/data"] = {true, [this](std::int64_t user, RequestBody& fields) {
                                       return _player_data.save(user, fields);
                                   }};
    _routes["GET /player/data"] = {true, [this](std::int64_t user, RequestBody& fields) {
                                       return _player_data.get(user, fields);
                                   }};
    _routes["GET /leaderboard"] = {
        false, [this](std::int64_t, RequestBody& fields) { return _leaderboard.page(fields); }};
    _routes["GET /leaderboard/me"] = {true, [this](std::int64_t user, RequestBody& fields) {
                                          return _leaderboard.rank(user, fields);
                                      }};
    _routes["GET /referral/my-code"] = {
        true, [this](std::int64_t user, RequestBody&) { return _referrals.my_code(user); }};
    _routes["POST /referral/apply"] = {true, [this](std::int64_t user, RequestBody& fields) {
                                           return _referrals.apply(user, fields);
                                       }};
    _routes["GET /referral/list"] = {
        true, [this](std::int64_t user, RequestBody&) { return _referrals.list(user); }};
    // The only route with a body limit of its own; bind() takes it into account when it sets the
    // library's limit.
    _routes["POST /player/replay"] = {
        true,
        [this](std::int64_t user, RequestBody& fields) { return _replays.upload(user, fields); },
        ReplayUploads::MAX_BODY_BYTES};
}

const ZarvelServer::Route* ZarvelServer::_route_of(const std::string& method,
                                                   const std::string& path) const {
    // The match is exact after the prefix is cut: GET "/api/leaderboard" looks up "GET
    // /leaderboard", and a trailing slash finds nothing.
    if (path.rfind(API_PREFIX, 0) != 0) return nullptr;
    const auto route =
        _routes.find(method + " " + path.substr(std::char_traits<char>::length(API_PREFIX)));
    return route == _routes.end() ? nullptr : &route->second;
}

// Creates the TLS server, sets its limits and handlers, and only then binds. Connections are
// accepted for handling once run() is called.
int ZarvelServer::bind(const ServerCertificates& certificates, const std::string& host, int port) {
    const std::string chain = certificates.certificate_file.string();
    const std::string key = certificates.key_file.string();
    // The library calls this while constructing the server, so the references to local strings are
    // still good. The first step that fails ends the chain and leaves the server invalid, which
    // the next check reports.
    _server = std::make_unique<httplib::SSLServer>([&](SSL_CTX& context) {
        return SSL_CTX_set_min_proto_version(&context, TLS1_2_VERSION) == 1 &&
               SSL_CTX_set1_groups_list(&context, KEY_EXCHANGE_GROUPS) == 1 &&
               SSL_CTX_use_certificate_chain_file(&context, chain.c_str()) == 1 &&
               SSL_CTX_use_PrivateKey_file(&context, key.c_str(), SSL_FILETYPE_PEM) == 1 &&
               SSL_CTX_check_private_key(&context) == 1 && _deadline.attach(context);
    });
    if (!_server->is_valid()) {
        std::printf("Cannot load the server certificate %s\n", chain.c_str());
        return 0;
    }
    const int threads = _limits.threads;
    // The library asks for the queue when it starts listening and owns it from then on. A
    // connection holds its thread while it is kept alive, so this number bounds the connections
    // served at once.
    _server->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // cpp-httplib refuses a body past the largest route's limit before reading it; one
    // within it is read, and refused when it is over its own route's limit, so that the
    // client still hears why (a server that stops reading and closes resets the
    // connection under a client still sending, and its answer is lost).
    std::size_t largest_body = RequestBody::MAX_BYTES;
    for (const auto& [name, route] : _routes)
        largest_body = std::max(largest_body, route.max_body);
    _server->set_payload_max_length(largest_body);
    _server->set_read_timeout(_limits.read_timeout_seconds, 0);
    _server->set_write_timeout(_limits.write_timeout_seconds, 0);
    _server->set_keep_alive_timeout(_limits.keep_alive_seconds);
    _server->set_keep_alive_max_count(1000);
    _server->set_tcp_nodelay(true);

    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        _serve(request, response);
    };
    // The library's own routing is bypassed: these patterns send any path to _serve(), so that
    // unknown paths also count against the address rate and get the JSON envelope.
    _server->Get(".*", handler);
    _server->Post(".*", handler);
    _server->Put(".*", handler);
    _server->Patch(".*", handler);
    _server->Delete(".*", handler);
    _server->set_error_handler([](const httplib::Request&, httplib::Response& response) {
        // The library also calls this for error statuses that _serve() set itself; their body is
        // already complete and must not be overwritten.
        if (!response.body.empty()) return;
        response.set_content(json_text(transport_failure(response.status).body),
                             "application/json");
    });
    // _serve() already turns a std::exception from _answer() into a reply. This covers what
    // escapes it, such as another thrown type or a failure while the response is being filled.
    _server->set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
            const Reply reply = Reply::failure(500, "internal", "the server failed; try again");
            response.status = reply.status;
            response.set_content(json_text(reply.body), "application/json");
        });
    // The logger runs once the response has been written, which makes it the place to tell the
    // deadline that this connection has had its answer.
    _server->set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        _deadline.answered(request.ssl);
        // Only paths the server knows are written out, so no client text reaches the log.
        const std::string path =
            _route_of(request.method, request.path)
                ? request.path.substr(std::char_traits<char>::length(API_PREFIX))
                : "(unknown)";
        std::printf("%s %s %s %d\n", request.remote_addr.c_str(), request.method.c_str(),
                    path.c_str(), response.status);
    });

    int listening_socket = -1;
    // The library hands over a socket before binding it and may try several addresses in turn, so
    // the last one stored is the one that was bound.
    _server->set_socket_options([&listening_socket](socket_t socket) {
        reuse_address(socket);
        listening_socket = socket;
    });
    // With port 0 the library returns the port the system chose, or a negative number on failure;
    // otherwise the requested port is reported back.
    const int bound = port == 0 ? _server->bind_to_any_port(host)
                                : (_server->bind_to_port(host, port) ? port : 0);
    // Replaces the callback above, which refers to a local variable that is gone once bind()
    // returns.
    _server->set_socket_options(reuse_address);
    if (bound <= 0) return 0;
    // cpp-httplib listens with a backlog of 5, so a crowd connecting at once would find its
    // connections dropped and retried only a second or more later. A second listen() on a
    // listening socket sets a new backlog.
    if (::listen(listening_socket, SOMAXCONN) != 0) {
        std::printf("Cannot widen the connection queue on %s:%d\n", host.c_str(), bound);
        return 0;
    }
    return bound;
}

bool ZarvelServer::run() {
    if (!_server) return false;
    // Maintenance lives exactly as long as the listening does. The flag is set here too, because
    // listening can end without stop(), and join() would then wait forever.
    std::thread maintenance([this] { _maintain(); });
    const bool served = _server->listen_after_bind();
    {
        const std::lock_guard lock(_mutex);
        _stopped = true;
    }
    _stopping.notify_all();
    maintenance.join();
    return served;
}

void ZarvelServer::stop() {
    // Requests are cut off first, then the replay work. The flag is changed under the lock so that
    // _maintain() cannot miss the wake-up between testing it and going to sleep.
    if (_server) _server->stop();
    _replays.stop();
    {
        const std::lock_guard lock(_mutex);
        _stopped = true;
    }
    _stopping.notify_all();
}

bool ZarvelServer::is_running() const {
    return _server && _server->is_running();
}

// The first purge runs at once and the next ones an hour apart. The lock is let go during a purge,
// so that stop() need not wait for the database work; the loop then tests the flag again before
// another round.
void ZarvelServer::_maintain() {
    std::unique_lock lock(_mutex);
    while (!_stopped) {
        lock.unlock();
        _accounts.purge_expired();
        lock.lock();
        _stopping.wait_for(lock, MAINTENANCE_INTERVAL, [this] { return _stopped; });
    }
}

void ZarvelServer::_serve(const httplib::Request& request, httplib::Response& response) {
    Reply reply;
    try {
        reply = _answer(request);
    } catch (const std::exception&) {
        // The client gets a fixed message, so the exception's own text is not disclosed.
        reply = Reply::failure(500, "internal", "the server failed; try again");
    }
    if (reply.status == 429) response.set_header("Retry-After", "1");
    response.status = reply.status;
    response.set_content(json_text(reply.body), "application/json");
}

Reply ZarvelServer::_answer(const httplib::Request& request) {
    // One reading of the clock serves both rate limits.
    const std::int64_t now = _clock.now_ms();
    // Comes before the route lookup, so requests for unknown paths use up the address's allowance
    // too.
    if (!_per_address.allow(request.remote_addr, now)) return rate_limited();
    const Route* route = _route_of(request.method, request.path);
    if (!route) return transport_failure(404);

    RequestBody fields = request.method == "GET"
                             ? RequestBody(query_record(request.params))
                             : RequestBody::parse(request.body, route->max_body);
    // Must come before ok(): an oversized body also counts as a problem and would otherwise be
    // answered with 400 instead of 413.
    if (fields.too_large()) return too_large(route->max_body);
    if (!fields.ok()) return Reply::bad_request(fields.problem());

    std::int64_t user_id = 0;
    if (route->authorised) {
        const std::string token = bearer_token(request);
        if (token.empty())
            return Reply::failure(401, "sign_in_required",
                                  "this request needs an access token (Authorization: Bearer ...)");
        // The hash serves as the limiter's key and for the lookup, so the limiter's table never
        // holds a usable token.
        const std::string token_hash = SecretToken::hash(token);
        // Limits the token before the account lookup, so repeated calls with an invalid token are
        // held back as well.
        if (!_per_token.allow(token_hash, now)) return rate_limited();
        bool storage_failed = false;
        // A token of 129 bytes or more is treated as unknown without asking the accounts.
        const auto user = token.size() <= MAX_TOKEN_BYTES
                              ? _accounts.authenticate(token_hash, storage_failed)
                              : std::nullopt;
        // Kept apart from an unknown token: a 401 would tell the client to refresh a token that
        // may be perfectly good.
        if (storage_failed) return Reply::storage_failure();
        if (!user)
            return Reply::failure(401, "invalid_token",
                                  "the access token is not valid or has expired; refresh it");
        user_id = *user;
    }
    // On routes that need no token the id is still 0, and their handlers ignore it.
    return route->handle(user_id, fields);
}
