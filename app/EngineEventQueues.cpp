#include "app/EngineEventQueues.h"

#include "engine/include/CustomEvents.h"
#include "framework/AppClock.h"
#include "zelui/PagePool.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <algorithm>
#include <cstring>

EngineEventQueues::EngineEventQueues(QObject *receiver)
    : m_receiver(receiver)
{ }

EngineEventQueues::~EngineEventQueues() = default;

EngineEventQueues::Chunk::Chunk()
    : bytes(static_cast<uint8_t *>(PagePool::takeRegion(kChunkBytes)))
    , region(bytes != nullptr)
{
    if (!bytes)
        bytes = new uint8_t[kChunkBytes];
    // Its pages are touched here, before the ring takes it, so that no write under the queue's lock waits for
    // the system to fault a page in.
    volatile uint8_t *page = bytes;
    for (int at = 0; at < kChunkBytes; at += 4096)
        page[at] = 0;
}

EngineEventQueues::Chunk::~Chunk()
{
    if (region)
        PagePool::releaseRegion(bytes, kChunkBytes);
    else
        delete[] bytes;
}

namespace {

// A record's head: the code (u32) and the size it carries (u32), whose top bit says the record is complete.
constexpr int kRecordHead = 8;
constexpr uint32_t kRecordReady = 0x80000000u;

int recordSpan(int carried)
{
    return (kRecordHead + carried + 7) / 8 * 8;
}

} // namespace

