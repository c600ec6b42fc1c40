// The room logic on the simulated engine: the own user id, the manager rank read from the room's user
// records, and the channel states it reads from the engine, applies and tells the bottom bar page.
#include "support/AppTestMain.h"

#include "RoomTestWorld.h"

#include "room/roomLogic.h"
#include "support/PageHarness.h"

#include <QtTest>

using namespace roomtest;

namespace {

// The page's calls as "a,b" texts, oldest first.
QStringList callTexts(const QVariantList &calls)
{
    QStringList texts;
    for (const QVariant &call : calls) {
        QStringList args;
        for (const QVariant &arg : call.toList())
            args.append(QString::number(arg.toInt()));
        texts.append(args.join(QLatin1Char(',')));
    }
    return texts;
}

// The bottom bar page, recording what the room logic tells it.
bool openBottomPage(halvi::test::PageHarness &page)
{
    return page.load(QStringLiteral("floatBar")) && page.record(QStringLiteral("volumeNewState"))
        && page.record(QStringLiteral("resetStatus"));
}

// The logged engine calls of these operations, in call order.
QStringList engineCalls(ISimControl *engine, const QStringList &operations)
{
    QStringList found;
    for (const QString &line : engine->callLog()) {
        for (const QString &operation : operations) {
            if (line.startsWith(QStringLiteral("ZelAudioClientApp::") + operation + QLatin1Char('(')))
                found.append(line.mid(int(qstrlen("ZelAudioClientApp::"))));
        }
    }
    return found;
}

} // namespace

class tst_roomLogic : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_engine = EngineFixture::loadWorld(world());
        QVERIFY(m_engine);
    }

    void cleanup() { QVERIFY(EngineFixture::waitIdle()); }

    void myUserIdComesFromTheOwnRecord()
    {
        roomLogic logic;
        QCOMPARE(logic.getMyUserId(), uint64_t(0));
        QVERIFY(EngineFixture::signIn());
        QCOMPARE(logic.getMyUserId(), kMe);
    }

    void isManager_data()
    {
        QTest::addColumn<qulonglong>("user");
        QTest::addColumn<bool>("inRoom");
        QTest::addColumn<bool>("expected");

        QTest::newRow("me") << qulonglong(0) << true << true;
        QTest::newRow("me by id") << qulonglong(kMe) << true << true;
        QTest::newRow("no rank") << qulonglong(kMira) << true << false;
        QTest::newRow("group manager") << qulonglong(kJonas) << true << false;
        QTest::newRow("room manager") << qulonglong(kKaito) << true << true;
        QTest::newRow("in another group") << qulonglong(kLena) << true << false;
        QTest::newRow("unknown user") << qulonglong(99999) << true << false;
        QTest::newRow("me outside a room") << qulonglong(0) << false << false;
    }

    void isManager()
    {
        QFETCH(qulonglong, user);
        QFETCH(bool, inRoom);
        QFETCH(bool, expected);

        QVERIFY(EngineFixture::signIn());
        if (inRoom)
            QVERIFY(enterZone());
        roomLogic logic;
        QCOMPARE(logic.isManager(user), expected);
    }

    void refreshVolumeState_data()
    {
        QTest::addColumn<int>("speaker");
        QTest::addColumn<int>("mic");
        QTest::addColumn<int>("music");
        QTest::addColumn<bool>("withPage");
        QTest::addColumn<QStringList>("pageCalls");
        QTest::addColumn<QStringList>("deviceCalls");

        QTest::newRow("all audible") << 60 << 40 << 30 << true << QStringList { "0,1", "1,1", "2,1" }
                                     << QStringList { "setDeviceOn(0, true)", "setDeviceOn(1, true)" };
        QTest::newRow("speaker and music silent") << 0 << 40 << 0 << true << QStringList { "0,0", "1,1", "2,0" }
                                                  << QStringList { "setDeviceOn(0, false)", "setDeviceOn(1, true)" };
        QTest::newRow("microphone silent, no page") << 60 << 0 << 30 << false << QStringList()
                                                    << QStringList { "setDeviceOn(0, true)", "setDeviceOn(1, false)" };
    }

    void refreshVolumeState()
    {
        QFETCH(int, speaker);
        QFETCH(int, mic);
        QFETCH(int, music);
        QFETCH(bool, withPage);
        QFETCH(QStringList, pageCalls);
        QFETCH(QStringList, deviceCalls);

        QVERIFY(EngineFixture::signIn());
        // The logic starts with both channels on, whatever the volumes were.
        client()->setVolume(0, 50);
        client()->setVolume(1, 50);
        roomLogic logic;
        client()->setVolume(0, speaker);
        client()->setVolume(1, mic);
        client()->setMusicVolume(music);
        halvi::test::PageHarness page;
        if (withPage) {
            QVERIFY(openBottomPage(page));
            logic.setBottomView(page.view());
        }
        m_engine->clearCallLog();

        logic.refreshVolumeState();
        QCOMPARE(engineCalls(m_engine, { QStringLiteral("setDeviceOn") }), deviceCalls);
        QCOMPARE(logic.speakerOn(), speaker != 0);
        QCOMPARE(logic.micOn(), mic != 0);
        if (withPage)
            QCOMPARE(callTexts(page.calls(QStringLiteral("volumeNewState"))), pageCalls);
    }

    // A silent device counts as switched off from the start, and resetStatus applies the kept states again.
    void resetStatusReappliesVolumesAndKeptStates()
    {
        QVERIFY(EngineFixture::signIn());
        client()->setVolume(0, 0);
        client()->setVolume(1, 40);
        roomLogic logic;
        halvi::test::PageHarness page;
        QVERIFY(openBottomPage(page));
        logic.setBottomView(page.view());
        m_engine->clearCallLog();

        logic.resetStatus();
        QCOMPARE(engineCalls(m_engine, { QStringLiteral("setVolume"), QStringLiteral("setDeviceOn") }),
            (QStringList { "setVolume(1, 40)", "setVolume(0, 0)", "setDeviceOn(1, true)", "setDeviceOn(0, false)" }));
        QCOMPARE(page.calls(QStringLiteral("resetStatus")).size(), 1);
    }

    // The room logic is the chat view's page object, but its scripts belong to the bottom bar: the chat page
    // never runs them, even one that has a function of the same name.
    void scriptsGoToTheBottomBarOnly()
    {
        QVERIFY(EngineFixture::signIn());
        roomLogic logic;
        halvi::test::PageHarness chat;
        QVERIFY(chat.load(QStringLiteral("chat")));
        QVERIFY(chat.eval(QStringLiteral("window.resetStatus = function () {}; true")).toBool());
        QVERIFY(chat.record(QStringLiteral("resetStatus")));
        logic.view = chat.view();
        QVERIFY(!logic.evalBottomJs(QStringLiteral("1 + 1")).isValid());

        halvi::test::PageHarness bottom;
        QVERIFY(openBottomPage(bottom));
        logic.setBottomView(bottom.view());
        logic.resetStatus();
        QCOMPARE(bottom.calls(QStringLiteral("resetStatus")).size(), 1);
        QCOMPARE(chat.calls(QStringLiteral("resetStatus")).size(), 0);
    }

private:
    ISimControl *m_engine = nullptr;
};

HALVI_APP_TEST_MAIN(tst_roomLogic)
#include "tst_roomLogic.moc"
