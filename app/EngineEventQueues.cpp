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
    uint8_t *at = nullptr;
    {
        QMutexLocker lock(&m_serverMsgMutex);
        if (m_serverMsgChunks.empty() || kChunkBytes - m_serverMsgChunks.back()->written < span) {
            std::unique_ptr<Chunk> chunk;
            if (!m_freeChunks.empty()) {
                chunk = std::move(m_freeChunks.back());
                m_freeChunks.pop_back();
            } else {
                chunk = std::make_unique<Chunk>();
            }
            chunk->read = chunk->written = 0;
            m_serverMsgChunks.push_back(std::move(chunk));
        }
        Chunk &chunk = *m_serverMsgChunks.back();
        at = chunk.bytes + chunk.written;
        std::memcpy(at, &code, 4);
        std::memcpy(at + 4, &size, 4);
        chunk.written += span;
    }
    std::memcpy(at + kRecordHead, &head, sizeof head);
    if (head.length > 0)
        std::memcpy(at + kRecordHead + sizeof head, static_cast<const uint8_t *>(data) + sizeof head, head.length);

    bool post = false;
    {
        QMutexLocker lock(&m_serverMsgMutex);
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
        {
            QMutexLocker lock(&m_serverMsgMutex);
            // The event being handled is used up.
            if (first)
                m_serverMsgEventPosted = false;
            if (reading)
                releaseServerMsgLocked(reading);
            if (!spent)
                taken = takeServerMsgLocked();
            // A record still being copied posts the event itself once it is complete.
            if (m_serverMsgCount > 0 && !m_serverMsgEventPosted && oldestServerMsgReadyLocked()) {
                m_serverMsgEventPosted = true;
                post = true;
            }
        }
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

void EngineEventQueues::releaseServerMsgLocked(Chunk *chunk)
{
    --chunk->pins;
    while (!m_serverMsgChunks.empty()) {
        Chunk &front = *m_serverMsgChunks.front();
        if (front.read != front.written || front.pins > 0)
            return;
        // The only chunk, emptied, is written again from its start, so a steady stream stays on touched pages.
        if (m_serverMsgChunks.size() == 1) {
            front.read = front.written = 0;
            return;
        }
        recycleChunkLocked();
    }
}

void EngineEventQueues::recycleChunkLocked()
{
    std::unique_ptr<Chunk> emptied = std::move(m_serverMsgChunks.front());
    m_serverMsgChunks.pop_front();
    // Kept chunks have been written, so their pages cost nothing the next time; beyond those, the memory of a
    // burst goes back.
    if (int(m_freeChunks.size()) < kKeptChunks)
        m_freeChunks.push_back(std::move(emptied));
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
    QMutexLocker lock(&m_serverMsgMutex);
    return m_serverMsgCount;
}

int EngineEventQueues::serverMsgChunkCount() const
{
    QMutexLocker lock(&m_serverMsgMutex);
    return int(m_serverMsgChunks.size() + m_freeChunks.size());
}

qint64 EngineEventQueues::serverMsgQueueBytes() const
{
    QMutexLocker lock(&m_serverMsgMutex);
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
