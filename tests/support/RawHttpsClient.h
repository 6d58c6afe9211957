#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace httplib {
class SSLClient;
}

// Requests the game's client never sends (broken JSON, a forged token, a huge body),
// over verified TLS to a server on loopback.
class RawHttpsClient {
public:
    struct Answer {
        int status = 0;  // 0: no answer
        std::string body;
        nlohmann::ordered_json json() const;
    };

    RawHttpsClient(int port, const std::string& ca_file);
    ~RawHttpsClient();

    // `path` below /api; a non-empty `token` goes out as "Authorization: Bearer".
    Answer send(const std::string& method, const std::string& path, const std::string& body = {},
                const std::string& token = {});
    Answer send_with_authorization(const std::string& method, const std::string& path,
                                   const std::string& body, const std::string& authorization);

private:
    std::unique_ptr<httplib::SSLClient> _client;
};
