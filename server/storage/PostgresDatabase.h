#pragma once

#include <memory>
#include <string>

#include "server/storage/ConnectionPool.h"
#include "server/storage/Database.h"

// PostgreSQL through libpq: a pool of connections, each transaction on one of them.
// Several server processes may share one database; PostgreSQL's own locks and its
// grouped WAL flushes keep their writes apart and durable.
class PostgresDatabase : public Database {
public:
    // Empty when the first connection fails; the reason goes to stdout.
    static std::unique_ptr<PostgresDatabase> open(const std::string& url);

    Kind kind() const override { return Kind::POSTGRESQL; }
    bool read(const Work& work) override;
    bool write(const Work& work) override;
    bool migrate() override;

private:
    explicit PostgresDatabase(const std::string& url);
    bool _run(const Work& work, const char* begin);

    ConnectionPool _pool;
};
