// The real Halvi program's log folders and crash dumps: two clients given one log folder at the same time each write
// a folder of their own, a client's folder is kept however long it runs, and a client that crashed is named, with its
// dump, in the main log of the next start.
#include "E2eSession.h"
#include "E2eWait.h"
#include "HalviSandbox.h"
#include "support/MachinePace.h"
#include "support/TestMain.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>
#include <memory>

using halvi::test::E2eSession;
using halvi::test::HalviSandbox;
using halvi::test::MachinePace;

namespace {

const QString kStartLine = QStringLiteral("**************** start log ****************************");
const QString kShown = QStringLiteral("show login wnd.");

} // namespace

class e2e_logs : public QObject
{
    Q_OBJECT

private slots:
    // Two clients started at once with one "/logdir=" (internal starts, which the single-instance guard lets by):
    // one writes the folder, the other "<folder>-2" beside it, each log holding one run alone.
    void twoClientsGivenOneFolderEachWriteTheirOwn()
    {
        E2eSession session;
        QVERIFY(session.isValid());
        HalviSandbox &box = session.sandbox();
        const QStringList arguments { QStringLiteral("-entranceApp"), QStringLiteral("-innerstart"),
            box.logDirArgument(QStringLiteral("shared")) };
        auto first = box.start(arguments);
        auto second = box.start(arguments);
        const QString own = box.mainLogPath(QStringLiteral("shared"));
        const QString beside = QFileInfo(own).absolutePath() + QStringLiteral("-2/main.log");
        E2E_WAIT(HalviSandbox::logMessages(own).contains(kShown) && HalviSandbox::logMessages(beside).contains(kShown),
            E2eSession::kStartTimeoutMs * 2);
        for (const QString &log : { own, beside }) {
            const QStringList messages = HalviSandbox::logMessages(log);
            QVERIFY2(messages.count(kStartLine) == 1 && messages.count(kShown) == 1,
                qPrintable(messages.join(QLatin1Char('\n'))));
        }
        QCOMPARE(first->state(), QProcess::Running);
        QCOMPARE(second->state(), QProcess::Running);
    }

    // Clients that have run for two days (given log folders of that time's name, the second taking "-2" beside the
    // first) keep their folders when another client starts and cleans the old ones; an old folder no one holds goes.
    void foldersOfClientsRunningForDaysAreKept()
    {
        E2eSession session;
        QVERIFY(session.isValid());
        HalviSandbox &box = session.sandbox();
        const QString root = box.appDir() + QStringLiteral("/Log");
        QVERIFY(QDir().mkpath(root));
        const QString old = root + QLatin1Char('/')
            + QDateTime::currentDateTime().addDays(-2).toString(QStringLiteral("yyyyMMddHHmmss"));
        const QStringList holding { QStringLiteral("-entranceApp"), QStringLiteral("-innerstart"),
            QStringLiteral("/logdir=") + QString::fromLatin1(old.toUtf8().toBase64()) };
        auto first = box.start(holding);
        auto second = box.start(holding);
        const QStringList held { old, old + QStringLiteral("-2") };
        E2E_WAIT(HalviSandbox::logMessages(held[0] + QStringLiteral("/main.log")).contains(kShown)
                && HalviSandbox::logMessages(held[1] + QStringLiteral("/main.log")).contains(kShown),
            E2eSession::kStartTimeoutMs * 2);
        // An old folder no running client holds, made once the two have cleaned at their own start.
        const QString unheld = root + QLatin1Char('/')
            + QDateTime::currentDateTime().addDays(-3).toString(QStringLiteral("yyyyMMddHHmmss"));
        QVERIFY(QDir().mkpath(unheld));

        auto cleaning = box.start({ QStringLiteral("-entranceApp"), QStringLiteral("-innerstart") });
        E2E_WAIT(!QFileInfo::exists(unheld), E2eSession::kStartTimeoutMs);
        for (const QString &folder : held) {
            const QStringList messages = HalviSandbox::logMessages(folder + QStringLiteral("/main.log"));
            QVERIFY2(messages.count(kStartLine) == 1 && messages.contains(kShown), qPrintable(folder));
        }
        QCOMPARE(first->state(), QProcess::Running);
        QCOMPARE(second->state(), QProcess::Running);
        QCOMPARE(cleaning->state(), QProcess::Running);
    }

    // A client that crashes leaves its dump in its log folder; the next start names it in its main log, once.
    void aCrashIsNamedAtTheNextStart()
    {
        E2eSession session;
        QVERIFY(session.isValid());
        HalviSandbox &box = session.sandbox();
        auto crashing = box.start({ QStringLiteral("-entranceApp"), box.logDirArgument(QStringLiteral("crashed")) });
        const QString crashedLog = box.mainLogPath(QStringLiteral("crashed"));
        E2E_WAIT(HalviSandbox::logMessages(crashedLog).contains(kShown), E2eSession::kStartTimeoutMs);
        const QRegularExpression announced(QStringLiteral("^a crash writes its dump to (.+)\\.$"));
        const QStringList before = HalviSandbox::logMessages(crashedLog).filter(announced);
        QCOMPARE(before.size(), 1);
        const QString dump = announced.match(before.first()).captured(1);
        QCOMPARE(QFileInfo(dump).absolutePath(), QFileInfo(crashedLog).absolutePath());

        QCOMPARE(::kill(pid_t(crashing->processId()), SIGSEGV), 0);
        QVERIFY(crashing->waitForFinished(MachinePace::paced(E2eSession::kStartTimeoutMs)));
        QCOMPARE(crashing->exitStatus(), QProcess::CrashExit);
        QVERIFY(QFile(dump).size() > 0);

        // Without "entranceApp" a start ends at once, its logs written.
        const QString told = QStringLiteral("the last run crashed; its dump is %1.").arg(dump);
        for (const QString &name : { QStringLiteral("next"), QStringLiteral("after") }) {
            auto next = box.start({ box.logDirArgument(name) });
            QVERIFY(next->waitForFinished(MachinePace::paced(E2eSession::kStartTimeoutMs)));
            const QStringList messages = HalviSandbox::logMessages(box.mainLogPath(name));
            QVERIFY2(messages.contains(kStartLine), qPrintable(messages.join(QLatin1Char('\n'))));
            QCOMPARE(messages.contains(told), name == QLatin1String("next"));
        }
    }
};

HALVI_TEST_MAIN(e2e_logs)
#include "e2e_logs.moc"
