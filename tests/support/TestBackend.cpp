/*
 * An HTTPS server on loopback that records each request it handles and answers from a table of
 * scripted replies. The `Reply` factories only describe an answer; `_serve` looks it up by method
 * and path, then turns its kind into a normal, chunked, endless, truncated or withheld response.
 * `_mutex` guards the reply table, the request log and `_stopping`, since the test and the
 * server's handlers use them from different threads. Held or delayed handlers wait on `_released`,
 * which the destructor signals.
 */
#include "support/TestBackend.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <stdexcept>

namespace {
std::string lower(std::string text) {
    // `std::tolower` is undefined for negative values, hence the `unsigned char` parameter.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

constexpr const char* API_PREFIX = "/api";
}  // namespace

TestBackend::Reply TestBackend::Reply::record(const nlohmann::ordered_json& record, int status) {
    Reply reply;
    reply.status = status;
    reply.body = record.dump();
    return reply;
}

TestBackend::Reply TestBackend::Reply::text(std::string body, int status,
                                            std::string content_type) {
    Reply reply;
    reply.status = status;
    reply.content_type = std::move(content_type);
    reply.body = std::move(body);
    return reply;
}

TestBackend::Reply TestBackend::Reply::html_500() {
    Reply reply;
    reply.status = 500;
    reply.content_type = "text/html";
    reply.body = "<html><body><h1>500 Internal Server Error</h1></body></html>";
    return reply;
}

// Valid JSON whose top level is an array, for callers that expect an object.
TestBackend::Reply TestBackend::Reply::json_list() {
    Reply reply;
    reply.body = R"([{"success": true}, 1, 2])";
    return reply;
}

TestBackend::Reply TestBackend::Reply::cut_short() {
    Reply reply;
    reply.kind = Kind::CUT_SHORT;
    reply.body = R"({"success": true, "data": {"access_token": "cut)";
    return reply;
}

TestBackend::Reply TestBackend::Reply::no_answer() {
    Reply reply;
    reply.kind = Kind::NO_ANSWER;
    return reply;
}

TestBackend::Reply TestBackend::Reply::chunked(std::string body) {
    Reply reply;
    reply.kind = Kind::CHUNKED;
    reply.body = std::move(body);
    return reply;
}

TestBackend::Reply TestBackend::Reply::endless() {
    Reply reply;
    reply.kind = Kind::ENDLESS;
    return reply;
}

// Only the delay changes, so it combines with the other kinds, except that `_serve` returns for
// NO_ANSWER before it looks at the delay.
TestBackend::Reply TestBackend::Reply::delayed(double seconds, Reply reply) {
    reply.delay_seconds = seconds;
    return reply;
}

// `_serve` stores the names in lower case, so a name with capitals finds nothing; a missing header
// reads as an empty string.
std::string TestBackend::RecordedRequest::header(const std::string& lower_case_name) const {
    const auto found = headers.find(lower_case_name);
    return found == headers.end() ? std::string() : found->second;
}

// With exceptions turned off, a malformed body gives a discarded value instead of throwing.
nlohmann::ordered_json TestBackend::RecordedRequest::json() const {
    return nlohmann::ordered_json::parse(body, nullptr, false);
}

