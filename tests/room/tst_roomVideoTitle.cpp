// The live-video title in the room view while a Flash player new enough for the host program is installed: at
// each entry of a live-video group it shows that group's name and count and takes the group's notice, whichever
// group was entered before; renaming the group from it goes through the engine and comes back to it. Each
// group shows its own video only: the host program's under the title, or the page's for the group that always
// shows its video in the page.
#include "support/AppTestMain.h"
#include "support/FlashPlayerRegistry.h"
#include "support/OpenBoxes.h"
#include "support/PageHarness.h"

#include "RoomTestWorld.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "engine/include/NoticeCodes.h"
#include "engine/sim/SimNotices.h"
#include "framework/cusWebCtrl.h"
#include "framework/wndManager.h"
#include "live/vedioStageWidget.h"
#include "room/RoomWidgets.h"
#include "room/roomWidget.h"

#include <QLabel>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using namespace roomtest;
using halvi::test::PageHarness;

namespace {

constexpr uint64_t kLiveOne = 703;
constexpr uint64_t kLiveTwo = 704;
constexpr uint64_t kStage = 705;
constexpr uint64_t kNora = 20006;
// The group whose video always shows in the page.
constexpr uint64_t kPageVideo = (uint64_t(90) << 32) | 798u;
constexpr uint64_t kTopGroup = kZone; // the zone's own group

// The room world with two live-video groups (Nora in the first), a stage group and the zone's top group, live
// too; the own user ranks as given (6: room manager).
QString titleWorld(int identity = 6)
{
    QString json = world();
    json.replace(QStringLiteral("{\"userId\": 10001, \"identity\": 6}"),
        QStringLiteral("{\"userId\": 10001, \"identity\": %1}").arg(identity));
    json.replace(QStringLiteral("{\"groupId\": 702, \"name\": \"Side\", \"users\": [20004]}"),
        QStringLiteral("{\"groupId\": 702, \"name\": \"Side\", \"users\": [20004]},"
                       "{\"groupId\": 703, \"name\": \"Live one\", \"appMode\": 2, \"users\": [20006]},"
                       "{\"groupId\": 704, \"name\": \"Live two\", \"appMode\": 2},"
                       "{\"groupId\": 705, \"name\": \"Stage\", \"appMode\": 6},"
                       "{\"groupId\": 386547057438, \"name\": \"Web\", \"appMode\": 2},"
                       "{\"groupId\": 7, \"name\": \"Seventh hall\", \"appMode\": 2}"));
    json.replace(QStringLiteral("{\"userId\": 20004, \"nickname\": \"Lena\"}"),
        QStringLiteral("{\"userId\": 20004, \"nickname\": \"Lena\"}, {\"userId\": 20006, \"nickname\": \"Nora\"}"));
    return json;
}

} // namespace

class tst_roomVideoTitle : public QObject
{
    Q_OBJECT

private:
    NoticeHost *m_host = nullptr;
    roomWidget &room() { return m_host->room; }

    cusWebCtrl *titleView() { return room().findChild<cusWebCtrl *>(QStringLiteral("gameplay_head")); }

    bool enter(uint64_t group)
    {
        return clientApp()->enterGroup(group, nullptr, 0) && EngineFixture::waitIdle()
            && QTest::qWaitFor([&] { return room().in_groupid() == group; });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(CLogManager::Init(QString()));
        QVERIFY(halvi::test::useHostVideo());
    }

    void init() { start(titleWorld()); }

    void start(const QString &json)
    {
        QVERIFY(EngineFixture::loadWorld(json));
        QVERIFY(EngineFixture::signIn());
        m_host = new NoticeHost;
        AudioApplication::instance()->getWndManager()->registerWnd(QStringLiteral("NoticeHost"), m_host);
        QVERIFY(enterZone(kLiveOne));
        QCOMPARE(room().in_groupid(), qulonglong(kLiveOne));
    }

    void cleanup()
    {
        halvi::test::closeBoxes();
        QVERIFY(EngineFixture::waitIdle());
        AudioApplication::instance()->getWndManager()->removeWnd(QStringLiteral("NoticeHost"), true);
        m_host = nullptr;
    }

    // The first entry builds the title over the host program's video: the group's name, its users and a delay.
    void titleAtEntry()
    {
        cusWebCtrl *view = titleView();
        QVERIFY(view);
        PageHarness title(view);
        QVERIFY(title.waitLoaded());
        QTRY_COMPARE(title.text(QStringLiteral("#groupname")), QStringLiteral("Live one"));
        QTRY_COMPARE(title.text(QStringLiteral("#online")), QStringLiteral("2"));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+$")).match(title.text(QStringLiteral("#delay"))).hasMatch());
        QCOMPARE(room().roomNotice()->view, view);
        QVERIFY(room().widgets().vSeparator->isHidden());
    }

    // Entering another live-video group, straight or through a group of another kind, shows that group.
    void titleFollowsTheGroup_data()
    {
        QTest::addColumn<QList<quint64>>("through");
        QTest::newRow("straight") << QList<quint64> {};
        QTest::newRow("through a stage") << QList<quint64> { kStage };
        QTest::newRow("through a chat group") << QList<quint64> { kSide };
    }

