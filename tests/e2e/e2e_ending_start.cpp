// A start of the real Halvi program while the client before it is ending: the ending client has given up the
// single-instance guard, so the new start does not hand its arguments to it but becomes the running client and
// shows its window. The simulated engine holds the ending client in its release of the engine for as long as the
// test needs.
#include "E2eSession.h"
#include "E2eWait.h"
#include "XTool.h"
#include "support/TestMain.h"

#include <QFile>
#include <QProcess>

using halvi::test::E2eSession;
using halvi::test::E2eWait;
using halvi::test::XTool;

namespace {

constexpr int kWaitMs = 30000;
const QString kEndLine = QStringLiteral("******** end ****************.");
const QString kLoginShown = QStringLiteral("bRunFormPlatform=0.");

} // namespace

class e2e_ending_start : public QObject
{
    Q_OBJECT

    std::unique_ptr<E2eSession> m_session;

private slots:
    void init()
    {
        m_session = std::make_unique<E2eSession>();
        QVERIFY(m_session->isValid());
    }
    void cleanup() { m_session.reset(); }

    void startWhileTheClientEnds()
    {
        const QString hold = m_session->sandbox().root() + QStringLiteral("/hold-release");
        QFile holdFile(hold);
        QVERIFY(holdFile.open(QIODevice::WriteOnly));
        holdFile.close();
        m_session->sandbox().setEnvironmentVariable(QStringLiteral("HALVI_SIM_RELEASE_HOLD"), hold);
        auto first
            = m_session->startUntilShown({ QStringLiteral("-entranceApp") }, QStringLiteral("first"), kLoginShown);
        QVERIFY(first);

        // The user closes the login window; the client ends and stays in its release of the engine.
        QCOMPARE(XTool::xtool({ QStringLiteral("close"), XTool::pidOf(*first) }), 0);
        E2E_WAIT(m_session->logs().callLogLines().contains(QStringLiteral("release held")), kWaitMs);
        QCOMPARE(first->state(), QProcess::Running);

        m_session->sandbox().setEnvironmentVariable(QStringLiteral("HALVI_SIM_RELEASE_HOLD"), QString());
        auto second
            = m_session->startUntilShown({ QStringLiteral("-entranceApp") }, QStringLiteral("second"), kLoginShown);
        QVERIFY2(second, qPrintable(m_session->logs().logMessages(QStringLiteral("second")).join(QLatin1Char('\n'))));
        QVERIFY(!m_session->logs()
                     .logMessages(QStringLiteral("second"))
                     .contains(QStringLiteral("bRelogin=0, bNeverStartApp=1.")));
        QVERIFY(m_session->shots().saveScreen(QStringLiteral("e2e_ending_start.png")));

        // The first client ends as it would have; the second goes on.
        QVERIFY(QFile::remove(hold));
        QVERIFY2(first->waitForFinished(kWaitMs), "the ending client did not end");
        QCOMPARE(first->exitCode(), 0);
        const QStringList firstLog = m_session->logs().logMessages(QStringLiteral("first"));
        QCOMPARE(firstLog.value(firstLog.size() - 1), kEndLine);
        QCOMPARE(second->state(), QProcess::Running);
    }
};

HALVI_TEST_MAIN(e2e_ending_start)
#include "e2e_ending_start.moc"
