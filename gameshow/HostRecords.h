#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// One message of the client, as it waits in the message window's queue.
struct tagIpcCall
{
    quint32 type = 0;
    QByteArray payload;
};

// What the movie needs to connect, from the client's IPS_INIT.
struct tagConfig
{
    qint64 cookieVersion = 0;
    // At most 512 bytes.
    QByteArray cookie;
    // "host:port", ASCII.
    QByteArray gate1;
    QByteArray gate2;
};

// The user and the group the movie plays for: from the command line, the two names replaced by IPS_INIT.
struct GroupInfo
{
    quint64 userId = 0;
    quint64 secondUserId = 0;
    quint64 groupId = 0;
    quint32 zoneId = 0;
    quint32 serverId = 0;
    QString userName;
    QString groupName;
    quint32 testFlag = 0;
    quint16 videoPort = 0;
};
