#pragma once

// The world of the room benchmarks: the demo account, a zone with one default group of `users` users (its
// managers among them), twenty empty side groups, and kOutside users in no group who can come and go.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cstdint>

namespace bench {

constexpr uint32_t kZone = 7;
constexpr uint64_t kGroup = 701;
constexpr uint64_t kFirstUser = 100000;
constexpr int kOutside = 6000; // users in no group, who come and go

inline QString bigRoomWorld(int users)
{
    QJsonArray people;
    QJsonArray inGroup;
    for (int i = 0; i < users + kOutside; ++i) {
        const qint64 id = qint64(kFirstUser) + i;
        people.append(QJsonObject { { QStringLiteral("userId"), id },
            { QStringLiteral("nickname"), QStringLiteral("User %1").arg(id) }, { QStringLiteral("sex"), i % 2 },
            { QStringLiteral("level"), (i * 7919) % 60000 } });
        if (i < users)
            inGroup.append(id);
    }
    QJsonArray managers;
    managers.append(QJsonObject { { QStringLiteral("userId"), 10001 }, { QStringLiteral("identity"), 6 } });
    for (int i = 0; i < 40; ++i)
        managers.append(QJsonObject {
            { QStringLiteral("userId"), qint64(kFirstUser) + i * 97 }, { QStringLiteral("identity"), i % 2 ? 4 : 5 } });
    const QJsonObject group { { QStringLiteral("groupId"), qint64(kGroup) }, { QStringLiteral("name"), "Crowd" },
        { QStringLiteral("default"), true }, { QStringLiteral("users"), inGroup } };
    QJsonArray groups { group };
    for (int i = 0; i < 20; ++i)
        groups.append(QJsonObject { { QStringLiteral("groupId"), qint64(kGroup) + 1 + i },
            { QStringLiteral("name"), QStringLiteral("Side %1").arg(i + 1) } });
    const QJsonObject zone { { QStringLiteral("zoneId"), qint64(kZone) }, { QStringLiteral("serverId"), 17 },
        { QStringLiteral("name"), "Big room" }, { QStringLiteral("managers"), managers },
        { QStringLiteral("groups"), groups } };
    const QJsonObject demo { { QStringLiteral("account"), "demo" }, { QStringLiteral("password"), "demo123" },
        { QStringLiteral("userId"), 10001 }, { QStringLiteral("nickname"), "Demo" }, { QStringLiteral("sex"), 1 } };
    const QJsonObject world { { QStringLiteral("answerDelayMs"), 0 }, { QStringLiteral("livePaceMs"), 0 },
        { QStringLiteral("accounts"), QJsonArray { demo } }, { QStringLiteral("users"), people },
        { QStringLiteral("zones"), QJsonArray { zone } } };
    return QString::fromUtf8(QJsonDocument(world).toJson(QJsonDocument::Compact));
}

} // namespace bench
