#include "server/storage/PostgresDatabase.h"

#include "server/storage/Migrations.h"
#include "server/storage/PostgresConnection.h"

namespace {
// PostgreSQL allows 100 connections by default; two or three servers fit beside
// whatever else uses the cluster.
constexpr std::size_t CONNECTION_LIMIT = 16;
// The key of the advisory lock that lets one server at a time migrate.
constexpr const char* MIGRATION_LOCK = "SELECT pg_advisory_xact_lock(7261001)";
}  // namespace

std::unique_ptr<PostgresDatabase> PostgresDatabase::open(const std::string& url) {
    std::unique_ptr<PostgresDatabase> database(new PostgresDatabase(url));
    // Refuse to start when the server cannot be reached at all.
    if (!database->_pool.acquire()) return nullptr;
    return database;
}

PostgresDatabase::PostgresDatabase(const std::string& url)
    : _pool([url]() -> std::unique_ptr<SqlConnection> { return PostgresConnection::open(url); },
            CONNECTION_LIMIT) {}

bool PostgresDatabase::read(const Work& work) {
    return _run(work, "BEGIN READ ONLY");
}

bool PostgresDatabase::write(const Work& work) {
    return _run(work, "BEGIN");
}

bool PostgresDatabase::_run(const Work& work, const char* begin) {
    ConnectionPool::Lease connection = _pool.acquire();
    if (!connection) return false;
    const bool committed = _transaction(*connection, begin, work);
    // A restarted PostgreSQL leaves the pool's connections dead; each is replaced once.
    if ((*connection).broken()) connection.drop();
    return committed;
}

bool PostgresDatabase::migrate() {
    return write([](SqlConnection& connection) {
        return connection.run(MIGRATION_LOCK).ok() &&
               Migrations::apply(connection, Database::Kind::POSTGRESQL);
    });
}
