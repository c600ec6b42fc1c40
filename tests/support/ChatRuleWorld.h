#pragma once

#include "support/EngineFixture.h"

#include "app/AudioApplication.h"
#include "engine/include/ChannelInfo.h"
#include "engine/include/NoticeCodes.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/ZelAudioClientApp.h"
#include "engine/sim/SimControl.h"
#include "framework/SelfWnd.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstring>

namespace halvi::test {

// A small world for the chat rules: the demo account (10001, "Demo") with an identity in zone 7, whose one
// group 701 has the chat rules of a test row and may be of an app mode.
struct ChatRuleWorld
{
    static constexpr uint32_t kZone = 7;
    static constexpr uint64_t kGroup = 701;

    static QString json(uint identity, const QList<uint> &rules, bool barred, int appMode = 1)
    {
        QStringList ruleTexts;
        for (uint rule : rules)
            ruleTexts.append(QString::number(rule));
        return QStringLiteral(R"({"answerDelayMs": 0, "livePaceMs": 0,
        "accounts": [{"account": "demo", "password": "demo123", "userId": 10001, "nickname": "Demo"}],
        "users": [{"userId": 20001, "nickname": "Mira"}],
        "zones": [{"zoneId": 7, "serverId": 17, "name": "Seventh", %1
            "managers": [{"userId": 10001, "identity": %2}],
            "groups": [{"groupId": 701, "name": "Lobby", "default": true, "appMode": %4, "users": [20001],
                        "chatRules": [%3]}]}]})")
            .arg(barred ? QStringLiteral("\"textBarred\": [10001],") : QString())
            .arg(identity)
            .arg(ruleTexts.join(QLatin1Char(',')))
            .arg(appMode);
    }

    // Signs in to the world and enters its group; the call log starts empty. False when that failed.
    static bool enter(uint identity, const QList<uint> &rules = {}, bool barred = false, int appMode = 1)
    {
        if (!EngineFixture::loadWorld(json(identity, rules, barred, appMode)) || !EngineFixture::signIn())
            return false;
        ZelAudioClientApp *engine = AudioApplication::instance()->getClientApp();
        ChannelInfo zone;
        std::memset(&zone, 0, sizeof zone);
        if (!engine->getZoneInfo(kZone, &zone))
            return false;
        const uint32_t server = NoticeReader(&zone, int(sizeof zone)).value<uint32_t>(ChannelInfo::kServerIdOffset);
        if (!engine->enterZone(server, kZone, kGroup, nullptr, 0) || !EngineFixture::waitIdle())
            return false;
        EngineFixture::engine()->clearCallLog();
        return true;
    }
};

// Stands for a window of the client: it keeps the chat records and room broadcasts the engine hands back.
class ChatRecorder : public SelfWnd
{
public:
    void onServerMsg(uint code, DataHead *data) override
    {
        const NoticeReader notice(data);
        if (code == C_CHAT_MSG_NOTIFY)
            records.append(QByteArray(reinterpret_cast<const char *>(notice.data()), notice.length()));
        if (code == C_BROADCAST_CTRL_NOTIFY)
            broadcasts.append(notice.bytes(64, int(notice.value<uint32_t>(60))));
    }
    QList<QByteArray> records;
    QList<QByteArray> broadcasts;
};

} // namespace halvi::test