std::unique_lock<QMutex> EngineEventQueues::lockServerMsgs() const
{
    // Every hold of this lock is a few stores: spinning a little finds it free far more often than not, where
    // sleeping on it would wait, on a busy machine, for a processor long after the lock is free.
    for (int spin = 0; spin < kLockSpins; ++spin) {
        if (m_serverMsgMutex.try_lock())
            return std::unique_lock<QMutex>(m_serverMsgMutex, std::adopt_lock);
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    return std::unique_lock<QMutex>(m_serverMsgMutex);
}

void EngineEventQueues::pushServerMsg(uint32_t code, const void *data)
{
    DataHead head {};
    if (data)
        std::memcpy(&head, data, sizeof head);
    // The head claims the length; no data byte lies past the block, so what the handler sees says no more.
    head.length = std::min<uint16_t>(head.length, uint16_t(kNoticeDataMax));
    const int carried = int(sizeof head) + head.length;
    const int span = recordSpan(carried);
    const uint32_t size = uint32_t(carried);

    // The record's place is taken under the lock and its bytes are copied without it, so that neither the GUI
    // thread nor another engine thread waits for the copy (or for the fresh page it may touch). The GUI thread
    // takes no record past one still being copied: records keep the order in which their places were taken.
    // A chunk the ring needs and has not kept is mapped without the lock too: mapping can wait on the system.
    uint8_t *at = nullptr;
    std::unique_ptr<Chunk> mapped;
    while (!at) {
        auto lock = lockServerMsgs();
        if (m_serverMsgChunks.empty() || kChunkBytes - m_serverMsgChunks.back()->written < span) {
            std::unique_ptr<Chunk> chunk;
            if (!m_freeChunks.empty()) {
                chunk = std::move(m_freeChunks.back());
                m_freeChunks.pop_back();
            } else if (mapped) {
                chunk = std::move(mapped);
            } else {
                lock.unlock();
                mapped = std::make_unique<Chunk>();
                continue;
            }
            chunk->read = chunk->written = 0;
            m_serverMsgChunks.push_back(std::move(chunk));
        }
        Chunk &chunk = *m_serverMsgChunks.back();
        at = chunk.bytes + chunk.written;
        std::memcpy(at, &code, 4);
        std::memcpy(at + 4, &size, 4);
        chunk.written += span;
        // Another thread made room meanwhile: the chunk mapped for nothing is kept while there is room for it.
        if (mapped && int(m_freeChunks.size()) < kKeptChunks)
            m_freeChunks.push_back(std::move(mapped));
    }
    mapped.reset();
    std::memcpy(at + kRecordHead, &head, sizeof head);
    if (head.length > 0)
        std::memcpy(at + kRecordHead + sizeof head, static_cast<const uint8_t *>(data) + sizeof head, head.length);

    bool post = false;
    {
        auto lock = lockServerMsgs();
        const uint32_t ready = size | kRecordReady;
        std::memcpy(at + 4, &ready, 4);
        ++m_serverMsgCount;
        m_serverMsgBytes += carried;
        post = !m_serverMsgEventPosted;
        m_serverMsgEventPosted = true;
    }
    // Posting may wake the GUI thread (a system call): it is done with the lock given back.
    if (post)
        QCoreApplication::postEvent(m_receiver, new QEvent(EVENT_SERVER_MSG));
}

void EngineEventQueues::pushImageData(const uint8_t *bytes, int32_t size, int32_t width, int32_t height)
{
    // Painting reads width x height pixels of 4 bytes: a frame of any other size is not painted.
    if (!bytes || width <= 0 || height <= 0 || size <= 0 || qint64(width) * qint64(height) * 4 != qint64(size))
        return;

    std::unique_ptr<ImageDataRecord> record;
    {
        QMutexLocker lock(&m_imageMutex);
        if (!m_imagePool.empty()) {
            record = std::move(m_imagePool.front());
            m_imagePool.pop_front();
        }
    }
    if (!record)
        record = std::make_unique<ImageDataRecord>();
    // The copy is made without the lock, so the GUI thread never waits for it.
    record->frame.resize(size);
    std::memcpy(record->frame.data(), bytes, size_t(size));
    record->width = width;
    record->height = height;

    QMutexLocker lock(&m_imageMutex);
    m_imageQueue.push_back(std::move(record));
    while (m_imageQueue.size() > size_t(kMaxQueuedFrames)) {
        std::unique_ptr<ImageDataRecord> stale = std::move(m_imageQueue.front());
        m_imageQueue.pop_front();
        recycleFrameLocked(std::move(stale));
    }
    if (!m_imageEventPosted) {
        m_imageEventPosted = true;
        QCoreApplication::postEvent(m_receiver, new QEvent(EVENT_IMAGE_DATA));
    }
}

void EngineEventQueues::recycleFrameLocked(std::unique_ptr<ImageDataRecord> record)
{
    m_imagePool.push_back(std::move(record));
    while (m_imagePool.size() > size_t(kMaxPooledFrames))
        m_imagePool.pop_front();
}

void EngineEventQueues::dispatchServerMsg(const NoticeSink &deliver)
{
    const uint32_t start = AppClock::tickCount();
    bool first = true;
    Chunk *reading = nullptr;
    for (;;) {
        const bool spent = !first && AppClock::tickCount() - start >= kTurnBudgetMs;
        Taken taken;
        bool post = false;
        // Chunks given back to the system, after the lock: unmapping can wait on the system.
        std::vector<std::unique_ptr<Chunk>> unmapped;
        {
            auto lock = lockServerMsgs();
            // The event being handled is used up.
            if (first)
                m_serverMsgEventPosted = false;
            if (reading)
                releaseServerMsgLocked(reading, unmapped);
            if (!spent)
                taken = takeServerMsgLocked();
            // A record still being copied posts the event itself once it is complete.
            if (m_serverMsgCount > 0 && !m_serverMsgEventPosted && oldestServerMsgReadyLocked()) {
                m_serverMsgEventPosted = true;
                post = true;
            }
        }
        unmapped.clear();
        if (post)
            QCoreApplication::postEvent(m_receiver, new QEvent(EVENT_SERVER_MSG));
        if (!taken.chunk)
            return;
        deliver(taken.code, taken.data);
        reading = taken.chunk;
        first = false;
    }
}

EngineEventQueues::Chunk *EngineEventQueues::oldestServerMsgChunkLocked()
{
    // Emptied chunks ahead of the oldest record are still read by a delivery (a nested loop's outer one).
    for (const std::unique_ptr<Chunk> &chunk : m_serverMsgChunks) {
        if (chunk->read != chunk->written)
            return chunk.get();
    }
    return nullptr;
}

bool EngineEventQueues::oldestServerMsgReadyLocked()
{
    const Chunk *chunk = oldestServerMsgChunkLocked();
    uint32_t size = 0;
    if (chunk)
        std::memcpy(&size, chunk->bytes + chunk->read + 4, 4);
    return (size & kRecordReady) != 0;
}

EngineEventQueues::Taken EngineEventQueues::takeServerMsgLocked()
{
    Taken taken;
    if (m_serverMsgCount == 0 || !oldestServerMsgReadyLocked())
        return taken;
    Chunk &chunk = *oldestServerMsgChunkLocked();
    uint8_t *at = chunk.bytes + chunk.read;
    uint32_t size = 0;
    std::memcpy(&taken.code, at, 4);
    std::memcpy(&size, at + 4, 4);
    size &= ~kRecordReady;
    // Records start at 8-byte boundaries of the chunk, so the head is aligned.
    taken.data = reinterpret_cast<DataHead *>(at + kRecordHead);
    taken.chunk = &chunk;
    chunk.read += recordSpan(int(size));
    ++chunk.pins;
    --m_serverMsgCount;
    m_serverMsgBytes -= qint64(size);
    return taken;
}

void EngineEventQueues::releaseServerMsgLocked(Chunk *chunk, std::vector<std::unique_ptr<Chunk>> &unmapped)
{
    --chunk->pins;
    while (!m_serverMsgChunks.empty()) {
        Chunk &front = *m_serverMsgChunks.front();
        if (front.read != front.written || front.pins > 0)
            return;
        // The only chunk, emptied, is written again from its start, so a steady stream stays on touched pages.
        // The backlog is gone: the memory it took beyond the kept chunks goes back, once the lock is given back.
        if (m_serverMsgChunks.size() == 1) {
            front.read = front.written = 0;
            while (int(m_freeChunks.size()) > kKeptChunks) {
                unmapped.push_back(std::move(m_freeChunks.back()));
                m_freeChunks.pop_back();
            }
            return;
        }
        recycleChunkLocked();
    }
}

void EngineEventQueues::recycleChunkLocked()
{
    // While a backlog lasts the engine side writes into the emptied chunks again: their pages are touched, and
    // neither side waits on the system to map or unmap memory in the middle of a burst.
    m_freeChunks.push_back(std::move(m_serverMsgChunks.front()));
    m_serverMsgChunks.pop_front();
}

void EngineEventQueues::dispatchImageData(const FrameSink &deliver)
{
    std::unique_ptr<ImageDataRecord> record;
    {
        QMutexLocker lock(&m_imageMutex);
        m_imageEventPosted = false;
        if (!m_imageQueue.empty()) {
            record = std::move(m_imageQueue.front());
            m_imageQueue.pop_front();
        }
    }
    if (record) {
        deliver(reinterpret_cast<const uchar *>(record->frame.constData()), uint(record->frame.size()),
            uint(record->width), uint(record->height));
    }
    QMutexLocker lock(&m_imageMutex);
    if (record)
        recycleFrameLocked(std::move(record));
    if (!m_imageQueue.empty() && !m_imageEventPosted) {
        m_imageEventPosted = true;
        QCoreApplication::postEvent(m_receiver, new QEvent(EVENT_IMAGE_DATA));
    }
}

int EngineEventQueues::serverMsgQueueSize() const
{
    auto lock = lockServerMsgs();
    return m_serverMsgCount;
}

int EngineEventQueues::serverMsgChunkCount() const
{
    auto lock = lockServerMsgs();
    return int(m_serverMsgChunks.size() + m_freeChunks.size());
}

qint64 EngineEventQueues::serverMsgQueueBytes() const
{
    auto lock = lockServerMsgs();
    return m_serverMsgBytes;
}

int EngineEventQueues::imageQueueSize() const
{
    QMutexLocker lock(&m_imageMutex);
    return int(m_imageQueue.size());
}

int EngineEventQueues::imagePoolSize() const
{
    QMutexLocker lock(&m_imageMutex);
    return int(m_imagePool.size());
}
