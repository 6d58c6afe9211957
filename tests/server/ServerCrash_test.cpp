// The real binary killed with SIGKILL in the middle of writes keeps every write it had
// answered with success; and no token it handed out ever reached its output.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/PostgresCluster.h"
#include "support/RawHttpsClient.h"
#include "support/ServerProcess.h"
#include "support/TempDir.h"

namespace {
enum class Store { SQLITE, POSTGRESQL };

// The printed text also serves as the test name's suffix through PrintToStringParamName, so it may
// hold only characters allowed there.
void PrintTo(Store store, std::ostream* out) {
    *out << (store == Store::SQLITE ? "SQLite" : "PostgreSQL");
}

constexpr int PLAYERS = 8;

// The tokens are filled in before the writer threads start and only read afterwards, so just the
// two counters need to be atomic. Those atomics also make the type impossible to copy or move.
struct Player {
    std::string access_token;
    std::string refresh_token;
    std::string guest_token;
    std::atomic<int> answered{0};  // the highest score answered with success
    // The highest score handed to the client, set before the request goes out. It is at most one
    // ahead of answered.
    std::atomic<int> sent{0};
};

class ServerCrashTest : public testing::TestWithParam<Store> {};

TEST_P(ServerCrashTest, EveryAnsweredWriteSurvivesAKill) {
    TempDir data;
    std::optional<PostgresCluster> cluster;
    // Both servers get these same arguments, so the second one opens the data the first left
    // behind. Port 0 lets the system pick a free port, which is why the port is asked for again
    // after the restart.
    std::vector<std::string> arguments = {
        "--listen",       "127.0.0.1:0", "--data",       data.path().string(),
        "--address-rate", "0",           "--token-rate", "0"};
    if (GetParam() == Store::POSTGRESQL) {
        // Declared outside the block below, so the database outlives the killed server and is
        // still there for the restarted one.
        cluster.emplace();
        if (!cluster->problem().empty()) GTEST_SKIP() << cluster->problem();
        arguments.insert(arguments.end(), {"--database", cluster->url()});
    }
    // Created at full size because the elements cannot be moved. The threads keep references to
    // them, so the vector must not be resized.
    std::vector<Player> players(PLAYERS);
    std::string output;
    {
        // The inner block ends this server's object before the restarted one is created on the
        // same data.
        ServerProcess server(arguments);
        ASSERT_TRUE(server.started()) << server.output();
        const std::string ca_file = (data.path() / "ca.pem").string();
        for (int index = 0; index < PLAYERS; ++index) {
            const auto answer = RawHttpsClient(server.port(), ca_file)
                                    .send("POST", "/auth/guest",
                                          R"({"username":"crash_)" + std::to_string(index) + "\"}");
            ASSERT_EQ(answer.status, 200) << answer.body;
            const auto data_record = answer.json()["data"];
            players[index].access_token = data_record["access_token"];
            players[index].refresh_token = data_record["refresh_token"];
            players[index].guest_token = data_record["guest_token"];
        }
        std::atomic<bool> stop{false};
        std::vector<std::thread> writers;
        for (Player& player : players) {
            writers.emplace_back([&, port = server.port()] {
                RawHttpsClient client(port, ca_file);
                for (int score = 1; !stop; ++score) {
                    // Set before sending: a kill may come after the write is stored but before the
                    // answer arrives, and the stored score must still be no higher than sent.
                    player.sent = score;
                    const auto answer =
                        client.send("PUT", "/player/data",
                                    R"({"game":"zarvel","score":)" + std::to_string(score) + "}",
                                    player.access_token);
                    if (answer.status != 200) return;  // the server is gone
                    // Reached only after a 200, so this is the score the server has promised to
                    // keep.
                    player.answered = score;
                }
            });
        }
        // Long enough for many batches to commit while others are on their way, and until
        // every writer is under way: one whose connection came late (a dropped SYN is
        // sent again only a second or more later) may not have been answered yet.
        const auto under_way = [&players] {
            return players.front().answered >= 40 &&
                   std::all_of(players.begin(), players.end(),
                               [](const Player& player) { return player.answered > 0; });
        };
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!under_way() && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Not an ASSERT, because returning here would destroy threads that are still joinable,
        // which ends the whole test program.
        EXPECT_TRUE(under_way()) << server.output().substr(0, 2000);
        // The kill comes before stop is set, so the writers are still sending when it strikes.
        // Stopping them first could let the last requests finish and leave nothing in progress.
        server.kill_hard();
        stop = true;
        for (auto& writer : writers)
            writer.join();
        output = server.output();
    }

    // Started only after all the writers have been joined, so both counters are final when they
    // are compared below.
    ServerProcess restarted(arguments);
    ASSERT_TRUE(restarted.started()) << restarted.output();
    RawHttpsClient client(restarted.port(), (data.path() / "ca.pem").string());
    for (const Player& player : players) {
        // Uses the token from before the kill, so the sign-in has to survive as well as the score.
        const auto answer = client.send("GET", "/player/data?game=zarvel", {}, player.access_token);
        ASSERT_EQ(answer.status, 200) << answer.body;
        const int stored = answer.json()["data"]["high_score"];
        // Scores rise by one, so the high score is the last write stored. With 57 answered and 58
        // sent, a stored 57 or 58 passes, as the last request may or may not have been committed,
        // while 56 means a lost write.
        EXPECT_GE(stored, player.answered.load()) << "an answered write was lost";
        EXPECT_LE(stored, player.sent.load());
        // With nothing answered, the comparison with the stored score would prove nothing for this
        // player.
        EXPECT_GT(player.answered.load(), 0);
    }
    // Joins the output of both runs, since the restarted server was handed the access tokens too.
    output += restarted.output();
    for (const Player& player : players) {
        for (const std::string* token :
             {&player.access_token, &player.refresh_token, &player.guest_token}) {
            EXPECT_EQ(output.find(*token), std::string::npos) << "a token reached the log";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothDatabases, ServerCrashTest,
                         testing::Values(Store::SQLITE, Store::POSTGRESQL),
                         testing::PrintToStringParamName());
}  // namespace
