#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "server/app/ServerCertificates.h"
#include "server/app/ServerClock.h"
#include "server/app/ZarvelServer.h"
#include "support/PostgresCluster.h"
#include "support/TempDir.h"

class Database;

// zarvel-server inside the test process, on loopback with its own certificate
// authority, on SQLite in a temporary folder or on a throw-away PostgreSQL cluster.
// Its clock can be moved forward.
class LiveServer {
public:
    enum class Store { SQLITE, POSTGRESQL };

    // No rate limits unless given: the tests make many requests from one address.
    static ZarvelServer::Limits unlimited();

    explicit LiveServer(Store store, ZarvelServer::Limits limits = unlimited());
    ~LiveServer();
    LiveServer(const LiveServer&) = delete;
    LiveServer& operator=(const LiveServer&) = delete;

    // Why the server is not up (no PostgreSQL, say); empty when it is.
    const std::string& problem() const { return _problem; }
    std::string base_url() const;
    int port() const { return _port; }
    std::string ca_file() const { return _certificates ? _certificates->ca_file.string() : ""; }
    Database& database() { return *_database; }

    ServerClock clock;

private:
    ScopedEnv _no_proxy{"no_proxy", "127.0.0.1,localhost"};
    ScopedEnv _no_proxy_upper{"NO_PROXY", "127.0.0.1,localhost"};
    TempDir _folder;
    std::optional<PostgresCluster> _cluster;
    std::optional<ServerCertificates> _certificates;
    std::unique_ptr<Database> _database;
    std::unique_ptr<ZarvelServer> _server;
    std::thread _thread;
    int _port = 0;
    std::string _problem;
};

// The store's name in test names and failure messages.
inline void PrintTo(LiveServer::Store store, std::ostream* out) {
    *out << (store == LiveServer::Store::SQLITE ? "SQLite" : "PostgreSQL");
}