    void titleFollowsTheGroup()
    {
        QFETCH(QList<quint64>, through);
        cusWebCtrl *view = titleView();
        QVERIFY(view);
        PageHarness title(view);
        QVERIFY(title.waitLoaded());
        QTRY_COMPARE(title.text(QStringLiteral("#groupname")), QStringLiteral("Live one"));
        for (quint64 group : through) {
            QVERIFY(enter(group));
            // The notice goes back to its own pane while the title is away.
            QCOMPARE(room().roomNotice()->view, room().widgets().noticeview);
        }
        QVERIFY(enter(kLiveTwo));
        QCOMPARE(titleView(), view);
        QTRY_COMPARE(title.text(QStringLiteral("#groupname")), QStringLiteral("Live two"));
        QTRY_COMPARE(title.text(QStringLiteral("#online")), QStringLiteral("1"));
        QCOMPARE(room().roomNotice()->view, view);
        QVERIFY(room().widgets().vSeparator->isHidden());
    }

    // Whatever the groups before showed, a live-video group shows its own video alone, as at a first entry: the
    // page's video pane or the host's pane under the title; the stage page and the anchor card of the group
    // before are gone.
    void eachGroupShowsItsOwnVideo_data()
    {
        QTest::addColumn<QList<quint64>>("road");
        QTest::newRow("page video after the host's") << QList<quint64> { kPageVideo };
        QTest::newRow("host after page video") << QList<quint64> { kPageVideo, kLiveTwo };
        QTest::newRow("host after a chat group and page video") << QList<quint64> { kSide, kPageVideo, kLiveOne };
        QTest::newRow("host after a stage and page video") << QList<quint64> { kStage, kPageVideo, kLiveTwo };
    }

    void eachGroupShowsItsOwnVideo()
    {
        QFETCH(QList<quint64>, road);
        const RoomWidgets &ui = room().widgets();
        auto *pageVideo = room().findChild<QWidget *>(QStringLiteral("play_view"));
        auto *hostVideo = room().findChild<QWidget *>(QStringLiteral("gameWidget"));
        QVERIFY(pageVideo && hostVideo);
        // The anchor of the first group is on the stage.
        EngineFixture::inject(zelsim::liveMicNotice(C_OPEN_MODEL_MIC_NOTIFY, kNora));
        QVERIFY(EngineFixture::waitIdle());
        QTRY_VERIFY(ui.anchorView->isVisibleTo(&room()));
        for (quint64 group : road) {
            QVERIFY(enter(group));
            const bool live = group == kPageVideo || group == kLiveOne || group == kLiveTwo;
            QCOMPARE(pageVideo->isVisibleTo(&room()), group == kPageVideo);
            QCOMPARE(hostVideo->isVisibleTo(&room()), live && group != kPageVideo);
            QCOMPARE(ui.gamePanel->isVisibleTo(&room()), live);
            QVERIFY(!ui.anchorView->isVisibleTo(&room()));
            QCOMPARE(ui.stage_vedio->isVisibleTo(&room()), group == kStage);
            QCOMPARE(room().roomNotice()->view == titleView(), live && group != kPageVideo);
        }
    }

    // A manager renames the group in the title: the engine takes the name and the title shows what it says.
    void renameFromTheTitle()
    {
        PageHarness title(titleView());
        QVERIFY(title.waitLoaded());
        QTRY_COMPARE(title.text(QStringLiteral("#groupname")), QStringLiteral("Live one"));
        QVERIFY(title.click(QStringLiteral("#rename")));
        QCOMPARE(title.eval(QStringLiteral("document.getElementById('renameinput').value")).toString(),
            QStringLiteral("Live one"));
        title.eval(QStringLiteral("document.getElementById('renameinput').value = 'Jam <b>night</b>'"));
        QVERIFY(title.click(QStringLiteral("#renameok")));
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(EngineFixture::calls(QStringLiteral("setGroupProperty")).size(), 1);
        QTRY_COMPARE(title.text(QStringLiteral("#groupname")), QStringLiteral("Jam <b>night</b>"));
        QVERIFY(title.isShown(QStringLiteral("#rename")));
    }

    // Rename is offered only where the engine takes the name: a group other than the zone's top group, to a
    // manager of it. Where it is not offered, nothing starts a rename.
    void renameOnlyWhereTheEngineTakesIt_data()
    {
        QTest::addColumn<int>("identity");
        QTest::addColumn<quint64>("group");
        QTest::addColumn<bool>("offered");
        QTest::newRow("room manager") << 6 << quint64(kLiveOne) << true;
        QTest::newRow("group manager in his group") << 4 << quint64(kLiveOne) << true;
        QTest::newRow("member") << 2 << quint64(kLiveOne) << false;
        QTest::newRow("the zone's top group") << 6 << quint64(kTopGroup) << false;
    }

    void renameOnlyWhereTheEngineTakesIt()
    {
        QFETCH(int, identity);
        QFETCH(quint64, group);
        QFETCH(bool, offered);
        cleanup();
        start(titleWorld(identity));
        QVERIFY(enter(group));
        PageHarness title(titleView());
        QVERIFY(title.waitLoaded());
        QTRY_VERIFY(!title.text(QStringLiteral("#groupname")).isEmpty());
        QCOMPARE(title.isShown(QStringLiteral("#rename")), offered);
        title.eval(QStringLiteral("startRename()"));
        QCOMPARE(title.isShown(QStringLiteral("#renameinput")), offered);
    }
};

HALVI_APP_TEST_MAIN(tst_roomVideoTitle)
#include "tst_roomVideoTitle.moc"
