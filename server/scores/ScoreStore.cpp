/*
 * Holds the SQL for player_data, one row for each user and game. A save calls lock() and then
 * store() in one transaction; lock() creates the row that store()'s plain UPDATE relies on.
 * page(), ranked_count() and rank_of() share the condition high_score > 0, and rank_of() repeats
 * page()'s sort order as a comparison, so a change to one must be made in the others or ranks stop
 * matching the listing.
 */
#include "server/scores/ScoreStore.h"

#include "server/storage/SqlConnection.h"

namespace {
// Columns are read by position: the lists in lock() and find() must both stay in the order
// high_score, score_at, verified, level, extra.
ScoreStore::Row row_of(const SqlRow& values) {
    return ScoreStore::Row{values.integer(0), values.integer(1), values.integer(2) != 0,
                           values.integer(3), values.text(4)};
}
}  // namespace

bool ScoreStore::lock(std::int64_t user_id, const std::string& game, std::int64_t now, Row& row) {
    // Does nothing when the row exists. Without it, the UPDATE below would match no row for a new
    // player and the lock would fail.
    const SqlResult made = _connection.run(
        "INSERT INTO player_data (user_id, game, high_score, score_at, verified, level, extra, "
        "updated_at) VALUES ($1, $2, 0, 0, 0, 0, '{}', $3) ON CONFLICT (user_id, game) DO NOTHING",
        {user_id, game, now});
    if (!made.ok()) return false;
    // An update takes PostgreSQL's row lock (SQLite's writer is one at a time anyway).
    const SqlResult locked = _connection.run(
        "UPDATE player_data SET updated_at = $3 WHERE user_id = $1 AND game = $2 "
        "RETURNING high_score, score_at, verified, level, extra",
        {user_id, game, now});
    if (!locked.ok() || locked.rows.empty()) return false;
    row = row_of(locked.rows.front());
    return true;
}

// Overwrites all five values, so `row` should come from lock() in the same transaction; an older
// copy would undo newer data. An UPDATE that matches no row still counts as success.
bool ScoreStore::store(std::int64_t user_id, const std::string& game, const Row& row) {
    return _connection
        .run(
            "UPDATE player_data SET high_score = $3, score_at = $4, verified = $5, level = $6, "
            "extra = $7 WHERE user_id = $1 AND game = $2",
            {user_id, game, row.high_score, row.score_at, std::int64_t{row.verified}, row.level,
             row.extra})
        .ok();
}

// The player may beat the record while a check runs. If 500 was checked and the high score is now
// 620, no row matches and the new score stays unverified, yet the result is true, so the caller's
// transaction goes on.
bool ScoreStore::mark_verified(std::int64_t user_id, const std::string& game, std::int64_t score) {
    return _connection
        .run(
            "UPDATE player_data SET verified = 1 WHERE user_id = $1 AND game = $2 AND "
            "high_score = $3",
            {user_id, game, score})
        .ok();
}

bool ScoreStore::find(std::int64_t user_id, const std::string& game, Row& row) {
    const SqlResult result = _connection.run(
        "SELECT high_score, score_at, verified, level, extra FROM player_data "
        "WHERE user_id = $1 AND game = $2",
        {user_id, game});
    if (!result.ok()) return false;
    row = result.rows.empty() ? Row{} : row_of(result.rows.front());
    return true;
}

bool ScoreStore::page(const std::string& game, std::int64_t limit, std::int64_t offset,
                      std::vector<Entry>& entries) {
    // The user_id at the end settles equal scores with equal times, so the order is total and
    // unchanged data gives no repeats or gaps between pages.
    const SqlResult result = _connection.run(
        "SELECT p.user_id, u.username, p.high_score, p.verified FROM player_data p "
        "JOIN users u ON u.id = p.user_id WHERE p.game = $1 AND p.high_score > 0 "
        "ORDER BY p.high_score DESC, p.score_at, p.user_id LIMIT $2 OFFSET $3",
        {game, limit, offset});
    if (!result.ok()) return false;
    entries.clear();
    for (const SqlRow& row : result.rows)
        entries.push_back(Entry{row.integer(0), row.text(1), row.integer(2), row.integer(3) != 0});
    return true;
}

bool ScoreStore::ranked_count(const std::string& game, std::int64_t& count) {
    const SqlResult result = _connection.run(
        "SELECT COUNT(*) FROM player_data WHERE game = $1 AND high_score > 0", {game});
    if (!result.ok() || result.rows.empty()) return false;
    count = result.rows.front().integer(0);
    return true;
}

// For user 7 with 500 points at time 100, these are ahead: anyone with 600, anyone with 500 at
// time 90, and user 3 with 500 at time 100. User 9 with 500 at time 100 is not. Three ahead gives
// rank 4.
bool ScoreStore::rank_of(std::int64_t user_id, const std::string& game, std::int64_t& rank) {
    Row mine;
    if (!find(user_id, game, mine)) return false;
    rank = 0;
    // No score on the board is a valid answer, rank 0, and not a failure.
    if (mine.high_score <= 0) return true;
    // Everyone the board puts ahead: a higher score, or the same one reached earlier.
    const SqlResult ahead = _connection.run(
        "SELECT COUNT(*) FROM player_data WHERE game = $1 AND high_score > 0 AND "
        "(high_score > $2 OR (high_score = $2 AND (score_at < $3 OR (score_at = $3 AND "
        "user_id < $4))))",
        {game, mine.high_score, mine.score_at, user_id});
    if (!ahead.ok() || ahead.rows.empty()) return false;
    rank = ahead.rows.front().integer(0) + 1;
    return true;
}
