#pragma once

#include <dlfcn.h>

#include <string>
#include <utility>

// The switch of IoFaultShim, which the test program runs under (LD_PRELOAD): the
// chosen open or read calls on one file fail with a chosen errno, from now until
// disarm() or the end of the object.
class IoFaults {
public:
    enum class Call { OPEN = 1, READ = 2 };

    // Whether the shim is loaded into this process.
    static bool loaded() { return function<Arm>("io_fault_arm") != nullptr; }

    // The `times` calls on a path ending in `suffix` that follow the first `after` ones
    // fail (-1: every one).
    IoFaults(Call call, int error, const std::string& suffix, int after = 0, int times = 1) {
        if (const auto arm = function<Arm>("io_fault_arm")) {
            arm(static_cast<int>(call), error, suffix.c_str(), after, times);
        }
    }
    ~IoFaults() { disarm(); }
    IoFaults(const IoFaults&) = delete;
    IoFaults& operator=(const IoFaults&) = delete;

    static void disarm() {
        if (const auto off = function<void (*)()>("io_fault_disarm")) off();
    }
    // How many calls have failed since arming.
    static int injected() {
        const auto count = function<int (*)()>("io_fault_injected");
        return count ? count() : 0;
    }

    // The variable that arms the shim in a child process started from this one.
    static std::pair<std::string, std::string> environment(Call call, int error,
                                                           const std::string& suffix, int after = 0,
                                                           int times = 1) {
        return {"ZARVEL_IO_FAULT", std::to_string(static_cast<int>(call)) + ":" +
                                       std::to_string(error) + ":" + std::to_string(after) + ":" +
                                       std::to_string(times) + ":" + suffix};
    }

private:
    using Arm = void (*)(int, int, const char*, int, int);

    template <typename Function>
    static Function function(const char* name) {
        return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
    }
};
