// The room's user tree with a large group on the simulated engine, from a world the bench generates:
//  - fill: from the complete user list (notice 2007) reaching the GUI thread to the user tree filled and its
//    view painted; the heap bytes the fill kept per user item (the item, its elements and the tree's indexes);
//  - churn: users entering and leaving, alternately, at 1,000 notices a second, with the tree's own batches and
//    timers running;
//  - storm: 5,000 arrivals in 3 seconds.
// For churn and storm: the notices the room view took in per second, the most notices waiting in the queue, the
// longest the GUI thread went without serving a 1 ms heartbeat timer, and the lag: from the last notice offered
// to the tree holding every one of them (arrivals shown, departures waiting for their batch). Resident memory is
// read with the room filled and again once the queue is empty and the last leave batch has run.
// Run it by hand:  QT_QPA_PLATFORM=offscreen bin/room_tree [users] [churn seconds]   (defaults 10000 and 10)
#include "BenchSupport.h"
#include "BigRoomWorld.h"
#include "tests/support/TestUserFolders.h"

#include "app/AudioApplication.h"
#include "engine/include/NoticeCodes.h"
#include "engine/sim/SimControl.h"
#include "framework/SelfWnd.h"
#include "framework/wndManager.h"
#include "room/roomWidget.h"
#include "zelui/UIVTreeScene.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using bench::kFirstUser;
using bench::kGroup;
using bench::kOutside;
using bench::kZone;
constexpr int kStormArrivals = 5000;
constexpr int kStormMs = 3000;
// The leave batch runs 3 s after the first leave of its interval.
constexpr int kLeaveBatchMs = 3000;

// Stands where the main window stands: hands every notice to the room view, counts the arrivals and departures
// it hands on and times the complete user list.
class MainStandIn : public SelfWnd
{
public:
    MainStandIn() { room.setParentWnd(this); }
    void onServerMsg(uint code, DataHead *data) override
    {
        if (code == C_USER_ENTER_NOTIFY || code == C_USER_LEAVE_NOTIFY)
            ++handled;
        if (code != C_CUR_GROUP_USER_NOTIFY || listDone) {
            room.onServerMsg(code, data);
            return;
        }
        fillCost.start();
        poolBefore = double(PagePool::slotBytesInUse());
        const double cpuBefore = bench::threadCpuMs();
        QElapsedTimer sinceList;
        sinceList.start();
        room.onServerMsg(code, data);
        room.widgets().usr_listview->viewport()->repaint();
        fillNs = sinceList.nsecsElapsed();
        fillCpuMs = bench::threadCpuMs() - cpuBefore;
        fillCost.stop();
        poolKept = double(PagePool::slotBytesInUse()) - poolBefore;
        listDone = true;
    }

    roomWidget room { nullptr };
    bool listDone = false;
    qint64 fillNs = 0;
    double fillCpuMs = 0;
    bench::MemoryCost fillCost;
    double poolBefore = 0;
    double poolKept = 0;
    int handled = 0;
};

// What a run of notices cost the GUI thread.
struct Run
{
    int offered = 0;
    double seconds = 0; // from the first notice offered to the last one taken in
    double lagMs = 0;
    int maxWaiting = 0;
    double longestTurnMs = 0;
    bool complete = false;
    bench::MemoryCost cost;
};

// Offers `perTick` changes every 10 ms for `ms` milliseconds, then waits until the room view has taken every
// notice in; a heartbeat of 1 ms watches the GUI thread and the queue meanwhile.
Run offer(AudioApplication &app, MainStandIn *main, int ms, int perTick, const std::function<bool()> &change)
{
    Run run;
    const int handledBefore = main->handled;
    QElapsedTimer beat;
    qint64 longestGapNs = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        longestGapNs = std::max(longestGapNs, beat.nsecsElapsed());
        beat.restart();
        run.maxWaiting = std::max(run.maxWaiting, app.serverMsgQueueSize());
    });
    run.cost.start();
    QElapsedTimer total;
    QElapsedTimer sinceLast;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(10);
    // The ticks a run of this length has; a late tick does not add changes, so the rate stays as asked.
    const int due = ms / 10;
    int ticked = 0;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        if (ticked >= due)
            return;
        for (int i = 0; i < perTick; ++i)
            run.offered += change() ? 1 : 0;
        ++ticked;
        sinceLast.start();
    });
    total.start();
    beat.start();
    heartbeat.start();
    ticks.start();
    bench::waitUntil([&] { return ticked >= due; }, ms + 60000);
    ticks.stop();
    run.complete = bench::waitUntil([&] { return main->handled - handledBefore >= run.offered; }, 600000);
    run.lagMs = sinceLast.nsecsElapsed() / 1e6;
    run.seconds = total.nsecsElapsed() / 1e9;
    run.cost.stop();
    heartbeat.stop();
    run.longestTurnMs = longestGapNs / 1e6;
    return run;
}

void print(const char *what, const Run &run)
{
    std::printf("%s: %d notices offered, %s\n", what, run.offered, run.complete ? "all taken in" : "NOT all taken in");
    std::printf("  %-50s %10.0f\n", "notices taken in per second", run.offered / std::max(run.seconds, 1e-9));
    std::printf("  %-50s %10.1f\n", "lag after the last notice (ms)", run.lagMs);
    std::printf("  %-50s %10d\n", "most notices waiting", run.maxWaiting);
    std::printf("  %-50s %10.1f\n", "longest GUI-thread turn (ms)", run.longestTurnMs);
    run.cost.print("the run");
}

} // namespace

