// The create-room dialogs: the default room name (the lowest free number, compared exactly), the create
// request and the engine's own-room limit, a refusal told once in words, a request without an answer, and entering
// the new room through the main window or the engine.
#include "DialogTestMain.h"
#include "DialogTestWorld.h"

#include "support/FakeMainWnd.h"
#include "support/OpenBoxes.h"

#include "app/CLogManager.h"
#include "dialogs/createzoneLogic.h"
#include "dialogs/createzoneWidget.h"
#include "dialogs/createzoneresWidget.h"
#include "engine/include/GateResultCodes.h"
#include "engine/include/NoticeCodes.h"
#include "engine/sim/SimNotices.h"
#include "framework/AppClock.h"
#include "framework/GetString.h"
#include "framework/gateResultText.h"
#include "shell/mainwindow/mainframe.h"

#include <QPointer>
#include <QtTest>

using namespace dialogtest;

namespace {

// A world in which the own user owns rooms of these names (ids from 3001).
QString ownRoomsWorld(const QStringList &names)
{
    QString zones;
    for (int i = 0; i < names.size(); ++i) {
        if (i > 0)
            zones += QLatin1Char(',');
        zones += QStringLiteral("{\"zoneId\": %1, \"serverId\": 30, \"name\": \"%2\", \"owner\": 10001, "
                                "\"groups\": [{\"groupId\": %1, \"name\": \"%2\", \"default\": true}]}")
                     .arg(3001 + i)
                     .arg(names.at(i));
    }
    return QStringLiteral("{\"answerDelayMs\": 0, \"livePaceMs\": 0, \"accounts\": [{\"account\": \"demo\", "
                          "\"password\": \"demo123\", \"userId\": 10001, \"nickname\": \"Demo\"}], "
                          "\"zones\": [%1]}")
        .arg(zones);
}

class EnteringMainWnd : public halvi::test::FakeMainWnd
{
public:
    void entergroup(uint64_t zid, uint64_t gid) override { entered.append(QStringLiteral("%1/%2").arg(zid).arg(gid)); }
    QStringList entered;
};

} // namespace

