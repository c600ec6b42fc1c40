/*
 * Delays a group entry by a short timer and then hands it to the main window. request() stores the
 * target and restarts the timer, so only the latest target is carried out.
 */
#include "framework/GroupEntryRequest.h"

#include "app/AudioApplication.h"
#include "framework/AppClock.h"
#include "framework/IMainWnd.h"
#include "framework/wndManager.h"

#include <QTimerEvent>

GroupEntryRequest::GroupEntryRequest(QObject *parent)
    : QObject(parent)
{ }

GroupEntryRequest::~GroupEntryRequest()
{
    cancel();
}

bool GroupEntryRequest::request(const QString &zid, const QString &groupid, uint type)
{
    const qulonglong zone = zid.toULongLong();
    // Tested before any member changes, so a refused request leaves a pending one running.
    if (zone > 0xFFFFFFFFull)
        return false;
    m_zone = zone;
    m_group = groupid.toULongLong();
    m_type = type;
    cancel();
    m_timerId = startTimer(AppClock::interval(kDelayMs), Qt::CoarseTimer);
    return true;
}

void GroupEntryRequest::cancel()
{
    if (m_timerId != 0)
        killTimer(m_timerId);
    m_timerId = 0;
}

void GroupEntryRequest::timerEvent(QTimerEvent *e)
{
    if (m_timerId == 0 || e->timerId() != m_timerId) {
        QObject::timerEvent(e);
        return;
    }
    // QObject timers repeat, so this one is stopped before the entry is made; otherwise it would
    // fire again.
    cancel();
    AudioApplication *app = AudioApplication::instance();
    if (!app)
        return;
    if (m_type == 1)
        app->enterGroupType = 2;
    if (IMainWnd *main = app->getWndManager()->mainWndInterface()) {
        main->entergroup(m_zone, m_group);
        emit carriedOut();
    }
}
