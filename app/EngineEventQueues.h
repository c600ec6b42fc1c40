#pragma once

#include "engine/include/DataHead.h"
#include "engine/include/ImageDataRecord.h"

#include <QMutex>
#include <QtGlobal>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QObject;

// The two queues that carry engine notices and video frames from the engine's threads onto the GUI thread:
// the engine side copies a record in and makes sure one event (EVENT_SERVER_MSG, EVENT_IMAGE_DATA) is posted
// to the receiver; the receiver hands each event back to its dispatch function, which delivers one record
// and posts the next event while records wait. One event at a time keeps Qt from handing a whole burst to
// the GUI thread in one go, so windows and timers get their turn between notices. Waiting notices are packed
// one after another into a ring of large chunks whose emptied chunks are kept for the next notices, so that a
// steady stream takes no fresh memory per notice.
class EngineEventQueues
{
public:
    // The ring's chunks, and how many emptied ones are kept beyond those in use.
    static constexpr int kChunkBytes = 256 * 1024;
    static constexpr int kKeptChunks = 32;

    // At most this many free frame records are kept for reuse.
    static constexpr int kMaxPooledFrames = 5;
    // When frames arrive faster than they are painted, only the newest this many wait; older ones are
    // dropped, so a slow GUI shows current video instead of falling behind and growing without limit.
    static constexpr int kMaxQueuedFrames = 3;

    using NoticeSink = std::function<void(uint32_t code, DataHead *data)>;
    using FrameSink = std::function<void(const uchar *bytes, uint size, uint width, uint height)>;

    // The events go to the receiver, which outlives the queues.
    explicit EngineEventQueues(QObject *receiver);
    ~EngineEventQueues();

    // Engine side, any thread; they touch nothing but their queue.
    //
    // Copies the notice's head and the data bytes its length names, with its code; without data, a zero head.
    void pushServerMsg(uint32_t code, const void *data);
    // Copies a frame of width x height pixels of 4 bytes; a frame of any other size is dropped.
    void pushImageData(const uint8_t *bytes, int32_t size, int32_t width, int32_t height);

    // GUI side, once per event of the queue: hands the oldest record, if any, to the sink with no lock held
    // (the sink may run a nested event loop), then posts the next event while records wait.
    void dispatchServerMsg(const NoticeSink &deliver);
    void dispatchImageData(const FrameSink &deliver);

    // Queue sizes, for diagnostics; safe from any thread.
    int serverMsgQueueSize() const;
    // What the waiting notices hold: each its head and its data bytes.
    qint64 serverMsgQueueBytes() const;
    int imageQueueSize() const;
    int imagePoolSize() const;
    // Chunks the notice ring holds, in use and kept.
    int serverMsgChunkCount() const;

private:
    // Takes the emptied chunk at the front of the notice ring, keeping it for reuse; m_serverMsgMutex is held.
    void recycleChunkLocked();
    // Puts a painted or dropped frame record back into the pool; m_imageMutex is held.
    void recycleFrameLocked(std::unique_ptr<ImageDataRecord> record);

    // A chunk of the notice ring: records [code u32][size u32][head and data], each at an 8-byte boundary, written
    // from `written` on and read from `read` on.
    struct Chunk
    {
        std::unique_ptr<uint8_t[]> bytes { new uint8_t[kChunkBytes] };
        int read = 0;
        int written = 0;
    };

    QObject *m_receiver;
    mutable QMutex m_serverMsgMutex;
    mutable QMutex m_imageMutex;
    std::deque<std::unique_ptr<Chunk>> m_serverMsgChunks; // m_serverMsgMutex; oldest first
    std::vector<std::unique_ptr<Chunk>> m_freeChunks; // m_serverMsgMutex
    int m_serverMsgCount = 0; // m_serverMsgMutex
    qint64 m_serverMsgBytes = 0; // m_serverMsgMutex
    // The copies handed to the sink, one per nested dispatch (GUI thread only).
    std::vector<std::vector<uint8_t>> m_deliveries;
    int m_deliveryDepth = 0;
    std::deque<std::unique_ptr<ImageDataRecord>> m_imageQueue; // m_imageMutex
    std::deque<std::unique_ptr<ImageDataRecord>> m_imagePool; // m_imageMutex
    // Whether an event for the queue is posted and not yet handled.
    bool m_serverMsgEventPosted = false; // m_serverMsgMutex
    bool m_imageEventPosted = false; // m_imageMutex
};
