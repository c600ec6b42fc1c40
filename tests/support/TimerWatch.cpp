/*
 * Counts the timer events of one object through an event filter and asks the event dispatcher
 * which of its timers are still registered.
 */
#include "TimerWatch.h"

#include <QAbstractEventDispatcher>
#include <QEvent>

namespace halvi::test {

TimerWatch::TimerWatch(QObject *target)
    : m_target(target)
{
    if (m_target)
        m_target->installEventFilter(this);
}

TimerWatch::~TimerWatch()
{
    // The QPointer is null when the target was destroyed first.
    if (m_target)
        m_target->removeEventFilter(this);
}

bool TimerWatch::running(int intervalMs) const
{
    // This is the calling thread's dispatcher, so ask from the thread the target lives in.
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (!m_target || !dispatcher)
        return false;
    for (const QAbstractEventDispatcher::TimerInfo &timer : dispatcher->registeredTimers(m_target)) {
        if (intervalMs < 0 || timer.interval == intervalMs)
            return true;
    }
    return false;
}

bool TimerWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target && event->type() == QEvent::Timer)
        ++m_fired;
    // The base filter returns false, so the target still gets its event.
    return QObject::eventFilter(watched, event);
}

} // namespace halvi::test