class tst_createzoneDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(CLogManager::Init(QString())); }

    void cleanup()
    {
        AppClock::setSpeedUp(1);
        QVERIFY(closeEverything());
    }

    void defaultName_data()
    {
        QTest::addColumn<QStringList>("own");
        QTest::addColumn<QString>("name");
        QTest::newRow("no rooms") << QStringList() << "Demo's room #1";
        QTest::newRow("1 and 3 taken") << QStringList { "Demo's room #1", "Demo's room #3" } << "Demo's room #2";
        QTest::newRow("case differs") << QStringList { "demo's room #1" } << "Demo's room #1";
        QStringList all;
        for (int n = 1; n <= 50; ++n)
            all << QStringLiteral("Demo's room #%1").arg(n);
        QTest::newRow("all 50 taken") << all << "Demo's room #50";
    }

    void defaultName()
    {
        QFETCH(QStringList, own);
        QFETCH(QString, name);
        QVERIFY(EngineFixture::signedIn(ownRoomsWorld(own)));
        QCOMPARE(client()->getMyZoneCount(), uint32_t(own.size()));
        QCOMPARE(createzoneLogic::defaultRoomName(), name);
    }

    // The create button asks for the offered room under the default name and closes; the engine makes the
    // user its owner and lists it among the own rooms.
    void createRoom()
    {
        QVERIFY(EngineFixture::signedIn(ownRoomsWorld({})));
        registry().showCreatezoneWnd(3, 5001);
        QPointer<createzoneWidget> dialog
            = qobject_cast<createzoneWidget *>(registry().getWnd(QStringLiteral("createzoneWidget")));
        QVERIFY(dialog);
        QVERIFY(dialog->isModal());
        QCOMPARE(dialog->logic()->get_zone_num(), QVariant(3));
        QCOMPARE(dialog->logic()->btn_create_zone_click(), QVariant(true));
        QVERIFY(EngineFixture::waitIdle());
        QVERIFY(!dialog->isVisible());
        QCOMPARE(EngineFixture::calls(QStringLiteral("createZone")),
            QStringList { QStringLiteral("(\"Demo's room #1\", 0, \"\", \"\", 5001)") });
        QCOMPARE(client()->getMyZoneCount(), 1u);
        const CZoneRecord zone = zoneRecord(5001);
        QCOMPARE(zone.name(), QStringLiteral("Demo's room #1"));
        QCOMPARE(zone.role(), 16u);
    }

    // Past the own-room limit, and for a room id that exists, the engine refuses and creates nothing.
    void createRefused_data()
    {
        QTest::addColumn<QStringList>("own");
        QTest::addColumn<uint>("offered");
        QTest::newRow("limit reached") << QStringList { "a", "b", "c" } << 5001u;
        QTest::newRow("id taken") << QStringList { "a" } << 3001u;
    }

    void createRefused()
    {
        QFETCH(QStringList, own);
        QFETCH(uint, offered);
        QVERIFY(EngineFixture::signedIn(ownRoomsWorld(own)));
        auto *recorder = new NoticeRecorder;
        registry().registerWnd(QStringLiteral("MainWidget"), recorder);
        registry().showCreatezoneWnd(1, offered);
        auto *dialog = qobject_cast<createzoneWidget *>(registry().getWnd(QStringLiteral("createzoneWidget")));
        dialog->logic()->btn_create_zone_click();
        QVERIFY(EngineFixture::waitIdle());
        QVERIFY(recorder->gotCode(C_CREATE_ZONE_MSG));
        QVERIFY(!recorder->got(C_CREATE_ZONE_MSG, 0));
        QCOMPARE(client()->getMyZoneCount(), uint32_t(own.size()));
    }

    // In the client, with its hall: a refused room is told once, in words (what was refused, and why), over the
    // main window; the dialog, whose room id and count are used up, goes.
    void refusalIsToldOnce_data() { createRefused_data(); }
    void refusalIsToldOnce()
    {
        QFETCH(QStringList, own);
        QFETCH(uint, offered);
        QVERIFY(EngineFixture::signedIn(ownRoomsWorld(own)));
        auto *main = registry().replaceWnd<mainframe>(QString::fromLatin1(kMainWndName), wndManager::Showing::Hidden);
        registry().showCreatezoneWnd(1, offered);
        QPointer<createzoneWidget> dialog
            = qobject_cast<createzoneWidget *>(registry().getWnd(QStringLiteral("createzoneWidget")));
        QVERIFY(dialog);
        QCOMPARE(dialog->logic()->btn_create_zone_click(), QVariant(true));
        QVERIFY(EngineFixture::waitIdle());
        halvi::test::settleWindows();
        const int32_t code = own.size() >= 3 ? GATE_NO_PERMISSIONS : GATE_OPERATE_ERROR;
        QCOMPARE(halvi::test::boxTexts(),
            QStringList { GetString(QStringLiteral("IDS_CREATE_ZONE_FAILED")).arg(gateResultText(code)) });
        QCOMPARE(halvi::test::openBoxes().first()->parentWidget()->window(), static_cast<QWidget *>(main));
        QVERIFY(!dialog->isVisible());
    }

    // A request the engine took but does not answer in time: the dialog goes, since the room may still be made with
    // its id, and the time-out is told over the main window. When the room is made after all, the hall says so.
    void requestWithoutAnAnswer()
    {
        QVERIFY(EngineFixture::signedIn(ownRoomsWorld({})));
        registry().replaceWnd<mainframe>(QString::fromLatin1(kMainWndName), wndManager::Showing::Hidden);
        registry().showCreatezoneWnd(3, 5001);
        QPointer<createzoneWidget> dialog
            = qobject_cast<createzoneWidget *>(registry().getWnd(QStringLiteral("createzoneWidget")));
        QVERIFY(dialog);
        EngineFixture::engine()->failNextCall(QStringLiteral("createZone"), 1);
        AppClock::setSpeedUp(1000);
        QCOMPARE(dialog->logic()->btn_create_zone_click(), QVariant(true));
        const bool told = halvi::test::waitForBox(EngineFixture::kWait) != nullptr;
        AppClock::setSpeedUp(1);
        QVERIFY(told);
        QCOMPARE(halvi::test::boxTexts(), QStringList { gateResultText(TIME_OUT) });
        QVERIFY(!dialog->isVisible());
        halvi::test::closeBoxes();

        EngineFixture::inject(zelsim::createZoneAnswer(0, 5001));
        QVERIFY(EngineFixture::waitIdle());
        QTRY_VERIFY(registry().getWnd(QStringLiteral("createzoneresWidget")));
        QCOMPARE(EngineFixture::calls(QStringLiteral("createZone")).size(), 1);
    }

    // The room-created dialog enters through the main window when there is one, else through the engine.
    void enterTheNewRoom()
    {
        QVERIFY(EngineFixture::signedIn(world()));
        auto *main = new EnteringMainWnd;
        registry().registerWnd(QStringLiteral("MainWidget"), main);
        registry().showCreatezoneresWnd(kManaged, QStringLiteral("Lobby"));
        auto *dialog = qobject_cast<createzoneresWidget *>(registry().getWnd(QStringLiteral("createzoneresWidget")));
        QVERIFY(dialog);
        QCOMPARE(dialog->logic()->get_zone_name(), QVariant(QStringLiteral("Lobby")));
        QCOMPARE(dialog->logic()->btn_enter_zone_click(), QVariant(true));
        QCOMPARE(main->entered, QStringList { QStringLiteral("1001/0") });
        QCOMPARE(EngineFixture::calls(QStringLiteral("enterZone")).size(), 0);

        registry().removeWnd(QStringLiteral("MainWidget"), true);
        registry().showCreatezoneresWnd(kManaged, QStringLiteral("Lobby"));
        dialog = qobject_cast<createzoneresWidget *>(registry().getWnd(QStringLiteral("createzoneresWidget")));
        QCOMPARE(dialog->logic()->btn_enter_zone_click(), QVariant(true));
        QVERIFY(EngineFixture::waitIdle());
        QCOMPARE(EngineFixture::calls(QStringLiteral("enterZone")),
            QStringList { QStringLiteral("(11, 1001, 0, null, 0)") });
    }
};

HALVI_DIALOG_TEST_MAIN(tst_createzoneDialogs)
#include "tst_createzoneDialogs.moc"
