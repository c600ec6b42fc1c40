#pragma once

// The world the room suites run in: a zone whose ids differ from its groups' ids and from the users' ids, so a
// field read at the wrong offset shows. The own account ("demo", 10001) manages the zone.

#include "app/AudioApplication.h"
#include "engine/include/ChannelInfo.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/ZelAudioClientApp.h"
#include "engine/sim/SimControl.h"
#include "framework/SelfWnd.h"
#include "room/roomWidget.h"
#include "support/EngineFixture.h"
#include "support/MachinePace.h"
#include "support/TestApp.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <QtTest>

#include <cstring>

namespace roomtest {

constexpr uint32_t kZone = 7;
constexpr uint64_t kLobby = 701;
constexpr uint64_t kSide = 702;
constexpr uint64_t kMe = 10001;
constexpr uint64_t kMira = 20001; // no rank
constexpr uint64_t kJonas = 20002; // group manager (4)
constexpr uint64_t kKaito = 20003; // room manager (5)
constexpr uint64_t kLena = 20004; // in the side group
inline const int kWait = halvi::test::MachinePace::paced(5000);

using halvi::test::EngineFixture;

inline QString world()
{
    return QStringLiteral(R"({
        "answerDelayMs": 0,
        "livePaceMs": 0,
        "accounts": [
            {"account": "demo", "password": "demo123", "userId": 10001, "nickname": "Demo", "sex": 1}
        ],
        "users": [
            {"userId": 20001, "nickname": "Mira", "sex": 0},
            {"userId": 20002, "nickname": "Jonas"},
            {"userId": 20003, "nickname": "Kaito"},
            {"userId": 20004, "nickname": "Lena"}
        ],
        "zones": [
            {"zoneId": 7, "serverId": 17, "name": "Seventh",
             "managers": [{"userId": 10001, "identity": 6}, {"userId": 20002, "identity": 4},
                          {"userId": 20003, "identity": 5}],
             "groups": [
                {"groupId": 701, "name": "Lobby", "default": true, "users": [20001, 20002, 20003]},
                {"groupId": 702, "name": "Side", "users": [20004]}
             ]}
        ]
    })");
}

// Enters the zone (group 0: its default group) the way the hall does: its server id from the zone record.
inline bool enterZone(uint64_t groupId = 0)
{
    ChannelInfo zone;
    std::memset(&zone, 0, sizeof zone);
    if (!clientApp()->getZoneInfo(kZone, &zone))
        return false;
    const uint32_t serverId = NoticeReader(&zone, int(sizeof zone)).value<uint32_t>(ChannelInfo::kServerIdOffset);
    return clientApp()->enterZone(serverId, kZone, groupId, nullptr, 0) && EngineFixture::waitIdle();
}

// Stands for the main window: registered, so the engine's answers reach the room view through it.
class NoticeHost : public SelfWnd
{
public:
    NoticeHost()
    {
        room.setParentWnd(this);
        room.initWebViews();
    }
    void onServerMsg(uint code, DataHead *data) override { room.onServerMsg(code, data); }

    roomWidget room { nullptr };
};

} // namespace roomtest
