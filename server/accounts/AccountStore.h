#pragma once

#include <cstdint>
#include <string>

#include "server/storage/SqlValue.h"

class SqlConnection;

// The statements about accounts and sessions, run on a connection inside the caller's
// transaction. Tokens reach it only as hashes.
class AccountStore {
public:
    enum class Outcome { DONE, TAKEN, NOT_FOUND, FAILED };

    struct Account {
        std::int64_t id = 0;
        std::string username;
        bool is_guest = true;
        std::string password_hash;
        std::string referral_code;
    };

    // What a new session stores: the hashes and when each token runs out.
    struct Session {
        std::string access_hash;
        std::int64_t access_expires_at = 0;
        std::string refresh_hash;
        std::int64_t refresh_expires_at = 0;
    };

    explicit AccountStore(SqlConnection& connection) : _connection(connection) {}

    // TAKEN when the name's key (or, by a freak, the guest hash or the referral code) is
    // in use already.
    Outcome create_guest(const std::string& username, const std::string& guest_hash,
                         const std::string& referral_code, const std::string& device,
                         std::int64_t now, std::int64_t& id);
    // NOT_FOUND, or DONE with the account in `account`.
    Outcome by_id(std::int64_t id, Account& account);
    Outcome by_guest_hash(const std::string& guest_hash, Account& account);
    // By the name's key or by the e-mail address, ignoring case.
    Outcome by_login(const std::string& login, Account& account);
    Outcome set_device(std::int64_t id, const std::string& device);

    Outcome add_session(std::int64_t user_id, const Session& session, std::int64_t now);
    // Swaps the session of a live refresh token for new tokens; the old refresh token
    // is gone afterwards. NOT_FOUND for an unknown, used or expired one.
    Outcome rotate_session(const std::string& refresh_hash, const Session& next, std::int64_t now,
                           std::int64_t& user_id);
    // The account of a live access token; NOT_FOUND for an unknown or expired one.
    Outcome user_of_access(const std::string& access_hash, std::int64_t now, std::int64_t& user_id);
    Outcome end_session(const std::string& refresh_hash);
    Outcome purge_expired(std::int64_t now);

    // TAKEN when another account has the name.
    Outcome rename(std::int64_t id, const std::string& username);
    // A guest becomes an account with an e-mail address and a password. TAKEN when
    // another account has the address.
    Outcome upgrade(std::int64_t id, const std::string& email, const std::string& password_hash);

private:
    Outcome _one(const char* where, SqlValue value, Account& account);

    SqlConnection& _connection;
};
