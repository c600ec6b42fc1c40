// How fast engine notices and video frames travel from engine threads through the application object's queues
// to a window on the GUI thread, each next to a plain baseline measured in the same run; what a backlog of waiting
// notices holds, and how long the GUI thread goes without an event-loop turn while it drains.
//
// A hand-off's rate is a race of two or more threads, each of which needs a processor at the same moment as the
// others: on a machine where other processes keep the cores busy, it measures how often they got one together as
// much as the work. Its processor time moves too: how far the engine side runs ahead of the GUI thread decides
// how often the queue outgrows the chunks it keeps and maps (and the system zeroes) fresh ones. So the hand-off
// and its ring baseline are also run in step, one side at a time in rounds that fit in what both keep: their
// processor time per notice is then the work itself, and a second run gives it again. The rates, and the
// processor time with both sides at once, stand beside it as the machine's.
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
#include <mutex>
#include <sys/resource.h>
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

// What one thread used of the machine over a part, read on that thread: its processor time (and the part of it
// spent in the system), how often another thread, of this process or another, took its processor away
// (involuntary switches), and how often it gave it up to sleep (on a lock, a condition or an empty event loop).
struct ThreadUse
{
    double cpuMs = 0;
    double systemMs = 0;
    long preempted = 0;
    long slept = 0;

    static ThreadUse now()
    {
        timespec cpu {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        rusage usage {};
        getrusage(RUSAGE_THREAD, &usage);
        return { double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6,
            double(usage.ru_stime.tv_sec) * 1e3 + double(usage.ru_stime.tv_usec) / 1e3, usage.ru_nivcsw,
            usage.ru_nvcsw };
    }
    ThreadUse since(const ThreadUse &start) const
    {
        return { cpuMs - start.cpuMs, systemMs - start.systemMs, preempted - start.preempted, slept - start.slept };
    }
    ThreadUse &operator+=(const ThreadUse &other)
    {
        cpuMs += other.cpuMs;
        systemMs += other.systemMs;
        preempted += other.preempted;
        slept += other.slept;
        return *this;
    }
};

struct Rate
{
    double perSecond;
    double elapsedMs;
    bench::MemoryCost cost;
    // The writing threads together (engine threads, the baseline's writers) and the reading one (the GUI thread,
    // the baseline's reader); the most notices waiting at once.
    ThreadUse writers {};
    ThreadUse reader {};
    int mostWaiting = 0;

    // Processor time per notice in microseconds, both sides together.
    double cpuUsPerNotice(int count) const { return (writers.cpuMs + reader.cpuMs) * 1000.0 / std::max(1, count); }
    long preempted() const { return writers.preempted + reader.preempted; }
};

// The page faults a part took per 100,000 of its notices, copies or frames.
double faultsPer100k(const Rate &rate, int count)
{
    return rate.cost.faults() * 100000.0 / std::max(1, count);
}

// Notices of `length` data bytes from `threads` engine threads, dispatched on this thread, which sleeps in its
// event loop whenever no notice event waits, as the client's GUI thread does.
Rate noticeHandoff(AudioApplication &app, ReadingWindow &window, int threads, int total, int length)
{
    window.reset();
    const int perThread = total / threads;
    const int expected = perThread * threads;
    std::vector<std::thread> engines;
    std::vector<ThreadUse> engineUse(static_cast<size_t>(threads));
    bench::MemoryCost cost;
    const ThreadUse guiStart = ThreadUse::now();
    const auto start = Clock::now();
    for (int t = 0; t < threads; ++t) {
        engines.emplace_back([&app, &engineUse, perThread, t, length] {
            const ThreadUse engineStart = ThreadUse::now();
            const std::vector<uint8_t> block = noticeBlock(length, uint8_t(t + 1));
            for (int i = 0; i < perThread; ++i)
                app.onServerMsg(7000 + uint32_t(t), block.data());
            engineUse[size_t(t)] = ThreadUse::now().since(engineStart);
        });
    }
    int mostWaiting = 0;
    while (window.notices < expected) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        mostWaiting = std::max(mostWaiting, app.serverMsgQueueSize());
    }
    const auto end = Clock::now();
    Rate rate { expected / seconds(end - start), milliseconds(end - start), cost };
    rate.reader = ThreadUse::now().since(guiStart);
    for (std::thread &engine : engines)
        engine.join();
    rate.cost.stop();
    for (const ThreadUse &use : engineUse)
        rate.writers += use;
    rate.mostWaiting = mostWaiting;
    return rate;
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

// The baseline's way for the notices, without events: threads copy each notice, head and data, into the next
// free slot of a ring of 1,024 touched slots under one mutex, and one thread reads every byte of the oldest one in
// its slot, as the window reads a handed notice, then frees the slot. A writer that finds the ring full sleeps
// until a slot is freed, and the reader sleeps while the ring is empty, each woken only when the other side ends
// that state (as the queue posts one event for many notices). It is the data's way from engine threads to another
// thread's reading, without the queue's own bookkeeping and the event loop.
class NoticeRing
{
public:
    static constexpr int kSlots = 1024;

