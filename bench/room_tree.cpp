// The room's user tree with a large group on the simulated engine, from a world the bench generates:
//  - fill: from the complete user list (notice 2007) reaching the GUI thread to the user tree filled and its
//    view painted;
//  - churn: users entering and leaving at 1,000 notices a second for 10 seconds, with the tree's own batches
//    and timers running; the longest the GUI thread went without serving a 1 ms heartbeat timer;
//  - memory: the process's resident size with the room filled.
// Run it by hand:  QT_QPA_PLATFORM=offscreen bin/room_tree [users] [seconds]   (defaults 10000 and 10)
#include "BenchSupport.h"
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
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace {

constexpr uint32_t kZone = 7;
constexpr uint64_t kGroup = 701;
constexpr uint64_t kFirstUser = 100000;
constexpr int kOutside = 2000; // users in no group, who come and go

QString generatedWorld(int users)
{
    QJsonArray people;
    QJsonArray inGroup;
    for (int i = 0; i < users + kOutside; ++i) {
        const qint64 id = qint64(kFirstUser) + i;
        people.append(QJsonObject { { QStringLiteral("userId"), id },
            { QStringLiteral("nickname"), QStringLiteral("User %1").arg(id) }, { QStringLiteral("sex"), i % 2 },
            { QStringLiteral("level"), (i * 7919) % 60000 } });
        if (i < users)
            inGroup.append(id);
    }
    QJsonArray managers;
    managers.append(QJsonObject { { QStringLiteral("userId"), 10001 }, { QStringLiteral("identity"), 6 } });
    for (int i = 0; i < 40; ++i)
        managers.append(QJsonObject {
            { QStringLiteral("userId"), qint64(kFirstUser) + i * 97 }, { QStringLiteral("identity"), i % 2 ? 4 : 5 } });
    const QJsonObject group { { QStringLiteral("groupId"), qint64(kGroup) }, { QStringLiteral("name"), "Crowd" },
        { QStringLiteral("default"), true }, { QStringLiteral("users"), inGroup } };
    QJsonArray groups { group };
    for (int i = 0; i < 20; ++i)
        groups.append(QJsonObject { { QStringLiteral("groupId"), qint64(kGroup) + 1 + i },
            { QStringLiteral("name"), QStringLiteral("Side %1").arg(i + 1) } });
    const QJsonObject zone { { QStringLiteral("zoneId"), qint64(kZone) }, { QStringLiteral("serverId"), 17 },
        { QStringLiteral("name"), "Big room" }, { QStringLiteral("managers"), managers },
        { QStringLiteral("groups"), groups } };
    const QJsonObject demo { { QStringLiteral("account"), "demo" }, { QStringLiteral("password"), "demo123" },
        { QStringLiteral("userId"), 10001 }, { QStringLiteral("nickname"), "Demo" }, { QStringLiteral("sex"), 1 } };
    const QJsonObject world { { QStringLiteral("answerDelayMs"), 0 }, { QStringLiteral("livePaceMs"), 0 },
        { QStringLiteral("accounts"), QJsonArray { demo } }, { QStringLiteral("users"), people },
        { QStringLiteral("zones"), QJsonArray { zone } } };
    return QString::fromUtf8(QJsonDocument(world).toJson(QJsonDocument::Compact));
}

// Stands where the main window stands: hands every notice to the room view and times the complete user list.
class MainStandIn : public SelfWnd
{
public:
    MainStandIn() { room.setParentWnd(this); }
    void onServerMsg(uint code, DataHead *data) override
    {
        if (code != C_CUR_GROUP_USER_NOTIFY || listDone) {
            room.onServerMsg(code, data);
            return;
        }
        QElapsedTimer sinceList;
        sinceList.start();
        room.onServerMsg(code, data);
        room.widgets().usr_listview->viewport()->repaint();
        fillNs = sinceList.nsecsElapsed();
        listDone = true;
    }

    roomWidget room { nullptr };
    bool listDone = false;
    qint64 fillNs = 0;
};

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
    ISimControl *engine = bench::loadEngine(app, generatedWorld(users));
    if (!engine)
        return 1;

    auto *main = new MainStandIn;
    main->resize(1024, 720);
    main->room.resize(1024, 700);
    main->show();
    app.getWndManager()->registerWnd(QStringLiteral("benchMainStandIn"), main);
    if (!bench::signInAndEnter(app, engine, kZone, kGroup))
        return 1;
    if (!waitUntil([&] { return main->listDone; }))
        return fail("the user list never came");
    const int shown = main->room.userTree()->getChildCount(main->room.findGroupItem(kGroup));
    const double rss = residentMiB();

    // Churn: every 10 ms ten changes, alternately an outsider coming in and someone present leaving.
    std::vector<uint64_t> outside;
    for (int i = 0; i < kOutside; ++i)
        outside.push_back(kFirstUser + uint64_t(users + i));
    std::vector<uint64_t> present;
    for (int i = 40 * 97; i < users; ++i)
        present.push_back(kFirstUser + uint64_t(i));
    size_t turn = 0;
    int sent = 0;
    QTimer churn;
    churn.setTimerType(Qt::PreciseTimer);
    churn.setInterval(10);
    QObject::connect(&churn, &QTimer::timeout, [&] {
        for (int i = 0; i < 10; ++i, ++turn) {
            if (turn % 2 == 0 && !outside.empty()) {
                const uint64_t id = outside.back();
                outside.pop_back();
                if (engine->simUserEnter(id))
                    present.insert(present.begin() + long(turn % (present.size() + 1)), id);
            } else if (!present.empty()) {
                const size_t at = (turn * 7919) % present.size();
                const uint64_t id = present[at];
                present.erase(present.begin() + long(at));
                if (engine->simUserLeave(id))
                    outside.insert(outside.begin(), id);
            }
            ++sent;
        }
    });
    QElapsedTimer beat;
    qint64 longestGapNs = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        longestGapNs = std::max(longestGapNs, beat.nsecsElapsed());
        beat.restart();
    });
    QElapsedTimer total;
    total.start();
    churn.start();
    beat.start();
    heartbeat.start();
    waitUntil([&] { return total.elapsed() >= seconds * 1000; }, seconds * 1000 + 10000);
    churn.stop();
    // The last leave batch runs within 3 s of the last leave.
    engine->waitIdle(60000);
    const bool settled = waitUntil([&] { return total.elapsed() >= seconds * 1000 + 3500; });
    heartbeat.stop();
    const double rssAfter = residentMiB();

    std::printf("room tree, %d users, %d s of churn (%d notices), times in ms\n", users, seconds, sent);
    std::printf("%-52s %10.1f   goal < 200\n", "2007 to the user tree filled and painted", main->fillNs / 1e6);
    std::printf("%-52s %10.1f   goal < 50\n", "longest GUI-thread stall during the churn", longestGapNs / 1e6);
    std::printf("%-52s %10.1f   goal < 200 (MiB)\n", "resident memory with the room filled", rss);
    std::printf("%-52s %10.1f   (MiB)\n", "resident memory after the churn", rssAfter);
    std::printf("%-52s %10d\n", "users listed in the group", shown);
    app.getWndManager()->removeWnd(QStringLiteral("benchMainStandIn"), true);
    return settled ? 0 : 1;
}
