// How fast engine notices and video frames travel from engine threads through the application object's queues
// to a window on the GUI thread, each rate next to a plain baseline measured in the same run, with the GUI thread's
// processor time per notice (which moves less with the machine's load than the rate does) and the most notices
// that waited; what a backlog of waiting notices holds, and how long the GUI thread goes without an event-loop
// turn while it drains.
//
// Usage: notice_handoff [notices]   (default 100000)

#include "BenchSupport.h"

#include "app/AudioApplication.h"
#include "engine/include/CustomEvents.h"
#include "engine/include/DataHead.h"
#include "engine/include/NoticeReader.h"
#include "framework/SelfWnd.h"
#include "framework/wndManager.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

double milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

uint64_t sumWords(const void *bytes, size_t size)
{
    const auto *p = static_cast<const uint8_t *>(bytes);
    uint64_t sum = 0;
    for (size_t i = 0; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        sum += word;
    }
    return sum;
}

// A notice block as the engine passes it: the head names `length` data bytes; every byte is `fill`.
std::vector<uint8_t> noticeBlock(int length, uint8_t fill)
{
    std::vector<uint8_t> block(kNoticeBlockSize, fill);
    const DataHead head { 0, uint16_t(length), 0 };
    std::memcpy(block.data(), &head, sizeof head);
    return block;
}

// The main window of the measurement: it reads every byte of every record it is handed, head and data.
class ReadingWindow : public SelfWnd
{
    Q_OBJECT

public:
    explicit ReadingWindow(QWidget *parent)
        : SelfWnd(parent)
    { }

    void onServerMsg(uint code, DataHead *data) override
    {
        checksum += code + sumWords(data, sizeof(DataHead) + size_t(NoticeReader(data).length()));
        ++notices;
    }
    void onImageData(uint, uint, const uchar *data, uint size, uint, uint) override
    {
        checksum += sumWords(data, size);
        ++frames;
    }

    void reset()
    {
        notices = 0;
        frames = 0;
    }

    int notices = 0;
    int frames = 0;
    uint64_t checksum = 0;
};

// The processor time the calling thread has used.
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Rate
{
    double perSecond;
    double elapsedMs;
    bench::MemoryCost cost;
    // The GUI thread's processor time over the part, and the most notices waiting at once.
    double guiCpuMs = 0;
    int mostWaiting = 0;
    // How often the GUI thread gave up its processor to wait (on a lock, or on the system).
    long guiWaits = 0;
};

// The page faults a part took per 100,000 of its notices, copies or frames.
double faultsPer100k(const Rate &rate, int count)
{
    return rate.cost.faults() * 100000.0 / std::max(1, count);
}

// Notices of `length` data bytes from `threads` engine threads, dispatched on this thread as its event loop turns.
Rate noticeHandoff(AudioApplication &app, ReadingWindow &window, int threads, int total, int length)
{
    window.reset();
    const int perThread = total / threads;
    const int expected = perThread * threads;
    std::vector<std::thread> engines;
    bench::MemoryCost cost;
    const auto start = Clock::now();
    for (int t = 0; t < threads; ++t) {
        engines.emplace_back([&app, perThread, t, length] {
            const std::vector<uint8_t> block = noticeBlock(length, uint8_t(t + 1));
            for (int i = 0; i < perThread; ++i)
                app.onServerMsg(7000 + uint32_t(t), block.data());
        });
    }
    const double cpuStart = threadCpuMs();
    rusage before {};
    getrusage(RUSAGE_THREAD, &before);
    int mostWaiting = 0;
    while (window.notices < expected) {
        QCoreApplication::processEvents();
        mostWaiting = std::max(mostWaiting, app.serverMsgQueueSize());
    }
    const auto end = Clock::now();
    const double guiCpuMs = threadCpuMs() - cpuStart;
    rusage after {};
    getrusage(RUSAGE_THREAD, &after);
    for (std::thread &engine : engines)
        engine.join();
    cost.stop();
    return { expected / seconds(end - start), milliseconds(end - start), cost, guiCpuMs, mostWaiting,
        after.ru_nvcsw - before.ru_nvcsw };
}

// The same number of copies of `bytes` bytes from the same number of threads into one buffer under one mutex.
Rate copyBaseline(int threads, int total, size_t bytes)
{
    const int perThread = total / threads;
    std::mutex mutex;
    std::vector<uint8_t> target(bytes);
    std::vector<std::thread> workers;
    bench::MemoryCost cost;
    const auto start = Clock::now();
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            std::vector<uint8_t> source(bytes, uint8_t(t + 1));
            for (int i = 0; i < perThread; ++i) {
                std::lock_guard<std::mutex> lock(mutex);
                std::memcpy(target.data(), source.data(), bytes);
            }
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    const auto end = Clock::now();
    cost.stop();
    return { perThread * threads / seconds(end - start), milliseconds(end - start), cost };
}

