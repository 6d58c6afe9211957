/*
 * Runs the game's online services against a test backend, through as many launches as a test
 * wants. Each launch ends the services of the last one and then builds save state, server manager
 * and API client in that order, as each is handed those before it. The data folder outlives a
 * launch, so saved files carry over, while tokens carry over only through relaunch.
 */
#include "support/OnlineHarness.h"

#include <fstream>
#include <sstream>

#include "engine/platform/CredentialStore.h"

namespace {
// If the task throws, `done` stays false.
Task<> finish(Task<> task, bool& done) {
    co_await std::move(task);
    done = true;
}
}  // namespace

OnlineHarness::OnlineHarness()
    : data_home("XDG_DATA_HOME", data.path().string()), _base_url(backend.base_url()) {}

OnlineHarness::~OnlineHarness() {
    shut_down();
}

SystemInfo OnlineHarness::test_system() {
    SystemInfo info;
    info.os_name = "Linux";
    info.os_version = "6.1.0-test";
    info.device_model = "Test Rig";
    info.processor_name = "Test CPU @ 3.0GHz";
    info.physical_memory_bytes = 3758096384ull;
    info.gpu_name = "llvmpipe";
    info.screen_width = 1280;
    info.screen_height = 720;
    return info;
}

void OnlineHarness::launch(const std::map<std::string, std::string>& tokens) {
    auto store = std::make_unique<CredentialStore>(CredentialStore::Backend::MEMORY);
    for (const auto& [entry, value] : tokens)
        store->set(entry, value);
    launch_with(std::move(store));
}

void OnlineHarness::launch_with(std::unique_ptr<CredentialStore> store) {
    // Must come first: replacing `global` alone would destroy the object that the old server and
    // API were given.
    shut_down();
    global = std::make_unique<Global>(Global::default_save_path());
    global->load_game();
    server = std::make_unique<ServerManager>(*global, std::move(store), system);
    server->start();
    api = std::make_unique<API>(tree, *global, *server, _base_url,
                                _ca_file.empty() ? backend.ca_file() : _ca_file, _timeout);
}

void OnlineHarness::relaunch() {
    // Copied out before the launch, which destroys the store that holds them.
    std::map<std::string, std::string> tokens;
    if (server) {
        for (const char* entry : ServerManager::TOKEN_ENTRIES) {
            tokens[entry] = server->credentials().get(entry);
        }
    }
    launch(tokens);
}

void OnlineHarness::shut_down() {
    api.reset();
    server.reset();
    global.reset();
}

// False when the task has not finished within the pump's time bound.
bool OnlineHarness::run(Task<> task) {
    bool done = false;
    tree.spawn(finish(std::move(task), done));
    return pump_until(tree, [&] { return done; });
}

// Needs running services: `server` is null before a launch and after shut_down.
std::string OnlineHarness::stored_token(const std::string& entry) {
    return server->credentials().get(entry);
}

std::filesystem::path OnlineHarness::save_path() const {
    return data.path() / "zarvel" / "save.cfg";
}

// Gives an empty string when the file can't be opened.
std::string OnlineHarness::save_file_text() const {
    std::ifstream file(save_path());
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}
