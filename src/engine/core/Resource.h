#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// Base of shared, reference-counted assets (meshes, materials, textures, audio
// streams). It counts live instances, for the soak report, and gives each instance an
// id that is never reused, so caches can key on it safely after the resource dies.
// The counters are atomic: the music stream is built on a worker thread.
class Resource {
public:
    Resource() : _id(_next_id()) { _live.fetch_add(1, std::memory_order_relaxed); }
    Resource(const Resource&) : _id(_next_id()) { _live.fetch_add(1, std::memory_order_relaxed); }
    // A copy is a new resource; assignment keeps the target's own id.
    Resource& operator=(const Resource&) { return *this; }
    virtual ~Resource() { _live.fetch_sub(1, std::memory_order_relaxed); }

    std::uint64_t resource_id() const { return _id; }

    static std::size_t live_count() { return _live.load(std::memory_order_relaxed); }

private:
    static std::uint64_t _next_id() { return _last_id.fetch_add(1, std::memory_order_relaxed) + 1; }

    std::uint64_t _id;
    static inline std::atomic<std::size_t> _live{0};
    static inline std::atomic<std::uint64_t> _last_id{0};
};
