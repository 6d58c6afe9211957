/*
 * Collects facts about the machine from uname, sysfs, procfs, sysconf and SDL. Each source is read
 * on its own, so one that fails leaves its fields empty or zero while the others still fill in.
 * Nothing is cached between calls.
 */
#include "engine/platform/SystemInfo.h"

#include <SDL.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>
#include <string_view>

namespace {
std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Blank text must leave here, since substr throws when its start is npos.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

std::string first_line(const char* path) {
    std::ifstream file(path);
    std::string line;
    if (!file || !std::getline(file, line)) return {};
    return trimmed(line);
}

std::string cpu_model_name() {
    std::ifstream file("/proc/cpuinfo");
    std::string line;
    while (std::getline(file, line)) {
        // Searching backwards from position 0 makes this a prefix test. The first match that has a
        // colon wins, so entries for further processors go unread.
        if (line.rfind("model name", 0) != 0) continue;
        const auto colon = line.find(':');
        if (colon != std::string::npos) return trimmed(std::string_view(line).substr(colon + 1));
    }
    return {};
}

std::uint64_t physical_memory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGE_SIZE);
    // sysconf reports failure as -1, which the casts below would turn into a huge number. Casting
    // before multiplying keeps the product in 64 bits: 4194304 pages of 4096 bytes are 16 GiB.
    if (pages <= 0 || page_size <= 0) return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}
}  // namespace

SystemInfo SystemInfo::query() {
    SystemInfo info;
    utsname name{};
    if (uname(&name) == 0) {
        info.os_name = name.sysname;
        info.os_version = name.release;
    }
    info.device_model = first_line("/sys/devices/virtual/dmi/id/product_name");
    info.processor_name = cpu_model_name();
    info.physical_memory_bytes = physical_memory();
    // Only when a window system is up; headless runs report 0x0.
    SDL_DisplayMode mode{};
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        info.screen_width = mode.w;
        info.screen_height = mode.h;
    }
    info.mobile = is_mobile_platform();
    return info;
}
