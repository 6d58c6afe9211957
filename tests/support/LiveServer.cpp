/*
 * Starts a real HTTPS server on loopback for a test, with its own database and certificates. The
 * constructor works in stages and stops at the first failure, leaving the reason in _problem.
 */
#include "support/LiveServer.h"

#include <chrono>

#include "server/storage/PostgresDatabase.h"
#include "server/storage/SqliteDatabase.h"

ZarvelServer::Limits LiveServer::unlimited() {
    ZarvelServer::Limits limits;
    limits.address_rate = 0;
    limits.token_rate = 0;
    limits.threads = 32;
    limits.replay_checks.program = ZARVEL_REPLAY_CHECK_BINARY;
    return limits;
}

LiveServer::LiveServer(Store store, ZarvelServer::Limits limits) {
    if (store == Store::POSTGRESQL) {
        _cluster.emplace();
        if (!_cluster->problem().empty()) {
            _problem = _cluster->problem();
            return;
        }
        _database = PostgresDatabase::open(_cluster->url());
    } else {
        _database = SqliteDatabase::open(_folder.path() / "zarvel.db");
    }
    if (!_database || !_database->migrate()) {
        _problem = "the database did not open";
        return;
    }
    _certificates = ServerCertificates::ensure(_folder.path(), "127.0.0.1");
    if (!_certificates) {
        _problem = "no certificates";
        return;
    }
    _server = std::make_unique<ZarvelServer>(*_database, clock, limits);
    // Port 0 lets the system pick a free one, so servers can run side by side; base_url() uses the
    // port returned.
    _port = _server->bind(*_certificates, "127.0.0.1", 0);
    if (_port <= 0) {
        _problem = "cannot bind to loopback";
        return;
    }
    _thread = std::thread([this] { _server->run(); });
    // Waits until the server thread is up, so a test can connect at once.
    while (!_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LiveServer::~LiveServer() {
    // The thread must end before the server goes, and the server before the database it refers to.
    if (_server) _server->stop();
    if (_thread.joinable()) _thread.join();
    _server.reset();
    _database.reset();
}

std::string LiveServer::base_url() const {
    return "https://127.0.0.1:" + std::to_string(_port) + "/api";
}
