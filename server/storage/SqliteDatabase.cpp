#include "server/storage/SqliteDatabase.h"

#include <cstdio>

#include "server/storage/Migrations.h"
#include "server/storage/SqliteConnection.h"

namespace {
// Enough readers for the server's worker threads; more would only hold memory.
constexpr std::size_t READER_LIMIT = 64;
// A batch stays short, so the first write in it is not held back long.
constexpr std::size_t BATCH_LIMIT = 128;
}  // namespace

std::unique_ptr<SqliteDatabase> SqliteDatabase::open(const std::filesystem::path& file) {
    auto writer = SqliteConnection::open(file);
    if (!writer) return nullptr;
    return std::unique_ptr<SqliteDatabase>(new SqliteDatabase(file, std::move(writer)));
}

SqliteDatabase::SqliteDatabase(const std::filesystem::path& file,
                               std::unique_ptr<SqliteConnection> writer)
    : _writer(std::move(writer)),
      _readers([file]() -> std::unique_ptr<SqlConnection> { return SqliteConnection::open(file); },
               READER_LIMIT),
      _thread([this] { _write_batches(); }) {}

SqliteDatabase::~SqliteDatabase() {
    {
        const std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _queued.notify_all();
    _thread.join();
}

bool SqliteDatabase::read(const Work& work) {
    const ConnectionPool::Lease connection = _readers.acquire();
    if (!connection) return false;
    return _transaction(*connection, "BEGIN", work);
}

bool SqliteDatabase::write(const Work& work) {
    std::future<bool> kept;
    {
        const std::lock_guard lock(_mutex);
        _jobs.push_back(Job{&work, false, {}});
        kept = _jobs.back().answer.get_future();
    }
    _queued.notify_one();
    return kept.get();
}

bool SqliteDatabase::migrate() {
    // The writer thread owns the connection; the migration goes through it as one job.
    bool migrated = false;
    const bool committed = write([&migrated](SqlConnection& connection) {
        migrated = Migrations::apply(connection, Database::Kind::SQLITE);
        return migrated;
    });
    return committed && migrated;
}

void SqliteDatabase::_write_batches() {
    std::unique_lock lock(_mutex);
    while (true) {
        _queued.wait(lock, [this] { return _stopping || !_jobs.empty(); });
        if (_jobs.empty()) return;
        std::vector<Job> batch;
        while (!_jobs.empty() && batch.size() < BATCH_LIMIT) {
            batch.push_back(std::move(_jobs.front()));
            _jobs.pop_front();
        }
        lock.unlock();
        _commit_batch(batch);
        for (Job& job : batch)
            job.answer.set_value(job.kept);
        lock.lock();
    }
}

void SqliteDatabase::_commit_batch(std::vector<Job>& batch) {
    SqlConnection& connection = *_writer;
    const SqlResult started = connection.run("BEGIN IMMEDIATE");
    if (!started.ok()) {
        std::printf("Database: cannot begin a write: %s\n", started.message.c_str());
        return;
    }
    // A savepoint that cannot be released or rolled back means SQLite itself gave up
    // the transaction (a full disk, an I/O error): then nothing of the batch is kept.
    bool intact = true;
    for (Job& job : batch) {
        intact = connection.run("SAVEPOINT job").ok();
        if (!intact) break;
        job.kept = (*job.work)(connection);
        if (!job.kept) intact = connection.run("ROLLBACK TO job").ok();
        intact = intact && connection.run("RELEASE job").ok();
        if (!intact) break;
    }
    if (intact && connection.run("COMMIT").ok()) return;
    std::printf("Database: a batch of %zu writes failed to commit\n", batch.size());
    connection.run("ROLLBACK");
    for (Job& job : batch)
        job.kept = false;
}
