/*
 * Builds the global services and gives the program one way to reach them. The constructor
 * registers the object in a file-local pointer, then creates each service with references to those
 * it depends on. The accessors in the header all go through current(), which reads that pointer.
 */
#include "services/Services.h"

#include <cassert>

#include "engine/platform/CredentialStore.h"
#include "engine/platform/SystemInfo.h"
#include "services/API.h"
#include "services/AudioManager.h"
#include "services/Global.h"
#include "services/ServerManager.h"
#include "services/SignalBus.h"
#include "services/SkinManager.h"

namespace {
Services* instance = nullptr;
}

Services::Services(const ServiceContext& context) {
    assert(instance == nullptr && "one Services at a time");
    // Set before any service exists, so an accessor used during start-up resolves, but only for a
    // service that has already been created.
    instance = this;
    // Global starts first: the services after it read its fields while they start.
    if (context.sandboxed) {
        _global = std::make_unique<Global>(std::filesystem::path());
        _global->play_on_defaults();
    } else {
        _global = std::make_unique<Global>(Global::default_save_path());
        _global->load_game();
    }
    SystemInfo system = SystemInfo::query();
    system.gpu_name = context.gpu_name;
    _server_manager = std::make_unique<ServerManager>(*_global, std::make_unique<CredentialStore>(),
                                                      std::move(system));
    // In a sandbox the manager is still built, because API takes a reference to it; it is just not
    // started.
    if (!context.sandboxed) _server_manager->start();
    _audio_manager = std::make_unique<AudioManager>(context.tree, *_global, context.headless);
    _skin_manager =
        std::make_unique<SkinManager>(*_global, [this]() -> SignalBus& { return *_signal_bus; });
    _signal_bus = std::make_unique<SignalBus>();
    const std::string api_base =
        context.api_base.empty() ? std::string(ServerManager::API_BASE) : context.api_base;
    // The build may name the authority of a backend with its own CA (zarvel-server's).
    const std::string ca_file =
        context.api_ca_file.empty() ? std::string(ZARVEL_API_CA_FILE) : context.api_ca_file;
    // Zero and negative values both select the default.
    const double timeout =
        context.api_timeout_seconds > 0.0 ? context.api_timeout_seconds : API::TIMEOUT_SECONDS;
    _api =
        std::make_unique<API>(context.tree, *_global, *_server_manager, api_base, ca_file, timeout);
}

Services::~Services() {
    // API goes first because it was given references to Global and ServerManager. The pointer is
    // cleared last, so current() still works while the services are torn down.
    _api.reset();
    _signal_bus.reset();
    _skin_manager.reset();
    _audio_manager.reset();
    _server_manager.reset();
    _global.reset();
    instance = nullptr;
}

Services& Services::current() {
    assert(instance && "services are created before the main scene");
    return *instance;
}
