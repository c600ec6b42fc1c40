/*
 * Checks what subscribeAnchor() leaves in the simulated engine's call log while the engines are
 * unloaded, loaded, and released again. The cases share one control object, fetched in
 * initTestCase(): they clear its log, call a videotick_logic and compare the entries that
 * subscriptionCalls() picks out. Order matters, as the first case needs the engines unloaded,
 * while the data-driven one loads them and leaves them so until cleanupTestCase().
 */
#include "support/AppTestMain.h"
#include "support/TestApp.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "engine/sim/SimControl.h"
#include "live/videotick_logic.h"

#include <QTemporaryDir>

using halvi::test::app;

namespace {

QStringList subscriptionCalls(ISimControl *control)
{
    // The filter matches part of an entry, so subscribe and unsubscribe calls both stay, in log
    // order.
    return control->callLog().filter(QStringLiteral("ZelAudioApp::msgsrv"));
}

} // namespace

class tst_videotick_logic : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_appDir.isValid());
        CLogManager::SetApplicationDir(m_appDir.path());
        QVERIFY(CLogManager::Init(QString()));
        m_control = loadSimControl();
        QVERIFY(m_control);
    }

    void cleanupTestCase()
    {
        app().getAppLogic()->releaseDll();
        CLogManager::SetApplicationDir(QString());
    }

    // Before the engines are loaded, and after they are released, following does nothing.
    void nothingWithoutTheSecondEngine()
    {
        m_control->clearCallLog();
        videotick_logic ticker;
        ticker.subscribeAnchor(20001, true);
        ticker.subscribeAnchor(20001, false);
        QVERIFY(subscriptionCalls(m_control).isEmpty());

        QVERIFY(app().getAppLogic()->loadDll());
        app().getAppLogic()->releaseDll();
        m_control->clearCallLog();
        // This ticker was made before the load and has outlived the release.
        ticker.subscribeAnchor(20001, true);
        QVERIFY(subscriptionCalls(m_control).isEmpty());
    }

    void followsAndStopsFollowing_data()
    {
        QTest::addColumn<quint64>("anchor");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("follow") << quint64(20001) << true
                                << QStringList { QStringLiteral("ZelAudioApp::msgsrvSubscribe(20001)") };
        QTest::newRow("stop following") << quint64(20002) << false
                                        << QStringList { QStringLiteral("ZelAudioApp::msgsrvUnsubscribe(20002)") };
        // Cut to its low 32 bits, this id would be logged as 878082192.
        QTest::newRow("64-bit id") << quint64(0x1234567890ull) << true
                                   << QStringList { QStringLiteral("ZelAudioApp::msgsrvSubscribe(78187493520)") };
        // The engines are loaded here, so it is the zero id alone that stops the call.
        QTest::newRow("no anchor") << quint64(0) << true << QStringList();
        QTest::newRow("no anchor, stop") << quint64(0) << false << QStringList();
    }
    void followsAndStopsFollowing()
    {
        QFETCH(quint64, anchor);
        QFETCH(bool, on);
        QFETCH(QStringList, calls);
        // Only the first row to run loads the engines; later rows find them loaded.
        if (!app().getAppLogic()->getAudioApp())
            QVERIFY(app().getAppLogic()->loadDll());
        m_control->clearCallLog();
        videotick_logic ticker;
        ticker.subscribeAnchor(anchor, on);
        QCOMPARE(subscriptionCalls(m_control), calls);
    }

private:
    QTemporaryDir m_appDir;
    ISimControl *m_control = nullptr;
};

HALVI_APP_TEST_MAIN(tst_videotick_logic)
#include "tst_videotick_logic.moc"
