#include "chat/unreadmsgmgr.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

unreadmsgmgr *unreadmsgmgr::instance()
{
    static unreadmsgmgr manager;
    return &manager;
}

unreadmsgmgr::unreadmsgmgr() = default;

unreadmsgmgr::~unreadmsgmgr() = default;

void unreadmsgmgr::cascadewnd(QWidget *window)
{
    if (!window)
        return;
    if (m_cascadeCount == kCascadeLength)
        m_cascadeCount = 0;
    if (m_cascadeCount == 0) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const QRect desktop = screen ? screen->virtualGeometry() : QRect();
        m_cascadePos = QPoint((desktop.width() - window->width()) / 2, (desktop.height() - window->height()) / 2);
    } else {
        m_cascadePos += QPoint(1, 1);
    }
    window->move(m_cascadePos);
    ++m_cascadeCount;
}

void unreadmsgmgr::broadcastmsgcome(int flag)
{
    emit unreadmsgshow(flag);
}

bool unreadmsgmgr::openmsgs(int n)
{
    // No private chats are kept yet: every slot goes to the broadcast entries.
    const int opened = 0;
    if (opened < n && m_broadcasts)
        m_broadcasts->openFirst(n - opened);
    const int remaining = m_broadcasts ? m_broadcasts->pendingCount() : 0;
    if (remaining == 0)
        emit unreadmsgshow(0);
    return remaining > 0;
}

void unreadmsgmgr::showunreadmsg(int height)
{
    // The prompt window comes with the private chats; until then only its announcement is made.
    Q_UNUSED(height)
    emit unreadmsgshow(1);
}
