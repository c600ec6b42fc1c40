/*
 * Finds a client's live-video hosts by reading the child lists of its threads under /proc and then
 * the command line of each child; children of children are not looked at.
 */
#include "ProcessTree.h"

#include <QDir>
#include <QFile>

namespace halvi::test {

QMap<qint64, QString> ProcessTree::hostsOf(qint64 pid)
{
    QMap<qint64, QString> hosts;
    if (pid <= 0)
        return hosts;
    // A child is listed by the thread that started it.
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile list(tasks.filePath(task + QStringLiteral("/children")));
        if (!list.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &id : list.readAll().split(' ')) {
            const qint64 child = id.trimmed().toLongLong();
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(child));
            // The blank that ends the list leaves an empty part, which reads as 0. A child that
            // has ended meanwhile has no command line to open.
            if (child <= 0 || !cmdline.open(QIODevice::ReadOnly))
                continue;
            // The arguments are separated and ended by NUL bytes.
            const QList<QByteArray> arguments = cmdline.readAll().split('\0');
            if (arguments.value(0).endsWith("/HalviLive"))
                hosts.insert(child, QString::fromLocal8Bit(arguments.join(' ').trimmed()));
        }
    }
    return hosts;
}

} // namespace halvi::test
