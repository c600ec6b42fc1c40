/*
 * Feeds the title page of a live-video room by running short scripts in it, and answers the page's
 * queries from the room view and the engine. setViews supplies the page and the room; loadFinished
 * then sends the group name and starts the timer that keeps the delay current. Renaming goes the
 * other way, from the page to the engine, and does not itself update the name on the page.
 */
#include "live/gameVideoHeadLogic.h"

#include "app/AudioApplication.h"
#include "engine/include/ByteWriter.h"
#include "engine/include/NoticeLayouts.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/AppClock.h"
#include "framework/cusWebCtrl.h"
#include "live/IVideoTitleHost.h"
#include "zelui/TextEscapes.h"

#include <QTimerEvent>

#include <array>

namespace {

// The title refreshes the delay only for a live-video group.
constexpr uint kLiveAppMode = 2;

} // namespace

gameVideoHeadLogic::gameVideoHeadLogic(QObject *parent)
    : basic_logic(parent)
{ }

void gameVideoHeadLogic::callPage(const QString &script)
{
    if (view)
        view->EnvalueJs(script);
}

void gameVideoHeadLogic::reset_network_delay()
{
    callPage(QStringLiteral("refresh_network_delay(0)"));
}

void gameVideoHeadLogic::refresh_network_delay()
{
    callPage(QStringLiteral("refresh_network_delay(%1)").arg(networkDelay()));
}

void gameVideoHeadLogic::refresh_group_name(const QString &name)
{
    // Base64 keeps quotes and line breaks of a name out of the script text.
    callPage(QStringLiteral("refresh_group_name(\"%1\")").arg(jsString(AudioApplication::base64Encode(name))));
}

void gameVideoHeadLogic::refresh_online_fens(uint count)
{
    callPage(QStringLiteral("refresh_online_fens(\"%1\")").arg(count));
}

void gameVideoHeadLogic::clear()
{
    callPage(QStringLiteral("clear()"));
}

// A view of another type becomes null, and callPage then does nothing. The room is kept as a plain
// pointer and not owned, so it must outlive this object or be replaced by another call.
void gameVideoHeadLogic::setViews(QWidget *titleView, IVideoTitleHost *room)
{
    view = qobject_cast<cusWebCtrl *>(titleView);
    m_room = room;
}

void gameVideoHeadLogic::loadFinished(bool ok)
{
    // A page can load more than once; the timer is started only the first time. The name is sent
    // after clear(), so the clearing cannot remove it.
    Q_UNUSED(ok)
    if (m_timerId == 0)
        m_timerId = startTimer(AppClock::interval(kRefreshMs), Qt::CoarseTimer);
    clear();
    if (m_room)
        refresh_group_name(m_room->titleGroupName());
}

QString gameVideoHeadLogic::groupName()
{
    return m_room ? m_room->titleGroupName() : QString();
}

uint gameVideoHeadLogic::groupOnlineFens()
{
    return m_room ? m_room->titleOnlineCount() : 0;
}

uint gameVideoHeadLogic::networkDelay()
{
    ZelAudioClientApp *engine = clientApp();
    return engine ? engine->getNetworkDelay() : 0;
}

bool gameVideoHeadLogic::canRename()
{
    return m_room && m_room->titleMayRename();
}

void gameVideoHeadLogic::setGroupName(QString groupname)
{
    if (!m_room)
        return;
    const uint64_t groupId = m_room->titleGroupId();
    const uint32_t zoneId = m_room->titleZoneId();
    // A group whose id equals the zone id is the zone's top group.
    if (groupId == zoneId || groupName() == groupname)
        return;
    ZelAudioClientApp *engine = clientApp();
    if (!engine)
        return;
    // The name is cut whole characters at a time: a surrogate pair is kept or dropped together.
    std::array<char16_t, kNameUnits + 1> buffer {};
    // The buffer has one unit more than the longest name, leaving room for the terminator.
    ByteWriter(buffer.data(), int(sizeof buffer)).text16Field(0, groupname, kNameUnits + 1);
    // Counted from the same cut as the buffer: if units 1023 and 1024 of a name form a surrogate
    // pair, the length is 1022.
    const int length = ByteWriter::cutUnits(groupname, kNameUnits).size();
    engine->setGroupProperty(
        zoneId, groupId, m_room->titleMyUserId(), GroupModifyNotice::kPropertyName, buffer.data(), length);
}

QString gameVideoHeadLogic::base64encode_string(QString groupname)
{
    return AudioApplication::base64Encode(groupname);
}

QString gameVideoHeadLogic::base64decode_string(QString groupname)
{
    return AudioApplication::base64Decode(groupname);
}

// The timer keeps running while the room is hidden or in another mode. Those ticks do nothing, so
// refreshing resumes by itself once the room is back.
void gameVideoHeadLogic::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId || !m_room)
        return;
    if (m_room->titleAppMode() == kLiveAppMode && m_room->titleRoomShown())
        refresh_network_delay();
}
