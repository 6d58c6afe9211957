/*
 * Answers leaderboard queries through ScoreStore. page() turns a page number and a limit into an
 * offset and numbers the rows that come back, while rank() has one player's place worked out by
 * counting those ahead. Both fetch the total in the same transaction as the rest of their data.
 */
#include "server/scores/Leaderboard.h"

#include <limits>
#include <string>
#include <vector>

#include "server/http/RequestBody.h"
#include "server/scores/PlayerData.h"
#include "server/scores/ScoreStore.h"
#include "server/storage/Database.h"

namespace {
using Json = Reply::Json;
// Far past any real board; keeps the offset's product inside 64 bits.
constexpr std::int64_t MAX_PAGE = 1000000;
}  // namespace

Reply Leaderboard::page(RequestBody& query) {
    std::string game;
    if (auto problem = PlayerData::game_problem(query, game)) return *problem;
    // The defaults stand in for absent fields. ok() is asked once after both reads, so a request
    // with a problem never reaches the database.
    const std::int64_t limit = query.integer("limit", 1, MAX_LIMIT).value_or(DEFAULT_LIMIT);
    const std::int64_t page = query.integer("page", 1, MAX_PAGE).value_or(1);
    if (!query.ok()) return Reply::bad_request(query.problem());

    std::vector<ScoreStore::Entry> entries;
    std::int64_t total = 0;
    const bool read = _database.read([&](SqlConnection& connection) {
        ScoreStore store(connection);
        // Page 3 with a limit of 20 skips 40 rows. The largest offset is 999999 * 100 = 99999900.
        return store.page(game, limit, (page - 1) * limit, entries) &&
               store.ranked_count(game, total);
    });
    if (!read) return Reply::storage_failure();
    Json listed = Json::array();
    // Starts at the offset and is raised before each use, so page 3 with a limit of 20 begins at
    // rank 41. A page past the end gives an empty list, still with the total.
    std::int64_t rank = (page - 1) * limit;
    for (const auto& entry : entries) {
        listed.push_back(Json{{"rank", ++rank},
                              {"user_id", entry.user_id},
                              {"username", entry.username},
                              {"score", entry.score},
                              {"verified", entry.verified}});
    }
    return Reply::ok(Json{{"game", game},
                          {"page", page},
                          {"limit", limit},
                          {"total", total},
                          {"entries", std::move(listed)}});
}

Reply Leaderboard::rank(std::int64_t user_id, RequestBody& query) {
    std::string game;
    if (auto problem = PlayerData::game_problem(query, game)) return *problem;
    ScoreStore::Row row;
    std::int64_t rank = 0;
    std::int64_t total = 0;
    const bool read = _database.read([&](SqlConnection& connection) {
        ScoreStore store(connection);
        // A player without a row is not an error: find() yields zeros and rank_of() yields 0,
        // which the reply shows as null.
        return store.find(user_id, game, row) && store.rank_of(user_id, game, rank) &&
               store.ranked_count(game, total);
    });
    if (!read) return Reply::storage_failure();
    // Without a score on the board there is no place: "rank" is null.
    return Reply::ok(Json{{"game", game},
                          {"rank", rank > 0 ? Json(rank) : Json(nullptr)},
                          {"score", row.high_score},
                          {"verified", row.verified},
                          {"total", total}});
}
