/*
 * Tells whether the peer of a local socket is a direct child of this process. The kernel's socket
 * credentials give the peer's process and user id, and /proc gives that process's parent. A failed
 * step yields false or -1, so an unknown peer does not pass for a child.
 */
#include "PeerProcessCheck.h"

#include <QList>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A stat record is well below this; a longer one is not a record we understand.
constexpr int kMaxStatBytes = 4096;

bool isNumber(const QByteArray &text)
{
    // At most 18 digits always fit a qint64, so the conversion cannot overflow. A sign is refused
    // as well.
    if (text.isEmpty() || text.size() > 18)
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

} // namespace

bool PeerProcessCheck::peerCredentials(qintptr socketDescriptor, qint64 *processId, qint64 *userId)
{
    struct ucred credentials
    {
    };
    socklen_t length = sizeof credentials;
    // The results are written only when every test here passes; on false the caller's values stay
    // untouched.
    if (socketDescriptor < 0 || ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
        || length != sizeof credentials || credentials.pid <= 0)
        return false;
    *processId = credentials.pid;
    *userId = credentials.uid;
    return true;
}

qint64 PeerProcessCheck::parentProcessId(qint64 processId)
{
    if (processId <= 0)
        return -1;
    const QByteArray path = "/proc/" + QByteArray::number(processId) + "/stat";
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // One byte more than the limit, so that a longer record shows as 4097 bytes read instead of
    // passing as a whole one.
    QByteArray stat(kMaxStatBytes + 1, '\0');
    int total = 0;
    while (total < stat.size()) {
        const ssize_t got = ::read(fd, stat.data() + total, size_t(stat.size() - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        total += int(got);
    }
    ::close(fd);
    if (total == 0 || total > kMaxStatBytes)
        return -1;
    stat.truncate(total);
    // The record must be the one asked for: it starts with the process id.
    if (!stat.startsWith(QByteArray::number(processId) + " ("))
        return -1;
    return parentProcessIdFromStat(stat);
}

qint64 PeerProcessCheck::parentProcessIdFromStat(const QByteArray &stat)
{
    const int open = stat.indexOf('(');
    // For "42 (a) b) S 7 1" the last bracket leaves "S 7 1", so the parent is 7.
    const int close = stat.lastIndexOf(')');
    if (open < 0 || close < open)
        return -1;
    // After the name: " <state> <parent> ...".
    const QList<QByteArray> fields = stat.mid(close + 1).trimmed().split(' ');
    if (fields.size() < 2 || fields.at(0).size() != 1 || !isNumber(fields.at(1)))
        return -1;
    return fields.at(1).toLongLong();
}

bool PeerProcessCheck::isOwnChild(qintptr socketDescriptor, qint64 *peerProcessId)
{
    qint64 processId = -1;
    qint64 userId = -1;
    const bool known = peerCredentials(socketDescriptor, &processId, &userId);
    if (peerProcessId)
        *peerProcessId = known ? processId : -1;
    // The parent is looked up only for a known peer of the same user; a failed lookup gives -1,
    // which is no process id.
    return known && userId == qint64(::getuid()) && parentProcessId(processId) == qint64(::getpid());
}
