#pragma once

#include <cstddef>

// Bullet's heap requests, served from free lists by size. Collision pairs are made and
// unmade all through play (the ball meets obstacles, pickups and floors), and Bullet
// gives each new pair a few small arrays; recycling those blocks keeps the physics step
// off the heap once the world has warmed up. Blocks come from operator new and are kept
// for reuse until the program ends. Main thread only, like all of Bullet here.
class BulletAllocator {
public:
    // Makes the pool Bullet's allocator. Call before Bullet allocates anything; calling
    // it again changes nothing.
    static void install();

    // Blocks taken from operator new so far, and blocks now waiting for reuse.
    static std::size_t blocks_made();
    static std::size_t blocks_free();

    static void* allocate(std::size_t size);
    static void release(void* memory);
};
