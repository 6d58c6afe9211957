#pragma once

#include <cstddef>
#include <cstdint>

// Base of shared, reference-counted assets (meshes, materials, textures, audio
// streams). It counts live instances, for the soak report, and gives each instance an
// id that is never reused, so caches can key on it safely after the resource dies.
class Resource {
public:
    Resource() : _id(++_last_id) { ++_live; }
    Resource(const Resource&) : _id(++_last_id) { ++_live; }
    // A copy is a new resource; assignment keeps the target's own id.
    Resource& operator=(const Resource&) { return *this; }
    virtual ~Resource() { --_live; }

    std::uint64_t resource_id() const { return _id; }

    static std::size_t live_count() { return _live; }

private:
    std::uint64_t _id;
    static inline std::size_t _live = 0;
    static inline std::uint64_t _last_id = 0;
};
