#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/platform/SystemInfo.h"

class ConfigFile;
class CredentialStore;
class Global;

// What the backend client needs to talk to the backend: the connection constants,
// the device record and the sign-in state. The tokens live in the credential store,
// the account in the save file's `auth` section; it sends no requests itself.
class ServerManager {
public:
    // The build's ZARVEL_API_BASE: an https:// URL whose path is /api.
    static const char* const API_BASE;
    static constexpr const char* GAME_SLUG = "zarvel";
    static constexpr const char* APP_VERSION = "1.0.0";

    // `credentials` holds the three tokens; `system` is what the platform reported.
    ServerManager(Global& global, std::unique_ptr<CredentialStore> credentials, SystemInfo system);
    ~ServerManager();
    ServerManager(const ServerManager&) = delete;
    ServerManager& operator=(const ServerManager&) = delete;

    const std::filesystem::path SAVE_PATH;

    std::string access_token;
    std::string refresh_token;
    std::string guest_token;
    std::int64_t user_id = 0;
    std::string username;
    bool is_guest = true;
    nlohmann::ordered_json device_info = nlohmann::ordered_json::object();
    // Nothing fills it, so a registration sends an empty record.
    nlohmann::ordered_json initial_extra_data = nlohmann::ordered_json::object();

    // Once, after Global has loaded: the device record, then the sign-in state.
    void start();

    // Takes the tokens and the account from the "data" record of a sign-in answer.
    void save_auth(const nlohmann::ordered_json& data);
    // Whether save_auth can hold the record as it stands: no absurd values (a token
    // of megabytes or with characters a header line cannot carry, an id beyond 64
    // bits, a name of kilobytes). Absent keys and other types take their defaults.
    static bool is_storable_sign_in(const nlohmann::ordered_json& data);
    static constexpr std::size_t MAX_TOKEN_LENGTH = 8192;
    static constexpr std::size_t MAX_USERNAME_LENGTH = 256;
    void clear_auth();
    bool is_logged_in() const { return !access_token.empty(); }
    std::vector<std::string> auth_headers() const;

    CredentialStore& credentials() { return *_credentials; }

    static constexpr const char* TOKEN_ENTRIES[] = {"guest_token", "access_token", "refresh_token"};

private:
    void _build_device_info();
    std::string _device_id();
    void _load_auth();
    void _take_tokens_of_older_file(const ConfigFile& file);
    std::string* _token_field(const std::string& entry);

    Global& _global;
    std::unique_ptr<CredentialStore> _credentials;
    SystemInfo _system;
    // An older save file held the tokens and no store keeps them across runs: the file
    // stays their home, and save_auth keeps them current there.
    bool _tokens_in_file = false;
};
