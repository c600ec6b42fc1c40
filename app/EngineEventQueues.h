#pragma once

#include "engine/include/DataHead.h"
#include "engine/include/ImageDataRecord.h"

#include <QMutex>
#include <QtGlobal>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QObject;

// The two queues that carry engine notices and video frames from the engine's threads onto the GUI thread:
// the engine side copies a record in and makes sure one event (EVENT_SERVER_MSG, EVENT_IMAGE_DATA) is posted
// to the receiver; the receiver hands each event back to its dispatch function. A frame event delivers one
// frame. A notice event delivers the waiting notices in arrival order until none waits or the turn has used
// its time budget, so a burst costs a few event-loop turns instead of one per notice while windows and timers
// still get their turn every few milliseconds. Waiting notices are packed one after another into a ring of
// large chunks that ask for huge pages; emptied chunks are kept for the next notices, so that a steady stream
// takes no fresh memory per notice and a backlog takes one page fault per chunk.
class EngineEventQueues
{
public:
    // The ring's chunks (one huge page each where the system offers them), and how many emptied ones are kept
    // beyond those in use once a backlog is gone (while it lasts, every emptied one is).
    static constexpr int kChunkBytes = 2 * 1024 * 1024;
    static constexpr int kKeptChunks = 4;
    // A notice event stops delivering once this many milliseconds of the clock's ticks have passed in its turn;
    // the notices left wait for the next event.
    static constexpr uint32_t kTurnBudgetMs = 4;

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

    // GUI side, once per event of the queue. Notices: hands the oldest waiting notices, one at a time, to the
    // sink until none waits or kTurnBudgetMs (AppClock ticks) have passed since the event began; at least one
    // when any waits. The next event is posted before a notice is handed over while more wait, so a nested event
    // loop in the sink goes on receiving them. The sink is handed the notice where it waits: its head and the
    // data bytes its length names, intact until the sink returns. No lock is held while the sink runs. Frames: hands
    // the oldest frame, if any, then posts the next event while frames wait.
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
    struct Chunk;

    // Tries this many times before it sleeps on the notice queue's lock.
    static constexpr int kLockSpins = 2000;
    std::unique_lock<QMutex> lockServerMsgs() const;

    // The oldest waiting notice, taken out of the ring; its chunk is pinned until it is released. Null chunk:
    // nothing waits, or the oldest is still being copied. m_serverMsgMutex is held.
    struct Taken
    {
        Chunk *chunk = nullptr;
        uint32_t code = 0;
        DataHead *data = nullptr;
    };
    Taken takeServerMsgLocked();
    // The chunk of the oldest record not yet taken (null when none), and whether that record's bytes are all
    // copied; m_serverMsgMutex is held.
    Chunk *oldestServerMsgChunkLocked();
    bool oldestServerMsgReadyLocked();
    // Unpins the chunk a delivered notice was read from and gives back every emptied chunk at the front of the
    // ring that no delivery still reads; m_serverMsgMutex is held. Once the ring is down to one chunk, the free
    // chunks beyond those kept go into `unmapped`, to be given back to the system once the lock is.
    void releaseServerMsgLocked(Chunk *chunk, std::vector<std::unique_ptr<Chunk>> &unmapped);
    // Takes the emptied chunk at the front of the notice ring, keeping it for reuse; m_serverMsgMutex is held.
    void recycleChunkLocked();
    // Puts a painted or dropped frame record back into the pool; m_imageMutex is held.
    void recycleFrameLocked(std::unique_ptr<ImageDataRecord> record);

    // A chunk of the notice ring: records [code u32][size u32][head and data], each at an 8-byte boundary, written
    // from `written` on and read from `read` on. `pins` counts the deliveries that still read a record of it
    // (nested event loops make more than one): a pinned chunk is neither reused nor written from its start.
    struct Chunk
    {
        Chunk();
        ~Chunk();
        Chunk(const Chunk &) = delete;
        Chunk &operator=(const Chunk &) = delete;

        uint8_t *bytes = nullptr;
        // Whether the bytes are a pooled region (otherwise a heap block, when the system refused a region).
        bool region = false;
        int read = 0;
        int written = 0;
        int pins = 0;
    };

    QObject *m_receiver;
    mutable QMutex m_serverMsgMutex;
    mutable QMutex m_imageMutex;
    std::deque<std::unique_ptr<Chunk>> m_serverMsgChunks; // m_serverMsgMutex; oldest first
    std::vector<std::unique_ptr<Chunk>> m_freeChunks; // m_serverMsgMutex
    // Complete records waiting (those still being copied are not counted), and what they carry.
    int m_serverMsgCount = 0; // m_serverMsgMutex
    qint64 m_serverMsgBytes = 0; // m_serverMsgMutex
    std::deque<std::unique_ptr<ImageDataRecord>> m_imageQueue; // m_imageMutex
    std::deque<std::unique_ptr<ImageDataRecord>> m_imagePool; // m_imageMutex
    // Whether an event for the queue is posted and not yet handled.
    bool m_serverMsgEventPosted = false; // m_serverMsgMutex
    bool m_imageEventPosted = false; // m_imageMutex
};
