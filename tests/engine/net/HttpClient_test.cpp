/*
 * Drives HttpClient against a local test server and checks how requests end. A coroutine awaits
 * client.send, and running the tree's frames moves the transfer along until the coroutine resumes
 * and stores its response. The result says how the transport fared, while the status is the
 * server's own answer, so a 500 still counts as a complete response. Other tests cover lifetimes,
 * timeouts, certificates, parallel requests and the limit on an answer's size.
 */
#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/SceneTree.h"
#include "support/Pump.h"
#include "support/TempDir.h"
#include "support/TestBackend.h"

namespace {
using Result = HttpClient::Result;
using Reply = TestBackend::Reply;

// The request is taken by value, so the coroutine keeps its own copy while it waits. The client
// and the output slot are references and have to outlive the wait.
Task<> fetch_into(HttpClient& client, HttpClient::Request request,
                  std::optional<HttpClient::Response>& response) {
    response = co_await client.send(std::move(request));
}

class HttpClientTest : public ::testing::Test {
protected:
    // Writes to the fixture's one response slot, so two of these at once would overwrite each
    // other; tests with parallel requests use slots of their own.
    Task<> fetch(HttpClient& client, HttpClient::Request request) {
        response = co_await client.send(std::move(request));
    }

    // Sends the request and runs frames until it has ended.
    HttpClient::Response send(HttpClient& client, HttpClient::Request request) {
        // Without the reset, an answer left from an earlier call would end the pump at once and be
        // returned as the new one.
        response.reset();
        tree.spawn(fetch(client, std::move(request)));
        EXPECT_TRUE(pump_until(tree, [&] { return response.has_value(); }));
        // If the pump gave up, the test has already been marked as failed; an empty response lets
        // it carry on instead of throwing.
        return response.value_or(HttpClient::Response{});
    }

    // The base URL already contains /api, so paths are given without it.
    HttpClient::Request request(const std::string& method, const std::string& path,
                                std::string body = {}) const {
        HttpClient::Request result;
        result.method = method;
        result.url = backend.base_url() + path;
        result.headers = {"Content-Type: application/json", "X-Probe: 7"};
        result.body = std::move(body);
        result.timeout_seconds = 10.0;
        return result;
    }

