#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/core/Resource.h"

// GPU copies of resources, keyed by resource id (never reused, unlike an address).
// Each entry watches its resource through a weak pointer; `collect` frees the copies
// of resources that have died. A resource with a `revision()` is uploaded again when
// its revision changes.
template <typename Source, typename Gpu>
class GpuCache {
public:
    Gpu& get(const std::shared_ptr<Source>& source) {
        auto [it, inserted] = _entries.try_emplace(source->resource_id());
        Entry& entry = it->second;
        const std::uint64_t revision = revision_of(*source);
        if (inserted || entry.revision != revision) {
            entry.source = source;
            entry.revision = revision;
            entry.gpu = std::make_unique<Gpu>(*source);
        }
        return *entry.gpu;
    }

    void collect() {
        for (auto it = _entries.begin(); it != _entries.end();) {
            it = it->second.source.expired() ? _entries.erase(it) : std::next(it);
        }
    }

    void clear() { _entries.clear(); }
    std::size_t size() const { return _entries.size(); }
    template <typename Visit>
    void for_each(Visit visit) const {
        for (const auto& [id, entry] : _entries)
            visit(*entry.gpu);
    }

private:
    struct Entry {
        std::weak_ptr<Source> source;
        std::uint64_t revision = 0;
        std::unique_ptr<Gpu> gpu;
    };

    static std::uint64_t revision_of(const Source& source) {
        if constexpr (requires { source.revision(); }) {
            return source.revision();
        } else {
            return 0;
        }
    }

    std::unordered_map<std::uint64_t, Entry> _entries;
};