// The same notices moved without events: `threads` threads copy each notice, head and data, into the next free
// slot of a ring under one mutex, and this thread reads every byte of the oldest one in its slot, as the window
// reads a handed notice, then frees the slot. The ring's slots are touched before the clock starts; a writer that
// finds the ring full waits for a slot. It is the data's way from engine threads to another thread's reading,
// without the queue's own bookkeeping and the event loop.
Rate ringBaseline(int threads, int total, int length)
{
    constexpr int kSlots = 1024;
    const size_t copied = sizeof(DataHead) + size_t(length);
    const int perThread = total / threads;
    const int expected = perThread * threads;
    std::vector<uint8_t> ring(size_t(kSlots) * kNoticeBlockSize, 0);
    std::vector<uint32_t> codes(kSlots, 0);
    std::mutex mutex;
    std::condition_variable slotFreed;
    int head = 0;
    int count = 0;
    uint64_t checksum = 0;
    std::vector<std::thread> workers;
    bench::MemoryCost cost;
    const auto start = Clock::now();
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            const std::vector<uint8_t> block = noticeBlock(length, uint8_t(t + 1));
            for (int i = 0; i < perThread; ++i) {
                std::unique_lock<std::mutex> lock(mutex);
                slotFreed.wait(lock, [&] { return count < kSlots; });
                const int slot = (head + count) % kSlots;
                std::memcpy(ring.data() + size_t(slot) * kNoticeBlockSize, block.data(), copied);
                codes[size_t(slot)] = 7000 + uint32_t(t);
                ++count;
            }
        });
    }
    for (int read = 0; read < expected;) {
        int slot = -1;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (count > 0)
                slot = head;
        }
        if (slot < 0) {
            std::this_thread::yield();
            continue;
        }
        const auto *data = reinterpret_cast<const DataHead *>(ring.data() + size_t(slot) * kNoticeBlockSize);
        checksum += codes[size_t(slot)] + sumWords(data, sizeof(DataHead) + size_t(NoticeReader(data).length()));
        {
            std::lock_guard<std::mutex> lock(mutex);
            head = (head + 1) % kSlots;
            --count;
        }
        slotFreed.notify_one();
        ++read;
    }
    const auto end = Clock::now();
    for (std::thread &worker : workers)
        worker.join();
    cost.stop();
    if (checksum == 0)
        std::printf("(empty checksum)\n");
    return { expected / seconds(end - start), milliseconds(end - start), cost };
}

struct FrameResult
{
    Rate offered;
    int painted;
};

// Frames from one engine thread at full speed; the GUI thread paints what it gets to.
FrameResult frameHandoff(AudioApplication &app, ReadingWindow &window, int total, int width, int height)
{
    window.reset();
    std::atomic<bool> finished { false };
    bench::MemoryCost cost;
    const auto start = Clock::now();
    std::thread engine([&] {
        std::vector<uint8_t> frame(size_t(width) * size_t(height) * 4, 7);
        for (int i = 0; i < total; ++i) {
            frame[0] = uint8_t(i);
            app.onImageData(0, 0, frame.data(), int32_t(frame.size()), width, height);
        }
        finished = true;
    });
    while (!finished || app.imageQueueSize() > 0)
        QCoreApplication::processEvents();
    const auto end = Clock::now();
    engine.join();
    cost.stop();
    return { { total / seconds(end - start), milliseconds(end - start), cost }, window.frames };
}

void queueNotices(AudioApplication &app, int count, int length)
{
    std::thread engine([&app, count, length] {
        const std::vector<uint8_t> block = noticeBlock(length, 3);
        for (int i = 0; i < count; ++i)
            app.onServerMsg(7100, block.data());
    });
    engine.join();
}

struct Blocking
{
    double longestTurnMs;
    double longestTimerGapMs;
    double drainMs;
    qint64 backlogBytes;
    bench::MemoryCost cost;
};

