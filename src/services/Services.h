#pragma once

#include <memory>
#include <string>

class API;
class AudioManager;
class Global;
class SceneTree;
class ServerManager;
class SkinManager;
struct SignalBus;

// What the services need of the program around them.
struct ServiceContext {
    SceneTree& tree;
    bool headless = false;
    // The graphics adapter as the GL context reports it; empty without one.
    std::string gpu_name = {};
    // The backend and the certificate authorities it is checked against; empty means
    // the build's API_BASE and the system's authorities. Tests point these at loopback.
    std::string api_base = {};
    std::string api_ca_file = {};
    // How long one request may take; 0 means the client's own API::TIMEOUT_SECONDS.
    double api_timeout_seconds = 0.0;
    // Leaves no trace on the machine: the save file is neither read nor written and no
    // credential or device id is looked up, as when a recorded run is re-simulated.
    bool sandboxed = false;
};

// The six global services: created in this order before the main scene, destroyed
// in the reverse order after it. They are the program's only globals, reached through
// the accessors below while a Services instance lives.
class Services {
public:
    explicit Services(const ServiceContext& context);
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    static Services& current();

    Global& global() { return *_global; }
    ServerManager& server_manager() { return *_server_manager; }
    AudioManager& audio_manager() { return *_audio_manager; }
    SkinManager& skin_manager() { return *_skin_manager; }
    SignalBus& signal_bus() { return *_signal_bus; }
    API& api() { return *_api; }

private:
    std::unique_ptr<Global> _global;
    std::unique_ptr<ServerManager> _server_manager;
    std::unique_ptr<AudioManager> _audio_manager;
    std::unique_ptr<SkinManager> _skin_manager;
    std::unique_ptr<SignalBus> _signal_bus;
    std::unique_ptr<API> _api;
};

inline Global& global() {
    return Services::current().global();
}
inline ServerManager& server_manager() {
    return Services::current().server_manager();
}
inline AudioManager& audio_manager() {
    return Services::current().audio_manager();
}
inline SkinManager& skin_manager() {
    return Services::current().skin_manager();
}
inline SignalBus& signal_bus() {
    return Services::current().signal_bus();
}
inline API& api() {
    return Services::current().api();
}
