#pragma once

#include <openssl/ssl.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

// A deadline for a whole request: a connection gets `limit` from the start of its TLS
// handshake to the end of its first answer, and again from each answer to the end of
// the next (the idle keep-alive wait included). cpp-httplib bounds each read and each
// write only, so a client that trickles a byte at a time would hold a worker for as
// long as it likes; a watchdog thread shuts such a connection down, which ends the
// worker's read at once.
//
// It learns of connections through the TLS context: the handshake's start registers
// one, freeing its SSL forgets it (cpp-httplib frees the SSL before it closes the
// socket, so a socket is never shut down after its number was given to another). It
// must outlive the server whose context it watches.
class RequestDeadline {
public:
    explicit RequestDeadline(std::chrono::milliseconds limit);
    ~RequestDeadline();
    RequestDeadline(const RequestDeadline&) = delete;
    RequestDeadline& operator=(const RequestDeadline&) = delete;

    // Watches the connections of this context; false when OpenSSL refused.
    bool attach(SSL_CTX& context);
    // A request on this connection was answered: the next one gets a fresh deadline.
    void answered(const SSL* connection);

private:
    using Clock = std::chrono::steady_clock;

    struct Connection {
        int socket;
        Clock::time_point deadline;
        bool cut = false;
    };

    static int _connection_slot();
    static void _on_info(const SSL* connection, int where, int value);
    static void _on_free(void* parent, void* owner, CRYPTO_EX_DATA* data, int index, long argument,
                         void* argument_pointer);
    void _started(SSL* connection);
    void _forget(const SSL* connection);
    void _watch();

    const std::chrono::milliseconds _limit;
    std::mutex _mutex;
    std::condition_variable _stopping;
    bool _stopped = false;
    std::unordered_map<const SSL*, Connection> _connections;
    std::thread _watchdog;
};
