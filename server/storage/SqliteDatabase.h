#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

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
    // Each write waits on an answer of its own, so a finished batch wakes only its own
    // writers, not every thread that waits for a later one. The queue, then the writer
    // thread, owns the job and its promise until the answer is given.
    struct Job {
        const Work* work;
        bool kept;
        std::promise<bool> answer;
    };

    SqliteDatabase(const std::filesystem::path& file, std::unique_ptr<SqliteConnection> writer);
    void _write_batches();
    void _commit_batch(std::vector<Job>& batch);

    std::unique_ptr<SqliteConnection> _writer;
    ConnectionPool _readers;
    std::mutex _mutex;
    std::condition_variable _queued;
    std::deque<Job> _jobs;
    bool _stopping = false;
    std::thread _thread;
};
