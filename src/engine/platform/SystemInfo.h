#pragma once

#include <cstdint>
#include <string>

// What the platform reports about the machine. query() fills everything it can
// read itself; the graphics adapter comes from whoever owns the GL context.
class SystemInfo {
public:
    std::string os_name;
    std::string os_version;
    std::string device_model;
    std::string processor_name;
    std::uint64_t physical_memory_bytes = 0;  // 0 when unknown
    std::string gpu_name;
    int screen_width = 0;
    int screen_height = 0;
    bool mobile = false;

    static SystemInfo query();
    // Whether the program runs on a phone or tablet platform.
    static constexpr bool is_mobile_platform() {
#if defined(__ANDROID__) || defined(__IPHONEOS__)
        return true;
#else
        return false;
#endif
    }
    // Whole MiB, any fraction dropped.
    static std::int64_t memory_mib(std::uint64_t bytes) {
        return static_cast<std::int64_t>(bytes / 1024 / 1024);
    }
};
