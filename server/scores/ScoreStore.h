#pragma once

#include <cstdint>
#include <string>
#include <vector>

class SqlConnection;

// The statements about player data and the leaderboard, run inside the caller's
// transaction. A game's leaderboard holds the players whose high score is above 0,
// best first, and among equal scores the one who reached it first.
class ScoreStore {
public:
    struct Row {
        std::int64_t high_score = 0;
        std::int64_t score_at = 0;  // when the high score was reached, Unix ms
        bool verified = false;
        std::int64_t level = 0;
        std::string extra = "{}";  // a JSON record
    };

    struct Entry {
        std::int64_t user_id = 0;
        std::string username;
        std::int64_t score = 0;
        bool verified = false;
    };

    explicit ScoreStore(SqlConnection& connection) : _connection(connection) {}

    // The player's row for the game, made with zeros when there is none yet, and
    // locked until the transaction ends, so two saves of one player never interleave.
    bool lock(std::int64_t user_id, const std::string& game, std::int64_t now, Row& row);
    bool store(std::int64_t user_id, const std::string& game, const Row& row);
    // Marks the high score verified, if it is still `score`.
    bool mark_verified(std::int64_t user_id, const std::string& game, std::int64_t score);
    // The row as it stands, zeros when there is none; false only on a failure.
    bool find(std::int64_t user_id, const std::string& game, Row& row);

    bool page(const std::string& game, std::int64_t limit, std::int64_t offset,
              std::vector<Entry>& entries);
    bool ranked_count(const std::string& game, std::int64_t& count);
    // 1 for the best; 0 when the player has no score on the board.
    bool rank_of(std::int64_t user_id, const std::string& game, std::int64_t& rank);

private:
    SqlConnection& _connection;
};
