// Makes chosen open or read calls on one file fail with a chosen errno, the way a
// flaky disk, a full descriptor table, memory pressure or a signal would. Loaded with
// LD_PRELOAD in front of the C library. A test arms it in its own process through
// io_fault_arm (see IoFaults.h); a child process is armed from its environment:
//
//     ZARVEL_IO_FAULT=<call>:<errno>:<after>:<times>:<path suffix>
//
// where call is 1 for open and 2 for read, and the `times` matching calls that follow
// the first `after` ones fail (-1: all of them).
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum Call { NONE = 0, OPEN = 1, READ = 2 };

constexpr int MAX_TRACKED = 64;

struct Fault {
    std::atomic<int> call{NONE};
    int error = 0;
    std::atomic<int> after{0};
    std::atomic<int> times{0};
    std::atomic<int> injected{0};
    char suffix[512] = {};
    // Descriptors open on the chosen file, for read faults, each stored plus one so
    // that zero marks a free slot.
    std::atomic<int> tracked[MAX_TRACKED] = {};
};

Fault fault;

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool matches(const char* path) {
    if (!path) return false;
    const std::size_t length = std::strlen(path);
    const std::size_t suffix = std::strlen(fault.suffix);
    return suffix > 0 && length >= suffix && std::strcmp(path + length - suffix, fault.suffix) == 0;
}

// Whether this call is one of those chosen to fail; counts it either way.
bool take(int call) {
    if (fault.call.load(std::memory_order_acquire) != call) return false;
    int skip = fault.after.load();
    while (skip > 0) {
        if (fault.after.compare_exchange_weak(skip, skip - 1)) return false;
    }
    int left = fault.times.load();
    while (left != 0) {
        if (fault.times.compare_exchange_weak(left, left < 0 ? left : left - 1)) {
            fault.injected.fetch_add(1);
            return true;
        }
    }
    return false;
}

void track(int fd) {
    for (auto& slot : fault.tracked) {
        int free = 0;
        if (slot.compare_exchange_strong(free, fd + 1)) return;
    }
}

bool is_tracked(int fd) {
    for (const auto& slot : fault.tracked) {
        if (fd >= 0 && slot.load() == fd + 1) return true;
    }
    return false;
}

void untrack(int fd) {
    for (auto& slot : fault.tracked) {
        int expected = fd + 1;
        slot.compare_exchange_strong(expected, 0);
    }
}

int failed(int error) {
    errno = error;
    return -1;
}

int after_open(const char* path, int fd) {
    if (fd >= 0 && matches(path)) track(fd);
    return fd;
}

mode_t mode_of(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

void arm_from_environment() __attribute__((constructor));
void arm_from_environment() {
    const char* spec = std::getenv("ZARVEL_IO_FAULT");
    if (!spec) return;
    int call = 0, error = 0, after = 0, times = 0, used = 0;
    if (std::sscanf(spec, "%d:%d:%d:%d:%n", &call, &error, &after, &times, &used) != 4) return;
    std::snprintf(fault.suffix, sizeof fault.suffix, "%s", spec + used);
    fault.error = error;
    fault.after.store(after);
    fault.times.store(times);
    fault.call.store(call, std::memory_order_release);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void io_fault_arm(int call, int error, const char* suffix,
                                                         int after, int times) {
    fault.call.store(NONE, std::memory_order_release);
    std::snprintf(fault.suffix, sizeof fault.suffix, "%s", suffix);
    fault.error = error;
    fault.after.store(after);
    fault.times.store(times);
    fault.injected.store(0);
    fault.call.store(call, std::memory_order_release);
}

__attribute__((visibility("default"))) void io_fault_disarm() {
    fault.call.store(NONE, std::memory_order_release);
}

__attribute__((visibility("default"))) int io_fault_injected() {
    return fault.injected.load();
}

#define ZARVEL_OPEN_SHIM(name)                                                \
    int name(const char* path, int flags, ...) {                              \
        va_list arguments;                                                    \
        va_start(arguments, flags);                                           \
        const mode_t mode = mode_of(flags, arguments);                        \
        va_end(arguments);                                                    \
        if (matches(path) && take(OPEN)) return failed(fault.error);          \
        static const auto real = next<int (*)(const char*, int, ...)>(#name); \
        return after_open(path, real(path, flags, mode));                     \
    }
#define ZARVEL_OPENAT_SHIM(name)                                                   \
    int name(int directory, const char* path, int flags, ...) {                    \
        va_list arguments;                                                         \
        va_start(arguments, flags);                                                \
        const mode_t mode = mode_of(flags, arguments);                             \
        va_end(arguments);                                                         \
        if (matches(path) && take(OPEN)) return failed(fault.error);               \
        static const auto real = next<int (*)(int, const char*, int, ...)>(#name); \
        return after_open(path, real(directory, path, flags, mode));               \
    }

ZARVEL_OPEN_SHIM(open)
ZARVEL_OPEN_SHIM(open64)
ZARVEL_OPENAT_SHIM(openat)
ZARVEL_OPENAT_SHIM(openat64)

int __open_2(const char* path, int flags) {
    return open(path, flags);
}
int __open64_2(const char* path, int flags) {
    return open64(path, flags);
}

ssize_t read(int fd, void* buffer, size_t count) {
    if (is_tracked(fd) && take(READ)) return failed(fault.error);
    static const auto real = next<ssize_t (*)(int, void*, size_t)>("read");
    return real(fd, buffer, count);
}

ssize_t __read_chk(int fd, void* buffer, size_t count, size_t) {
    return read(fd, buffer, count);
}

int close(int fd) {
    untrack(fd);
    static const auto real = next<int (*)(int)>("close");
    return real(fd);
}

}  // extern "C"
