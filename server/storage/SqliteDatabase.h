#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "server/storage/ConnectionPool.h"
#include "server/storage/Database.h"

class SqliteConnection;

// SQLite in one file. Readers borrow connections of their own (WAL lets them read
// while a write goes on); every write goes to one writer thread, which commits the
// writes that queued up meanwhile as one transaction, each inside a savepoint of its
// own. One sync to disk thus serves a whole batch, and a write is answered only after
// its batch is on disk.
class SqliteDatabase : public Database {
public:
    // Empty when the file cannot be opened; the reason goes to stdout.
    static std::unique_ptr<SqliteDatabase> open(const std::filesystem::path& file);
    ~SqliteDatabase() override;

    Kind kind() const override { return Kind::SQLITE; }
    bool read(const Work& work) override;
    bool write(const Work& work) override;
    bool migrate() override;

private:
    struct Job;

    SqliteDatabase(const std::filesystem::path& file, std::unique_ptr<SqliteConnection> writer);
    void _write_batches();
    void _commit_batch(std::deque<Job*>& batch);

    std::unique_ptr<SqliteConnection> _writer;
    ConnectionPool _readers;
    std::mutex _mutex;
    std::condition_variable _queued;
    std::condition_variable _finished;
    std::deque<Job*> _jobs;
    bool _stopping = false;
    std::thread _thread;
};
