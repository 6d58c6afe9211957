#pragma once

#include <cstddef>

class SceneTree;

// The engine's own counts of what is alive, for leak hunting in long runs.
struct RuntimeCounts {
    std::size_t objects = 0;     // every counted engine object: nodes and resources
    std::size_t nodes = 0;       // nodes inside the tree
    std::size_t orphans = 0;     // nodes alive outside the tree
    std::size_t resources = 0;   // meshes, materials, textures, audio streams
    std::size_t heap_bytes = 0;  // heap bytes handed out by the allocator
};

class RuntimeMonitors {
public:
    static RuntimeCounts sample(const SceneTree& tree);
    // Bytes in use on the C heap (allocated and not yet freed), 0 where unknown.
    static std::size_t heap_in_use_bytes();
    // Fixes the size from which the C heap maps a block on its own. glibc otherwise
    // raises it whenever such a block is freed, so whether a later large block is
    // mapped (and counted page-rounded) would hang on a worker thread's timing, and
    // heap_in_use_bytes with it.
    static void fix_heap_layout();
};
