#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/SceneTree.h"
#include "engine/core/Task.h"
#include "engine/platform/SystemInfo.h"
#include "services/API.h"
#include "services/Global.h"
#include "services/ServerManager.h"
#include "support/Pump.h"
#include "support/TempDir.h"
#include "support/TestBackend.h"

class CredentialStore;

// One "launch" of the online services as the game makes it (Global, then
// ServerManager, then API) on a temporary data directory, talking to a loopback
// backend. Tokens survive a relaunch the way a credential store keeps them.
class OnlineHarness {
public:
    OnlineHarness();
    ~OnlineHarness();

    // A machine with fixed, known answers.
    static SystemInfo test_system();

    // Starts the services; `tokens` seeds the credential store of this launch.
    void launch(const std::map<std::string, std::string>& tokens = {});
    // Ends the services and launches again with the tokens the store held.
    void relaunch();
    // Starts the services with a given credential store (the real one, say).
    void launch_with(std::unique_ptr<CredentialStore> store);
    void shut_down();

    // Points the client of the next launch elsewhere (a closed port, another backend).
    void set_base_url(std::string url) { _base_url = std::move(url); }
    // The authority the client of the next launch trusts (empty: the test backend's).
    void set_ca_file(std::string file) { _ca_file = std::move(file); }
    void set_timeout(double seconds) { _timeout = seconds; }

    template <typename T>
    T run(Task<T> task) {
        std::optional<T> result;
        tree.spawn(_capture(std::move(task), result));
        pump_until(tree, [&] { return result.has_value(); });
        return std::move(result).value_or(T{});
    }
    bool run(Task<> task);

    std::string stored_token(const std::string& entry);
    std::string save_file_text() const;
    std::filesystem::path save_path() const;

    TempDir data;
    ScopedEnv data_home;
    Clock clock{Clock::Mode::SIMULATED};
    SceneTree tree{clock};
    TestBackend backend;
    SystemInfo system = test_system();
    std::unique_ptr<Global> global;
    std::unique_ptr<ServerManager> server;
    std::unique_ptr<API> api;

private:
    template <typename T>
    static Task<> _capture(Task<T> task, std::optional<T>& result) {
        result = co_await std::move(task);
    }

    std::string _base_url;
    std::string _ca_file;
    double _timeout = 10.0;
};
