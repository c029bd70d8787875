/*
 * Replaces the process's malloc family with functions that pass the work to glibc and keep a
 * running total and a peak. Blocks enter the total through added and leave it through removed or
 * realloc, measured by malloc_usable_size both times, so the two sides cancel out.
 */
#include "BenchMemory.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}

namespace {

// Constant-initialised, so the counters are ready for allocations made before any constructor
// runs.
std::atomic<std::int64_t> inUse{0};
std::atomic<std::int64_t> highest{0};

void added(void* pointer)
{
    if (!pointer)
        return;
    const auto size = std::int64_t(malloc_usable_size(pointer));
    const std::int64_t now = inUse.fetch_add(size, std::memory_order_relaxed) + size;
    std::int64_t seen = highest.load(std::memory_order_relaxed);
    // A failed exchange reloads seen: if now is 120 and another thread has just stored 130, the
    // loop ends and 130 stays.
    while (now > seen && !highest.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}

void removed(void* pointer)
{
    if (pointer)
        inUse.fetch_sub(std::int64_t(malloc_usable_size(pointer)), std::memory_order_relaxed);
}

} // namespace

namespace BenchMemory {

std::int64_t current() { return inUse.load(); }
std::int64_t peak() { return highest.load(); }
void resetPeak() { highest.store(inUse.load()); }

} // namespace BenchMemory

extern "C" {

void* malloc(std::size_t size)
{
    void* pointer = __libc_malloc(size);
    added(pointer);
    return pointer;
}

void* calloc(std::size_t count, std::size_t size)
{
    void* pointer = __libc_calloc(count, size);
    added(pointer);
    return pointer;
}

void* realloc(void* pointer, std::size_t size)
{
    const std::int64_t before = pointer ? std::int64_t(malloc_usable_size(pointer)) : 0;
    void* moved = __libc_realloc(pointer, size);
    // Null for a nonzero size means failure: the old block lives on and stays counted.
    if (moved || size == 0) {
        inUse.fetch_sub(before, std::memory_order_relaxed);
        added(moved);
    }
    return moved;
}

void free(void* pointer)
{
    // The size must be read while the block still exists.
    removed(pointer);
    __libc_free(pointer);
}

void* memalign(std::size_t alignment, std::size_t size)
{
    void* pointer = __libc_memalign(alignment, size);
    added(pointer);
    return pointer;
}

void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }

int posix_memalign(void** result, std::size_t alignment, std::size_t size)
{
    void* pointer = memalign(alignment, size);
    if (!pointer)
        return ENOMEM;
    *result = pointer;
    return 0;
}

void* valloc(std::size_t size) { return memalign(4096, size); }

// Rounds up to whole pages of 4096 bytes: 5000 becomes 8192.
void* pvalloc(std::size_t size) { return memalign(4096, (size + 4095) & ~std::size_t(4095)); }

} // extern "C"
