/*
 * Turns the logs a sandbox's clients write into lines, messages, counts and window ids that a test
 * can check. The logs opened here are read anew on each call and nothing is kept between calls, so
 * a caller can poll a growing log. One that cannot be opened reads as empty, the same as one
 * nobody has written to yet. The host log and the app log are found through the folder of the
 * named main log, while the call log lies in the sandbox's root.
 */
#include "LogReader.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace halvi::test {

QString LogReader::callLogPath(const HalviSandbox &sandbox)
{
    return sandbox.root() + QStringLiteral("/calls.log");
}

QStringList LogReader::callLogLines() const
{
    return callLogLines(callLogPath());
}

QStringList LogReader::callLogLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Splitting yields at least one part even for an empty file, so there is a last one to remove.
    // "a\nb\nc" gives a and b; "a\nb\n" also gives a and b, as the part after the last break is
    // empty.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // A line still being written has no line break yet; it is read next time.
    lines.removeLast();
    return lines;
}

int LogReader::indexOfPrefix(const QStringList &lines, const QString &prefix, int from)
{
    // A negative start counts as 0, and a start past the end finds nothing.
    for (int i = qMax(0, from); i < lines.size(); ++i) {
        if (lines.at(i).startsWith(prefix))
            return i;
    }
    return -1;
}

QString LogReader::inOrder(const QStringList &lines, const QStringList &prefixes)
{
    int at = -1;
    for (const QString &prefix : prefixes) {
        at = indexOfPrefix(lines, prefix, at + 1);
        if (at < 0)
            return QStringLiteral("no \"%1\" after the ones before it in:\n%2")
                .arg(prefix, lines.join(QLatin1Char('\n')));
    }
    return QString();
}

int LogReader::zoneEntries(uint32_t zone) const
{
    const QString entry = QStringLiteral("ZelAudioClientApp::enterZone(");
    // The commas and blanks around the number keep zone 100 from matching 1005.
    const QString zoneArgument = QStringLiteral(", %1, ").arg(zone);
    const QStringList lines = callLogLines();
    return int(std::count_if(lines.begin(), lines.end(),
        [&](const QString &line) { return line.startsWith(entry) && line.contains(zoneArgument); }));
}

QString LogReader::hostLog(const QString &log) const
{
    QFile file(QFileInfo(m_sandbox.mainLogPath(log)).path() + QStringLiteral("/gameshow.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

namespace {

const QRegularExpression &flashWindowLine()
{
    static const QRegularExpression named(QStringLiteral("play\\.view\\.winid=(\\d+)"));
    return named;
}

} // namespace

qulonglong LogReader::newestFlashWindow(const QString &log) const
{
    qulonglong id = 0;
    auto it = flashWindowLine().globalMatch(hostLog(log));
    // Each match overwrites the one before, so the last in the file stays.
    while (it.hasNext())
        id = it.next().captured(1).toULongLong();
    return id;
}

int LogReader::flashWindowsNamed(const QString &log) const
{
    int count = 0;
    auto it = flashWindowLine().globalMatch(hostLog(log));
    // Counts the lines' matches, not distinct ids: an id named twice counts as two.
    for (; it.hasNext(); it.next())
        ++count;
    return count;
}

QStringList LogReader::logMessages(const QString &log) const
{
    return HalviSandbox::logMessages(m_sandbox.mainLogPath(log));
}

bool LogReader::logHas(const QString &log, const QString &message) const
{
    // Compares whole messages; a part of one does not match.
    return logMessages(log).contains(message);
}

bool LogReader::logHasPrefix(const QString &log, const QString &prefix) const
{
    const QStringList messages = logMessages(log);
    return std::any_of(messages.begin(), messages.end(), [&](const QString &m) { return m.startsWith(prefix); });
}

QStringList LogReader::appLogLines(const QString &log) const
{
    QFile file(QFileInfo(m_sandbox.mainLogPath(log)).absolutePath() + QStringLiteral("/app.log"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Unlike the call log's reader, this keeps a last line that is still being written, and drops
    // empty lines.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList LogReader::emptyTips() const
{
    QStringList found;
    const QDir logs(m_sandbox.root() + QStringLiteral("/logs"));
    // The name of each folder under logs serves as the log name, so clients need not be listed by
    // the caller.
    for (const QString &name : logs.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QString &message : logMessages(name)) {
            if (message.startsWith(QLatin1String("tip window without text")))
                found << name + QStringLiteral(": ") + message;
        }
    }
    return found;
}

bool LogReader::noEmptyTips() const
{
    const QStringList found = emptyTips();
    if (!found.isEmpty())
        qWarning().noquote() << "shown without text:" << found.join(QLatin1Char('\n'));
    return found.isEmpty();
}

} // namespace halvi::test