    explicit NoticeRing(int length)
        : m_copied(sizeof(DataHead) + size_t(length))
        , m_ring(size_t(kSlots) * kNoticeBlockSize, 0)
        , m_codes(kSlots, 0)
    { }

    void push(uint32_t code, const std::vector<uint8_t> &block)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_slotFreed.wait(lock, [&] { return m_count < kSlots; });
        const int slot = (m_head + m_count) % kSlots;
        std::memcpy(m_ring.data() + size_t(slot) * kNoticeBlockSize, block.data(), m_copied);
        m_codes[size_t(slot)] = code;
        const bool wasEmpty = m_count++ == 0;
        lock.unlock();
        if (wasEmpty)
            m_slotFilled.notify_one();
    }

    // Reads the oldest notice, every byte of it, in its slot; one reader at a time.
    void readOldest()
    {
        int slot = -1;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_slotFilled.wait(lock, [&] { return m_count > 0; });
            slot = m_head;
        }
        const auto *data = reinterpret_cast<const DataHead *>(m_ring.data() + size_t(slot) * kNoticeBlockSize);
        m_checksum += m_codes[size_t(slot)] + sumWords(data, sizeof(DataHead) + size_t(NoticeReader(data).length()));
        bool wasFull = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_head = (m_head + 1) % kSlots;
            wasFull = m_count-- == kSlots;
        }
        if (wasFull)
            m_slotFreed.notify_all();
    }

    uint64_t checksum() const { return m_checksum; }

private:
    const size_t m_copied;
    std::vector<uint8_t> m_ring;
    std::vector<uint32_t> m_codes;
    std::mutex m_mutex;
    std::condition_variable m_slotFreed;
    std::condition_variable m_slotFilled;
    int m_head = 0;
    int m_count = 0;
    uint64_t m_checksum = 0;
};

// The ring baseline as the hand-off runs: `threads` writers and this thread's reading at once.
Rate ringBaseline(int threads, int total, int length)
{
    const int perThread = total / threads;
    const int expected = perThread * threads;
    NoticeRing ring(length);
    std::vector<std::thread> workers;
    std::vector<ThreadUse> writerUse(static_cast<size_t>(threads));
    bench::MemoryCost cost;
    const ThreadUse readerStart = ThreadUse::now();
    const auto start = Clock::now();
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            const ThreadUse writerStart = ThreadUse::now();
            const std::vector<uint8_t> block = noticeBlock(length, uint8_t(t + 1));
            for (int i = 0; i < perThread; ++i)
                ring.push(7000 + uint32_t(t), block);
            writerUse[size_t(t)] = ThreadUse::now().since(writerStart);
        });
    }
    for (int read = 0; read < expected; ++read)
        ring.readOldest();
    const auto end = Clock::now();
    Rate rate { expected / seconds(end - start), milliseconds(end - start), cost };
    rate.reader = ThreadUse::now().since(readerStart);
    for (std::thread &worker : workers)
        worker.join();
    rate.cost.stop();
    for (const ThreadUse &use : writerUse)
        rate.writers += use;
    if (ring.checksum() == 0)
        std::printf("(empty checksum)\n");
    return rate;
}

// The same notices with the sides in step instead of at once: in each round the writers, `threads` threads started
// for it, each write their share of 1,000 notices while this thread waits, and then this thread reads them all.
// Neither side ever waits for the other inside a round, nothing races, and the round's notices fit in what the
// queue keeps and in the ring, so the processor time of each side is its work, the same whatever the machine's
// other processes do to the threads' turns. `write(thread, count)` writes, `read(count)` reads.
template <typename Write, typename Read> Rate inStep(int threads, int total, const Write &write, const Read &read)
{
    constexpr int kRound = 1000;
    const int perThread = kRound / threads;
    const int rounds = std::max(1, total / kRound);
    bench::MemoryCost cost;
    Rate rate { 0, 0, cost };
    const auto start = Clock::now();
    for (int round = 0; round < rounds; ++round) {
        std::vector<ThreadUse> writerUse(static_cast<size_t>(threads));
        std::vector<std::thread> writers;
        for (int t = 0; t < threads; ++t) {
            writers.emplace_back([&, t] {
                const ThreadUse writerStart = ThreadUse::now();
                write(t, perThread);
                writerUse[size_t(t)] = ThreadUse::now().since(writerStart);
            });
        }
        for (std::thread &writer : writers)
            writer.join();
        for (const ThreadUse &use : writerUse)
            rate.writers += use;
        const ThreadUse readerStart = ThreadUse::now();
        read(perThread * threads);
        rate.reader += ThreadUse::now().since(readerStart);
    }
    const auto end = Clock::now();
    rate.cost.stop();
    rate.elapsedMs = milliseconds(end - start);
    rate.perSecond = rounds * perThread * threads / seconds(end - start);
    return rate;
}

