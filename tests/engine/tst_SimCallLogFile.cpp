// The engine's call log as a file: a client run as its own process has no test control, so a test names a
// file in HALVI_SIM_CALL_LOG and reads the calls from there.
#include "support/MachinePace.h"
#include "support/TestMain.h"

#include "engine/include/NoticeCodes.h"
#include "engine/sim/SimCallLog.h"
#include "tests/engine/SimEngineFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

using namespace simtest;

namespace {

const int kWait = halvi::test::MachinePace::paced(5000);

QStringList fileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return { QStringLiteral("<cannot open %1>").arg(path) };
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Every line ends with its line break: the last piece is the empty rest after it.
    if (lines.last().isEmpty())
        lines.removeLast();
    else
        lines.append(QStringLiteral("<unfinished line>"));
    return lines;
}

} // namespace

class tst_SimCallLogFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_path;
    Engine m_engine;
    Recorder m_recorder;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("calls.log"));
        // What is there already stays: the file is appended to.
        QFile earlier(m_path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier run\n");
        earlier.close();
        // Read once, when the engine comes up: set before the library is loaded.
        QVERIFY(qputenv(zelsim::SimCallLog::kFileVariable, QFile::encodeName(m_path)));
        QVERIFY2(m_engine.load(), "the engine libraries and their exports are in the application directory");
        QString error;
        QVERIFY2(m_engine.control->loadWorld(testWorld(), &error), qPrintable(error));
        m_engine.control->setAnswerDelay(0);
    }

    void cleanupTestCase()
    {
        if (m_engine.releaseClient) {
            m_engine.releaseFilter();
            m_engine.releaseClient();
            m_engine.destroyAudioApp();
        }
    }

    // Each call is in the file as soon as it is made, as the same line the test control shows, one line per
    // call even when a text holds line breaks; passwords are masked there as well.
    void fileHoldsTheLogLines()
    {
        ZelAudioClientApp *client = m_engine.getClient();
        client->setEventFilter(&m_recorder);
        client->setServerAddress(zeroed<ServerAddressBlock>());
        client->start();
        StartParam param = zeroed<StartParam>();
        const char host[32] = "login.example";
        client->initApp(int32_t(std::strlen(host)), host, u"/tmp/log/", &recordEngineLog, 2010120, &param, 0, 1);
        const std::u16string account = u"demo";
        QCOMPARE(client->login(0, int32_t(account.size()), account.c_str(), 7, "demo123", 0, 0), 0);
        QVERIFY(m_engine.control->waitIdle(kWait));

        char16_t text[kFilterTextUnits] = u"two\nlines\r\nhere";
        m_engine.getFilter()->filterText(text);

        // The club's password goes along with the entry.
        ChannelInfo zone = zeroed<ChannelInfo>();
        QVERIFY(client->getZoneInfo(3, &zone));
        const uint32_t serverId = NoticeReader(&zone, sizeof zone).value<uint32_t>(272);
        QVERIFY(client->enterZone(serverId, 3, 0, u"secret", 0));
        QVERIFY(m_engine.control->waitIdle(kWait));
        QVERIFY(m_recorder.codes().contains(C_CUR_GROUP_USER_NOTIFY));

        const QStringList log = m_engine.control->callLog();
        QVERIFY(log.size() > 5);
        // The file holds the calls and, between them, the notices as the engine handed them over and when the
        // engine's own world was read.
        const QStringList written = fileLines(m_path);
        QStringList calls = written;
        calls.erase(std::remove_if(calls.begin(), calls.end(),
                        [](const QString &line) {
                            return line.startsWith(QLatin1String("notice "))
                                || line.startsWith(QLatin1String("world read: "));
                        }),
            calls.end());
        QCOMPARE(calls, QStringList { QStringLiteral("an earlier run") } + log);
        const QStringList notices = written.filter(QRegularExpression(QStringLiteral("^notice ")));
        QCOMPARE(notices.mid(notices.size() - 5),
            (QStringList { QStringLiteral("notice 1002 result 0"), QStringLiteral("notice 1004 result 0"),
                QStringLiteral("notice 2005 result 0"), QStringLiteral("notice 2007 result 0"),
                QStringLiteral("notice 2006 result 0") }));
        // A notice comes after the call that asked for it.
        QVERIFY(written.indexOf(QStringLiteral("notice 1002 result 0"))
            > written.indexOf(QRegularExpression(QStringLiteral("^ZelAudioClientApp::enterZone\\("))));
        QVERIFY(log.contains(QStringLiteral(R"(VoRstrctObj::filterText("two\nlines\r\nhere"))")));
        QVERIFY(log.contains(QStringLiteral(R"(ZelAudioClientApp::login(0, 4, "demo", 7, ***, 0, 0))")));

        QFile raw(m_path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        QVERIFY(!bytes.contains("demo123"));
        QVERIFY(!bytes.contains("secret"));

        // Clearing the log in the process does not take the lines back from the file.
        m_engine.control->clearCallLog();
        client->getLoginTime();
        QCOMPARE(m_engine.control->callLog(), QStringList { QStringLiteral("ZelAudioClientApp::getLoginTime()") });
        const QStringList after = fileLines(m_path);
        QCOMPARE(after.size(), written.size() + 1);
        QCOMPARE(after.last(), QStringLiteral("ZelAudioClientApp::getLoginTime()"));
        client->setEventFilter(nullptr);
    }

    void argumentTextsAreWrittenByTheLogRule_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("tab") << QByteArray("a\tb") << QStringLiteral("a\\tb");
        QTest::newRow("NUL") << QByteArray("a\0b", 3) << QStringLiteral("a\\x00b");
        QTest::newRow("escape") << QByteArray("a\x1b[2Jb") << QStringLiteral("a\\x1B[2Jb");
        QTest::newRow("line separator") << QString::fromUtf8("a\u2028b").toUtf8() << QStringLiteral("a\\u2028b");
        QTest::newRow("right-to-left override")
            << QString::fromUtf8("a\u202Eb").toUtf8() << QStringLiteral("a\\u202Eb");
        QTest::newRow("isolate") << QString::fromUtf8("\u2067a\u2069").toUtf8() << QStringLiteral("\\u2067a\\u2069");
        QTest::newRow("line breaks, one at the end")
            << QByteArray("two\nlines\r\n") << QStringLiteral("two\\nlines\\r\\n");
        QTest::newRow("quotes and backslash")
            << QByteArray("say \"hi\" \\o/") << QStringLiteral("say \\\"hi\\\" \\\\o/");
        QTest::newRow("not ASCII") << QString::fromUtf8("直播 Zo\u00eb").toUtf8() << QString::fromUtf8("直播 Zo\u00eb");
    }

    // A text the client passes is shown in its call's line by the rule of every log line: the line stays one line
    // that shows in the order it was written, and what the text held reads back.
    void argumentTextsAreWrittenByTheLogRule()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, shown);
        m_engine.control->clearCallLog();
        m_engine.getClient()->punishUser(0, 0, 0, 0, 0, 0, int32_t(text.size()), text.constData());
        const QString line
            = QStringLiteral("ZelAudioClientApp::punishUser(0, 0, 0, 0, 0, 0, %1, \"%2\")").arg(text.size()).arg(shown);
        QCOMPARE(m_engine.control->callLog(), QStringList { line });
        QCOMPARE(fileLines(m_path).last(), line);
    }
};

HALVI_TEST_MAIN(tst_SimCallLogFile)
#include "tst_SimCallLogFile.moc"
