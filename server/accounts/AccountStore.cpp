/*
 * Turns account and session operations into parameterised SQL on a connection the caller supplies,
 * and each result into an Outcome. Account lookups share one SELECT and differ only in the WHERE
 * clause passed to _one, while most plain writes go through outcome_of. Statements that must hand
 * back a value use RETURNING or a SELECT and treat an empty result as an answer, not as an error.
 * Nothing here begins or commits a transaction, so several calls on one connection can succeed or
 * fail together under the caller's control.
 */
#include "server/accounts/AccountStore.h"

#include "server/accounts/NameRules.h"
#include "server/storage/SqlConnection.h"

namespace {
using Outcome = AccountStore::Outcome;

// Looks only at errors, not at how many rows changed: an UPDATE or DELETE that matches nothing is
// still DONE.
Outcome outcome_of(const SqlResult& result) {
    if (result.error == SqlResult::Error::UNIQUE_VIOLATION) return Outcome::TAKEN;
    return result.ok() ? Outcome::DONE : Outcome::FAILED;
}

std::string lower_ascii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The column order is what _one reads by index. COALESCE turns a missing password hash into an
// empty string, and the trailing space keeps the appended WHERE apart from the table name.
constexpr const char* ACCOUNT_COLUMNS =
    "SELECT id, username, is_guest, COALESCE(password_hash, ''), referral_code FROM users ";
}  // namespace

Outcome AccountStore::create_guest(const std::string& username, const std::string& guest_hash,
                                   const std::string& referral_code, const std::string& device,
                                   std::int64_t now, std::int64_t& id) {
    // ON CONFLICT DO NOTHING makes a clash an empty result instead of an SQL error, so the caller
    // can try another name in the same transaction. That is why no row means TAKEN here.
    const SqlResult result = _connection.run(
        "INSERT INTO users (username, username_key, is_guest, guest_token_hash, referral_code, "
        "device, created_at) VALUES ($1, $2, 1, $3, $4, $5, $6) ON CONFLICT DO NOTHING "
        "RETURNING id",
        {username, NameRules::key(username), guest_hash, referral_code, device, now});
    if (!result.ok()) return Outcome::FAILED;
    if (result.rows.empty()) return Outcome::TAKEN;
    id = result.rows.front().integer(0);
    return Outcome::DONE;
}

// `where` is pasted into the statement, so it must be fixed text with a single $1; the value
// itself is bound as a parameter. `account` is written only on DONE.
Outcome AccountStore::_one(const char* where, SqlValue value, Account& account) {
    const SqlResult result =
        _connection.run(std::string(ACCOUNT_COLUMNS) + where, {std::move(value)});
    if (!result.ok()) return Outcome::FAILED;
    if (result.rows.empty()) return Outcome::NOT_FOUND;
    const SqlRow& row = result.rows.front();
    account = Account{row.integer(0), row.text(1), row.integer(2) != 0, row.text(3), row.text(4)};
    return Outcome::DONE;
}

Outcome AccountStore::by_id(std::int64_t id, Account& account) {
    return _one("WHERE id = $1", id, account);
}

Outcome AccountStore::by_guest_hash(const std::string& guest_hash, Account& account) {
    return _one("WHERE guest_token_hash = $1", guest_hash, account);
}

Outcome AccountStore::by_login(const std::string& login, Account& account) {
    // The name is tried first, and only NOT_FOUND leads on to the address. A failed query is
    // returned at once, so it can't pass for an unknown login.
    const Outcome by_name = _one("WHERE username_key = $1", NameRules::key(login), account);
    if (by_name != Outcome::NOT_FOUND) return by_name;
    return _one("WHERE email_key = $1", lower_ascii(login), account);
}

Outcome AccountStore::set_device(std::int64_t id, const std::string& device) {
    return outcome_of(_connection.run("UPDATE users SET device = $1 WHERE id = $2", {device, id}));
}

Outcome AccountStore::add_session(std::int64_t user_id, const Session& session, std::int64_t now) {
    return outcome_of(_connection.run(
        "INSERT INTO sessions (user_id, access_hash, access_expires_at, refresh_hash, "
        "refresh_expires_at, created_at) VALUES ($1, $2, $3, $4, $5, $6)",
        {user_id, session.access_hash, session.access_expires_at, session.refresh_hash,
         session.refresh_expires_at, now}));
}

Outcome AccountStore::rotate_session(const std::string& refresh_hash, const Session& next,
                                     std::int64_t now, std::int64_t& user_id) {
    // One statement: two refreshes racing with the same token cannot both win.
    const SqlResult result = _connection.run(
        "UPDATE sessions SET access_hash = $1, access_expires_at = $2, refresh_hash = $3, "
        "refresh_expires_at = $4 WHERE refresh_hash = $5 AND refresh_expires_at > $6 "
        "RETURNING user_id",
        {next.access_hash, next.access_expires_at, next.refresh_hash, next.refresh_expires_at,
         refresh_hash, now});
    if (!result.ok()) return outcome_of(result);
    // The WHERE clause holds both conditions, so an unknown token, a replaced one and an expired
    // one all come back as no row. A token expiring exactly at `now` is already too old.
    if (result.rows.empty()) return Outcome::NOT_FOUND;
    user_id = result.rows.front().integer(0);
    return Outcome::DONE;
}

Outcome AccountStore::user_of_access(const std::string& access_hash, std::int64_t now,
                                     std::int64_t& user_id) {
    const SqlResult result = _connection.run(
        "SELECT user_id FROM sessions WHERE access_hash = $1 AND access_expires_at > $2",
        {access_hash, now});
    if (!result.ok()) return Outcome::FAILED;
    if (result.rows.empty()) return Outcome::NOT_FOUND;
    user_id = result.rows.front().integer(0);
    return Outcome::DONE;
}

// DONE also when no session has this hash, which logout relies on.
Outcome AccountStore::end_session(const std::string& refresh_hash) {
    return outcome_of(
        _connection.run("DELETE FROM sessions WHERE refresh_hash = $1", {refresh_hash}));
}

// Goes by the refresh expiry, since a row whose access token has run out can still be rotated. The
// <= here complements the > in rotate_session: no row that could still be refreshed is deleted.
Outcome AccountStore::purge_expired(std::int64_t now) {
    return outcome_of(
        _connection.run("DELETE FROM sessions WHERE refresh_expires_at <= $1", {now}));
}

// The name and its key must change together, because lookups and the clash check use the key.
Outcome AccountStore::rename(std::int64_t id, const std::string& username) {
    return outcome_of(
        _connection.run("UPDATE users SET username = $1, username_key = $2 WHERE id = $3",
                        {username, NameRules::key(username), id}));
}

Outcome AccountStore::upgrade(std::int64_t id, const std::string& email,
                              const std::string& password_hash) {
    return outcome_of(_connection.run(
        "UPDATE users SET is_guest = 0, email = $1, email_key = $2, password_hash = $3 "
        "WHERE id = $4",
        {email, lower_ascii(email), password_hash, id}));
}
