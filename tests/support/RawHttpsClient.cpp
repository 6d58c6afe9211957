/*
 * Sends single HTTPS requests to a server on loopback and returns the status and body as they
 * came. Both send methods end in one place, which picks the call by method name and reports a
 * failed exchange as status 0.
 */
#include "support/RawHttpsClient.h"

#include <httplib.h>

#include <csignal>

nlohmann::ordered_json RawHttpsClient::Answer::json() const {
    // With exceptions turned off, a body that isn't JSON gives a discarded value, which callers
    // can test for.
    return nlohmann::ordered_json::parse(body, nullptr, false);
}

RawHttpsClient::RawHttpsClient(int port, const std::string& ca_file)
    : _client(std::make_unique<httplib::SSLClient>("127.0.0.1", port)) {
    // A server that drops the connection must fail the request, not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    _client->set_ca_cert_path(ca_file.c_str());
    _client->enable_server_certificate_verification(true);
    _client->set_connection_timeout(10);
    _client->set_read_timeout(30);
    _client->set_write_timeout(30);
}

// Defined here because the header only declares SSLClient, and the unique_ptr needs the full type
// to delete it.
RawHttpsClient::~RawHttpsClient() = default;

RawHttpsClient::Answer RawHttpsClient::send(const std::string& method, const std::string& path,
                                            const std::string& body, const std::string& token) {
    return send_with_authorization(method, path, body, token.empty() ? "" : "Bearer " + token);
}

// Sends the header value unchanged, so it need not be a Bearer token; when empty, the header is
// left out.
RawHttpsClient::Answer RawHttpsClient::send_with_authorization(const std::string& method,
                                                               const std::string& path,
                                                               const std::string& body,
                                                               const std::string& authorization) {
    httplib::Headers headers;
    if (!authorization.empty()) headers.emplace("Authorization", authorization);
    const std::string target = "/api" + path;
    // A method other than GET and PUT goes out as POST, and GET drops the body.
    httplib::Result result = method == "GET" ? _client->Get(target.c_str(), headers)
                             : method == "PUT"
                                 ? _client->Put(target.c_str(), headers, body, "application/json")
                                 : _client->Post(target.c_str(), headers, body, "application/json");
    Answer answer;
    if (!result) return answer;
    answer.status = result->status;
    answer.body = result->body;
    return answer;
}
