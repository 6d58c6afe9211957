#pragma once

// Global service; see Services.h.
class API {
public:
    API() = default;
    API(const API&) = delete;
    API& operator=(const API&) = delete;
};
