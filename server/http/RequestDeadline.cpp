#include "server/http/RequestDeadline.h"

#include <sys/socket.h>

namespace {
// Often enough that a connection is cut soon after its deadline, rarely enough to cost
// nothing.
constexpr auto SWEEP_INTERVAL = std::chrono::milliseconds(250);

// OpenSSL's slot for the owner on the context, read by the handshake callback.
int context_slot() {
    static const int slot = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return slot;
}
}  // namespace

RequestDeadline::RequestDeadline(std::chrono::milliseconds limit)
    : _limit(limit), _watchdog([this] { _watch(); }) {}

RequestDeadline::~RequestDeadline() {
    {
        const std::lock_guard lock(_mutex);
        _stopped = true;
    }
    _stopping.notify_all();
    _watchdog.join();
}

// The owner's slot on each connection. Its free function runs for every SSL of the
// process, the game client's too; only those holding an owner are ours.
int RequestDeadline::_connection_slot() {
    static const int slot = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, &_on_free);
    return slot;
}

bool RequestDeadline::attach(SSL_CTX& context) {
    if (context_slot() < 0 || _connection_slot() < 0) return false;
    if (SSL_CTX_set_ex_data(&context, context_slot(), this) != 1) return false;
    SSL_CTX_set_info_callback(&context, &_on_info);
    return true;
}

void RequestDeadline::answered(const SSL* connection) {
    const std::lock_guard lock(_mutex);
    const auto found = _connections.find(connection);
    if (found != _connections.end()) found->second.deadline = Clock::now() + _limit;
}

void RequestDeadline::_on_info(const SSL* connection, int where, int) {
    if (!(where & SSL_CB_HANDSHAKE_START)) return;
    auto* owner = static_cast<RequestDeadline*>(
        SSL_CTX_get_ex_data(SSL_get_SSL_CTX(connection), context_slot()));
    // OpenSSL hands the connection it is working on as const; it is not.
    if (owner) owner->_started(const_cast<SSL*>(connection));
}

void RequestDeadline::_on_free(void* parent, void* owner, CRYPTO_EX_DATA*, int, long, void*) {
    if (owner) static_cast<RequestDeadline*>(owner)->_forget(static_cast<const SSL*>(parent));
}

void RequestDeadline::_started(SSL* connection) {
    const int socket = SSL_get_fd(connection);
    if (socket < 0) return;
    const std::lock_guard lock(_mutex);
    // Later handshakes on a connection (a renegotiation, a TLS 1.3 key update) keep the
    // deadline it has, so a client cannot put it off by asking for them.
    const bool added =
        _connections.try_emplace(connection, Connection{socket, Clock::now() + _limit}).second;
    if (added) SSL_set_ex_data(connection, _connection_slot(), this);
}

void RequestDeadline::_forget(const SSL* connection) {
    const std::lock_guard lock(_mutex);
    _connections.erase(connection);
}

void RequestDeadline::_watch() {
    std::unique_lock lock(_mutex);
    while (!_stopped) {
        const Clock::time_point now = Clock::now();
        for (auto& [ssl, connection] : _connections) {
            if (connection.cut || connection.deadline > now) continue;
            // The worker's read or write fails at once; it then frees the SSL and closes.
            ::shutdown(connection.socket, SHUT_RDWR);
            connection.cut = true;
        }
        _stopping.wait_for(lock, SWEEP_INTERVAL, [this] { return _stopped; });
    }
}
