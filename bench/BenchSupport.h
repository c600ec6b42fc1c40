#pragma once

// What the benchmarks share: the simulated engine with a world of the bench's own, the demo account signed in and
// a zone entered, turning the event loop until a condition holds, the resident size of the process and of a child,
// what a measured part cost in memory (minor page faults and heap bytes, which move far less with the machine's
// load than times do), the machine's load, the median and percentiles of runs, and a failure message.

#include "app/AudioApplication.h"
#include "engine/include/ChannelInfo.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/ZelAudioClientApp.h"
#include "engine/sim/SimControl.h"
#include "tests/support/ProcessStatus.h"
#include "zelui/PagePool.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace bench {

// Runs the event loop until the condition holds; false when the time ran out first.
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs = 60000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A size of /proc/self/status ("VmRSS:", "VmHWM:") in MiB; -1 when it cannot be read.
inline double statusMiB(const char *field)
{
    const qint64 kb = halvi::test::statusKb(field);
    return kb < 0 ? -1 : double(kb) / 1024.0;
}

// The process's resident size in MiB; -1 when it cannot be read.
inline double residentMiB()
{
    return statusMiB("VmRSS:");
}

// The resident size of another process (a child the bench started) in kB; -1 when it cannot be read.
inline qint64 residentKbOf(qint64 pid)
{
    return pid > 0 ? halvi::test::statusKb("VmRSS:", pid) : -1;
}

using halvi::test::resetPeak;

// Minor page faults the process has taken: each is a page touched for the first time (or given back and touched
// again), the cost that fresh memory brings.
inline long minorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Minor page faults the calling thread has taken.
inline long threadMinorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Processor time, user and system, the calling thread has used, in ms: unlike wall time it does not grow while
// the thread waits for a processor on a busy machine.
// The longest GUI-thread turn since it was made: the longest gap between two turns of a timer due every
// millisecond, the gap still open included.
class LongestTurn
{
public:
    LongestTurn()
    {
        QObject::connect(&m_ticks, &QTimer::timeout, [this] { note(); });
        m_ticks.start(1);
        m_since.start();
    }
    double ms()
    {
        note();
        return m_longestMs;
    }

private:
    void note()
    {
        m_longestMs = std::max(m_longestMs, m_since.nsecsElapsed() / 1e6);
        m_since.restart();
    }

    QTimer m_ticks;
    QElapsedTimer m_since;
    double m_longestMs = 0;
};

inline double threadCpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The fields of another process's /proc stat line (or of its main thread's) after its name, the first being the
// state; empty when it cannot be read.
inline QList<QByteArray> statFieldsOf(qint64 pid, bool mainThread = false)
{
    QFile stat(
        mainThread ? QStringLiteral("/proc/%1/task/%1/stat").arg(pid) : QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return {};
    // The command name may hold spaces; the fields are counted from the parenthesis that ends it.
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2).split(' ');
}

// The minor page faults of another process (a child the bench started); -1 when it cannot be read.
inline long minorFaultsOf(qint64 pid)
{
    const QList<QByteArray> fields = statFieldsOf(pid);
    // minflt is the tenth field of the line, the eighth after the name.
    return fields.size() > 7 ? fields.at(7).toLong() : -1;
}

// The processor time, user and system, that all threads of another process (or its main thread) have used, in
// ms; -1 when it cannot be read.
inline double cpuMsOf(qint64 pid, bool mainThread = false)
{
    const QList<QByteArray> fields = statFieldsOf(pid, mainThread);
    // utime and stime are the 14th and 15th fields of the line, in clock ticks.
    if (fields.size() <= 12)
        return -1;
    const long ticks = sysconf(_SC_CLK_TCK);
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) * 1000.0 / double(ticks > 0 ? ticks : 100);
}

// The bytes the heap hands out now, small blocks and mapped ones, with the page pool's slots and kept buffers.
inline double heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd) + double(PagePool::slotBytesInUse())
        + double(PagePool::bufferBytes());
}

