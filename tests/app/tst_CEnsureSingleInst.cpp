#include "support/TestMain.h"

#include "app/CEnsureSingleInst.h"
#include "platform/CrossProcessEvent.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QtEndian>

#include <memory>

namespace {

const QString kActionUrl = QStringLiteral("url=zelaudio://action=enterroom&rid=1");

int threadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

// One client process: the helper program, started with the arguments a user would give the client.
class ClientProcess
{
public:
    explicit ClientProcess(const QStringList &arguments)
    {
        m_process.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/single_inst_helper"));
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        m_process.waitForStarted();
    }
    ~ClientProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Waits until the process wrote the line; false when it did not within the time.
    bool waitForLine(const QString &line, int timeoutMs = 10000)
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            collect();
            if (m_lines.contains(line))
                return true;
            if (deadline.hasExpired() || !m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
                break;
        }
        collect();
        return m_lines.contains(line);
    }
    // Waits for the process to end by itself and answers its exit code, -1 when it did not end.
    int waitForExit()
    {
        if (!m_process.waitForFinished(10000) || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        collect();
        return m_process.exitCode();
    }
    // The delivered messages, in order.
    QStringList messages()
    {
        collect();
        return m_lines.filter(QRegularExpression(QStringLiteral("^MSG ")));
    }
    QStringList lines()
    {
        collect();
        return m_lines;
    }
    void write(const QByteArray &text) { m_process.write(text); }
    void killHard()
    {
        m_process.kill(); // SIGKILL: the guard gets no chance to clean up
        m_process.waitForFinished();
    }

private:
    void collect()
    {
        m_pending += m_process.readAllStandardOutput();
        int end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            m_lines << QString::fromUtf8(m_pending.left(end));
            m_pending.remove(0, end + 1);
        }
    }

    QProcess m_process;
    QByteArray m_pending;
    QStringList m_lines;
};

// A later start: it must hand over and end without becoming the running client.
void startSecond(const QStringList &arguments)
{
    ClientProcess second(arguments);
    QCOMPARE(second.waitForExit(), 3);
    QCOMPARE(second.lines(), QStringList { QStringLiteral("SECOND") });
}

QByteArray blockOf(
    qint32 count, qint32 used, const QVector<quint16> &units, int size = CEnsureSingleInst::ParamBlockSize)
{
    QByteArray block(size, '\0');
    qToLittleEndian(count, block.data());
    qToLittleEndian(used, block.data() + 4);
    for (int i = 0; i < units.size() && 8 + 2 * i + 2 <= size; ++i)
        qToLittleEndian(units[i], block.data() + 8 + 2 * i);
    return block;
}

} // namespace

class tst_CEnsureSingleInst : public QObject
{
    Q_OBJECT

private slots:
    void blockRoundTrip_data();
    void blockRoundTrip();
    void readerBounds_data();
    void readerBounds();

    // First, before any process was started, so the count of threads is this suite's own.
    void deliversOnGuiThreadAndNothingAfterStop();

    void secondStartHandsArgumentsInOrder();
    void secondStartWithoutArgumentsOnlyActivates();
    void killedClientDoesNotBlockNextStart();
    void stopLeavesNoThreadAndFreesTheGuard();
};

void tst_CEnsureSingleInst::blockRoundTrip_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("used");
    QTest::addColumn<QStringList>("received");

    const QString fiveHundred(500, QLatin1Char('x'));
    const QString fills(520, QLatin1Char('y')); // 1042 bytes with its zero unit: exactly the room after the header
    QTest::newRow("no arguments") << QStringList() << 0 << 8 << QStringList();
    QTest::newRow("several arguments") << QStringList { kActionUrl, "entranceApp", QStringLiteral("名字") } << 3 << 114
                                       << QStringList { kActionUrl, "entranceApp", QStringLiteral("名字") };
    QTest::newRow("empty arguments counted, not received")
        << QStringList { "", "a", "" } << 3 << 16 << QStringList { "a" };
    QTest::newRow("surrogate pair") << QStringList { QStringLiteral("😀") } << 1 << 14
                                    << QStringList { QStringLiteral("😀") };
    QTest::newRow("exactly fills the block") << QStringList { fills } << 1 << 1050 << QStringList { fills };
    QTest::newRow("longer than the block: the rest is left out")
        << QStringList { fiveHundred, QString(20, QLatin1Char('z')), "b" } << 1 << 1010 << QStringList { fiveHundred };
    QTest::newRow("one argument longer than the block")
        << QStringList { QString(521, QLatin1Char('y')), "b" } << 0 << 8 << QStringList();
}

void tst_CEnsureSingleInst::blockRoundTrip()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, count);
    QFETCH(int, used);
    QFETCH(QStringList, received);

    const QByteArray block = CEnsureSingleInst::BuildParamBlock(arguments);
    QVERIFY(block.size() <= CEnsureSingleInst::ParamBlockSize);
    QCOMPARE(qFromLittleEndian<qint32>(block.constData()), count);
    QCOMPARE(qFromLittleEndian<qint32>(block.constData() + 4), used);
    QCOMPARE(block.size(), used);

    // The reader sees the whole shared block, whatever lies past the used bytes.
    QByteArray shared(CEnsureSingleInst::ParamBlockSize, '\x7f');
    shared.replace(0, block.size(), block);
    QCOMPARE(CEnsureSingleInst::ReadParamBlock(shared), received);
}

