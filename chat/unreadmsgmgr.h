#pragma once

#include "engine/include/UserRoomInfo.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <vector>

class QWidget;
class unreadmsg_widget;

// The single unread-message manager: it joins the two stores of unread messages (the room broadcasts and the
// private messages of senders without an open window) into one list of unread items, passes every change on to
// its listeners (tray flash, unread badges, the popup's page), shows the popup of unread items, opens, drops
// and lists items, and places the message windows it opens in a cascade. GUI thread only.
class unreadmsgmgr : public QObject
{
    Q_OBJECT

public:
    // A cascade starts again, centred, after this many windows.
    static constexpr int kCascadeLength = 10;
    // The manager's item types; the popup's page numbers them 2 and 1.
    enum ItemType { BroadcastItem = 0, PrivateItem = 1 };

    // One unread item: all pending broadcasts of one room, or all pending private messages of one sender.
    struct Item
    {
        uint64_t id = 0;
        int count = 0;
        QString name;
        QString lastMsg;
        // The time the list shows, and the time of the item's newest message, which places it.
        uint32_t time = 0;
        uint32_t newestTime = 0;
    };

    // A store of unread items, as the manager reads and drives it.
    class Store
    {
    public:
        virtual ~Store() = default;
        // The items in the store's own order.
        virtual std::vector<Item> unreadItems() const = 0;
        // The items still waiting.
        virtual int pendingCount() const = 0;
        // Shows every message of the item (not cascaded); the item stays.
        virtual void showItem(uint64_t id) = 0;
        // Drops the item; an id the store does not hold changes nothing.
        virtual void dropItem(uint64_t id) = 0;
        virtual void dropAll() = 0;
        // Shows every item (not cascaded); removes nothing.
        virtual void showAllItems() = 0;
        // Opens the first `count` items (cascaded) and drops them; answers how many were opened.
        virtual int openFirst(int count) = 0;
    };

    // The room broadcasts' store, which the room chat also fills and shows.
    class BroadcastStore : public Store
    {
    public:
        // Stores a broadcast of the sender under the zone, with the current time of the one clock.
        virtual void addMsg(uint32_t zoneId, const UserRoomInfo &sender, const QString &text) = 0;
        // Shows the most recent stored item and drops it.
        virtual void showLastMsg() = 0;
    };

    static unreadmsgmgr *instance();

    // The broadcast store registers itself here; null unregisters it.
    void setBroadcastStore(BroadcastStore *store) { m_broadcasts = store; }
    BroadcastStore *broadcastStore() const { return m_broadcasts; }
    // The private messages' store.
    Store *privateStore() const;

    // The window the popup is placed against and belongs to; null forgets it.
    void setmainwnd(QWidget *window) { m_mainWnd = window; }
    QWidget *mainwnd() const { return m_mainWnd; }
    unreadmsg_widget *popup() const;

    // Opens up to n pending items, private chats first, then broadcast entries, dropping what it opened.
    // True while items remain; false, after announcing unreadmsgshow(0), when none do.
    bool openmsgs(int n);

    // Places a newly opened message window: the first of every kCascadeLength in the middle of the main window's
    // screen, each following one a pixel to the right of and below the one before.
    void cascadewnd(QWidget *window);

    // Shows the popup at the main window's bottom-right corner, raised by the height, and announces it
    // (unreadmsgshow(1)); nothing without a main window.
    void showunreadmsg(int height);

    // Item operations of the popup; types are the manager's, other types do nothing.
    void showonemsg(int type, uint64_t id);
    // Drops the item; announces unreadmsgshow(0) when nothing is left.
    void deleteonemsg(int type, uint64_t id);
    void clearallmsg();
    void showallmsg();
    // 0: broadcast items, 1: private items, 2: both; -1 for any other type. Items, not messages.
    int unreadcount(int type) const;
    // The JSON list of unread items for the popup's page.
    QString unreadlist() const;

signals:
    // 2 something is unread, 1 the popup was shown, 0 nothing is left unread.
    void unreadmsgshow(int flag);

public slots:
    // A store changed. Its own flag is not passed on: the listeners hear 0 exactly when both stores are
    // empty, else 2, so a badge never lights over nothing nor goes dark over an entry.
    void broadcastmsgcome(int flag);

private:
    unreadmsgmgr();
    ~unreadmsgmgr() override;

    Store *store(int type) const;

    BroadcastStore *m_broadcasts = nullptr;
    QPointer<QWidget> m_mainWnd;
    QPointer<unreadmsg_widget> m_popup;
    int m_cascadeCount = 0;
    QPoint m_cascadePos;
};
