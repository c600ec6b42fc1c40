#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QWidget;
class gameplayProxyPrivate;

// The client's side of the live-video host program: it owns the channel the host programs connect to, queues
// what they send and handles one queued message per event, and sends messages to the current host's message
// window. GUI thread only.
class gameplayProxy : public QObject
{
    Q_OBJECT

public:
    explicit gameplayProxy(QObject *parent = nullptr);
    ~gameplayProxy() override;

    // Opens the channel host programs connect to; from then on the proxy is set up and takes messages. True
    // when the channel listens (also when it already did).
    bool openChannel();
    bool isSetUp() const;
    // The name a host program is given to connect to; empty before the channel is open.
    QString channelName() const;

    // The widget the host program's window is shown in; its events are watched.
    void setProxyView(QWidget *view);
    // The room view, whose events and whose parent's events are watched.
    void setRoomWidget(QWidget *view);
    QWidget *roomWidget() const;

    // Queues a host message and posts one EVENT_HOST_MESSAGE for it; dropped while the proxy is not set up.
    void appendIpcMsg(uint type, const QByteArray &payload);
    // Sends a message to the host's message window; nothing is sent while no host answers to it.
    void send_ipcmsg(uint type, const QByteArray &payload);

    // Host messages waiting to be handled.
    int pendingIpcMsgCount() const;
    // The host's message window as the host last announced it in a message, 0 before.
    quint64 hostMessageWindowId() const;
    // Whether a host program answers to that window over the channel.
    bool isHostConnected() const;

    // Failures counted toward the restart limit.
    uint errortimes = 0;

signals:
    uint get_zoneid();
    qulonglong get_groupid();
    void process_vimolive_start_fail(QString txt);

public slots:
    // Tells the current host program to quit, and forgets the failures counted so far.
    void closeProxyWnd();
    void shownormal();
    void appendOpertCode(qulonglong uid, uint type, uint code);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void customEvent(QEvent *event) override;

private:
    std::unique_ptr<gameplayProxyPrivate> d;
};
