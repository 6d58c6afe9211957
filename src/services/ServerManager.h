#pragma once

// Global service; see Services.h.
class ServerManager {
public:
    ServerManager() = default;
    ServerManager(const ServerManager&) = delete;
    ServerManager& operator=(const ServerManager&) = delete;
};
