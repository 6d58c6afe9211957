// 200 clients of 50 requests each against the real binary, bounded at 30 s: no request
// fails and no high score is lost. The latency figures are printed, not asserted (a
// shared machine makes them noisy); docs/protocol.md quotes runs of them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/PostgresCluster.h"
#include "support/RunBinary.h"
#include "support/ServerProcess.h"
#include "support/TempDir.h"

namespace {
// Starts one or two server processes for each deployment, then runs a separate load program
// against them and passes when that program exits with 0. The servers of one deployment share a
// data folder and, with PostgreSQL, one database. The load program learns each address from a
// --url argument, so every server has to be up before the load begins.
struct Deployment {
    const char* name;
    bool postgresql;
    int servers;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Deployment's namespace.
void PrintTo(const Deployment& deployment, std::ostream* out) {
    *out << deployment.name;
}

class ServerLoadTest : public testing::TestWithParam<Deployment> {};

TEST_P(ServerLoadTest, TwoHundredClientsLoseNothing) {
    const Deployment& deployment = GetParam();
    // Declared first and so destroyed last, after the servers and the cluster that are declared
    // below it.
    TempDir data;
    std::optional<PostgresCluster> cluster;
    // Port 0 makes the system choose a free port, which lets two servers with equal arguments run
    // side by side.
    std::vector<std::string> arguments = {
        "--listen",       "127.0.0.1:0", "--data",       data.path().string(),
        "--address-rate", "0",           "--token-rate", "0"};
    if (deployment.postgresql) {
        cluster.emplace();
        // Skips before any server starts when the machine can't provide the cluster.
        if (!cluster->problem().empty()) GTEST_SKIP() << cluster->problem();
        arguments.insert(arguments.end(), {"--database", cluster->url()});
    }
    std::vector<std::unique_ptr<ServerProcess>> servers;
    std::vector<std::string> load = {"--ca",       (data.path() / "ca.pem").string(),
                                     "--clients",  "200",
                                     "--requests", "50",
                                     "--seconds",  "30"};
    for (int index = 0; index < deployment.servers; ++index) {
        servers.push_back(std::make_unique<ServerProcess>(arguments));
        ASSERT_TRUE(servers.back()->started()) << servers.back()->output();
        load.insert(load.end(), {"--url", servers.back()->base_url()});
    }
    RunOptions options;
    options.program = ZARVEL_SERVER_LOAD_BINARY;
    const BinaryRun run = run_binary(load, options);
    std::printf("%s: %s", deployment.name, run.output.c_str());
    EXPECT_EQ(run.exit_code, 0) << run.output << run.errors;
}

INSTANTIATE_TEST_SUITE_P(Databases, ServerLoadTest,
                         testing::Values(Deployment{"SQLite", false, 1}, Deployment{"PostgreSQL", true, 1},
                                         Deployment{"TwoServersOnePostgreSQL", true, 2}),
                         [](const testing::TestParamInfo<Deployment>& info) {
                             // GoogleTest accepts only letters, digits and underscores here, so a
                             // deployment's name can't hold spaces.
                             return std::string(info.param.name);
                         });
}  // namespace