    Clock clock{Clock::Mode::SIMULATED};
    SceneTree tree{clock};
    TestBackend backend;
    // Declared after the tree and the backend because it uses both, and therefore destroyed before
    // them.
    HttpClient client{tree, backend.ca_file()};
    std::optional<HttpClient::Response> response;
};

TEST_F(HttpClientTest, SendsMethodHeadersAndBodyAndDeliversStatusAndBody) {
    struct Case {
        const char* method;
        const char* body;
    };
    for (const Case& c : {Case{"GET", ""}, Case{"POST", R"({"a":1})"}, Case{"PUT", R"({"b":2})"}}) {
        SCOPED_TRACE(c.method);
        backend.on(c.method, "/echo", Reply::record({{"success", true}}, 201));
        const auto reply = send(client, request(c.method, "/echo?x=1", c.body));

        EXPECT_EQ(reply.result, Result::OK);
        EXPECT_EQ(reply.status, 201);
        EXPECT_EQ(nlohmann::json::parse(reply.body), nlohmann::json({{"success", true}}));
        const auto seen = backend.requests().back();
        EXPECT_EQ(seen.method, c.method);
        EXPECT_EQ(seen.path, "/echo");
        // The target is the raw request line's part with prefix and query; the path above is the
        // same with both taken off.
        EXPECT_EQ(seen.target, "/api/echo?x=1");
        EXPECT_EQ(seen.body, c.body);
        // Sent as Content-Type and looked up in lower case, as HTTP header names ignore case.
        EXPECT_EQ(seen.header("content-type"), "application/json");
        EXPECT_EQ(seen.header("x-probe"), "7");
    }
}

TEST_F(HttpClientTest, AnErrorStatusIsStillACompleteResponse) {
    backend.on("GET", "/broken", Reply::html_500());
    const auto reply = send(client, request("GET", "/broken"));
    EXPECT_EQ(reply.result, Result::OK);
    EXPECT_EQ(reply.status, 500);
    EXPECT_NE(reply.body.find("<html>"), std::string::npos);
}

TEST_F(HttpClientTest, TransportFailuresEndWithoutAResponse) {
    backend.on("GET", "/cut", Reply::cut_short());
    struct Case {
        const char* name;
        std::string url;
    };
    const Case cases[] = {
        {"body cut short", backend.base_url() + "/cut"},
        {"nothing listening", "https://127.0.0.1:1/api/x"},
        {"plain http", "http://127.0.0.1:" + std::to_string(backend.port()) + "/api/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpClient::Request plain = request("GET", "");
        plain.url = c.url;
        const auto reply = send(client, plain);
        EXPECT_EQ(reply.result, Result::CONNECTION_FAILED);
        // Even where the body broke off midway, nothing half received is passed on: no status and
        // no partial text.
        EXPECT_EQ(reply.status, 0);
        EXPECT_TRUE(reply.body.empty());
    }
}

TEST_F(HttpClientTest, AnUnknownMethodCannotStart) {
    // The await still ends normally with a result of its own kind, and the empty request list
    // shows that nothing was sent.
    const auto reply = send(client, request("PATCH", "/x"));
    EXPECT_EQ(reply.result, Result::CANT_START);
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(HttpClientTest, ACertificateTheClientDoesNotTrustIsRefused) {
    TestBackend stranger;  // its own CA, which this client does not trust
    stranger.on("GET", "/x", Reply::record({{"success", true}}));
    HttpClient::Request probe = request("GET", "/x");
    probe.url = stranger.base_url() + "/x";
    EXPECT_EQ(send(client, probe).result, Result::CONNECTION_FAILED);
    // The connection ended during the TLS handshake, before the request and its headers went out.
    EXPECT_TRUE(stranger.requests().empty());
}

TEST_F(HttpClientTest, ACertificateForAnotherHostIsRefused) {
    // The argument is the name written into the certificate, which is not the host the URL uses.
    TestBackend elsewhere("DNS:backend.example");
    elsewhere.on("GET", "/x", Reply::record({{"success", true}}));
    // This client gets the other backend's CA file, which leaves the wrong host name as the reason
    // for refusal.
    HttpClient trusting(tree, elsewhere.ca_file());
    HttpClient::Request probe = request("GET", "/x");
    probe.url = elsewhere.base_url() + "/x";
    EXPECT_EQ(send(trusting, probe).result, Result::CONNECTION_FAILED);
    EXPECT_TRUE(elsewhere.requests().empty());
}

TEST_F(HttpClientTest, AServerThatNeverAnswersTimesOutWhileFramesRunOn) {
    backend.on("GET", "/silent", Reply::no_answer());
    HttpClient::Request silent = request("GET", "/silent");
    silent.timeout_seconds = 0.5;
    // Spawned by hand, because send() would run frames to the end and the test wants to look in
    // between.
    tree.spawn(fetch(client, silent));

    // The frame that starts the wait returns at once, and frames keep running.
    tree.process_frame(SceneTree::TICK_SECONDS);
    EXPECT_FALSE(response.has_value());
    const auto frames_before = tree.frames_run();
    ASSERT_TRUE(pump_until(tree, [&] { return response.has_value(); }));

    EXPECT_EQ(response->result, Result::TIMEOUT);
    EXPECT_EQ(response->status, 0);
    // More than one frame passed during the wait, so the request did not block the loop.
    EXPECT_GT(tree.frames_run() - frames_before, 1u);
    EXPECT_EQ(client.in_flight(), 0u);
}

TEST_F(HttpClientTest, RequestsCompleteWhileTheGameIsPaused) {
    backend.on("GET", "/ok", Reply::record({{"success", true}}));
    tree.set_paused(true);
    EXPECT_EQ(send(client, request("GET", "/ok")).result, Result::OK);
}

TEST_F(HttpClientTest, DestroyingTheAwaitingTaskCancelsTheRequest) {
    backend.on("GET", "/silent", Reply::no_answer());
    {
        // Held in a local instead of being spawned, so leaving the block destroys the suspended
        // coroutine.
        Task<> waiting = fetch(client, request("GET", "/silent"));
        waiting.start();
        // Waits until the server has seen the request, so the cancellation hits a transfer that is
        // really under way.
        ASSERT_TRUE(pump_until(tree, [&] { return !backend.requests().empty(); }));
        EXPECT_EQ(client.in_flight(), 1u);
    }
    EXPECT_EQ(client.in_flight(), 0u);
    // One more frame gives a late completion the chance to show itself; the response must stay
    // empty.
    tree.process_frame(SceneTree::TICK_SECONDS);
    EXPECT_FALSE(response.has_value());
}

TEST_F(HttpClientTest, AClientDestroyedFirstLeavesItsAwaitersSafe) {
    backend.on("GET", "/silent", Reply::no_answer());
    // Declared outside the block so that the task outlives the client it waits on. It is left
    // suspended, and its own destruction at the end of the test must cope with the client being
    // gone.
    Task<> waiting;
    {
        HttpClient short_lived(tree, backend.ca_file());
        waiting = fetch(short_lived, request("GET", "/silent"));
        waiting.start();
        ASSERT_TRUE(pump_until(tree, [&] { return !backend.requests().empty(); }));
    }
    tree.process_frame(SceneTree::TICK_SECONDS);
    EXPECT_FALSE(response.has_value());
}

TEST_F(HttpClientTest, SeveralRequestsRunAtOnce) {
    backend.on("GET", "/silent", Reply::no_answer());
    backend.on("GET", "/ok", Reply::record({{"success", true}}));
    HttpClient::Request slow = request("GET", "/silent");
    slow.timeout_seconds = 30.0;
    std::optional<HttpClient::Response> slow_reply;
    // The captures live in the lambda object, not in the coroutine, so the lambda needs a name and
    // must outlive the task; a temporary one would leave the coroutine reading dead references.
    auto wait_slow = [&]() -> Task<> { slow_reply = co_await client.send(slow); };
    Task<> slow_task = wait_slow();
    slow_task.start();

    // The second request finishes while the first is still unanswered; a client that queued them
    // would keep it waiting behind /silent.
    EXPECT_EQ(send(client, request("GET", "/ok")).result, Result::OK);
    EXPECT_FALSE(slow_reply.has_value());
}
}  // namespace

TEST(HttpClientReservedNames, HostsUnderInvalidFailWithoutALookup) {
    Clock clock{Clock::Mode::SIMULATED};
    SceneTree tree{clock};
    HttpClient client(tree);
    // The top-level domain .invalid is reserved and never resolves. The rows vary case, a closing
    // root dot and a port, so the host has to be picked out and compared without regard to these.
    for (const char* url : {"https://api.zarvel.invalid/api/x", "https://INVALID./api",
                            "https://a.b.Invalid:8443/api"}) {
        SCOPED_TRACE(url);
        std::optional<HttpClient::Response> reply;
        // The lambda captures nothing and takes the URL by value, so the coroutine owns what it
        // needs even after the lambda is gone.
        auto fetch = [](HttpClient& client, std::string url,
                        std::optional<HttpClient::Response>& out) -> Task<> {
            HttpClient::Request request;
            request.url = std::move(url);
            out = co_await client.send(std::move(request));
        };
        Task<> task = fetch(client, url, reply);
        task.start();
        // No frame has run since start(), so the await must have finished without suspending.
        ASSERT_TRUE(reply.has_value()) << "decided at once";
        EXPECT_EQ(reply->result, HttpClient::Result::CONNECTION_FAILED);
        EXPECT_EQ(client.in_flight(), 0u);
    }
}

// No answer can fill the memory or hold a transfer for ever: past the cap it ends at
// once as a failed connection, whether or not its length was stated.
TEST_F(HttpClientTest, AnswersBeyondTheCapEndAsAFailedConnection) {
    constexpr std::size_t CAP = HttpClient::MAX_ANSWER_BYTES;
    const struct {
        const char* name;
        Reply reply;
        Result result;
    } cases[] = {
        {"50 MB with its length", Reply::text(std::string(50u << 20, ' ')),
         Result::CONNECTION_FAILED},
        {"50 MB in chunks", Reply::chunked(std::string(50u << 20, ' ')), Result::CONNECTION_FAILED},
        {"a byte past the cap in chunks", Reply::chunked(std::string(CAP + 1, ' ')),
         Result::CONNECTION_FAILED},
        {"a body without end", Reply::endless(), Result::CONNECTION_FAILED},
        {"a little under the cap", Reply::chunked(std::string(CAP - 4096, ' ')), Result::OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend.on("GET", "/big", c.reply);
        const HttpClient::Response answer = send(client, request("GET", "/big"));
        EXPECT_EQ(answer.result, c.result);
        // A failed answer has an empty body, not the first part up to the cap.
        EXPECT_EQ(answer.body.size(), c.result == Result::OK ? CAP - 4096 : 0u);
    }
}

// The authorities are read once, when the first request comes, and every later
// connection uses them: here the file is gone by then.
TEST_F(HttpClientTest, TheAuthoritiesAreReadOnceForEveryConnection) {
    const TempDir dir;
    const auto authorities = dir.path() / "authorities.pem";
    // Works on a copy, since the test deletes the file later and the backend's own must stay.
    std::filesystem::copy_file(backend.ca_file(), authorities);
    HttpClient own(tree, authorities.string());
    Reply closing = Reply::record({{"success", true}});
    // The server closes after answering, so later requests need new connections with new
    // handshakes. A connection kept open could succeed without using the authorities again.
    closing.keep_alive = false;
    backend.on("GET", "/once", closing);
    ASSERT_EQ(send(own, request("GET", "/once")).result, Result::OK);

    std::filesystem::remove(authorities);
    // Sized once and not resized, because the running coroutines hold references to its elements.
    std::vector<std::optional<HttpClient::Response>> answers(4);
    for (auto& answer : answers) {
        tree.spawn(fetch_into(own, request("GET", "/once"), answer));
    }
    ASSERT_TRUE(pump_until(tree, [&] {
        return std::all_of(answers.begin(), answers.end(),
                           [](const auto& a) { return a.has_value(); });
    }));
    for (const auto& answer : answers) {
        EXPECT_EQ(answer->result, Result::OK);
        EXPECT_EQ(answer->status, 200);
    }
    // One request before the file was removed and four after it.
    EXPECT_EQ(backend.requests_to("/once").size(), 5u);
}
