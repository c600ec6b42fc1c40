// The room chat under a steady stream of messages, along the whole road: chat notices injected into the
// simulated engine (its thread), the application object's hand-off to the GUI thread, the main window's stand-in,
// the room view's arrival and the real chat page "chat.html" in the room's chat pane.
//  - fill: the page is first brought to many lines through the same road (not timed);
//  - stream: 100 chat notices a second for 30 seconds, the GUI thread's event loop sleeping until work comes, as
//    the client's does (the bench looks at the page's line count only every 100 ms). A probe timer is due every
//    2 ms: the longest it waited past its time is the longest turn of the loop as an event arriving then would
//    have met it (on a busy machine, with the wait for a processor), and the most processor time the GUI thread
//    spent between two of its ticks bounds what one turn used. With the argument "spin" the probe is instead a
//    0 ms timer that runs on every turn, as this bench once measured: the GUI thread then never sleeps, and on a
//    busy machine it loses its processor in mid-turn;
//  - memory: the process's resident size with the page empty, filled, and after the stream, and per 1,000 lines,
//    each read once no notice waits in the application object's queue; then the same once the page's script
//    engine has collected its garbage (it collects by its own measure). The page keeps every line while it lives. The
//    simulated engine's call log (a test aid that keeps the latest 20,000 calls, each line's word filter among them) is
//    emptied as the lines come, so that only the client's memory is read;
//  - baseline: then the same probe for as long again while the GUI thread does, as often as the lines came, a fixed
//    piece of work with no chat line at all. Its long turns are the machine's, and whatever the stream's exceed
//    them by is the chat road's.
// Run it by hand:  QT_QPA_PLATFORM=offscreen bin/chat [lines] [seconds] [per second] [sleep|spin]
//                  (defaults 10000, 30, 100, sleep)
#include "BenchSupport.h"
#include "tests/support/TestUserFolders.h"

#include "app/AudioApplication.h"
#include "engine/include/NoticeCodes.h"
#include "engine/sim/SimControl.h"
#include "engine/sim/SimNotices.h"
#include "framework/SelfWnd.h"
#include "framework/cusWebCtrl.h"
#include "framework/wndManager.h"
#include "room/roomWidget.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <vector>

namespace {

constexpr uint32_t kZone = 7;
constexpr uint64_t kGroup = 701;
constexpr uint64_t kFirstSender = 100000;
constexpr int kSenders = 50;
constexpr int kFillBatch = 200;
constexpr int kProbeMs = 2;

QString benchWorld()
{
    QJsonArray people;
    QJsonArray inGroup;
    for (int i = 0; i < kSenders; ++i) {
        const qint64 id = qint64(kFirstSender) + i;
        people.append(QJsonObject { { QStringLiteral("userId"), id },
            { QStringLiteral("nickname"), QStringLiteral("Sender %1").arg(i) }, { QStringLiteral("sex"), i % 2 } });
        inGroup.append(id);
    }
    const QJsonObject group { { QStringLiteral("groupId"), qint64(kGroup) }, { QStringLiteral("name"), "Chatty" },
        { QStringLiteral("appMode"), 1 }, { QStringLiteral("default"), true }, { QStringLiteral("users"), inGroup } };
    const QJsonObject zone { { QStringLiteral("zoneId"), qint64(kZone) }, { QStringLiteral("serverId"), 17 },
        { QStringLiteral("name"), "Chat room" }, { QStringLiteral("groups"), QJsonArray { group } } };
    const QJsonObject demo { { QStringLiteral("account"), "demo" }, { QStringLiteral("password"), "demo123" },
        { QStringLiteral("userId"), 10001 }, { QStringLiteral("nickname"), "Demo" }, { QStringLiteral("sex"), 1 } };
    const QJsonObject world { { QStringLiteral("answerDelayMs"), 0 }, { QStringLiteral("livePaceMs"), 0 },
        { QStringLiteral("accounts"), QJsonArray { demo } }, { QStringLiteral("users"), people },
        { QStringLiteral("zones"), QJsonArray { zone } },
        { QStringLiteral("filteredWords"), QJsonArray { QStringLiteral("badword") } } };
    return QString::fromUtf8(QJsonDocument(world).toJson(QJsonDocument::Compact));
}

// Stands where the main window stands: hands every notice to the room view.
class MainStandIn : public SelfWnd
{
public:
    MainStandIn()
    {
        room.setParentWnd(this);
        room.initWebViews();
    }
    void onServerMsg(uint code, DataHead *data) override { room.onServerMsg(code, data); }

