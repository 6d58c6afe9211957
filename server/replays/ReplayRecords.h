#pragma once

#include <cstdint>
#include <optional>
#include <string>

class SqlConnection;

// The statements about checked replays, run inside the caller's transaction: each
// player keeps the replay last checked for a game, with its verdict.
class ReplayRecords {
public:
    struct Record {
        std::int64_t score = 0;
        std::int64_t coins = 0;
        bool verified = false;
        std::string verdict;          // the checker's line
        std::string replay;           // base64
        std::int64_t checked_at = 0;  // Unix ms
    };

    explicit ReplayRecords(SqlConnection& connection) : _connection(connection) {}

    // False only on a failure; `record` is empty when the player has none.
    bool find(std::int64_t user_id, const std::string& game, std::optional<Record>& record);
    // Replaces the player's replay for the game.
    bool keep(std::int64_t user_id, const std::string& game, const Record& record);

private:
    SqlConnection& _connection;
};