// The hand-off and the ring baseline in step, each over `total` notices of `length` data bytes, taken by turns
// kInStepRepeats times; each keeps its least processor time. The machine's other processes only ever add to it
// (a cache another process emptied, a slower clock), so the least of a few is the figure a second run gives.
struct InStep
{
    Rate handoff;
    Rate ring;
};

constexpr int kInStepRepeats = 5;

InStep handoffInStep(AudioApplication &app, ReadingWindow &window, int threads, int total, int length)
{
    std::vector<std::vector<uint8_t>> blocks;
    for (int t = 0; t < threads; ++t)
        blocks.push_back(noticeBlock(length, uint8_t(t + 1)));
    NoticeRing ring(length);
    const auto handoffOnce = [&] {
        return inStep(
            threads, total,
            [&](int t, int count) {
                for (int i = 0; i < count; ++i)
                    app.onServerMsg(7000 + uint32_t(t), blocks[size_t(t)].data());
            },
            [&](int count) {
                window.reset();
                while (window.notices < count)
                    QCoreApplication::processEvents();
            });
    };
    const auto ringOnce = [&] {
        return inStep(
            threads, total,
            [&](int t, int count) {
                for (int i = 0; i < count; ++i)
                    ring.push(7000 + uint32_t(t), blocks[size_t(t)]);
            },
            [&](int count) {
                for (int i = 0; i < count; ++i)
                    ring.readOldest();
            });
    };
    InStep result { handoffOnce(), ringOnce() };
    const auto keepLeast = [total](Rate &kept, const Rate &next) {
        if (next.cpuUsPerNotice(total) < kept.cpuUsPerNotice(total))
            kept = next;
    };
    for (int repeat = 1; repeat < kInStepRepeats; ++repeat) {
        keepLeast(result.handoff, handoffOnce());
        keepLeast(result.ring, ringOnce());
    }
    if (ring.checksum() == 0)
        std::printf("(empty checksum)\n");
    return result;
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

// The processor time per notice of the writing and the reading side, for the hand-off and its ring baseline, with
// the share of it spent in the system (mapping and zeroing fresh pages, waking and sleeping), and their ratio with
// what it is held to.
void printProcessorTime(const Rate &handoff, const Rate &ring, int notices, const char *held)
{
    const auto perNotice = [notices](double ms) { return ms * 1000.0 / notices; };
    std::printf("    processor time a notice, engine + GUI thread: hand-off %.2f + %.2f = %.2f us (in the system"
                " %.2f); ring baseline %.2f + %.2f = %.2f us (in the system %.2f); hand-off / ring %.2f (%s)\n",
        perNotice(handoff.writers.cpuMs), perNotice(handoff.reader.cpuMs), handoff.cpuUsPerNotice(notices),
        perNotice(handoff.writers.systemMs + handoff.reader.systemMs), perNotice(ring.writers.cpuMs),
        perNotice(ring.reader.cpuMs), ring.cpuUsPerNotice(notices),
        perNotice(ring.writers.systemMs + ring.reader.systemMs),
        handoff.cpuUsPerNotice(notices) / ring.cpuUsPerNotice(notices), held);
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
            const Rate ring = ringBaseline(threads, notices, length);
            const InStep inStep = handoffInStep(app, *window, threads, notices, length);
            const Rate baseline = copyBaseline(threads, notices, copied);
            std::printf("  %d engine thread%s, both sides at once: hand-off %9.0f notices/s (%7.1f ms); ring baseline"
                        " %9.0f notices/s (%7.1f ms); wall-clock ratio %.3f (the machine's)\n",
                threads, threads == 1 ? "" : "s", handoff.perSecond, handoff.elapsedMs, ring.perSecond, ring.elapsedMs,
                handoff.perSecond / ring.perSecond);
            printProcessorTime(handoff, ring, notices, "the machine's");
            std::printf("    involuntary switches (a thread's processor taken by another thread): hand-off %ld, ring"
                        " baseline %ld; the GUI thread slept %ld times; most notices waiting %d\n",
                handoff.preempted(), ring.preempted(), handoff.reader.slept, handoff.mostWaiting);
            std::printf("    page faults per 100,000: hand-off %.0f, ring baseline %.0f; heap bytes added by the"
                        " hand-off %.0f\n",
                faultsPer100k(handoff, notices), faultsPer100k(ring, notices), handoff.cost.heap());
            std::printf(
                "  %d engine thread%s, in step (rounds of 1,000 notices, one side at a time; the least of %d):\n",
                threads, threads == 1 ? "" : "s", kInStepRepeats);
            printProcessorTime(inStep.handoff, inStep.ring, notices, "goal: at most 3");
            std::printf("    page faults per 100,000: hand-off %.0f, ring baseline %.0f\n",
                faultsPer100k(inStep.handoff, notices), faultsPer100k(inStep.ring, notices));
            std::printf("  %d engine thread%s, the copy alone (one buffer under one mutex): %.0f copies/s (%.1f ms),"
                        " %.0f page faults per 100,000\n",
                threads, threads == 1 ? "" : "s", baseline.perSecond, baseline.elapsedMs,
                faultsPer100k(baseline, notices));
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
