// The real Halvi program entering a lively room: started internally with the demo user's sign-on file and an
// action link to the lobby, it lists the group's users in its tree (one main-log line each), drops the ones
// the live room lets leave once their batch has run, and goes back to the hall when the user leaves.
#include "E2eSession.h"
#include "E2eWait.h"
#include "Journeys.h"
#include "LogReader.h"
#include "ScreenShots.h"
#include "XTool.h"
#include "support/TestMain.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

using halvi::test::E2eSession;
using halvi::test::HalviSandbox;
using halvi::test::Journeys;
using halvi::test::LogReader;
using halvi::test::ScreenShots;
using halvi::test::XTool;

namespace {

const int kTimeoutMs = 60000;

} // namespace

class e2e_room_tree : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<E2eSession> m_session;
    HalviSandbox *m_sandbox = nullptr;

    QStringList messages() const { return m_session->logs().logMessages(QStringLiteral("tree")); }
    QStringList withPrefix(const QString &prefix) const
    {
        return messages().filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(prefix)));
    }

    // The screen once the client's window stands still, or the last picture if it never does (a live room
    // keeps changing), saved as the file.
    static void saveStill(const QProcess &client, const QString &file)
    {
        (void)ScreenShots::waitForStillWindow(XTool::pidOf(client), file);
        QVERIFY(QFileInfo::exists(file));
    }

private slots:
    void init()
    {
        m_session = std::make_unique<E2eSession>();
        QVERIFY(m_session->isValid());
        m_sandbox = &m_session->sandbox();
        // A fast live room.
        QVERIFY(
            m_session->useWorld({ { QStringLiteral("livePaceMs"), 150 }, { QStringLiteral("answerDelayMs"), 20 } }));
    }

    void cleanup()
    {
        m_sandbox = nullptr;
        m_session.reset();
    }

    void enterWatchAndLeave()
    {
        const QString signOn = m_session->signOnArgument();
        QVERIFY(!signOn.isEmpty());
        const QString link = QStringLiteral("url=zelaudio://action=EnterZone?zoneid=1001;groupid=1001;");
        auto client = m_sandbox->start(
            { QStringLiteral("-innerstart"), signOn, link, m_sandbox->logDirArgument(QStringLiteral("tree")) });
        QVERIFY(client->waitForStarted());

        // The lobby's users and the own one come into the tree, one line each (the live room may already have
        // changed who is there).
        E2E_WAIT(withPrefix(QStringLiteral("addgroupusr : uid-")).size() >= 4, kTimeoutMs);
        QVERIFY(!withPrefix(QStringLiteral("addgroupusr : uid-10001,")).isEmpty());
        E2E_WAIT_COMPARE(XTool::xtool({ QStringLiteral("shown"), QString::number(client->processId()) }), 0, 10000);
        saveStill(*client, QStringLiteral(HALVI_BUILD_DIR "/e2e_room_tree.png"));

        // A user the live room lets leave goes from the tree once the leave batch has run.
        E2E_WAIT(!withPrefix(QStringLiteral("deletegroupuser : uid-")).isEmpty(), kTimeoutMs);
        const QString gone = withPrefix(QStringLiteral("deletegroupuser : uid-")).first().mid(22);
        QVERIFY(!gone.isEmpty());
        QVERIFY(!withPrefix(QStringLiteral("addgroupusr : uid-") + gone + QLatin1Char(',')).isEmpty());

        // Leaving through the head bar's button: the engine leaves the zone and the hall comes back.
        QCOMPARE(Journeys::clickLeaveRoom(XTool::pidOf(*client)), 0);
        E2E_WAIT(!withPrefix(QStringLiteral("roomWidget::on_exit2hall, zone=1001.")).isEmpty(), kTimeoutMs);
        E2E_WAIT(LogReader::indexOfPrefix(
                     m_session->logs().callLogLines(), QStringLiteral("ZelAudioClientApp::exitZone(1001)"))
                >= 0,
            10000);
        saveStill(*client, QStringLiteral(HALVI_BUILD_DIR "/e2e_room_tree_hall.png"));
        QCOMPARE(client->state(), QProcess::Running);
        client->kill();
        QVERIFY(client->waitForFinished());
    }
};

HALVI_TEST_MAIN(e2e_room_tree)
#include "e2e_room_tree.moc"
