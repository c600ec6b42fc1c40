#include "zelui/PagePool.h"

#include <sys/mman.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>
#include <sched.h>

namespace {

constexpr std::size_t kStep = 16;
constexpr std::size_t kClasses = PagePool::kMaxSlot / kStep;
// What a size takes from a region at a time: small enough that a size seldom used holds little.
constexpr std::size_t kChunkBytes = std::size_t(64) << 10;

class SpinLock
{
public:
    void lock() noexcept
    {
        while (m_flag.test_and_set(std::memory_order_acquire))
            sched_yield();
    }
    void unlock() noexcept { m_flag.clear(std::memory_order_release); }

private:
    std::atomic_flag m_flag = ATOMIC_FLAG_INIT;
};

struct LockGuard
{
    explicit LockGuard(SpinLock &lock)
        : m_lock(lock)
    {
        m_lock.lock();
    }
    ~LockGuard() { m_lock.unlock(); }
    SpinLock &m_lock;
};

struct FreeSlot
{
    FreeSlot *next;
};

struct SizeClass
{
    SpinLock lock;
    FreeSlot *free = nullptr;
    // The rest of the chunk this size cuts from.
    char *next = nullptr;
    char *end = nullptr;
    std::size_t inUse = 0;
};

struct State
{
    std::array<SizeClass, kClasses> classes;
    SpinLock regionLock;
    char *regionNext = nullptr;
    char *regionEnd = nullptr;
    std::atomic<std::size_t> regionBytes { 0 };
    std::atomic<std::size_t> bufferBytes { 0 };
};

// Never destroyed: slots may be freed by objects that outlive every other static.
State &state()
{
    static State *const s = new State;
    return *s;
}

void *mapAligned(std::size_t bytes)
{
    const std::size_t align = PagePool::kRegionBytes;
    const std::size_t rounded = (bytes + align - 1) / align * align;
    void *raw = mmap(nullptr, rounded + align, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    // Trimmed to the alignment, so that each aligned stretch can be one huge page.
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + align - 1) / align * align;
    if (aligned > start)
        munmap(raw, aligned - start);
    const std::uintptr_t tail = aligned + rounded;
    const std::uintptr_t mapEnd = start + rounded + align;
    if (mapEnd > tail)
        munmap(reinterpret_cast<void *>(tail), mapEnd - tail);
    madvise(reinterpret_cast<void *>(aligned), rounded, MADV_HUGEPAGE);
    return reinterpret_cast<void *>(aligned);
}

// A chunk for a size class, from the current region or a new one.
char *takeChunk()
{
    State &s = state();
    LockGuard guard(s.regionLock);
    if (s.regionNext == s.regionEnd) {
        char *region = static_cast<char *>(mapAligned(PagePool::kRegionBytes));
        if (!region)
            return nullptr;
        s.regionBytes += PagePool::kRegionBytes;
        s.regionNext = region;
        s.regionEnd = region + PagePool::kRegionBytes;
    }
    char *chunk = s.regionNext;
    s.regionNext += kChunkBytes;
    return chunk;
}

std::size_t classOf(std::size_t bytes)
{
    return bytes == 0 ? 0 : (bytes - 1) / kStep;
}

} // namespace

void *PagePool::allocate(std::size_t bytes)
{
    if (bytes > kMaxSlot)
        return ::operator new(bytes);
    const std::size_t index = classOf(bytes);
    const std::size_t slot = (index + 1) * kStep;
    SizeClass &c = state().classes[index];
    {
        LockGuard guard(c.lock);
        if (FreeSlot *reused = c.free) {
            c.free = reused->next;
            c.inUse += slot;
            return reused;
        }
        if (std::size_t(c.end - c.next) >= slot) {
            void *cut = c.next;
            c.next += slot;
            c.inUse += slot;
            return cut;
        }
    }
    // A new chunk is taken without this size's lock held; another thread may have taken one meanwhile, and the
    // rest of the older chunk is simply left.
    char *chunk = takeChunk();
    if (!chunk)
        throw std::bad_alloc();
    LockGuard guard(c.lock);
    c.next = chunk + slot;
    c.end = chunk + kChunkBytes / slot * slot;
    c.inUse += slot;
    return chunk;
}

void PagePool::deallocate(void *slot, std::size_t bytes) noexcept
{
    if (!slot)
        return;
    if (bytes > kMaxSlot) {
        ::operator delete(slot);
        return;
    }
    const std::size_t index = classOf(bytes);
    SizeClass &c = state().classes[index];
    LockGuard guard(c.lock);
    auto *freed = static_cast<FreeSlot *>(slot);
    freed->next = c.free;
    c.free = freed;
    c.inUse -= (index + 1) * kStep;
}

std::size_t PagePool::regionBytes()
{
    return state().regionBytes.load();
}

std::size_t PagePool::slotBytesInUse()
{
    std::size_t total = 0;
    for (SizeClass &c : state().classes) {
        LockGuard guard(c.lock);
        total += c.inUse;
    }
    return total;
}

std::size_t PagePool::bufferBytes()
{
    return state().bufferBytes.load();
}

void *PagePool::takeRegion(std::size_t bytes)
{
    void *region = bytes ? mapAligned(bytes) : nullptr;
    if (region)
        state().bufferBytes += (bytes + kRegionBytes - 1) / kRegionBytes * kRegionBytes;
    return region;
}

void PagePool::releaseRegion(void *region, std::size_t bytes) noexcept
{
    if (!region || !bytes)
        return;
    const std::size_t rounded = (bytes + kRegionBytes - 1) / kRegionBytes * kRegionBytes;
    munmap(region, rounded);
    state().bufferBytes -= rounded;
}
