#include "dialogs/createzoneLogic.h"

#include "dialogs/DialogSupport.h"
#include "engine/include/GateResultCodes.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/UserRecord.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/CZoneRecord.h"
#include "framework/GetString.h"
#include "framework/OwnUser.h"
#include "framework/gateResultText.h"

#include <QSet>

#include <cstring>
#include <string>

createzoneLogic::createzoneLogic(int count, uint32_t offeredZoneId, QObject *parent)
    : basic_logic(parent)
    , m_count(count)
    , m_offeredZoneId(offeredZoneId)
{
    dialogs::showWaitOnPage(m_wait, *this);
}

QString createzoneLogic::defaultRoomName()
{
    ZelAudioClientApp *engine = clientApp();
    const UserRecord me = OwnUser::read(engine);
    const QString nickname
        = NoticeReader(&me, int(sizeof me)).text16(UserRecord::kNicknameOffset, UserRecord::kNicknameUnits);
    QSet<QString> taken;
    const uint32_t own = engine ? engine->getMyZoneCount() : 0;
    for (uint32_t i = 0; i < own; ++i) {
        CZoneRecord zone;
        engine->getMyZoneByIndex(i, zone.record());
        taken.insert(zone.name());
    }
    const QString base = nickname + GetString(QStringLiteral("IDS_DE_ROOM"));
    for (int n = 1; n < kMaxNameNumber; ++n) {
        const QString candidate = base + QString::number(n);
        if (!taken.contains(candidate))
            return candidate;
    }
    return base + QString::number(kMaxNameNumber);
}

QVariant createzoneLogic::get_zone_id()
{
    return m_offeredZoneId;
}

QVariant createzoneLogic::get_zone_num()
{
    return m_count;
}

QVariant createzoneLogic::btn_create_zone_click()
{
    const QString window = QStringLiteral("createzoneWidget");
    // A press while the last request's answer is awaited asks for no second room.
    if (!m_wait.begin())
        return false;
    const std::u16string name = defaultRoomName().toStdU16String();
    ZelAudioClientApp *engine = clientApp();
    const bool sent = engine && engine->createZone(name.c_str(), 0, u"", u"", m_offeredZoneId);
    m_wait.sent(sent, m_offeredZoneId);
    m_wait.end([window, sent](int32_t result) {
        // A request that was not taken changed nothing: the dialog stays, and a box over it says so.
        if (!sent) {
            dialogs::finishSave(window, result, true);
            return;
        }
        // Once the engine answered, or may still make the room, the room id and the count the dialog offers are
        // used up: the dialog goes. The hall tells what became of the request, the new room or the refusal, also
        // when the answer comes after the time-out; the time-out itself is told over the main window.
        dialogs::closeRegisteredWnd(window);
        if (result == TIME_OUT)
            dialogs::showFailureBox(nullptr, gateResultText(result));
    });
    return sent;
}

void createzoneLogic::onCreateAnswer(uint32_t zoneId, int32_t result)
{
    // A refusal names no room: it answers the request sent first.
    m_wait.answer(result, result != 0 ? EngineAnswerWait::kNoKey : zoneId);
}
