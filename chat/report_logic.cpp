#include "chat/report_logic.h"

#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"

report_logic::report_logic(
    uint64_t userId, int index, uint32_t zoneId, uint64_t groupId, const QString &picture, QObject *parent)
    : basic_logic(parent)
    , m_userId(userId)
    , m_index(index)
    , m_zoneId(zoneId)
    , m_groupId(groupId)
    , m_picture(picture)
{ }

bool report_logic::send(int type, const QString &description) const
{
    ZelAudioClientApp *engine = clientApp();
    if (!engine || m_index < 0)
        return false;
    return engine->sendReport(m_userId, uint32_t(m_index), type, m_zoneId, m_groupId, description.toStdString(),
        m_picture.toStdU16String().c_str());
}
