#pragma once

#include <cstdint>
#include <string>
#include <vector>

class SqlConnection;

// The statements about referral codes, run inside the caller's transaction. Each
// player has one code from the start and may apply one other player's code, once.
class ReferralStore {
public:
    enum class Outcome { DONE, UNKNOWN_CODE, OWN_CODE, ALREADY_APPLIED, FAILED };

    struct Referral {
        std::int64_t user_id = 0;
        std::string username;
        std::int64_t applied_at = 0;  // Unix ms
    };

    explicit ReferralStore(SqlConnection& connection) : _connection(connection) {}

    bool code_of(std::int64_t user_id, std::string& code);
    // On DONE, `referrer` holds the name of the code's owner.
    Outcome apply(std::int64_t user_id, const std::string& code, std::int64_t now,
                  std::string& referrer);
    // The players who applied this player's code, oldest first.
    bool referred_by(std::int64_t user_id, std::vector<Referral>& referrals);

private:
    SqlConnection& _connection;
};
