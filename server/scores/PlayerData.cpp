/*
 * Saves and returns a player's score, level and extra record. save() reads, merges and writes
 * inside one transaction on a row held by ScoreStore::lock(), so its comparison and merge start
 * from the current values, and the reply is built from that same row after the commit.
 * game_problem() is the gate that the leaderboard and replay uploads use as well.
 */
#include "server/scores/PlayerData.h"

#include "server/accounts/AccountStore.h"
#include "server/app/ServerClock.h"
#include "server/http/RequestBody.h"
#include "server/scores/ScoreStore.h"
#include "server/storage/Database.h"

namespace {
using Json = Reply::Json;

// Parses without exceptions: invalid JSON, or JSON that is not an object, becomes an empty object,
// so callers can merge and list keys without checking the type.
Json parsed_extra(const std::string& text) {
    Json extra = Json::parse(text, nullptr, false);
    return extra.is_object() ? extra : Json::object();
}
}  // namespace

std::optional<Reply> PlayerData::game_problem(RequestBody& fields, std::string& game) {
    game = fields.text("game");
    if (!fields.ok()) return Reply::bad_request(fields.problem());
    if (game != GAME) return Reply::failure(404, "unknown_game", "this server has no such game");
    return std::nullopt;
}

Reply PlayerData::save(std::int64_t user_id, RequestBody& body) {
    std::string game;
    if (auto problem = game_problem(body, game)) return *problem;
    // Score, level and extra are each optional; an absent one leaves the stored value as it is.
    const auto score = body.integer("score", 0, MAX_SCORE);
    const auto level = body.integer("level", 0, MAX_SCORE);
    const auto extra = body.record("extra");
    if (!body.ok()) return Reply::bad_request(body.problem());

    const std::int64_t now = _clock.now_ms();
    ScoreStore::Row row;
    bool new_record = false;
    bool too_large = false;
    const bool committed = _database.write([&](SqlConnection& connection) {
        ScoreStore store(connection);
        if (!store.lock(user_id, game, now, row)) return false;
        // Strictly greater, so repeating a record of 500 keeps its time, and with it the place
        // among ties, and its verified mark. A 501 clears the mark, because the earlier check
        // covered only the 500.
        if (score && *score > row.high_score) {
            row.high_score = *score;
            row.score_at = now;
            row.verified = false;
            new_record = true;
        }
        if (level) row.level = *level;
        if (extra) {
            // Keys replace keys; a null removes one.
            Json merged = parsed_extra(row.extra);
            // Stored {"a": 1, "b": 2} with {"a": null, "b": 3} sent becomes {"b": 3}. Only the top
            // level is merged; a nested object is replaced whole.
            for (const auto& [key, value] : extra->items()) {
                if (value.is_null()) {
                    merged.erase(key);
                } else {
                    merged[key] = value;
                }
            }
            // The replace handler substitutes invalid UTF-8, where the default handler would throw
            // out of the transaction.
            row.extra = merged.dump(-1, ' ', false, Json::error_handler_t::replace);
            too_large = row.extra.size() > MAX_EXTRA_BYTES;
            // Returning false also undoes a new score or level from the same request. The flag
            // tells this case from a storage failure; exactly 8192 bytes still pass.
            if (too_large) return false;
        }
        return store.store(user_id, game, row);
    });
    if (too_large)
        return Reply::failure(413, "extra_too_large", "the extra data would be larger than 8 KiB");
    if (!committed) return Reply::storage_failure();
    return Reply::ok(Json{{"high_score", row.high_score},
                          {"new_record", new_record},
                          {"verified", row.verified},
                          {"level", row.level},
                          {"extra", parsed_extra(row.extra)}});
}

Reply PlayerData::get(std::int64_t user_id, RequestBody& query) {
    std::string game;
    if (auto problem = game_problem(query, game)) return *problem;
    ScoreStore::Row row;
    AccountStore::Account account;
    const bool read = _database.read([&](SqlConnection& connection) {
        return ScoreStore(connection).find(user_id, game, row) &&
               AccountStore(connection).by_id(user_id, account) == AccountStore::Outcome::DONE;
    });
    if (!read) return Reply::storage_failure();
    return Reply::ok(Json{{"username", account.username},
                          {"high_score", row.high_score},
                          {"verified", row.verified},
                          {"level", row.level},
                          {"extra", parsed_extra(row.extra)}});
}
