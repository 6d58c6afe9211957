#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/accounts/AccountStore.h"
#include "server/accounts/PasswordHasher.h"
#include "server/http/Reply.h"

class Database;
class RequestBody;
class ServerClock;
class SqlConnection;

// The sign-in endpoints: guest registration and sign-in, sign-in by name or e-mail
// and password, refresh with rotation, logout, upgrade and name changes; and the
// check of the access token that every authorised request carries.
class Accounts {
public:
    static constexpr std::int64_t ACCESS_TOKEN_SECONDS = 3600;
    static constexpr std::int64_t REFRESH_TOKEN_SECONDS = 30 * 24 * 3600;
    static constexpr std::size_t MAX_DEVICE_BYTES = 4096;

    Accounts(Database& database, const ServerClock& clock) : _database(database), _clock(clock) {}

    Reply guest_register(RequestBody& body);
    Reply guest_login(RequestBody& body);
    Reply login(RequestBody& body);
    Reply refresh(RequestBody& body);
    Reply logout(RequestBody& body);
    Reply upgrade(std::int64_t user_id, RequestBody& body);
    Reply change_username(std::int64_t user_id, RequestBody& body);

    // The account of a live access token, given by its hash; nothing for an unknown or expired
    // one. `storage_failed` tells a database failure from a bad token.
    std::optional<std::int64_t> authenticate(const std::string& access_hash, bool& storage_failed);
    // Sessions whose refresh token ran out.
    void purge_expired();

private:
    struct Issued;

    Issued _new_session(SqlConnection& connection, std::int64_t user_id, std::int64_t now);
    Reply _upgrade_by_email(std::int64_t user_id, RequestBody& body);
    static Reply::Json _user_record(const AccountStore::Account& account);

    Database& _database;
    const ServerClock& _clock;
    PasswordHasher _passwords;
};
