#pragma once

#include "engine/include/UserRoomInfo.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <cstdint>

class QWidget;

// The single unread-message manager: it passes every change of the stores of unread messages on to its
// listeners (tray flash, unread badges) and places the message windows it is asked to open in a cascade.
// GUI thread only.
class unreadmsgmgr : public QObject
{
    Q_OBJECT

public:
    // A cascade starts again, centred, after this many windows.
    static constexpr int kCascadeLength = 10;

    // A store of unread items the manager can open: the broadcast store now, the private chats later.
    class Store
    {
    public:
        virtual ~Store() = default;
        // Opens the first `count` items and drops them; answers how many were opened.
        virtual int openFirst(int count) = 0;
        // The items still waiting.
        virtual int pendingCount() const = 0;
        // Stores a broadcast of the sender under the zone, with the current time of the one clock.
        virtual void addMsg(uint32_t zoneId, const UserRoomInfo &sender, const QString &text) = 0;
        // Shows the most recent stored item and drops it.
        virtual void showLastMsg() = 0;
    };

    static unreadmsgmgr *instance();

    // The broadcast store registers itself here; null unregisters it.
    void setBroadcastStore(Store *store) { m_broadcasts = store; }
    Store *broadcastStore() const { return m_broadcasts; }
    // The window the prompt is placed against.
    void setmainwnd(QWidget *window) { m_mainWnd = window; }
    QWidget *mainwnd() const { return m_mainWnd; }

    // Opens up to n pending items, private chats first, then broadcast entries, dropping what it opened.
    // True while items remain; false, after announcing unreadmsgshow(0), when none do.
    bool openmsgs(int n);

    // Places a newly opened message window: the first of every kCascadeLength at the centre of the whole
    // desktop, each following one a pixel to the right of and below the one before.
    void cascadewnd(QWidget *window);

signals:
    // 2 a store changed, 1 the prompt was shown, 0 nothing is left unread.
    void unreadmsgshow(int flag);

public slots:
    // A store of unread messages changed: 2 new or remaining messages, 0 the newest entry was shown and
    // removed.
    void broadcastmsgcome(int flag);

private:
    unreadmsgmgr();
    ~unreadmsgmgr() override;

    Store *m_broadcasts = nullptr;
    QWidget *m_mainWnd = nullptr;
    int m_cascadeCount = 0;
    QPoint m_cascadePos;
};
