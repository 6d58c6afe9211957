#pragma once

#include <coroutine>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/WorkerThread.h"

class SceneTree;
typedef void CURLM;
typedef struct x509_store_st X509_STORE;

// Asynchronous HTTPS requests over libcurl's multi interface. A frame hook that
// runs even while the game is paused drives the transfers, so a frame never waits
// on the network; a finished request resumes its awaiting coroutine on the main
// thread. Peer and host verification are always on. The certificate authorities are
// read once, on a thread of their own, when the first request comes; every
// connection shares them.
class HttpClient {
public:
    // An answer longer than this (headers and body together) ends as
    // CONNECTION_FAILED as soon as it grows past it, so no server can fill the
    // memory or keep a transfer busy for ever. The protocol's answers are a few KiB.
    static constexpr std::size_t MAX_ANSWER_BYTES = 2u << 20;

    enum class Result {
        OK,                 // a complete response arrived (any status)
        CANT_START,         // the request could not be set up
        TIMEOUT,            // the whole-request time-out ran out
        CONNECTION_FAILED,  // any other transport error: a refused certificate, an
                            // answer cut short or one beyond MAX_ANSWER_BYTES
    };

    struct Request {
        std::string method = "GET";  // GET, POST or PUT
        std::string url;
        std::vector<std::string> headers;
        std::string body;
        double timeout_seconds = 15.0;
    };

    struct Response {
        Result result = Result::CANT_START;
        long status = 0;  // 0 when no response arrived
        std::string body;
    };

    class Awaiter;

    // An empty ca_file trusts the system's certificate authorities.
    HttpClient(SceneTree& tree, std::string ca_file = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // co_await client.send(request) gives the Response. Destroying the awaiting
    // coroutine cancels the transfer.
    Awaiter send(Request request);

    // Drives the transfers and resumes the finished ones; the frame hook calls it.
    void poll();
    std::size_t in_flight() const { return _transfers.size() + _waiting.size(); }

private:
    struct Transfer;

    bool _start(Awaiter& awaiter);
    bool _begin_loading_authorities();
    void _admit_waiting();
    bool _begin_transfer(Awaiter& awaiter);
    void _cancel(Awaiter& awaiter);
    void _finish(Transfer& transfer, int curl_code);

    SceneTree& _tree;
    std::string _ca_file;
    CURLM* _multi = nullptr;
    // Reading a system bundle of some 150 authorities takes tens of milliseconds: too
    // long for the main thread, and wasted when done again for every connection.
    WorkerThread<X509_STORE*> _loading;
    bool _authorities_loaded = false;
    X509_STORE* _authorities = nullptr;
    // Requests that came before the authorities were in.
    std::vector<Awaiter*> _waiting;
    std::size_t _frame_hook = 0;
    std::vector<std::unique_ptr<Transfer>> _transfers;
    // Finished transfers whose coroutines are about to resume; an awaiter destroyed
    // meanwhile clears its entry.
    std::vector<Awaiter*> _resuming;
};

class HttpClient::Awaiter {
public:
    Awaiter(HttpClient& client, Request request) : _client(&client), _request(std::move(request)) {}
    ~Awaiter();
    Awaiter(const Awaiter&) = delete;
    Awaiter& operator=(const Awaiter&) = delete;

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> awaiting);
    Response await_resume() { return std::move(_response); }

private:
    friend class HttpClient;

    HttpClient* _client;  // cleared if the client goes first
    Request _request;
    Response _response;
    std::coroutine_handle<> _handle;
    Transfer* _transfer = nullptr;
};
