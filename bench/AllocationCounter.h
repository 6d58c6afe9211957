#pragma once

// Replaces the global operator new and delete to count the heap allocations each
// thread makes, for the benchmarks' allocations-per-iteration figures. Include it in
// exactly one file of a benchmark program.

#include <cstddef>
#include <cstdlib>
#include <new>

namespace allocation_counter {
inline thread_local long count = 0;

inline void* counted_malloc(std::size_t size) {
    ++count;
    return std::malloc(size ? size : 1);
}
}  // namespace allocation_counter

// Allocations made so far by the calling thread; another thread's (a mixer, the
// music renderer, the GL driver) never count.
inline long thread_allocations() {
    return allocation_counter::count;
}

void* operator new(std::size_t size) {
    if (void* memory = allocation_counter::counted_malloc(size)) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* memory = allocation_counter::counted_malloc(size)) return memory;
    throw std::bad_alloc();
}
// The pair above allocates with malloc, so free is the matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
#pragma GCC diagnostic pop
