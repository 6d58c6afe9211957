#pragma once

#include <cstddef>

// Base of shared, reference-counted assets (meshes, materials, textures, audio
// streams). It only counts live instances, for the soak report.
class Resource {
public:
    Resource() { ++_live; }
    Resource(const Resource&) { ++_live; }
    Resource& operator=(const Resource&) = default;
    virtual ~Resource() { --_live; }

    static std::size_t live_count() { return _live; }

private:
    static inline std::size_t _live = 0;
};
