#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

// Memory for the many small records a big tree is made of (element bytes, items, their lists and indexes): slots
// of a few fixed sizes cut from large regions that are kept for the life of the process. A freed slot goes back
// to its size's free list and is handed out again, so a room filled after another one reuses pages already
// touched, and a first fill takes one page fault per region (the regions ask for huge pages where the system
// offers them on request) instead of one per 4 KiB page of many small heap blocks. Any thread may allocate and
// free; each size is guarded by its own lock.
class PagePool
{
public:
    // Slots are multiples of 16 bytes up to this size; larger requests go to the heap.
    static constexpr std::size_t kMaxSlot = 512;
    // The regions slots are cut from.
    static constexpr std::size_t kRegionBytes = std::size_t(2) << 20;

    static void *allocate(std::size_t bytes);
    static void deallocate(void *slot, std::size_t bytes) noexcept;

    // Bytes of regions taken from the system so far (never given back).
    static std::size_t regionBytes();
    // Slots handed out and not freed, in bytes of their sizes.
    static std::size_t slotBytesInUse();
    // Bytes of the regions taken with takeRegion and not given back.
    static std::size_t bufferBytes();

    // Readies the pool for about `bytes` more bytes of slots, to be asked for soon, beyond the slots the caller
    // frees first: what the regions hold uncut counts; for the rest a thread of the pool's own takes new regions
    // and brings their pages into memory, each region joining the pool once its pages are in, so that the slots
    // cut from it take no page faults on the thread that fills. Returns at once.
    static void prepare(std::size_t bytes);
    // Brings the pages of the stretch into memory, writable, as a first write would; nothing else may use the
    // stretch meanwhile.
    static void populate(void *start, std::size_t bytes);
    // Waits until the regions asked for by prepare() have joined the pool or the thread gave up; for tests.
    static void waitPrepared();

    // A region of at least `bytes` bytes, aligned to kRegionBytes, zero, asking for huge pages; for buffers that
    // are kept and reused (nullptr when the system refuses). Given back with releaseRegion.
    static void *takeRegion(std::size_t bytes);
    static void releaseRegion(void *region, std::size_t bytes) noexcept;
};

// A standard allocator over PagePool: stateless, so containers that use it move their storage as the default
// allocator's do.
template <class T> struct PagePoolAllocator
{
    using value_type = T;

    PagePoolAllocator() noexcept = default;
    template <class U> PagePoolAllocator(const PagePoolAllocator<U> &) noexcept { }

    T *allocate(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T *>(PagePool::allocate(n * sizeof(T)));
    }
    void deallocate(T *p, std::size_t n) noexcept { PagePool::deallocate(p, n * sizeof(T)); }

    template <class U> bool operator==(const PagePoolAllocator<U> &) const noexcept { return true; }
    template <class U> bool operator!=(const PagePoolAllocator<U> &) const noexcept { return false; }
};
