/*
 * Lends out connections, reusing an idle one before opening another, with _idle and _open guarded
 * by _mutex.
 */
#include "server/storage/ConnectionPool.h"

ConnectionPool::Lease::~Lease() {
    _pool._give_back(std::move(_connection));
}

ConnectionPool::Lease ConnectionPool::acquire() {
    std::unique_lock lock(_mutex);
    _returned.wait(lock, [this] { return !_idle.empty() || _open < _limit; });
    if (!_idle.empty()) {
        auto connection = std::move(_idle.back());
        _idle.pop_back();
        return Lease(*this, std::move(connection));
    }
    // Counted before the lock is released, so the limit holds while a slow open blocks nobody
    // else.
    ++_open;
    lock.unlock();
    // An empty lease gives its place back when it goes.
    return Lease(*this, _opener());
}

void ConnectionPool::_give_back(std::unique_ptr<SqlConnection> connection) {
    {
        const std::lock_guard lock(_mutex);
        if (connection) {
            _idle.push_back(std::move(connection));
        } else {
            // A dropped or never opened connection frees its place.
            --_open;
        }
    }
    _returned.notify_one();
}
