// Entering a big room through the real main window, as a user does, on the simulated engine:
//  - the demo account signs in and the main window takes over from the login as the login window hands over
//    (hall data loaded, window shown, the hall page loaded);
//  - the hall's page object enters the zone and its big group (what a click on the room's card calls);
//  - measured: from notice 2007 (the group's complete user list) reaching the main window, through the room view
//    filling its user tree and the main window switching to the room, to the tree's view painted on screen; the
//    GUI thread's processor time, the minor page faults and the heap bytes of that part; and the time from the
//    entry call to notice 2007 (the engine's side of the entry).
// One entry a process, so that each is a first fill of fresh memory. Run it by hand:
//   QT_QPA_PLATFORM=offscreen bin/room_entry [users]   (default 10000)
#include "BenchSupport.h"
#include "BigRoomWorld.h"
#include "tests/support/TestUserFolders.h"

#include "app/AudioApplication.h"
#include "chat/ChatWindowFactories.h"
#include "dialogs/DialogWindowFactories.h"
#include "engine/include/NoticeCodes.h"
#include "engine/sim/SimControl.h"
#include "framework/SelfWnd.h"
#include "framework/cusWebCtrl.h"
#include "framework/wndManager.h"
#include "room/roomWidget.h"
#include "shell/ShellWindowFactories.h"
#include "shell/hall/hallLogic.h"
#include "shell/hall/hallWidget.h"
#include "shell/mainwindow/mainframe.h"
#include "zelui/UIVTreeScene.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGraphicsView>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Registered under a name that sorts before "MainWidget", so that the registry hands it every notice just before
// the main window: it starts the clock when the user list arrives.
class ListProbe : public SelfWnd
{
public:
    void onServerMsg(uint code, DataHead *) override
    {
        if (code == C_CHANNEL_GETLIST_MSG)
            channelListSeen = true;
        if (code != C_CUR_GROUP_USER_NOTIFY || listSeen)
            return;
        listSeen = true;
        sinceEntry = entry.nsecsElapsed();
        cost.start();
        cpuAtList = bench::threadCpuMs();
        sinceList.start();
    }

    bool channelListSeen = false;
    bool listSeen = false;
    QElapsedTimer entry;
    qint64 sinceEntry = 0;
    QElapsedTimer sinceList;
    double cpuAtList = 0;
    bench::MemoryCost cost;
};

// Sees the user tree's view painted once the list has arrived and the room is shown. A zero timer started from
// the paint event fires once that paint and the rest of its turn are done: the end of the measured part.
class PaintProbe : public QObject
{
public:
    PaintProbe(ListProbe *list, mainframe *main)
        : m_list(list)
        , m_main(main)
    { }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_list->listSeen && !m_painting && m_main->roomView()->isVisible()) {
            m_painting = true;
            QTimer::singleShot(0, this, [this] { finish(); });
        }
        return QObject::eventFilter(watched, event);
    }

    bool done = false;
    qint64 fillNs = 0;
    double cpuMs = 0;

private:
    void finish()
    {
        fillNs = m_list->sinceList.nsecsElapsed();
        cpuMs = bench::threadCpuMs() - m_list->cpuAtList;
        m_list->cost.stop();
        done = true;
    }

    ListProbe *m_list;
    mainframe *m_main;
    bool m_painting = false;
};

} // namespace

using bench::fail;
using bench::waitUntil;

int main(int argc, char **argv)
{
    halvi::test::TestUserFolders userFolders;
    AudioApplication app(argc, argv);
    const int users = argc > 1 ? std::max(10, atoi(argv[1])) : 10000;
    const QString loadBefore = bench::machineLoad();
    ISimControl *engine = bench::loadEngine(app, bench::bigRoomWorld(users));
    if (!engine)
        return 1;

    wndManager *registry = app.getWndManager();
    registerShellWindowFactories(*registry);
    registerChatWindowFactories(*registry);
    registerDialogWindowFactories(*registry);
    registry->createMainWnd();
    auto *main = qobject_cast<mainframe *>(registry->mainWidget());
    if (!main)
        return fail("the main window was not made");
    auto *probe = new ListProbe;
    registry->registerWnd(QStringLiteral("!benchListProbe"), probe);

    // The login window's part: sign in, ask for the channel list, and on it hand over to the main window.
    if (!bench::signIn(app, engine))
        return 1;
    app.getClientApp()->reqChannelList();
    if (!waitUntil([&] { return probe->channelListSeen; }))
        return fail("the channel list never came");
    main->loadHallInfo();
    main->show();
    if (!waitUntil([&] { return main->hallLoaded() && main->hallView()->webView()->pageReady(); }))
        return fail("the hall page never loaded");

    QGraphicsView *treeView = main->roomView()->widgets().usr_listview;
    PaintProbe painted(probe, main);
    treeView->viewport()->installEventFilter(&painted);
    const int takenBefore = engine->groupListsTakenAhead();
    probe->entry.start();
    main->hallView()->logic()->enter_zone_complex(bench::kZone, bench::kGroup);
    if (!waitUntil([&] { return painted.done; }, 120000))
        return fail("the room's user tree was never painted");
    const bool takenAhead = engine->groupListsTakenAhead() > takenBefore;
    const int shown = main->roomView()->userTree()->getChildCount(main->roomView()->findGroupItem(bench::kGroup));

    std::printf("room entry through the main window, %d users in the group, load %s before, %s after\n", users,
        qPrintable(loadBefore), qPrintable(bench::machineLoad()));
    std::printf("  %-50s %10.1f\n", "entry call to notice 2007 (ms)", probe->sinceEntry / 1e6);
    std::printf("  %-50s %10.1f\n", "2007 to the room shown, its tree painted (ms)", painted.fillNs / 1e6);
    std::printf("  %-50s %10.1f\n", "the same, GUI-thread processor time (ms)", painted.cpuMs);
    std::printf("  %-50s %10s\n", "the list as the engine wrote it ahead", takenAhead ? "yes" : "no");
    probe->cost.print("2007 to painted");
    std::printf("  %-50s %10.1f\n", "resident memory with the room shown (MiB)", bench::residentMiB());
    std::printf("  %-50s %10d\n", "users listed in the group", shown);
    registry->removeWnd(QStringLiteral("!benchListProbe"), true);
    // The demo account is in the group too.
    return shown == users + 1 ? 0 : 1;
}
