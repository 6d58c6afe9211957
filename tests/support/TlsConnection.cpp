/*
 * Opens a TCP socket to loopback, runs a TLS handshake on it and then moves bytes under time
 * limits the caller sets. The constructor reports failure only by leaving _ssl null, which makes
 * send and receive give up at once. The handshake runs on a blocking socket; afterwards the socket
 * is non-blocking, and both directions poll it when OpenSSL has to wait. answer is built on
 * repeated calls of receive.
 */
#include "support/TlsConnection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

TlsConnection::TlsConnection(int port, const std::string& ca_file) {
    // A server that drops the connection must fail a write, not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    _socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(_socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        return;
    const int yes = 1;
    ::setsockopt(_socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
    _context = SSL_CTX_new(TLS_client_method());
    if (!_context || SSL_CTX_load_verify_locations(_context, ca_file.c_str(), nullptr) != 1) return;
    // With this flag the handshake fails unless the server's chain leads to an authority in
    // ca_file, the only trust loaded into this context.
    SSL_CTX_set_verify(_context, SSL_VERIFY_PEER, nullptr);
    SSL* ssl = SSL_new(_context);
    if (!ssl) return;
    SSL_set_fd(ssl, _socket);
    if (SSL_connect(ssl) != 1) {
        SSL_free(ssl);
        return;
    }
    // Set only after a complete handshake, since open() takes a non-null pointer as success.
    _ssl = ssl;
    // From here on the test decides how long it waits for each piece.
    ::fcntl(_socket, F_SETFL, ::fcntl(_socket, F_GETFL) | O_NONBLOCK);
}

// SSL_set_fd leaves the descriptor with the caller, so the socket is closed separately, after the
// SSL object that uses it.
TlsConnection::~TlsConnection() {
    if (_ssl) SSL_free(_ssl);
    if (_context) SSL_CTX_free(_context);
    if (_socket >= 0) ::close(_socket);
}

bool TlsConnection::send(std::string_view bytes) {
    if (!_ssl) return false;
    while (!bytes.empty()) {
        const int sent = SSL_write(_ssl, bytes.data(), static_cast<int>(bytes.size()));
        if (sent <= 0) {
            // A full socket buffer is no failure: bytes stays unchanged, so the next SSL_write
            // repeats the same arguments, as OpenSSL requires. The 100 ms limit one poll, not the
            // whole send.
            if (SSL_get_error(_ssl, sent) != SSL_ERROR_WANT_WRITE) return false;
            pollfd writable{_socket, POLLOUT, 0};
            ::poll(&writable, 1, 100);
            continue;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

TlsConnection::Received TlsConnection::receive(std::string& into, std::chrono::milliseconds wait) {
    if (!_ssl) return Received::CLOSED;
    const auto until = std::chrono::steady_clock::now() + wait;
    while (true) {
        char buffer[4096];
        // Reading comes before polling because OpenSSL may already hold decrypted bytes that poll
        // cannot see. It also means that a wait of zero still picks up data that has arrived.
        const int read = SSL_read(_ssl, buffer, sizeof(buffer));
        if (read > 0) {
            into.append(buffer, static_cast<std::size_t>(read));
            return Received::DATA;
        }
        // Session tickets and the like come as records without data.
        if (SSL_get_error(_ssl, read) != SSL_ERROR_WANT_READ) return Received::CLOSED;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return Received::NOTHING;
        pollfd readable{_socket, POLLIN, 0};
        ::poll(&readable, 1, static_cast<int>(left.count()));
    }
}

std::string TlsConnection::answer(std::chrono::milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    std::string text;
    while (true) {
        const std::size_t header_end = text.find("\r\n\r\n");
        if (header_end != std::string::npos) {
            constexpr std::string_view LENGTH = "Content-Length: ";
            const std::size_t at = text.find(LENGTH);
            // A missing length gives npos, and a match inside the body lies past header_end; both
            // count as length 0. With header_end at 60 and a length of 20, the answer is whole at
            // 84 bytes.
            const std::size_t length =
                at < header_end ? std::strtoul(text.c_str() + at + LENGTH.size(), nullptr, 10) : 0;
            if (text.size() >= header_end + 4 + length) return text;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0 || receive(text, left) == Received::CLOSED) return {};
    }
}
