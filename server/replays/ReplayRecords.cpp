/*
 * Reads and writes the replays table, one row for each user and game. Both methods return whether
 * the statement ran, so a caller can use the result as its transaction's outcome.
 */
#include "server/replays/ReplayRecords.h"

#include "server/storage/SqlConnection.h"

bool ReplayRecords::find(std::int64_t user_id, const std::string& game,
                         std::optional<Record>& record) {
    const SqlResult result = _connection.run(
        "SELECT score, coins, verified, verdict, replay, checked_at FROM replays "
        "WHERE user_id = $1 AND game = $2",
        {user_id, game});
    if (!result.ok()) return false;
    // Cleared only after the query succeeded: a failure leaves the caller's value alone, and no
    // row means an empty record with true.
    record.reset();
    if (result.rows.empty()) return true;
    const SqlRow& row = result.rows.front();
    record = Record{row.integer(0), row.integer(1), row.integer(2) != 0,
                    row.text(3),    row.text(4),    row.integer(5)};
    return true;
}

bool ReplayRecords::keep(std::int64_t user_id, const std::string& game, const Record& record) {
    // A second check of the same user and game hits the conflict and overwrites every column but
    // the key.
    return _connection
        .run(
            "INSERT INTO replays (user_id, game, score, coins, verified, verdict, replay, "
            "checked_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8) ON CONFLICT (user_id, game) "
            "DO UPDATE SET score = $3, coins = $4, verified = $5, verdict = $6, replay = $7, "
            "checked_at = $8",
            {user_id, game, record.score, record.coins, std::int64_t{record.verified},
             record.verdict, record.replay, record.checked_at})
        .ok();
}
