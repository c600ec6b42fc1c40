#pragma once

// What a test or a benchmark reads of a process from /proc: one reader of the status sizes, whether it has ended,
// and the reset of the peak resident size.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace halvi::test {

// A size of a process's /proc status ("VmRSS:", "VmHWM:") in kB: this process's own for pid 0, another's (a child
// the caller started) for its pid; -1 when it cannot be read.
inline qint64 statusKb(const char *field, qint64 pid = 0)
{
    if (pid < 0)
        return -1;
    QFile status(pid == 0 ? QStringLiteral("/proc/self/status") : QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Whether a process has ended: reaped, or a zombie nobody reaped yet.
inline bool processGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    return close >= 0 && line.mid(close + 2, 1) == "Z";
}

// Starts this process's peak resident size (VmHWM) again from its resident size now; false when the system refused.
inline bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace halvi::test
