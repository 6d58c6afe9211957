/*
 * Builds the device record and keeps the sign-in state in step across memory, the credential store
 * and the save file. start fills both at launch, moving tokens out of an older save file when the
 * store can keep them. save_auth and clear_auth then change memory first, the store next and the
 * file last, with file writes going through Global::update_save_file. _tokens_in_file decides
 * whether save_auth writes tokens to the store or to the file. save_auth does not check its input,
 * so is_storable_sign_in has to be asked beforehand.
 */
#include "services/ServerManager.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/platform/ConfigFile.h"
#include "engine/platform/CredentialStore.h"
#include "engine/platform/DeviceIdentifier.h"
#include "engine/platform/Sha256.h"
#include "services/Global.h"

#ifndef ZARVEL_API_BASE
#error "ZARVEL_API_BASE comes from the CMake cache variable of the same name"
#endif

const char* const ServerManager::API_BASE = ZARVEL_API_BASE;

namespace {
constexpr const char* AUTH = "auth";
constexpr const char* DEVICE = "device";
constexpr std::size_t DEVICE_ID_LENGTH = 32;

using Json = nlohmann::ordered_json;

// A key that is absent, null or of another type gives the fallback, so get never meets a type it
// would throw on.
std::string text_or(const Json& record, const char* key, const std::string& fallback) {
    const auto found = record.find(key);
    if (found == record.end() || !found->is_string()) return fallback;
    return found->get<std::string>();
}

// Empty when the value is no number or one beyond what a 64-bit integer holds.
std::optional<std::int64_t> as_integer(const Json& value) {
    // Unsigned values are tested first because is_number_integer is true for them too, and one
    // above INT64_MAX would come out negative.
    if (value.is_number_unsigned()) {
        const auto unsigned_value = value.get<std::uint64_t>();
        if (unsigned_value > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(unsigned_value);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (!value.is_number_float()) return std::nullopt;
    const double real = value.get<double>();
    // Out of range (or not a number) would be undefined as an integer.
    if (!(real > -9.2e18 && real < 9.2e18)) return std::nullopt;
    // The fraction is dropped towards zero: 42.9 gives 42.
    return static_cast<std::int64_t>(real);
}

std::int64_t integer_or(const Json& record, const char* key, std::int64_t fallback) {
    const auto found = record.find(key);
    if (found == record.end()) return fallback;
    return as_integer(*found).value_or(fallback);
}

// A token goes into a header line: visible ASCII only, so that it cannot end the line.
bool is_storable_token(const Json& record, const char* key) {
    const auto found = record.find(key);
    // These pass because save_auth ignores a value that is not text, so nothing of it can reach a
    // header.
    if (found == record.end() || !found->is_string()) return true;
    const auto& token = found->get_ref<const std::string&>();
    // Bytes from 0x80 up fail whichever sign char has: they are negative and fail the first test,
    // or exceed 0x7F and fail the second. An empty token passes.
    return token.size() <= ServerManager::MAX_TOKEN_LENGTH &&
           std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

bool boolean_or(const Json& record, const char* key, bool fallback) {
    const auto found = record.find(key);
    if (found == record.end() || !found->is_boolean()) return fallback;
    return found->get<bool>();
}

std::string unix_time_text() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", std::chrono::duration<double>(now).count());
    return text;
}
}  // namespace

ServerManager::ServerManager(Global& global, std::unique_ptr<CredentialStore> credentials,
                             SystemInfo system)
    : SAVE_PATH(global.SAVE_PATH),
      _global(global),
      _credentials(std::move(credentials)),
      _system(std::move(system)) {}

// Defined here because the header only declares CredentialStore, and unique_ptr needs the full
// type to delete it.
ServerManager::~ServerManager() = default;

// Global must have loaded before this, since _load_auth may take the user name from its
// player_username.
void ServerManager::start() {
    _build_device_info();
    _load_auth();
}

void ServerManager::_build_device_info() {
    char screen[32];
    std::snprintf(screen, sizeof screen, "%dx%d", _system.screen_width, _system.screen_height);
    // Starting from a new object drops earlier content. ordered_json keeps the keys in the order
    // they are inserted below.
    device_info = Json::object();
    device_info["device_id"] = _device_id();
    device_info["platform"] = _system.os_name;
    device_info["os_version"] = _system.os_version;
    device_info["device_model"] = _system.device_model;
    device_info["cpu_name"] = _system.processor_name;
    device_info["ram_mb"] = SystemInfo::memory_mib(_system.physical_memory_bytes);
    device_info["gpu_name"] = _system.gpu_name;
    device_info["screen_size"] = screen;
    device_info["locale"] = "fa_IR";
    device_info["country"] = "IR";
    device_info["app_version"] = APP_VERSION;
}

std::string ServerManager::_device_id() {
    ConfigFile file;
    int error = 0;
    const ConfigFile::LoadResult loaded = file.load(SAVE_PATH, &error);
    if (loaded == ConfigFile::LoadResult::LOADED) {
        std::string stored = file.get_text(DEVICE, "id");
        // A stored id always wins. An empty one counts as missing and is replaced.
        if (!stored.empty()) return stored;
    }
    // The time makes the seed differ from one call to the next, so the id cannot be worked out
    // again later and has to be stored. The first 32 of the digest's 64 hex digits are kept.
    const std::string seed = DeviceIdentifier::read() + "_" + unix_time_text();
    const std::string id = Sha256::hex_digest(seed).substr(0, DEVICE_ID_LENGTH);
    // The stored id may be fine and only this read have failed: it must not be replaced.
    if (loaded == ConfigFile::LoadResult::UNREADABLE) {
        std::printf("%s could not be read (%s); the device id is one for this run only\n",
                    SAVE_PATH.c_str(), std::strerror(error));
        std::fflush(stdout);
        return id;
    }
    // The result is not checked: if the write is refused or fails, this run still uses the id and
    // the next one makes another.
    _global.update_save_file([&id](ConfigFile& save) { save.set_text(DEVICE, "id", id); });
    return id;
}

// Ties an entry name to its member, so that one loop over TOKEN_ENTRIES can serve memory, store
// and file. Callers use the pointer without a null test, so a name added to TOKEN_ENTRIES needs a
// branch here as well.
std::string* ServerManager::_token_field(const std::string& entry) {
    if (entry == "guest_token") return &guest_token;
    if (entry == "access_token") return &access_token;
    if (entry == "refresh_token") return &refresh_token;
    return nullptr;
}

void ServerManager::_load_auth() {
    for (const char* entry : TOKEN_ENTRIES)
        *_token_field(entry) = _credentials->get(entry);

    ConfigFile file;
    // Without a readable file only the account falls back to a guest with id 0; the tokens just
    // taken from the store stay in use.
    if (file.load(SAVE_PATH) != ConfigFile::LoadResult::LOADED) {
        user_id = 0;
        username.clear();
        is_guest = true;
        return;
    }
    // Has to follow the loop over the store, because a token found in the file replaces the one
    // read there.
    _take_tokens_of_older_file(file);
    user_id = file.get_int(AUTH, "user_id", 0);
    username = file.get_text(AUTH, "username", _global.player_username);
    is_guest = file.get_bool(AUTH, "is_guest", true);
}

void ServerManager::_take_tokens_of_older_file(const ConfigFile& file) {
    // An older file kept the tokens in the clear.
    bool found_keys = false;
    // Holds only the tokens with a value, while found_keys also notes empty keys, which are still
    // worth erasing from the file.
    std::vector<std::pair<const char*, std::string>> tokens;
    for (const char* entry : TOKEN_ENTRIES) {
        if (!file.has_key(AUTH, entry)) continue;
        found_keys = true;
        std::string value = file.get_text(AUTH, entry);
        // An empty old value must not wipe a token the store already holds.
        if (value.empty()) continue;
        *_token_field(entry) = value;
        tokens.emplace_back(entry, std::move(value));
    }
    if (!found_keys) return;
    // They leave the file only for a store that keeps them across runs; a store that
    // forgets them at exit would lose the account with them.
    bool moved = _credentials->persistent();
    // The first failure ends the move. The file then keeps all its tokens, including those the
    // store has already taken.
    for (const auto& [entry, value] : tokens) {
        if (!moved) break;
        moved = _credentials->store_persistently(entry, value);
    }
    // With no token to lose, even a store that forgets at exit does not stop the empty keys from
    // being erased below.
    if (!moved && !tokens.empty()) {
        _tokens_in_file = true;
        std::printf(
            "No credential store that persists is available: the sign-in tokens stay "
            "in %s as before\n",
            SAVE_PATH.c_str());
        std::fflush(stdout);
        return;
    }
    _global.update_save_file([](ConfigFile& save) {
        for (const char* entry : TOKEN_ENTRIES)
            save.erase_key(AUTH, entry);
    });
}

bool ServerManager::is_storable_sign_in(const Json& data) {
    // save_auth treats anything but an object as an empty record, so there is nothing to reject.
    if (!data.is_object()) return true;
    for (const char* key : {"access_token", "refresh_token", "guest_token"}) {
        if (!is_storable_token(data, key)) return false;
    }
    const auto user = data.find("user");
    if (user == data.end() || !user->is_object()) return true;
    const auto id = user->find("id");
    // Only a number that does not fit is refused, such as 1e300. An id given as text passes, and
    // save_auth stores 0 for it.
    if (id != user->end() && id->is_number() && !as_integer(*id)) return false;
    const auto name = user->find("username");
    return name == user->end() || !name->is_string() ||
           name->get_ref<const std::string&>().size() <= MAX_USERNAME_LENGTH;
}

void ServerManager::save_auth(const Json& data) {
    // The conditional makes a temporary copy, and the const reference keeps it alive until the
    // function ends; the iterators below point into it.
    const Json& record = data.is_object() ? data : Json::object();
    // A guest token that is not text (null, say) is no new credential: keep the one
    // that leads back to the guest account.
    const auto given_guest = record.find("guest_token");
    const bool new_guest_token = given_guest != record.end() && given_guest->is_string();
    if (new_guest_token) guest_token = given_guest->get<std::string>();
    // Unlike the guest token, these two are emptied when the record lacks them, after which
    // is_logged_in is false.
    access_token = text_or(record, "access_token", {});
    refresh_token = text_or(record, "refresh_token", {});
    // While the file is the tokens' home the store is left alone; the callback below writes them
    // instead.
    if (!_tokens_in_file) {
        if (new_guest_token) _credentials->set("guest_token", guest_token);
        _credentials->set("access_token", access_token);
        _credentials->set("refresh_token", refresh_token);
    }

    const auto user_found = record.find("user");
    const Json user =
        user_found != record.end() && user_found->is_object() ? *user_found : Json::object();
    // A record without a user gives id 0, the player's own name and guest status.
    user_id = integer_or(user, "id", 0);
    username = text_or(user, "username", _global.player_username);
    is_guest = boolean_or(user, "is_guest", true);

    _global.update_save_file([this](ConfigFile& save) {
        save.set_int(AUTH, "user_id", user_id);
        save.set_text(AUTH, "username", username);
        save.set_bool(AUTH, "is_guest", is_guest);
        // Where an older file is still their home, they are kept current there: the
        // backend replaces the refresh token at every refresh.
        if (!_tokens_in_file) return;
        for (const char* entry : TOKEN_ENTRIES) {
            const std::string& value = *_token_field(entry);
            // An empty token loses its key, so the next start does not find an old value there.
            if (value.empty()) {
                save.erase_key(AUTH, entry);
            } else {
                save.set_text(AUTH, entry, value);
            }
        }
    });
}

// Signs out everywhere: memory, store and the whole auth section, with any tokens an older file
// kept in it. The device id has its own section and survives. _tokens_in_file is not reset, so a
// later sign-in in the same run still writes its tokens to the file.
void ServerManager::clear_auth() {
    access_token.clear();
    refresh_token.clear();
    guest_token.clear();
    username.clear();
    user_id = 0;
    is_guest = true;
    for (const char* entry : TOKEN_ENTRIES)
        _credentials->remove(entry);
    _global.update_save_file([](ConfigFile& save) { save.erase_section(AUTH); });
}

// Built anew at each call, so a request made after save_auth carries the new token. When signed
// out, the second header has nothing after "Bearer ".
std::vector<std::string> ServerManager::auth_headers() const {
    return {"Content-Type: application/json", "Authorization: Bearer " + access_token};
}
