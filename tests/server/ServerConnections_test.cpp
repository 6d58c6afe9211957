// Connections as a crowd and a slow client make them: a burst of connections waits in
// the listening socket's queue instead of being dropped (dropped ones come back only a
// second or more later), a port in use stays its server's alone, a client that trickles
// its request is cut at the deadline, and a client that keeps its connection busy is not.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/LiveServer.h"
#include "support/RawHttpsClient.h"
#include "support/ServerProcess.h"
#include "support/TempDir.h"
#include "support/TlsConnection.h"

namespace {
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int CROWD = 200;

// A TCP connection started without waiting for it; closed with the object.
class PendingConnection {
public:
    explicit PendingConnection(int port)
        : _socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(_socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    }
    ~PendingConnection() { ::close(_socket); }
    PendingConnection(const PendingConnection&) = delete;
    PendingConnection& operator=(const PendingConnection&) = delete;

    int socket() const { return _socket; }

private:
    int _socket;
};

int system_connection_queue() {
    std::ifstream file("/proc/sys/net/core/somaxconn");
    int limit = 0;
    file >> limit;
    return limit;
}

// How many of the connections completed their TCP handshake before `wait` passed.
int connected(const std::vector<std::unique_ptr<PendingConnection>>& connections,
              std::chrono::milliseconds wait) {
    const auto until = Clock::now() + wait;
    std::vector<bool> done(connections.size(), false);
    int count = 0;
    while (count < static_cast<int>(connections.size()) && Clock::now() < until) {
        std::vector<pollfd> pending;
        std::vector<std::size_t> indices;
        for (std::size_t index = 0; index < connections.size(); ++index) {
            if (done[index]) continue;
            pending.push_back({connections[index]->socket(), POLLOUT, 0});
            indices.push_back(index);
        }
        ::poll(pending.data(), pending.size(), 100);
        for (std::size_t at = 0; at < pending.size(); ++at) {
            if (!(pending[at].revents & POLLOUT)) continue;
            int error = 0;
            socklen_t size = sizeof(error);
            ::getsockopt(pending[at].fd, SOL_SOCKET, SO_ERROR, &error, &size);
            done[indices[at]] = true;
            if (error == 0) ++count;
        }
    }
    return count;
}

TEST(ServerConnectionsTest, ABurstOfConnectionsWaitsInTheQueue) {
    if (system_connection_queue() < CROWD) GTEST_SKIP() << "net.core.somaxconn is below " << CROWD;
    TempDir data;
    ServerProcess server({"--listen", "127.0.0.1:0", "--data", data.path().string()});
    ASSERT_TRUE(server.started()) << server.output();
    // A stopped server accepts nothing: every connection has to wait in the queue.
    server.pause();
    std::vector<std::unique_ptr<PendingConnection>> crowd;
    for (int index = 0; index < CROWD; ++index)
        crowd.push_back(std::make_unique<PendingConnection>(server.port()));
    const int queued = connected(crowd, 5s);
    server.resume();
    EXPECT_EQ(queued, CROWD);
    crowd.clear();
    const auto answer = RawHttpsClient(server.port(), (data.path() / "ca.pem").string())
                            .send("GET", "/leaderboard?game=zarvel");
    EXPECT_EQ(answer.status, 200) << answer.body;
}

// Instead of quietly taking every other connection of the first.
TEST(ServerConnectionsTest, ASecondServerOnAPortInUseIsRefused) {
    TempDir first_data;
    TempDir second_data;
    ServerProcess first({"--listen", "127.0.0.1:0", "--data", first_data.path().string()});
    ASSERT_TRUE(first.started()) << first.output();
    ServerProcess second({"--listen", "127.0.0.1:" + std::to_string(first.port()), "--data",
                          second_data.path().string()});
    EXPECT_FALSE(second.started()) << second.output();
    EXPECT_NE(second.output().find("Cannot listen on 127.0.0.1:" + std::to_string(first.port())),
              std::string::npos)
        << second.output();
}

constexpr int DEADLINE_SECONDS = 2;
constexpr auto TRICKLE_PAUSE = 100ms;  // far below the 5 s allowed for each read

struct Trickle {
    const char* name;
    std::string at_once;  // sent right after the handshake
    std::string slowly;   // then a byte at a time
};

void PrintTo(const Trickle& trickle, std::ostream* out) {
    *out << trickle.name;
}

class ServerDeadlineTest : public testing::Test {
protected:
    static ZarvelServer::Limits limits() {
        ZarvelServer::Limits limits = LiveServer::unlimited();
        limits.request_deadline_seconds = DEADLINE_SECONDS;
        return limits;
    }

    LiveServer server{LiveServer::Store::SQLITE, limits()};
};

class ServerTrickleTest : public ServerDeadlineTest, public testing::WithParamInterface<Trickle> {};

// Left alone, each trickle would take some 8 s and then be answered.
TEST_P(ServerTrickleTest, ATricklingClientIsCutAtTheDeadline) {
    ASSERT_EQ(server.problem(), "");
    const Trickle& trickle = GetParam();
    TlsConnection connection(server.port(), server.ca_file());
    ASSERT_TRUE(connection.open());
    ASSERT_TRUE(connection.send(trickle.at_once));
    std::string answered;
    std::size_t sent = 0;
    TlsConnection::Received received = TlsConnection::Received::NOTHING;
    while (sent < trickle.slowly.size() && received == TlsConnection::Received::NOTHING) {
        if (!connection.send(trickle.slowly.substr(sent, 1))) break;
        ++sent;
        received = connection.receive(answered, TRICKLE_PAUSE);
    }
    EXPECT_LT(sent, trickle.slowly.size()) << "the whole request got through";
    EXPECT_EQ(answered, "") << "the server answered a request it should have cut";
}

const std::string BODY =
    R"({"username":"trickle","game":"zarvel","padding":")" + std::string(40, 'x') + "\"}";

INSTANTIATE_TEST_SUITE_P(
    Requests, ServerTrickleTest,
    testing::Values(Trickle{"Header", "",
                            "GET /api/leaderboard?game=zarvel HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                            "User-Agent: a-very-slow-client\r\nAccept: */*\r\n\r\n"},
                    Trickle{"Body",
                            "POST /api/auth/guest HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                            "Content-Type: application/json\r\nContent-Length: " +
                                std::to_string(BODY.size()) + "\r\n\r\n",
                            BODY}),
    testing::PrintToStringParamName());

// Requests spaced well inside the deadline, on one connection, for more than twice as
// long as it.
TEST_F(ServerDeadlineTest, AConnectionInUseIsNotCut) {
    ASSERT_EQ(server.problem(), "");
    TlsConnection connection(server.port(), server.ca_file());
    ASSERT_TRUE(connection.open());
    for (int request = 0; request < 12; ++request) {
        ASSERT_TRUE(
            connection.send("GET /api/leaderboard?game=zarvel HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"))
            << "request " << request;
        const std::string answer = connection.answer(10s);
        ASSERT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << "request " << request;
        std::this_thread::sleep_for(400ms);
    }
}
}  // namespace