// The longest single event-loop turn, and the longest gap between two runs of a 0 ms timer, while a backlog
// of notices of `length` data bytes that is already queued drains; and what that backlog holds in the queue.
Blocking guiBlocking(AudioApplication &app, ReadingWindow &window, int count, int length, bool extraEventPerNotice)
{
    Blocking result { 0, 0, 0, 0, {} };

    window.reset();
    queueNotices(app, count, length);
    result.backlogBytes = app.serverMsgQueueBytes();
    if (extraEventPerNotice) {
        for (int i = 0; i < count; ++i)
            QCoreApplication::postEvent(&app, new QEvent(EVENT_SERVER_MSG));
    }
    auto start = Clock::now();
    while (window.notices < count) {
        const auto turn = Clock::now();
        QCoreApplication::processEvents();
        result.longestTurnMs = std::max(result.longestTurnMs, milliseconds(Clock::now() - turn));
    }
    result.drainMs = milliseconds(Clock::now() - start);
    // Events that found the queue empty.
    QCoreApplication::processEvents();

    window.reset();
    queueNotices(app, count, length);
    if (extraEventPerNotice) {
        for (int i = 0; i < count; ++i)
            QCoreApplication::postEvent(&app, new QEvent(EVENT_SERVER_MSG));
    }
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(0);
    auto last = Clock::now();
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const auto now = Clock::now();
        result.longestTimerGapMs = std::max(result.longestTimerGapMs, milliseconds(now - last));
        last = now;
        if (window.notices >= count)
            loop.quit();
    });
    last = Clock::now();
    tick.start();
    loop.exec();
    QCoreApplication::processEvents();
    result.cost.stop();
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    AudioApplication app(argc, argv);
    int notices = 100000;
    if (argc > 1)
        notices = std::max(1000, atoi(argv[1]));
    constexpr int kFrames = 2000;
    constexpr int kWidth = 640;
    constexpr int kHeight = 480;
    const size_t frameBytes = size_t(kWidth) * kHeight * 4;

    auto *window
        = app.getWndManager()->replaceWnd<ReadingWindow>(QLatin1String(kMainWndName), wndManager::Showing::Hidden);

    // A full block, and a notice of one user record (as an arrival carries).
    for (int length : { kNoticeDataMax, 1020 }) {
        const size_t copied = sizeof(DataHead) + size_t(length);
        std::printf("notice hand-off, %d notices of %d data bytes (%zu bytes queued each), each record read on the"
                    " GUI thread\n",
            notices, length, copied);
        for (int threads : { 1, 4 }) {
            const Rate handoff = noticeHandoff(app, *window, threads, notices, length);
            const Rate baseline = copyBaseline(threads, notices, copied);
            const Rate ring = ringBaseline(threads, notices, length);
            std::printf("  %d engine thread%s: %12.0f notices/s (%8.1f ms); baseline %12.0f copies/s (%8.1f ms);"
                        " ratio %.3f\n",
                threads, threads == 1 ? " " : "s", handoff.perSecond, handoff.elapsedMs, baseline.perSecond,
                baseline.elapsedMs, handoff.perSecond / baseline.perSecond);
            std::printf("    ring baseline (read on another thread, no events) %12.0f notices/s (%8.1f ms);"
                        " ratio %.3f\n",
                ring.perSecond, ring.elapsedMs, handoff.perSecond / ring.perSecond);
            std::printf("    GUI-thread processor time %.2f us a notice; it waited %ld times; most notices waiting %d\n",
                handoff.guiCpuMs * 1000.0 / notices, handoff.guiWaits, handoff.mostWaiting);
            std::printf("    page faults per 100,000: hand-off %8.0f, baseline %8.0f, ring baseline %8.0f; heap bytes"
                        " added: hand-off %.0f, baseline %.0f\n",
                faultsPer100k(handoff, notices), faultsPer100k(baseline, notices), faultsPer100k(ring, notices),
                handoff.cost.heap(), baseline.cost.heap());
        }
    }

    std::printf("frame hand-off, %d frames of %dx%d (%zu bytes), one engine thread at full speed\n", kFrames, kWidth,
        kHeight, frameBytes);
    const FrameResult frames = frameHandoff(app, *window, kFrames, kWidth, kHeight);
    const Rate frameBaseline = copyBaseline(1, kFrames, frameBytes);
    std::printf("  offered %9.0f frames/s (%8.1f ms), painted %d, replaced by newer ones %d;"
                " baseline %9.0f frame copies/s (%8.1f ms); ratio %.3f\n",
        frames.offered.perSecond, frames.offered.elapsedMs, frames.painted, kFrames - frames.painted,
        frameBaseline.perSecond, frameBaseline.elapsedMs, frames.offered.perSecond / frameBaseline.perSecond);
    std::printf("    page faults per 100,000 frames: hand-off %.0f, baseline %.0f; heap bytes added: hand-off %.0f\n",
        faultsPer100k(frames.offered, kFrames), faultsPer100k(frameBaseline, kFrames), frames.offered.cost.heap());
    std::printf("  frame records kept for reuse afterwards: %d (at most %d)\n", app.imagePoolSize(),
        AudioApplication::kMaxPooledFrames);

    constexpr int kBacklogLength = 1020;
    std::printf("GUI thread while %d queued notices of %d data bytes drain (goal: at most 50 ms without a turn)\n",
        notices, kBacklogLength);
    const Blocking blocking = guiBlocking(app, *window, notices, kBacklogLength, false);
    std::printf("  the waiting notices hold %.1f MiB in the queue (%.0f bytes each)\n",
        blocking.backlogBytes / 1048576.0, double(blocking.backlogBytes) / notices);
    std::printf("  longest event-loop turn %.3f ms; longest gap between 0 ms timer runs %.3f ms; drained in %.1f ms\n",
        blocking.longestTurnMs, blocking.longestTimerGapMs, blocking.drainMs);
    std::printf(
        "  two backlogs queued and drained: %ld page faults (%.0f per 100,000 notices), heap bytes added %.0f\n",
        blocking.cost.faults(), blocking.cost.faults() * 100000.0 / (2.0 * notices), blocking.cost.heap());
    const Blocking perNotice = guiBlocking(app, *window, notices, kBacklogLength, true);
    std::printf("  for comparison, with one posted event per notice: longest turn %.1f ms; longest timer gap %.1f ms\n",
        perNotice.longestTurnMs, perNotice.longestTimerGapMs);
    std::printf("checksum %llu\n", static_cast<unsigned long long>(window->checksum));
    return 0;
}

#include "notice_handoff.moc"
