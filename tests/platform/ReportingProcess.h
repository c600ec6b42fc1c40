#pragma once

// A helper program run as a child of a test: the test writes it commands, one a line, and waits for its report
// lines (written with reportLine) while the test's own event loop keeps running, so servers and windows in the
// test process can answer it.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QtTest>

class ReportingProcess
{
public:
    static constexpr int kWaitMs = 10000;

    ReportingProcess()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { readLines(); });
    }
    ~ReportingProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kWaitMs);
        }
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
    // Whether a line with the prefix came at any time, before or after the lines already passed over.
    bool waitForAnyLine(const QByteArray &prefix, int timeoutMs = kWaitMs)
    {
        return QTest::qWaitFor(
            [&] {
                for (const QByteArray &line : m_lines) {
                    if (line.startsWith(prefix))
                        return true;
                }
                return false;
            },
            timeoutMs);
    }

    bool waitForExit()
    {
        return QTest::qWaitFor([this] { return m_process.state() == QProcess::NotRunning; }, kWaitMs);
    }
    qint64 processId() const { return m_process.processId(); }
    QProcess &process() { return m_process; }

protected:
    QProcess m_process;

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

    QByteArray m_pending;
    QList<QByteArray> m_lines;
    int m_next = 0;
};
