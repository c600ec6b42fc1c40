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

void EngineEventQueues::pushServerMsg(uint32_t code, const void *data)
{
    ServerMsgRecord record;
    record.code = code;
    DataHead head {};
    if (data)
        std::memcpy(&head, data, sizeof head);
    // The head claims the length; no data byte lies past the block, so what the handler sees says no more.
    head.length = std::min<uint16_t>(head.length, uint16_t(kNoticeDataMax));
    record.block.resize(sizeof head + head.length);
    std::memcpy(record.block.data(), &head, sizeof head);
    if (head.length > 0)
        std::memcpy(record.block.data() + sizeof head, static_cast<const uint8_t *>(data) + sizeof head, head.length);
    QMutexLocker lock(&m_serverMsgMutex);
    m_serverMsgBytes += qint64(record.block.size());
    m_serverMsgQueue.push_back(std::move(record));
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
    ServerMsgRecord record;
    bool found = false;
    {
        QMutexLocker lock(&m_serverMsgMutex);
        m_serverMsgEventPosted = false;
        if (!m_serverMsgQueue.empty()) {
            record = std::move(m_serverMsgQueue.front());
            m_serverMsgQueue.pop_front();
            m_serverMsgBytes -= qint64(record.block.size());
            found = true;
        }
    }
    if (found) {
        deliver(record.code, reinterpret_cast<DataHead *>(record.block.data()));
        record = ServerMsgRecord();
    }
    QMutexLocker lock(&m_serverMsgMutex);
    if (!m_serverMsgQueue.empty() && !m_serverMsgEventPosted) {
        m_serverMsgEventPosted = true;
        QCoreApplication::postEvent(m_receiver, new QEvent(EVENT_SERVER_MSG));
    }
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
    return int(m_serverMsgQueue.size());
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
