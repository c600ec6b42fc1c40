/*
 * Queues typed messages and later decodes and acts on them from the event loop, through the movie
 * logic or its own signals. appendIpcCall checks the limits and posts an event; customEvent takes
 * the oldest message and passes it to invokeMethod. Messages that need the movie logic are dropped
 * while its QPointer is null, so setFlashLogic has to be called before they are handled.
 */
#include "ipcHanderWnd.h"

#include "gameVideoFlashLogic.h"

#include "platform/HostMessageTypes.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>

ipcHanderWnd::ipcHanderWnd(QWidget *parent)
    : QWidget(parent)
{ }

void ipcHanderWnd::appendIpcCall(quint32 type, const QByteArray &payload)
{
    if (payload.size() > HostMessage::kMaxPayload) {
        dropped({ type, payload });
        return;
    }
    // The message being handled has already left the queue and does not count; with 256 waiting,
    // the next is refused.
    if (int(m_queue.size()) >= kMaxQueued) {
        qInfo().noquote() << QStringLiteral("ipcHanderWnd::appendIpcCall queue full, dropped type=%1 size=%2")
                                 .arg(type)
                                 .arg(payload.size());
        return;
    }
    m_queue.push_back({ type, payload });
    QCoreApplication::postEvent(this, new QEvent(QEvent::Type(kIpcCallEvent)));
}

void ipcHanderWnd::customEvent(QEvent *event)
{
    if (event->type() != QEvent::Type(kIpcCallEvent) || m_queue.empty())
        return;
    // Off the queue before it acts, so a nested event loop in a handler never handles it twice.
    const tagIpcCall call = std::move(m_queue.front());
    m_queue.pop_front();
    invokeMethod(call);
    // Each queued message already has its own event, so this one may be spare: with two waiting,
    // the first event posts a third, the second empties the queue, and the third returns at the
    // check above.
    if (!m_queue.empty())
        QCoreApplication::postEvent(this, new QEvent(QEvent::Type(kIpcCallEvent)));
}

void ipcHanderWnd::invokeMethod(const tagIpcCall &call)
{
    qInfo().noquote() << "ipcHanderWnd::invokeMethod type=" + QString::number(call.type);
    switch (call.type) {
    // Accepted without any action; listed so that they are not logged as unknown.
    case 1:
    case IPS_SHOW_MINIMUM:
    case IPS_VISIBLE_STATE:
    case IPS_SHOW_STATE:
    case 12:
        break;
    case IPS_EXIT_FULSCN: {
        QByteArray literal;
        if (!HostMessage::decodeLiteral(call.payload, &literal) || !m_logic)
            return dropped(call);
        m_logic->changeFullScreen(false);
        qInfo() << "msg_type=IPS_EXIT_FULSCN ";
        break;
    }
    case IPS_INIT:
        init(call);
        break;
    case IPS_CLIENTWIND_CHANGED: {
        qint64 windowId = 0;
        if (!HostMessage::decodeWindowId(call.payload, &windowId))
            return dropped(call);
        // Stored before the signal, so a slot that reads m_clientWindow sees the new id.
        m_clientWindow = quint64(windowId);
        emit clientWinIdChanged(m_clientWindow);
        qInfo().noquote() << "msg_type=IPS_CLIENTWIND_CHANGED clientwinid=" + QString::number(m_clientWindow);
        break;
    }
    case IPS_CLOSEFLASH_WINDOW: {
        QByteArray literal;
        if (!HostMessage::decodeLiteral(call.payload, &literal))
            return dropped(call);
        hide();
        // A missing movie logic does not drop the message, because the host still has to quit.
        if (m_logic)
            m_logic->stopConnect();
        qInfo() << "msg_type=IPS_CLOSEFLASH_WINDOW stop connect and quit";
        emit quitRequested();
        break;
    }
    case IPS_FLAHS_GIFT_INFO: {
        QString effect;
        if (!HostMessage::decodeText(call.payload, &effect) || !m_logic)
            return dropped(call);
        m_logic->showStartGiftSpef(effect);
        qInfo().noquote() << "msg_type=IPS_FLAHS_GIFT_INFO  Special Effect=" + effect;
        break;
    }
    // Unlike the exit message, this one must come with an empty payload.
    case IPS_ENTER_FULSCN:
        if (!call.payload.isEmpty() || !m_logic)
            return dropped(call);
        m_logic->changeFullScreen(true);
        qInfo() << "msg_type=IPS_ENTER_FULSCN ";
        break;
    case IPS_APP_STATE: {
        qint32 state = 0;
        if (!HostMessage::decodeInt32(call.payload, &state) || !m_logic)
            return dropped(call);
        // The application became active: back into the pane, without telling the client.
        if (state == Qt::ApplicationActive)
            m_logic->shownormal(0);
        break;
    }
    default:
        qInfo() << "msg_type=unknown message type";
        break;
    }
}

void ipcHanderWnd::init(const tagIpcCall &call)
{
    HostMessage::Init init;
    // A message that fails to decode leaves both records as they were.
    if (!HostMessage::decodeInit(call.payload, &init) || !m_logic)
        return dropped(call);
    // Only these fields are replaced; serverId, userId and the rest of m_groupInfo go to the movie
    // as they stood.
    m_config.gate1 = init.gate1.toLatin1();
    m_config.gate2 = init.gate2.toLatin1();
    m_config.cookieVersion = init.cookieVersion;
    m_config.cookie = init.cookie;
    m_groupInfo.userName = init.accountName;
    m_groupInfo.groupName = init.groupName;
    m_logic->setFlashVars(m_config, m_groupInfo);
    // The cookie itself never goes to the log.
    qInfo().noquote() << QStringLiteral(
        "msg_type=IPS_INIT:receive data: gate2address1=%1,gate2address2=%2,cookie_version=%3")
                             .arg(QString::fromLatin1(m_config.gate1), QString::fromLatin1(m_config.gate2))
                             .arg(m_config.cookieVersion);
}

// The payload can hold the cookie, so just type and size are logged. Also serves appendIpcCall,
// for oversized messages that never reach the queue.
void ipcHanderWnd::dropped(const tagIpcCall &call)
{
    qInfo().noquote() << QStringLiteral("ipcHanderWnd::invokeMethod dropped a message: type=%1 "
                                        "size=%2")
                             .arg(call.type)
                             .arg(call.payload.size());
}
