#pragma once

#include <QByteArray>
#include <QtGlobal>

// Who is at the other end of a local socket, and whether it is one of this process's own children.
class PeerProcessCheck
{
public:
    // The process id and user id of the socket's peer as the kernel recorded them when it connected; false
    // when the descriptor is not a connected local socket.
    static bool peerCredentials(qintptr socketDescriptor, qint64 *processId, qint64 *userId);
    // The parent of a running process, read from /proc; -1 when the process is gone or its record unreadable.
    static qint64 parentProcessId(qint64 processId);
    // The parent process id in the text of a /proc/<pid>/stat record, or -1. The command name in brackets may
    // hold any character, spaces and ")" among them, so the fields are counted from its last ")".
    static qint64 parentProcessIdFromStat(const QByteArray &stat);
    // The peer is a process of this user whose parent is this process. The peer's process id, when known, is
    // written to peerProcessId.
    static bool isOwnChild(qintptr socketDescriptor, qint64 *peerProcessId = nullptr);
};