using bench::fail;
using bench::residentMiB;
using bench::waitUntil;

int main(int argc, char **argv)
{
    halvi::test::TestUserFolders userFolders;
    AudioApplication app(argc, argv);
    const int users = argc > 1 ? std::max(10, atoi(argv[1])) : 10000;
    const int seconds = argc > 2 ? std::max(1, atoi(argv[2])) : 10;
    const QString loadBefore = bench::machineLoad();
    ISimControl *engine = bench::loadEngine(app, bench::bigRoomWorld(users));
    if (!engine)
        return 1;

    auto *main = new MainStandIn;
    main->resize(1024, 720);
    main->room.resize(1024, 700);
    main->show();
    app.getWndManager()->registerWnd(QStringLiteral("benchMainStandIn"), main);
    const int takenBefore = engine->groupListsTakenAhead();
    if (!bench::signInAndEnter(app, engine, kZone, kGroup))
        return 1;
    if (!waitUntil([&] { return main->listDone; }))
        return fail("the user list never came");
    const bool takenAhead = engine->groupListsTakenAhead() > takenBefore;
    UIVTreeScene *tree = main->room.userTree();
    _ZELTREEITEM *group = main->room.findGroupItem(kGroup);
    const int shown = tree->getChildCount(group);
    const double rssFilled = residentMiB();

    std::vector<uint64_t> outside;
    for (int i = 0; i < kOutside; ++i)
        outside.push_back(kFirstUser + uint64_t(users + i));
    std::vector<uint64_t> present;
    for (int i = 40 * 97; i < users; ++i)
        present.push_back(kFirstUser + uint64_t(i));
    const int presentAtStart = int(present.size());
    // The tree is exact when the group lists the users the engine has in it.
    auto exact = [&] { return tree->getChildCount(group) == shown + int(present.size()) - presentAtStart; };
    size_t turn = 0;
    // Churn: alternately an outsider coming in and someone present leaving.
    auto churnStep = [&] {
        bool done = false;
        if (turn % 2 == 0 && !outside.empty()) {
            const uint64_t id = outside.back();
            outside.pop_back();
            done = engine->simUserEnter(id);
            if (done)
                present.insert(present.begin() + long(turn % (present.size() + 1)), id);
        } else if (!present.empty()) {
            const size_t at = (turn * 7919) % present.size();
            const uint64_t id = present[at];
            present.erase(present.begin() + long(at));
            done = engine->simUserLeave(id);
            if (done)
                outside.insert(outside.begin(), id);
        }
        ++turn;
        return done;
    };
    const Run churn = offer(app, main, seconds * 1000, 10, churnStep);
    // Memory once the queue is empty and the last leave batch has run.
    engine->waitIdle(60000);
    QElapsedTimer settle;
    settle.start();
    waitUntil([&] { return app.serverMsgQueueSize() == 0 && settle.elapsed() >= kLeaveBatchMs + 500; });
    const double rssAfterChurn = residentMiB();
    const bool exactAfterChurn = exact();

    // Storm: 5,000 arrivals in 3 s.
    int stormed = 0;
    auto arrival = [&] {
        if (outside.empty() || stormed >= kStormArrivals)
            return false;
        ++stormed;
        const uint64_t id = outside.back();
        outside.pop_back();
        const bool done = engine->simUserEnter(id);
        if (done)
            present.push_back(id);
        return done;
    };
    const Run storm = offer(app, main, kStormMs, kStormArrivals / (kStormMs / 10) + 1, arrival);
    const bool exactAfterStorm = exact();

    std::printf("room tree, %d users in the group, load %s before, %s after\n", users, qPrintable(loadBefore),
        qPrintable(bench::machineLoad()));
    std::printf("  %-50s %10.1f\n", "2007 to the user tree filled and painted (ms)", main->fillNs / 1e6);
    std::printf("  %-50s %10.1f\n", "the same, GUI-thread processor time (ms)", main->fillCpuMs);
    std::printf("  %-50s %10s\n", "the list as the engine wrote it ahead", takenAhead ? "yes" : "no");
    main->fillCost.print("the fill");
    std::printf(
        "  %-50s %10.0f\n", "heap bytes kept by the fill per user item", main->fillCost.heap() / std::max(1, shown));
    std::printf(
        "  %-50s %10.0f\n", "of them the page pool's slots, per user item", main->poolKept / std::max(1, shown));
    std::printf("  %-50s %10.1f\n", "resident memory with the room filled (MiB)", rssFilled);
    std::printf("  %-50s %10d\n", "users listed in the group", shown);
    print(qPrintable(QStringLiteral("churn, %1 s at 1,000 notices a second").arg(seconds)), churn);
    std::printf("  %-50s %10.1f\n", "resident memory after it, queue empty (MiB)", rssAfterChurn);
    std::printf("  %-50s %10s\n", "tree exact after it", exactAfterChurn ? "yes" : "NO");
    print("storm, 5,000 arrivals in 3 s", storm);
    std::printf("  %-50s %10s\n", "tree exact after it", exactAfterStorm ? "yes" : "NO");
    app.getWndManager()->removeWnd(QStringLiteral("benchMainStandIn"), true);
    return churn.complete && storm.complete && exactAfterChurn && exactAfterStorm ? 0 : 1;
}
