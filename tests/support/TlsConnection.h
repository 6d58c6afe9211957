#pragma once

#include <openssl/ssl.h>

#include <chrono>
#include <string>
#include <string_view>

// One TLS connection to a server on loopback, verified against its authority, whose
// bytes the test writes and reads itself: slowly, in pieces, one request after
// another on the same connection.
class TlsConnection {
public:
    enum class Received { NOTHING, DATA, CLOSED };

    TlsConnection(int port, const std::string& ca_file);
    ~TlsConnection();
    TlsConnection(const TlsConnection&) = delete;
    TlsConnection& operator=(const TlsConnection&) = delete;

    // Whether the handshake succeeded.
    bool open() const { return _ssl != nullptr; }
    // False when the connection is gone.
    bool send(std::string_view bytes);
    // Waits up to `wait` for the server; what came is appended to `into`.
    Received receive(std::string& into, std::chrono::milliseconds wait);
    // One whole answer (header and a Content-Length body), or empty when the
    // connection closed or `wait` passed first.
    std::string answer(std::chrono::milliseconds wait);

private:
    int _socket = -1;
    SSL_CTX* _context = nullptr;
    SSL* _ssl = nullptr;
};
