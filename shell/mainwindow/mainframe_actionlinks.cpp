// The action link handed over on the command line or by a second start, run once the hall is loaded.
#include "shell/mainwindow/mainframe.h"

#include "app/CLogManager.h"
#include "app/CPlatformConfig.h"
#include "framework/wndManager.h"
#include "shell/mainwindow/ActionUrl.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

// Zeroes the whole buffer, not just its first character, so no tail of an older link stays behind.
// Once it is zeroed, execWebProtocal reads an empty text and returns early.
void clearActionUrl()
{
    StartParam *param = CPlatformConfig::instance().GetStartParam();
    param->webProtocalPending = 0;
    std::fill(std::begin(param->webProtocal), std::end(param->webProtocal), char16_t(0));
}

} // namespace

int mainframe::execWebProtocal()
{
    // Until the hall is loaded the link stays in the start parameters untouched, so a later call
    // can still run it.
    if (!m_hallLoaded)
        return 0;
    const StartParam *param = CPlatformConfig::instance().GetStartParam();
    // fromUtf16 copies the characters. The text therefore survives clearActionUrl, which zeroes
    // the very buffer param points to.
    const QString text = QString::fromUtf16(param->webProtocal);
    if (text.isEmpty())
        return 0;
    CLogManager::Log_Main_Append(0, u"webProtocal=%.1000s.\n", text.left(1000));
    // Run once: a repeated EVENT_PROCESS_PARAM without a new link must not enter the room or follow again.
    clearActionUrl();

    const ActionUrl url = ActionUrl::parse(text);
    switch (url.action()) {
    case ActionUrl::Action::None:
        break;
    case ActionUrl::Action::EnterZone: {
        uint64_t zoneId = 0;
        uint64_t groupId = 0;
        // The zone's limit is 4294967295 because enter_zone takes it as a uint32_t and the cast
        // below must lose nothing. Zone 0 is refused, while group 0 is passed on.
        if (!url.number(QStringLiteral("zoneid"), std::numeric_limits<uint32_t>::max(), &zoneId) || zoneId == 0
            || !url.number(QStringLiteral("groupid"), std::numeric_limits<uint64_t>::max(), &groupId)) {
            CLogManager::Log_Main_Append(0, u"webProtocal refused: bad zone or group.");
            break;
        }
        m_hallView.enter_zone(uint32_t(zoneId), groupId, false);
        activateWnd(this);
        break;
    }
    case ActionUrl::Action::Subscribe:
    case ActionUrl::Action::Unsubscribe: {
        uint64_t userId = 0;
        if (!url.number(QStringLiteral("userid"), std::numeric_limits<uint64_t>::max(), &userId) || userId == 0) {
            CLogManager::Log_Main_Append(0, u"webProtocal refused: bad user.");
            break;
        }
        // Both actions share one path and differ only in the flag: true for Subscribe, false for
        // Unsubscribe.
        m_roomView.subscribe(userId, url.action() == ActionUrl::Action::Subscribe);
        break;
    }
    }
    return 0;
}
