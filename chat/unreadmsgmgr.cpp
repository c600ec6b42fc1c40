#include "chat/unreadmsgmgr.h"

#include "chat/privatechatmgr.h"
#include "chat/unreadmsg_widget.h"
#include "zelui/ScreenLookup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QWidget>

namespace {

// A JSON string literal of the text.
QString jsonText(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// The text without its markup: the popup shows the last message as a plain line.
QString withoutMarkup(const QString &text)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString plain = text;
    plain.remove(tag);
    return plain;
}

// One object of the list, its keys in the page's order.
QString itemJson(int pageType, const unreadmsgmgr::Item &item)
{
    return QStringLiteral("{\"type\":\"%1\",\"num\":\"%2\",\"id\":%3,\"name\":%4,\"lastmsg\":%5,\"time\":\"%6\"}")
        .arg(pageType)
        .arg(item.count)
        .arg(item.id)
        .arg(jsonText(item.name), jsonText(withoutMarkup(item.lastMsg)))
        .arg(item.time);
}

} // namespace

unreadmsgmgr *unreadmsgmgr::instance()
{
    static unreadmsgmgr manager;
    return &manager;
}

// The private store is made here, before the manager is complete, so it outlives the manager at exit.
unreadmsgmgr::unreadmsgmgr()
{
    connect(privatechatmgr::instance(), &privatechatmgr::privatechatmsghappen, this, &unreadmsgmgr::broadcastmsgcome);
}

unreadmsgmgr::~unreadmsgmgr() = default;

unreadmsg_widget *unreadmsgmgr::popup() const
{
    return m_popup;
}

unreadmsgmgr::Store *unreadmsgmgr::privateStore() const
{
    return privatechatmgr::instance();
}

unreadmsgmgr::Store *unreadmsgmgr::store(int type) const
{
    switch (type) {
    case BroadcastItem:
        return m_broadcasts;
    case PrivateItem:
        return privateStore();
    default:
        return nullptr;
    }
}

void unreadmsgmgr::cascadewnd(QWidget *window)
{
    if (!window)
        return;
    if (m_cascadeCount == kCascadeLength)
        m_cascadeCount = 0;
    if (m_cascadeCount == 0) {
        // Each cycle starts in the middle of the main window's screen, not of the whole desktop, which would stand
        // across two screens.
        m_cascadePos = ScreenLookup::centred(window->size(), ScreenLookup::areaOf(m_mainWnd));
    } else {
        m_cascadePos += QPoint(1, 1);
    }
    window->move(m_cascadePos);
    ++m_cascadeCount;
}

void unreadmsgmgr::broadcastmsgcome(int flag)
{
    Q_UNUSED(flag)
    if (m_mainWnd && m_popup)
        m_popup->callPage(QStringLiteral("MessageNumChange()"));
    emit unreadmsgshow(unreadcount(2) == 0 ? 0 : 2);
}

bool unreadmsgmgr::openmsgs(int n)
{
    const int opened = privateStore()->openFirst(n);
    if (opened < n && m_broadcasts)
        m_broadcasts->openFirst(n - opened);
    const int remaining = unreadcount(2);
    if (remaining == 0)
        emit unreadmsgshow(0);
    return remaining > 0;
}

void unreadmsgmgr::showunreadmsg(int height)
{
    if (!m_mainWnd)
        return;
    if (!m_popup)
        m_popup = new unreadmsg_widget(m_mainWnd);
    const QRect main = m_mainWnd->geometry();
    const int right = main.x() + main.width() - 1;
    const int bottom = main.y() + main.height() - 1;
    m_popup->show();
    m_popup->move(right - m_popup->width(), bottom - m_popup->height() - height);
    emit unreadmsgshow(1);
}

void unreadmsgmgr::showonemsg(int type, uint64_t id)
{
    if (Store *items = store(type))
        items->showItem(id);
}

void unreadmsgmgr::deleteonemsg(int type, uint64_t id)
{
    if (Store *items = store(type))
        items->dropItem(id);
    if (unreadcount(2) == 0)
        emit unreadmsgshow(0);
}

void unreadmsgmgr::clearallmsg()
{
    if (m_broadcasts)
        m_broadcasts->dropAll();
    privateStore()->dropAll();
    emit unreadmsgshow(0);
}

void unreadmsgmgr::showallmsg()
{
    if (m_broadcasts)
        m_broadcasts->showAllItems();
    privateStore()->showAllItems();
}

int unreadmsgmgr::unreadcount(int type) const
{
    const int broadcasts = m_broadcasts ? m_broadcasts->pendingCount() : 0;
    const int privates = privateStore()->pendingCount();
    switch (type) {
    case BroadcastItem:
        return broadcasts;
    case PrivateItem:
        return privates;
    case 2:
        return broadcasts + privates;
    default:
        return -1;
    }
}

QString unreadmsgmgr::unreadlist() const
{
    const std::vector<Item> broadcasts = m_broadcasts ? m_broadcasts->unreadItems() : std::vector<Item>();
    const std::vector<Item> privates = privateStore()->unreadItems();
    // Both walks go from the back: the newest broadcast and the private sender who has waited longest come
    // first, interleaved by their newest messages; on equal times the private item goes first.
    QStringList objects;
    int b = int(broadcasts.size()) - 1;
    int p = int(privates.size()) - 1;
    while (b >= 0 && p >= 0) {
        if (broadcasts[size_t(b)].newestTime > privates[size_t(p)].newestTime)
            objects.append(itemJson(2, broadcasts[size_t(b--)]));
        else
            objects.append(itemJson(1, privates[size_t(p--)]));
    }
    for (; b >= 0; --b)
        objects.append(itemJson(2, broadcasts[size_t(b)]));
    for (; p >= 0; --p)
        objects.append(itemJson(1, privates[size_t(p)]));
    return QLatin1Char('[') + objects.join(QLatin1Char(',')) + QLatin1Char(']');
}
