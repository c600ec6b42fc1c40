#include "app/EngineEventQueues.h"

#include "engine/include/CustomEvents.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <algorithm>
#include <cstring>

EngineEventQueues::EngineEventQueues(QObject *receiver)
    : m_receiver(receiver)
{ }

EngineEventQueues::~EngineEventQueues() = default;

namespace {

constexpr int kRecordHead = 8;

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
    uint8_t *at = chunk.bytes.get() + chunk.written;
    const uint32_t size = uint32_t(carried);
    std::memcpy(at, &code, 4);
    std::memcpy(at + 4, &size, 4);
    std::memcpy(at + kRecordHead, &head, sizeof head);
    if (head.length > 0)
        std::memcpy(at + kRecordHead + sizeof head, static_cast<const uint8_t *>(data) + sizeof head, head.length);
    chunk.written += span;
    ++m_serverMsgCount;
    m_serverMsgBytes += carried;
    if (!m_serverMsgEventPosted) {
        m_serverMsgEventPosted = true;
        QCoreApplication::postEvent(m_receiver, new QEvent(EVENT_SERVER_MSG));
    }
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
    // The sink may run a nested event loop that dispatches again: each depth has a copy of its own.
    if (int(m_deliveries.size()) <= m_deliveryDepth)
        m_deliveries.emplace_back(kNoticeBlockSize);
    std::vector<uint8_t> &copy = m_deliveries[size_t(m_deliveryDepth)];
    uint32_t code = 0;
    bool found = false;
    {
        QMutexLocker lock(&m_serverMsgMutex);
        m_serverMsgEventPosted = false;
        if (m_serverMsgCount > 0) {
            // An emptied chunk at the front is passed over; the record is the next one written.
            while (m_serverMsgChunks.front()->read == m_serverMsgChunks.front()->written)
                recycleChunkLocked();
            Chunk &chunk = *m_serverMsgChunks.front();
            const uint8_t *at = chunk.bytes.get() + chunk.read;
            uint32_t size = 0;
            std::memcpy(&code, at, 4);
            std::memcpy(&size, at + 4, 4);
            std::memcpy(copy.data(), at + kRecordHead, size);
            chunk.read += recordSpan(int(size));
            --m_serverMsgCount;
            m_serverMsgBytes -= qint64(size);
            // An emptied chunk goes to the kept ones, or, the only one, is written again from its start.
            if (chunk.read == chunk.written) {
                if (m_serverMsgChunks.size() > 1)
                    recycleChunkLocked();
                else
                    chunk.read = chunk.written = 0;
            }
            found = true;
        }
    }
    if (found) {
        ++m_deliveryDepth;
        deliver(code, reinterpret_cast<DataHead *>(copy.data()));
        --m_deliveryDepth;
    }
    QMutexLocker lock(&m_serverMsgMutex);
    if (m_serverMsgCount > 0 && !m_serverMsgEventPosted) {
        m_serverMsgEventPosted = true;
        QCoreApplication::postEvent(m_receiver, new QEvent(EVENT_SERVER_MSG));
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
