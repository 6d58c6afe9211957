#pragma once

// Global service; see Services.h.
class SkinManager {
public:
    SkinManager() = default;
    SkinManager(const SkinManager&) = delete;
    SkinManager& operator=(const SkinManager&) = delete;
};
