#include "zelui/PagePool.h"

#include "platform/memory/MappedBlock.h"

#include <sys/mman.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <sched.h>
#include <system_error>
#include <thread>
#include <vector>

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
    // Regions whose pages are in, for the next chunks before any fresh region (regionLock).
    std::vector<char *> ready;
    std::atomic<std::size_t> regionBytes { 0 };
    std::atomic<std::size_t> bufferBytes { 0 };

    // The preparing thread and its work.
    std::mutex prepareMutex;
    std::condition_variable prepareWake;
    std::condition_variable prepareDone;
    std::size_t regionsWanted = 0; // still to take and bring in
    bool regionInHand = false; // one taken, its pages coming in
    bool preparerStarted = false;
};

// Never destroyed: slots may be freed by objects that outlive every other static.
State &state()
{
    static State *const s = new State;
    return *s;
}

// Aligned to the region size, so that each region can be one huge page.
void *mapAligned(std::size_t bytes)
{
    return MappedBlock(bytes, PagePool::kRegionBytes).release();
}

// A chunk for a size class, from the current region or a new one.
char *takeChunk()
{
    State &s = state();
    LockGuard guard(s.regionLock);
    if (s.regionNext == s.regionEnd) {
        char *region = nullptr;
        if (!s.ready.empty()) {
            region = s.ready.back();
            s.ready.pop_back();
        } else {
            region = static_cast<char *>(mapAligned(PagePool::kRegionBytes));
            if (!region)
                return nullptr;
            s.regionBytes += PagePool::kRegionBytes;
        }
        s.regionNext = region;
        s.regionEnd = region + PagePool::kRegionBytes;
    }
    char *chunk = s.regionNext;
    s.regionNext += kChunkBytes;
    return chunk;
}

// The preparing thread: takes the regions asked for one at a time and hands each to the pool once its pages are
// in. It lives as long as the process, as the pool does.
void prepareRegions()
{
    State &s = state();
    std::unique_lock<std::mutex> lock(s.prepareMutex);
    for (;;) {
        s.prepareWake.wait(lock, [&s] { return s.regionsWanted > 0; });
        --s.regionsWanted;
        s.regionInHand = true;
        lock.unlock();
        char *region = static_cast<char *>(mapAligned(PagePool::kRegionBytes));
        if (region) {
            PagePool::populate(region, PagePool::kRegionBytes);
            LockGuard guard(s.regionLock);
            s.ready.push_back(region);
            s.regionBytes += PagePool::kRegionBytes;
        }
        lock.lock();
        s.regionInHand = false;
        // Without memory the rest is left to the first touch, as without a prepare.
        if (!region)
            s.regionsWanted = 0;
        if (s.regionsWanted == 0)
            s.prepareDone.notify_all();
    }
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

void PagePool::populate(void *start, std::size_t bytes)
{
    auto *bytesAt = static_cast<char *>(start);
#ifdef MADV_POPULATE_WRITE
    if (madvise(bytesAt, bytes, MADV_POPULATE_WRITE) == 0)
        return;
#endif
    // A system without the request: one write a page, of the byte that is there.
    const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    for (std::size_t at = 0; at < bytes; at += page) {
        volatile char *byte = bytesAt + at;
        *byte = *byte;
    }
}

void PagePool::prepare(std::size_t bytes)
{
    State &s = state();
    std::size_t uncut = 0;
    {
        LockGuard guard(s.regionLock);
        uncut = std::size_t(s.regionEnd - s.regionNext) + s.ready.size() * kRegionBytes;
    }
    std::lock_guard<std::mutex> lock(s.prepareMutex);
    const std::size_t free = uncut + (s.regionsWanted + (s.regionInHand ? 1 : 0)) * kRegionBytes;
    if (bytes <= free)
        return;
    if (!s.preparerStarted) {
        try {
            std::thread(prepareRegions).detach();
        } catch (const std::system_error &) {
            // Without the thread the pages come in at the first touch, as without a prepare.
            return;
        }
        s.preparerStarted = true;
    }
    s.regionsWanted += (bytes - free + kRegionBytes - 1) / kRegionBytes;
    s.prepareWake.notify_one();
}

void PagePool::waitPrepared()
{
    State &s = state();
    std::unique_lock<std::mutex> lock(s.prepareMutex);
    s.prepareDone.wait(lock, [&s] { return s.regionsWanted == 0 && !s.regionInHand; });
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
    MappedBlock::unmap(region, rounded);
    state().bufferBytes -= rounded;
}
