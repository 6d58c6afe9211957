#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "server/storage/SqlConnection.h"

// Connections opened on demand, up to a limit, and handed to one thread at a time.
class ConnectionPool {
public:
    using Opener = std::function<std::unique_ptr<SqlConnection>()>;

    // The connection of one borrower; it goes back to the pool with the lease, or is
    // dropped when the borrower marked it broken.
    class Lease {
    public:
        Lease(ConnectionPool& pool, std::unique_ptr<SqlConnection> connection)
            : _pool(pool), _connection(std::move(connection)) {}
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        explicit operator bool() const { return _connection != nullptr; }
        SqlConnection& operator*() const { return *_connection; }
        void drop() { _connection.reset(); }

    private:
        ConnectionPool& _pool;
        std::unique_ptr<SqlConnection> _connection;
    };

    ConnectionPool(Opener opener, std::size_t limit) : _opener(std::move(opener)), _limit(limit) {}

    // Waits while every connection is lent out; empty when a new one cannot be opened.
    Lease acquire();

private:
    void _give_back(std::unique_ptr<SqlConnection> connection);

    Opener _opener;
    std::size_t _limit;
    std::mutex _mutex;
    std::condition_variable _returned;
    std::vector<std::unique_ptr<SqlConnection>> _idle;
    std::size_t _open = 0;
};