    roomWidget room { nullptr };
};

// One chat message of the group as the engine sends it: a sender of the group, a line of ordinary chat with a
// link and an emoticon now and then.
QByteArray chatBlock(int n)
{
    zelsim::ChatFields chat;
    chat.senderId = kFirstSender + uint64_t(n % kSenders);
    chat.senderName = QStringLiteral("Sender %1").arg(n % kSenders);
    chat.colour = 0x00215BDE;
    chat.zoneId = kZone;
    chat.groupId = kGroup;
    chat.text = n % 10 == 0 ? QStringLiteral("Line %1, see www.example.org/page%1 [smile]").arg(n)
                            : QStringLiteral("Line %1 of the evening's chat, nothing special to say.").arg(n);
    return zelsim::chatNotice(chat).toBlock();
}

// The processor time the calling thread has used.
qint64 threadCpuNs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// How long events due on the GUI thread wait: a timer due every 2 ms (or, with spin, a 0 ms timer that runs on every
// turn). The longest wait past its time is the longest turn an event arriving then would have met, the processor
// time between two ticks bounds what one turn used, and the waits (as many as one per 2 ms of the run) are kept
// for the share of long turns: one long turn on a shared machine is not the same as many.
class TurnProbe
{
public:
    TurnProbe(bool spin, int seconds)
        : m_dueNs(spin ? 0 : kProbeMs * 1000000)
    {
        m_waits.reserve(size_t(seconds + 60) * 1000 / kProbeMs + 1);
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(spin ? 0 : kProbeMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }

    void start()
    {
        m_turn.start();
        m_lastCpuNs = threadCpuNs();
        m_timer.start();
    }
    void stop()
    {
        m_timer.stop();
        std::sort(m_waits.begin(), m_waits.end());
    }

    double longestMs() const { return m_longestNs / 1e6; }
    double mostCpuMs() const { return m_mostCpuNs / 1e6; }
    size_t probes() const { return m_waits.size(); }
    long waitedAtLeast(double ms) const
    {
        return long(m_waits.end() - std::lower_bound(m_waits.begin(), m_waits.end(), qint64(ms * 1e6)));
    }
    double percentileMs(int perMille) const { return bench::percentile(m_waits, perMille / 1000.0) / 1e6; }

private:
    void tick()
    {
        const qint64 waitNs = m_turn.nsecsElapsed() - m_dueNs;
        m_longestNs = std::max(m_longestNs, waitNs);
        if (m_waits.size() < m_waits.capacity())
            m_waits.push_back(waitNs);
        const qint64 cpuNs = threadCpuNs();
        m_mostCpuNs = std::max(m_mostCpuNs, cpuNs - m_lastCpuNs);
        m_lastCpuNs = cpuNs;
        m_turn.restart();
    }

    const qint64 m_dueNs;
    QTimer m_timer;
    QElapsedTimer m_turn;
    qint64 m_longestNs = 0;
    qint64 m_mostCpuNs = 0;
    qint64 m_lastCpuNs = 0;
    std::vector<qint64> m_waits;
};

// The machine's own share of the long turns: the same probe for the same time while the GUI thread does, as often
// as chat lines came, a fixed piece of work with no page at all: a walk through 64 MiB that misses the caches
// (about 1 ms on an idle machine). What it gives is what any program's turns meet on the machine as it is.
struct Baseline
{
    double workMedianMs = 0;
    double workMostMs = 0;
};

Baseline runBaseline(TurnProbe &probe, int seconds, int perSecond)
{
    struct Node
    {
        Node *next;
        char pad[56];
    };
    constexpr size_t kNodes = (size_t(64) << 20) / sizeof(Node);
    constexpr int kSteps = 3000;
    std::vector<Node> nodes(kNodes);
    std::vector<uint32_t> order(kNodes);
    for (size_t i = 0; i < kNodes; ++i)
        order[i] = uint32_t(i);
    std::shuffle(order.begin(), order.end(), std::mt19937(1));
    for (size_t i = 0; i < kNodes; ++i)
        nodes[order[i]].next = &nodes[order[(i + 1) % kNodes]];
    Node *at = &nodes[0];
    std::vector<double> work;
    work.reserve(size_t(seconds) * perSecond + 1);
    QTimer piece;
    piece.setTimerType(Qt::PreciseTimer);
    piece.setInterval(std::max(1, 1000 / perSecond));
    QObject::connect(&piece, &QTimer::timeout, [&] {
        const qint64 startNs = threadCpuNs();
        for (int i = 0; i < kSteps; ++i)
            at = at->next;
        if (work.size() < work.capacity())
            work.push_back((threadCpuNs() - startNs) / 1e6);
    });
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    piece.start();
    probe.start();
    loop.exec();
    probe.stop();
    piece.stop();
    Baseline result;
    if (!work.empty() && at) {
        result.workMedianMs = bench::median(work);
        result.workMostMs = *std::max_element(work.begin(), work.end());
    }
    return result;
}

} // namespace

using bench::fail;
using bench::residentMiB;
using bench::waitUntil;

int main(int argc, char **argv)
{
    halvi::test::TestUserFolders userFolders;
    AudioApplication app(argc, argv);
    const int fillLines = argc > 1 ? std::max(0, atoi(argv[1])) : 10000;
    const int seconds = argc > 2 ? std::max(1, atoi(argv[2])) : 30;
    const int perSecond = argc > 3 ? std::max(1, atoi(argv[3])) : 100;
    const bool spin = argc > 4 && QByteArray(argv[4]) == "spin";
    ISimControl *engine = bench::loadEngine(app, benchWorld());
    if (!engine)
        return 1;

    auto *main = new MainStandIn;
    main->room.resize(1024, 700);
    main->room.show();
    app.getWndManager()->registerWnd(QStringLiteral("benchMainStandIn"), main);
    if (!bench::signInAndEnter(app, engine, kZone, kGroup))
        return 1;

    QWebFrame *page = main->room.widgets().InterView->page()->mainFrame();
    const auto lines = [page] { return page->evaluateJavaScript(QStringLiteral("chatPage.lineCount")).toInt(); };
    if (!waitUntil([&] {
            return main->room.in_groupid() == kGroup
                && page->evaluateJavaScript(QStringLiteral("document.readyState === 'complete' && !!window.chatPage"))
                       .toBool();
        }))
        return fail("the room's chat page never came up");
    // The entry's own lines (welcome, mode) are on the page before the fill starts.
    engine->waitIdle(60000);
    QCoreApplication::processEvents();
    const auto queueEmpty = [&app] { return app.serverMsgQueueSize() == 0; };
    if (!waitUntil(queueEmpty))
        return fail("the entry's notices never left the queue");
    const int entryLines = lines();
    engine->clearCallLog();
    const double rssEmpty = residentMiB();
    QWebSettings::clearMemoryCaches();
    const double rssEmptyCollected = residentMiB();

    // Fill through the same road, a batch at a time so that the queues stay short.
    int sent = 0;
    while (sent < fillLines) {
        const int batch = std::min(kFillBatch, fillLines - sent);
        for (int i = 0; i < batch; ++i)
            engine->injectNotice(C_CHAT_MSG_NOTIFY, chatBlock(sent + i));
        sent += batch;
        if (!waitUntil([&] { return lines() >= entryLines + sent; }))
            return fail("the fill's lines never reached the page");
        engine->clearCallLog();
    }
    if (!waitUntil(queueEmpty))
        return fail("the fill's notices never left the queue");
    const int filled = lines();
    const double rssFilled = residentMiB();
    // The probe keeps its waits in storage of its own, taken before the stream's memory is counted.
    TurnProbe probe(spin, seconds);
    bench::MemoryCost streamCost;

    // The stream: one notice every 1000 / perSecond ms from the engine's side.
    const int total = seconds * perSecond;
    int streamed = 0;
    QTimer stream;
    stream.setTimerType(Qt::PreciseTimer);
    stream.setInterval(std::max(1, 1000 / perSecond));
    QObject::connect(&stream, &QTimer::timeout, [&] {
        if (streamed < total)
            engine->injectNotice(C_CHAT_MSG_NOTIFY, chatBlock(sent + streamed++));
        if (streamed % kFillBatch == 0)
            engine->clearCallLog();
    });
    // The wait for the stream's end looks at the page only now and then, and sleeps in between.
    QEventLoop streaming;
    QTimer check;
    check.setInterval(100);
    bool arrived = false;
    QObject::connect(&check, &QTimer::timeout, [&] {
        arrived = streamed >= total && lines() >= filled + total;
        if (arrived)
            streaming.quit();
    });
    QTimer::singleShot((seconds + 60) * 1000, &streaming, &QEventLoop::quit);
    QElapsedTimer elapsed;
    elapsed.start();
    stream.start();
    probe.start();
    check.start();
    streaming.exec();
    check.stop();
    probe.stop();
    stream.stop();
    const double streamSeconds = elapsed.elapsed() / 1000.0;
    if (!waitUntil(queueEmpty))
        return fail("the stream's notices never left the queue");
    streamCost.stop();
    const int after = lines();
    engine->clearCallLog();
    const double rssAfter = residentMiB();
    QWebSettings::clearMemoryCaches();
    // Freed memory goes back to the system a moment after the collection.
    waitUntil([] { return false; }, 1000);
    const double rssAfterCollected = residentMiB();
    const int added = after - entryLines;

    TurnProbe baselineProbe(spin, seconds);
    const Baseline baseline = runBaseline(baselineProbe, seconds, perSecond);

    std::printf("room chat on chat.html: %d lines filled, then %d notices 118 a second for %d s\n", fillLines,
        perSecond, seconds);
    std::printf("probe: %s\n",
        spin ? "a 0 ms timer on every turn (the GUI thread never sleeps)"
             : "a timer due every 2 ms (the GUI thread sleeps until work comes)");
    const char *const cpuLabel
        = spin ? "most GUI-thread processor time in one turn" : "most GUI-thread processor time between two ticks";
    std::printf("%-56s %10.1f   goal < 16.7 (ms)\n", "longest GUI-thread turn during the stream", probe.longestMs());
    std::printf(
        "%-56s %10ld   of %zu\n", "probes that waited 16.7 ms or more", probe.waitedAtLeast(16.7), probe.probes());
    std::printf("%-56s %10.1f   (ms)\n", "the probes' 99.9th percentile wait", probe.percentileMs(999));
    std::printf("%-56s %10.1f   (ms)\n", cpuLabel, probe.mostCpuMs());
    std::printf("%-56s %10.1f   (s)\n", "time for the stream to be sent and shown", streamSeconds);
    std::printf("%-56s %10.1f   (MiB)\n", "resident memory, page without chat lines", rssEmpty);
    std::printf("%-56s %10.1f   (MiB)\n", "resident memory, page filled (before the stream)", rssFilled);
    std::printf("%-56s %10.1f   (MiB)\n", "resident memory after the stream", rssAfter);
    std::printf("%-56s %10.2f   goal < 5 (MiB)\n", "resident memory per 1,000 lines",
        added > 0 ? (rssAfter - rssEmpty) * 1000.0 / added : 0.0);
    std::printf("%-56s %10.1f   (MiB)\n", "page without chat lines, script garbage collected", rssEmptyCollected);
    std::printf("%-56s %10.1f   (MiB)\n", "after the stream, script garbage collected", rssAfterCollected);
    std::printf("%-56s %10.2f   (MiB)\n", "per 1,000 lines, script garbage collected",
        added > 0 ? (rssAfterCollected - rssEmptyCollected) * 1000.0 / added : 0.0);
    std::printf("%-56s %10d\n", "lines on the page", after);
    std::printf("%-56s %10ld\n", "the stream: minor page faults", streamCost.faults());
    std::printf("%-56s %10.0f\n", "the stream: heap bytes added", streamCost.heap());
    std::printf("%-56s %10.1f\n", "the stream: page faults per line", double(streamCost.faults()) / std::max(1, total));
    std::printf(
        "baseline: the same probe for %d s, %d turns a second of fixed work and no chat line\n", seconds, perSecond);
    std::printf("%-56s %10.1f   (ms)\n", "baseline: longest GUI-thread turn", baselineProbe.longestMs());
    std::printf("%-56s %10ld   of %zu\n", "baseline: probes that waited 16.7 ms or more",
        baselineProbe.waitedAtLeast(16.7), baselineProbe.probes());
    std::printf(
        "%-56s %10.1f   (ms)\n", "baseline: the probes' 99.9th percentile wait", baselineProbe.percentileMs(999));
    std::printf("%-56s %10.1f   (ms)\n",
        spin ? "baseline: most processor time in one turn" : "baseline: most processor time between two ticks",
        baselineProbe.mostCpuMs());
    std::printf("%-56s %6.2f %6.2f   (ms)\n", "baseline: the fixed work's processor time, median / most",
        baseline.workMedianMs, baseline.workMostMs);
    app.getWndManager()->removeWnd(QStringLiteral("benchMainStandIn"), true);
    return arrived ? 0 : 1;
}
