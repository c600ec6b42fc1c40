/*
 * Outside window mode, stops each close event it sees, marking it ignored so that the window stays
 * open.
 */
#include "eventFilterObj.h"

#include <QEvent>

eventFilterObj::eventFilterObj(bool windowMode, QObject *parent)
    : QObject(parent)
    , m_windowMode(windowMode)
{ }

bool eventFilterObj::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_windowMode && event->type() == QEvent::Close) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
