#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDir.h"
#include "support/TestCertificates.h"

namespace httplib {
class SSLServer;
struct Request;
struct Response;
}  // namespace httplib

// A scriptable HTTPS backend on loopback. Each test sets the reply of a method and
// path (below "/api"); every request is recorded. The certificate is made for the
// run and trusted only by clients given ca_file().
class TestBackend {
public:
    struct Reply {
        enum class Kind { BODY, CHUNKED, ENDLESS, CUT_SHORT, NO_ANSWER };
        Kind kind = Kind::BODY;
        int status = 200;
        std::string content_type = "application/json";
        std::string body;
        // False: "Connection: close", so that the next request needs a new connection.
        bool keep_alive = true;
        // Seconds the answer waits before it goes out.
        double delay_seconds = 0.0;

        static Reply record(const nlohmann::ordered_json& record, int status = 200);
        // Any body, as it stands.
        static Reply text(std::string body, int status = 200,
                          std::string content_type = "application/json");
        static Reply html_500();
        static Reply json_list();
        // Promises a longer body than it sends, then drops the connection.
        static Reply cut_short();
        // Holds the connection open and never answers.
        static Reply no_answer();
        // `body` sent in chunks, without a stated length.
        static Reply chunked(std::string body);
        // Chunks of spaces, without end, until the client goes away.
        static Reply endless();
        // `reply`, after a wait.
        static Reply delayed(double seconds, Reply reply);
    };

    struct RecordedRequest {
        std::string method;
        std::string path;    // below "/api", without the query
        std::string target;  // the whole request target, query included
        std::multimap<std::string, std::string> params;
        std::map<std::string, std::string> headers;  // names in lower case
        std::string body;

        bool has_header(const std::string& lower_case_name) const {
            return headers.count(lower_case_name) != 0;
        }
        std::string header(const std::string& lower_case_name) const;
        // The body as JSON; a discarded value when it is not JSON.
        nlohmann::ordered_json json() const;
    };

    explicit TestBackend(const std::string& subject_alt_names = "IP:127.0.0.1,DNS:localhost");
    ~TestBackend();
    TestBackend(const TestBackend&) = delete;
    TestBackend& operator=(const TestBackend&) = delete;

    // Until changed, every request for this method and path gets this reply.
    // Unscripted requests get a 404 record with "success" false.
    void on(const std::string& method, const std::string& path, Reply reply);

    std::string base_url() const;  // https://127.0.0.1:<port>/api
    std::string ca_file() const { return _certificates.ca_file().string(); }
    int port() const { return _port; }

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requests_to(const std::string& path) const;

private:
    void _serve(const httplib::Request& request, httplib::Response& response);

    // A proxy from the environment (a CI runner's, say) must not carry the tests'
    // requests off the machine.
    ScopedEnv _no_proxy{"no_proxy", "127.0.0.1,localhost"};
    ScopedEnv _no_proxy_upper{"NO_PROXY", "127.0.0.1,localhost"};
    TempDir _directory;
    TestCertificates _certificates;
    std::unique_ptr<httplib::SSLServer> _server;
    int _port = 0;
    std::thread _thread;

    mutable std::mutex _mutex;
    std::condition_variable _released;
    bool _stopping = false;
    std::map<std::string, Reply> _replies;
    std::vector<RecordedRequest> _requests;
};
