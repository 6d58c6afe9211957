// zarvel-server: the game's backend over HTTPS, on SQLite or PostgreSQL.
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/app/ServerCertificates.h"
#include "server/app/ServerClock.h"
#include "server/app/ServerOptions.h"
#include "server/app/ZarvelServer.h"
#include "server/storage/PostgresDatabase.h"
#include "server/storage/SqliteDatabase.h"

namespace {
std::unique_ptr<Database> open_database(const ServerOptions& options) {
    if (!options.database_url.empty()) return PostgresDatabase::open(options.database_url);
    return SqliteDatabase::open(options.data_directory / "zarvel.db");
}

// zarvel-replay-check lies beside the server.
std::filesystem::path replay_checker() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path("zarvel-replay-check")
                 : self.parent_path() / "zarvel-replay-check";
}

bool make_private_directory(const std::filesystem::path& directory) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error || !std::filesystem::is_directory(directory)) return false;
    ::chmod(directory.c_str(), 0700);
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string error;
    const auto options =
        ServerOptions::parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "%s\n%s\n", error.c_str(), ServerOptions::usage());
        return 2;
    }
    if (!make_private_directory(options->data_directory)) {
        std::printf("Cannot make the data folder %s\n", options->data_directory.c_str());
        return 1;
    }
    const auto certificates = ServerCertificates::ensure(options->data_directory, options->host);
    if (!certificates) return 1;
    const auto database = open_database(*options);
    if (!database || !database->migrate()) return 1;

    // SIGINT and SIGTERM end the server cleanly; a thread of its own waits for them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    const ServerClock clock;
    ZarvelServer::Limits limits;
    limits.address_rate = options->address_rate;
    limits.token_rate = options->token_rate;
    limits.threads = options->threads;
    limits.replay_checks.program = replay_checker();
    limits.replay_checks.workers = options->replay_workers;
    limits.replay_checks.budget.cpu_seconds = options->replay_seconds;
    limits.replay_checks.budget.deadline = std::chrono::seconds(2 * options->replay_seconds);
    ZarvelServer server(*database, clock, limits);
    const int port = server.bind(*certificates, options->host, options->port);
    if (port <= 0) {
        std::printf("Cannot listen on %s:%d\n", options->host.c_str(), options->port);
        return 1;
    }
    std::printf("Listening on https://%s:%d/api (%s); clients trust %s\n", options->host.c_str(),
                port, options->database_url.empty() ? "SQLite" : "PostgreSQL",
                certificates->ca_file.c_str());

    std::thread waiter([&server, signals] {
        int received = 0;
        sigwait(&signals, &received);
        server.stop();
    });
    const bool served = server.run();
    // A stop that did not come from a signal leaves the waiter to be woken by one.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    return served ? 0 : 1;
}