TestBackend::TestBackend(const std::string& subject_alt_names)
    : _certificates(_directory.path(), subject_alt_names) {
    _server = std::make_unique<httplib::SSLServer>(_certificates.server_certificate(),
                                                   _certificates.server_key());
    if (!_server->is_valid()) throw std::runtime_error("the test backend's TLS set-up failed");
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        _serve(request, response);
    };
    // The patterns match any path, leaving the routing to `_serve`, so `on()` can add or change
    // replies while the server runs.
    _server->Get(".*", handler);
    _server->Post(".*", handler);
    _server->Put(".*", handler);
    _server->Delete(".*", handler);
    _port = _server->bind_to_any_port("127.0.0.1");
    if (_port <= 0) throw std::runtime_error("the test backend cannot bind to loopback");
    _thread = std::thread([this] { _server->listen_after_bind(); });
    // stop() only stops a server that is already running.
    while (!_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// `_stopping` is set under the mutex so that a handler about to wait cannot miss it. Waking the
// handlers comes before the join, as one still held in NO_ANSWER would keep the server thread from
// finishing.
TestBackend::~TestBackend() {
    {
        const std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _released.notify_all();
    _server->stop();
    if (_thread.joinable()) _thread.join();
}

// The path goes without the API prefix, which `_serve` strips before its lookup. A second reply
// for the same method and path replaces the first.
void TestBackend::on(const std::string& method, const std::string& path, Reply reply) {
    const std::lock_guard lock(_mutex);
    _replies[method + " " + path] = std::move(reply);
}

std::string TestBackend::base_url() const {
    return "https://127.0.0.1:" + std::to_string(_port) + API_PREFIX;
}

std::vector<TestBackend::RecordedRequest> TestBackend::requests() const {
    const std::lock_guard lock(_mutex);
    return _requests;
}

std::vector<TestBackend::RecordedRequest> TestBackend::requests_to(const std::string& path) const {
    std::vector<RecordedRequest> matching;
    // `requests()` returns a copy, so moving entries out leaves the log intact.
    for (auto& request : requests()) {
        if (request.path == path) matching.push_back(std::move(request));
    }
    return matching;
}

void TestBackend::_serve(const httplib::Request& request, httplib::Response& response) {
    RecordedRequest recorded;
    recorded.method = request.method;
    // Searching back from position 0 matches only at the start: "/api/login" becomes "/login", and
    // a path without the prefix is kept whole.
    recorded.path = request.path.rfind(API_PREFIX, 0) == 0
                        ? request.path.substr(std::char_traits<char>::length(API_PREFIX))
                        : request.path;
    recorded.target = request.target;
    recorded.params.insert(request.params.begin(), request.params.end());
    for (const auto& [name, value] : request.headers)
        recorded.headers[lower(name)] = value;
    recorded.body = request.body;

    Reply reply;
    {
        // Logging and lookup share one lock. It is a `unique_lock` because the waits below must
        // release the mutex, letting other requests and the test go on meanwhile.
        std::unique_lock lock(_mutex);
        _requests.push_back(recorded);
        const auto found = _replies.find(recorded.method + " " + recorded.path);
        if (found == _replies.end()) {
            reply = Reply::record({{"success", false}, {"message", "no such route"}}, 404);
        } else {
            reply = found->second;
        }
        if (reply.kind == Reply::Kind::NO_ANSWER) {
            // The handler stays here until the destructor runs, so the client sees no response
            // before then.
            _released.wait(lock, [this] { return _stopping; });
            return;
        }
        if (reply.delay_seconds > 0.0) {
            _released.wait_for(lock, std::chrono::duration<double>(reply.delay_seconds),
                               [this] { return _stopping; });
        }
    }
    response.status = reply.status;
    if (!reply.keep_alive) response.set_header("Connection", "close");
    static constexpr std::size_t CHUNK = 64u << 10;
    if (reply.kind == Reply::Kind::CHUNKED) {
        // The provider runs after `_serve` has returned, so it shares ownership of the body. A
        // body of 100000 bytes goes out as 65536, then 34464, and the call at offset 100000 ends
        // it.
        auto body = std::make_shared<const std::string>(std::move(reply.body));
        response.set_chunked_content_provider(
            reply.content_type, [body](std::size_t offset, httplib::DataSink& sink) {
                if (offset >= body->size()) {
                    sink.done();
                    return true;
                }
                return sink.write(body->data() + offset, std::min(CHUNK, body->size() - offset));
            });
        return;
    }
    if (reply.kind == Reply::Kind::ENDLESS) {
        const std::string spaces(CHUNK, ' ');
        response.set_chunked_content_provider(reply.content_type,
                                              [this, spaces](std::size_t, httplib::DataSink& sink) {
                                                  {
                                                      // `_serve` has released the mutex by the time this
                                                      // runs. Checking before each chunk lets the
                                                      // destructor end a transfer that otherwise lasts as
                                                      // long as the client reads.
                                                      const std::lock_guard lock(_mutex);
                                                      if (_stopping) return false;
                                                  }
                                                  return sink.write(spaces.data(), spaces.size());
                                              });
        return;
    }
    if (reply.kind == Reply::Kind::CUT_SHORT) {
        const std::string part = reply.body;
        // Announces four times the bytes it sends, then returns false to break off: the 47 bytes
        // of `cut_short()` go out under a length of 188, so the client sees the body end early.
        response.set_content_provider(part.size() * 4, reply.content_type,
                                      [part](std::size_t, std::size_t, httplib::DataSink& sink) {
                                          sink.write(part.data(), part.size());
                                          return false;
                                      });
        return;
    }
    response.set_content(reply.body, reply.content_type);
}
