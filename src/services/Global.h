#pragma once

// Global service; see Services.h.
class Global {
public:
    Global() = default;
    Global(const Global&) = delete;
    Global& operator=(const Global&) = delete;
};
