/*
 * Serves Bullet's memory requests from free lists, one per power-of-two block size. A header in
 * front of each block records its size class, so release can find the right list without being
 * told the size. Both directions share a single Pool, which has no locking. Requests above the
 * largest class bypass the lists and go back to the heap on release.
 */
#include "engine/physics/BulletAllocator.h"

#include <LinearMath/btAlignedAllocator.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// Classes of 32 bytes to 16 KiB; anything larger goes to the heap each time.
constexpr std::size_t MIN_CLASS_SHIFT = 5;
constexpr std::size_t CLASS_COUNT = 10;
constexpr std::uint32_t MAGIC = 0x42554c4cu;  // "BULL"
constexpr std::uint32_t UNPOOLED = 0xFFFFFFFFu;

// Sits in front of every block; 16 bytes keep the block's own alignment.
struct alignas(16) Header {
    std::uint32_t magic;
    std::uint32_t size_class;
    Header* next_free;
};

struct Pool {
    std::array<Header*, CLASS_COUNT> free_lists{};
    std::size_t made = 0;
    std::size_t waiting = 0;
};

Pool& pool() {
    static Pool instance;
    return instance;
}

// Picks the smallest class that fits: 100 bytes gives class 2, a block of 128, while 0 bytes gives
// class 0 and 16385 bytes gives UNPOOLED.
std::uint32_t class_for(std::size_t bytes) {
    for (std::uint32_t c = 0; c < CLASS_COUNT; ++c) {
        if (bytes <= (std::size_t{1} << (MIN_CLASS_SHIFT + c))) return c;
    }
    return UNPOOLED;
}

}  // namespace

void BulletAllocator::install() {
    btAlignedAllocSetCustom(&BulletAllocator::allocate, &BulletAllocator::release);
}

std::size_t BulletAllocator::blocks_made() {
    return pool().made;
}
std::size_t BulletAllocator::blocks_free() {
    return pool().waiting;
}

void* BulletAllocator::allocate(std::size_t size) {
    Pool& p = pool();
    const std::uint32_t size_class = class_for(size);
    Header* header = nullptr;
    if (size_class != UNPOOLED && p.free_lists[size_class]) {
        header = p.free_lists[size_class];
        p.free_lists[size_class] = header->next_free;
        --p.waiting;
    } else {
        // A pooled block gets its class's full size, not the requested one, so it can later serve
        // any request of that class.
        const std::size_t bytes =
            size_class == UNPOOLED ? size : std::size_t{1} << (MIN_CLASS_SHIFT + size_class);
        header = static_cast<Header*>(::operator new(sizeof(Header) + bytes));
        if (size_class != UNPOOLED) ++p.made;
    }
    header->magic = MAGIC;
    header->size_class = size_class;
    header->next_free = nullptr;
    return header + 1;
}

void BulletAllocator::release(void* memory) {
    if (!memory) return;
    Header* header = static_cast<Header*>(memory) - 1;
    if (header->magic != MAGIC) {
        // Allocated by Bullet's own default (malloc) before the pool took over.
        std::free(memory);
        return;
    }
    if (header->size_class == UNPOOLED) {
        header->magic = 0;
        ::operator delete(header);
        return;
    }
    Pool& p = pool();
    // Pushed on the front, so the block released last is the first to be reused.
    header->next_free = p.free_lists[header->size_class];
    p.free_lists[header->size_class] = header;
    ++p.waiting;
}
