#pragma once

// Runs the stand-in host program (host_message_peer, built beside the suites) as a child of the test, sends it
// commands and waits for its report lines while the test's own event loop keeps running, so a server in the
// test process can answer it.

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QtTest>

class HostMessagePeerProcess
{
public:
    static constexpr int kWaitMs = 10000;

    HostMessagePeerProcess()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { readLines(); });
    }
    ~HostMessagePeerProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kWaitMs);
        }
    }

    static QString program() { return QCoreApplication::applicationDirPath() + QStringLiteral("/host_message_peer"); }

    // Starts the peer directly; true when it reported its connection.
    bool start(const QString &server, const QStringList &options = QStringList())
    {
        m_process.start(program(), QStringList { server } + options);
        return m_process.waitForStarted(kWaitMs) && !waitForLine("CONNECTED").isEmpty();
    }
    // Starts the peer as a child of a shell that stays its parent, so the peer is a grandchild of the test.
    bool startAsGrandchild(const QString &server)
    {
        m_process.start(QStringLiteral("/bin/sh"),
            { QStringLiteral("-c"), QStringLiteral("\"$0\" \"$@\"; exit $?"), program(), server });
        return m_process.waitForStarted(kWaitMs) && !waitForLine("CONNECTED").isEmpty();
    }

    void command(const QByteArray &line) { m_process.write(line + '\n'); }

    // The next report line that starts with the prefix, lines before it passed over; empty after the time-out.
    QByteArray waitForLine(const QByteArray &prefix, int timeoutMs = kWaitMs)
    {
        QByteArray found;
        const bool seen = QTest::qWaitFor(
            [&] {
                while (m_next < m_lines.size()) {
                    const QByteArray &line = m_lines.at(m_next++);
                    if (line.startsWith(prefix)) {
                        found = line;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return seen ? found : QByteArray();
    }
    // The next report line, whatever it says; empty after the time-out.
    QByteArray nextLine(int timeoutMs = kWaitMs) { return waitForLine(QByteArray(), timeoutMs); }

    bool waitForExit()
    {
        return QTest::qWaitFor([this] { return m_process.state() == QProcess::NotRunning; }, kWaitMs);
    }
    qint64 processId() const { return m_process.processId(); }

private:
    void readLines()
    {
        m_pending.append(m_process.readAllStandardOutput());
        int end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            m_lines.append(m_pending.left(end));
            m_pending.remove(0, end + 1);
        }
    }

    QProcess m_process;
    QByteArray m_pending;
    QList<QByteArray> m_lines;
    int m_next = 0;
};