void tst_CEnsureSingleInst::readerBounds_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QStringList>("received");

    const QVector<quint16> ab = { 'a', 0, 'b', 0 };
    QTest::newRow("count below the texts") << blockOf(1, 1050, ab) << QStringList { "a" };
    QTest::newRow("bytes used end the walk") << blockOf(2, 12, ab) << QStringList { "a" };
    QTest::newRow("negative count") << blockOf(-1, 1050, ab) << QStringList();
    QTest::newRow("negative bytes used") << blockOf(2, -5, ab) << QStringList();
    QTest::newRow("count past the texts: zero units are empty texts")
        << blockOf(100000, 1050, ab) << QStringList { "a", "b" };

    // Nothing but text units up to the end: the text ends at the block's end, not past it.
    const QVector<quint16> unterminated(521, 'q');
    QTest::newRow("unterminated text, bytes used past the block")
        << blockOf(5, 1 << 30, unterminated) << QStringList { QString(521, QLatin1Char('q')) };
    QByteArray longer = blockOf(1, 1 << 30, unterminated, 1200);
    QTest::newRow("never reads past 1050 bytes") << longer << QStringList { QString(521, QLatin1Char('q')) };
    QTest::newRow("odd-sized short buffer") << blockOf(0x7fffffff, 1050, { 'a', 0, 'c' }, 13) << QStringList { "a" };
    QTest::newRow("shorter than the header") << QByteArray(5, '\1') << QStringList();
}

void tst_CEnsureSingleInst::readerBounds()
{
    QFETCH(QByteArray, block);
    QFETCH(QStringList, received);
    QCOMPARE(CEnsureSingleInst::ReadParamBlock(block), received);
}

void tst_CEnsureSingleInst::secondStartHandsArgumentsInOrder()
{
    ClientProcess first({});
    QVERIFY(first.waitForLine("RUNNING"));

    startSecond({ kActionUrl, "entranceApp" });
    QVERIFY(first.waitForLine("MSG 401 entranceApp"));
    // A later start with one argument closes the record: anything extra from the first hand-over shows up.
    startSecond({ "last" });
    QVERIFY(first.waitForLine("MSG 401 last"));
    QCOMPARE(first.messages(),
        (QStringList { "MSG 1c", "MSG 401 " + kActionUrl, "MSG 401 entranceApp", "MSG 1c", "MSG 401 last" }));
    QVERIFY(!first.lines().contains("WRONG-THREAD"));
}

void tst_CEnsureSingleInst::secondStartWithoutArgumentsOnlyActivates()
{
    ClientProcess first({});
    QVERIFY(first.waitForLine("RUNNING"));

    startSecond({});
    startSecond({ "marker" });
    QVERIFY(first.waitForLine("MSG 401 marker"));
    QCOMPARE(first.messages(), (QStringList { "MSG 1c", "MSG 1c", "MSG 401 marker" }));
}

void tst_CEnsureSingleInst::killedClientDoesNotBlockNextStart()
{
    {
        ClientProcess killed({});
        QVERIFY(killed.waitForLine("RUNNING"));
        killed.killHard();
    }
    ClientProcess next({});
    QVERIFY2(next.waitForLine("RUNNING"), qPrintable(next.lines().join('\n')));

    startSecond({ "after kill" });
    QVERIFY(next.waitForLine("MSG 401 after kill"));
    QCOMPARE(next.messages(), (QStringList { "MSG 1c", "MSG 401 after kill" }));
}

void tst_CEnsureSingleInst::stopLeavesNoThreadAndFreesTheGuard()
{
    {
        ClientProcess first({});
        QVERIFY(first.waitForLine("RUNNING"));
        first.write("stop\n");
        QCOMPARE(first.waitForExit(), 0);
        const QStringList stopped = first.lines().filter(QRegularExpression("^STOPPED "));
        QCOMPARE(stopped.size(), 1);
        const QStringList fields = stopped.first().split(' ');
        QCOMPARE(fields.value(1), QString("1"));
        QCOMPARE(fields.value(3), fields.value(2)); // as many threads as before the guard was created
    }
    ClientProcess next({});
    QVERIFY(next.waitForLine("RUNNING"));
}

void tst_CEnsureSingleInst::deliversOnGuiThreadAndNothingAfterStop()
{
    const int threadsBefore = threadCount();
    auto guard = std::make_unique<CEnsureSingleInst>();
    int delivered = 0;
    bool onGuiThread = true;
    QVERIFY(guard->Create(QThread::currentThread(), 0x1C, 0x401, [&](quint32 message, const QString &text) {
        onGuiThread = onGuiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        QCOMPARE(message, 0x1Cu);
        QVERIFY(text.isEmpty());
        ++delivered;
    }));
    QCOMPARE(threadCount(), threadsBefore + 1);

    // Woken the way a later process wakes it.
    CrossProcessEvent activate;
    QCOMPARE(activate.create("Secure audio platform"), CrossProcessEvent::Result::Opened);
    QVERIFY(activate.set());
    QTRY_COMPARE(delivered, 1);
    QVERIFY(onGuiThread);

    // Whatever the thread posted before Stop returned is dropped, not delivered later.
    QVERIFY(activate.set());
    QVERIFY(guard->Stop(3000));
    QCoreApplication::processEvents();
    QCOMPARE(delivered, 1);
    QCOMPARE(threadCount(), threadsBefore);
    QVERIFY(guard->Stop(3000)); // a second stop is a no-op

    // The guard was given up: another one becomes the running client.
    CEnsureSingleInst other;
    QVERIFY(other.Create(nullptr, 0x1C, 0x401, {}));
    QVERIFY(other.Stop(3000));
}

HALVI_TEST_MAIN(tst_CEnsureSingleInst)
#include "tst_CEnsureSingleInst.moc"
