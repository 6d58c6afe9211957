/*
 * Gathers the live counts of nodes and resources and the heap use into one snapshot, deriving the
 * orphans and the object total from them.
 */
#include "engine/platform/RuntimeMonitors.h"

#include <malloc.h>

#include "engine/core/Node.h"
#include "engine/core/Resource.h"
#include "engine/core/SceneTree.h"

RuntimeCounts RuntimeMonitors::sample(const SceneTree& tree) {
    RuntimeCounts counts;
    const std::size_t live_nodes = Node::instance_count();
    counts.nodes = tree.node_count();
    // The test keeps the unsigned subtraction from wrapping; 10 live nodes with 8 in the tree give
    // 2 orphans.
    counts.orphans = live_nodes > counts.nodes ? live_nodes - counts.nodes : 0;
    counts.resources = Resource::live_count();
    counts.objects = live_nodes + counts.resources;
    counts.heap_bytes = heap_in_use_bytes();
    return counts;
}

std::size_t RuntimeMonitors::heap_in_use_bytes() {
#if defined(__GLIBC__)
    // Small blocks from the arenas plus the large ones mapped on their own.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#else
    return 0;
#endif
}

void RuntimeMonitors::fix_heap_layout() {
#if defined(__GLIBC__)
    constexpr int MAPPED_FROM_BYTES = 128 * 1024;  // glibc's own starting value
    // Setting the threshold explicitly is what switches off glibc's dynamic adjustment, even at
    // the default value.
    mallopt(M_MMAP_THRESHOLD, MAPPED_FROM_BYTES);
#endif
}
