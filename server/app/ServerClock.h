#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

// Unix time in milliseconds, as the server stamps sessions and scores. Tests move it
// forward to see tokens run out.
class ServerClock {
public:
    std::int64_t now_ms() const {
        const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
        return std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count() +
               _offset_ms.load();
    }
    void advance(std::chrono::milliseconds by) { _offset_ms += by.count(); }

private:
    std::atomic<std::int64_t> _offset_ms{0};
};
