#pragma once

#include "HostRecords.h"

#include <QPointer>
#include <QWidget>

#include <deque>

class gameVideoFlashLogic;

// The host's hidden message window: the client addresses its messages to this window's id. Each message is
// queued and handled later, one per posted event, in arrival order.
class ipcHanderWnd : public QWidget
{
    Q_OBJECT

public:
    // The event that hands one queued message to its handler.
    static constexpr int kIpcCallEvent = 5004;
    // More waiting messages than this means the client is broken; the surplus is dropped.
    static constexpr int kMaxQueued = 256;

    explicit ipcHanderWnd(QWidget *parent = nullptr);

    void setFlashLogic(gameVideoFlashLogic *logic) { m_logic = logic; }
    // Queues a message of the client and posts one event for it.
    void appendIpcCall(quint32 type, const QByteArray &payload);
    // Handles one message: only a known type whose payload decodes whole acts; anything else is dropped and logged.
    void invokeMethod(const tagIpcCall &call);
    int pendingIpcCallCount() const { return int(m_queue.size()); }

    tagConfig m_config;
    GroupInfo m_groupInfo;
    quint64 m_clientWindow = 0;

signals:
    void clientWinIdChanged(quint64 windowId);
    // The client told the host to end.
    void quitRequested();

protected:
    void customEvent(QEvent *event) override;

private:
    void dropped(const tagIpcCall &call);
    void init(const tagIpcCall &call);

    QPointer<gameVideoFlashLogic> m_logic;
    std::deque<tagIpcCall> m_queue;
};