// What the part measured between start and stop cost: the minor page faults of the process and of the thread that
// measures (start and stop on the same thread), and the heap bytes it added (negative when it gave back more than
// it took).
class MemoryCost
{
public:
    MemoryCost() { start(); }
    void start()
    {
        m_faults = minorFaults();
        m_threadFaults = threadMinorFaults();
        m_heap = heapBytes();
        m_stopped = false;
    }
    void stop()
    {
        m_faults = minorFaults() - m_faults;
        m_threadFaults = threadMinorFaults() - m_threadFaults;
        m_heap = heapBytes() - m_heap;
        m_stopped = true;
    }
    long faults() const { return m_stopped ? m_faults : minorFaults() - m_faults; }
    long threadFaults() const { return m_stopped ? m_threadFaults : threadMinorFaults() - m_threadFaults; }
    double heap() const { return m_stopped ? m_heap : heapBytes() - m_heap; }
    // One report line, indented under the part it measured.
    void print(const char *what) const
    {
        std::printf(
            "  %-50s %10ld\n", qPrintable(QStringLiteral("%1: minor page faults").arg(QLatin1String(what))), faults());
        std::printf("  %-50s %10ld\n", qPrintable(QStringLiteral("  of them on the measuring thread")), threadFaults());
        std::printf(
            "  %-50s %10.0f\n", qPrintable(QStringLiteral("%1: heap bytes added").arg(QLatin1String(what))), heap());
    }

private:
    long m_faults = 0;
    long m_threadFaults = 0;
    double m_heap = 0;
    bool m_stopped = false;
};

// The machine's load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them, for the report beside every
// figure.
inline QString machineLoad()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll().split(' ').mid(0, 3).join(' '));
}

// The median of the values: the middle one, or the mean of the middle two for an even count; 0 for none.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    if (n == 0)
        return 0;
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The value below which the fraction (0 to 1) of the values lies, nearest rank; 0 for none.
template <typename T> double percentile(std::vector<T> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t rank = size_t(std::ceil(fraction * double(values.size())));
    return double(values[std::min(values.size(), std::max<size_t>(rank, 1)) - 1]);
}

inline int fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    return 1;
}

// The simulated engine loaded from the application directory with the world; null (and said) when either fails.
inline ISimControl *loadEngine(AudioApplication &app, const QString &world)
{
    if (!app.getAppLogic()->loadDll() || !app.initAppDll()) {
        fail("the simulated engine could not be loaded from the application directory");
        return nullptr;
    }
    ISimControl *engine = loadSimControl();
    if (!engine || !engine->loadWorld(world)) {
        fail("the world was refused");
        return nullptr;
    }
    return engine;
}

// Signs the demo account in; false (and said) when that fails. The login's notices follow.
inline bool signIn(AudioApplication &app, ISimControl *engine)
{
    if (app.getClientApp()->login(0, 4, u"demo", 7, "demo123", 0, 0) != 0 || !engine->waitIdle(60000)) {
        fail("the demo account could not sign in");
        return false;
    }
    return true;
}

// Signs the demo account in and asks to enter the zone's group, as the hall does; false (and said) when a step
// fails. The entry's notices follow.
inline bool signInAndEnter(AudioApplication &app, ISimControl *engine, uint32_t zoneId, uint64_t groupId)
{
    if (!signIn(app, engine))
        return false;
    ZelAudioClientApp *client = app.getClientApp();
    QCoreApplication::processEvents();
    ChannelInfo zone;
    std::memset(&zone, 0, sizeof zone);
    if (!client->getZoneInfo(zoneId, &zone)) {
        fail("the zone is unknown");
        return false;
    }
    const uint32_t serverId = NoticeReader(&zone, int(sizeof zone)).value<uint32_t>(ChannelInfo::kServerIdOffset);
    client->enterZone(serverId, zoneId, groupId, nullptr, 0);
    return true;
}

} // namespace bench
