#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>

#include <memory>

class QWidget;
class gameplayProxyPrivate;

// The client's side of the live-video host program HalviLive: it starts a host process for the room's video
// pane, owns the channel the hosts connect to, queues what they send and handles one queued message per event,
// fits the host's Flash window into the pane, feeds it the login data, forwards play-state codes once the video
// is connected, watches the hosts' heartbeats and restarts a host after a failure, up to a limit. GUI thread
// only.
class gameplayProxy : public QObject
{
    Q_OBJECT

public:
    // Heartbeat watchdog period; a host is killed at the second tick without a heartbeat.
    static constexpr int kWatchdogMs = 30000;
    // A new host starts this long after a counted failure.
    static constexpr int kRestartDelayMs = 3000;
    // Failures in a row that are restarted; the next one gives up.
    static constexpr uint kMaxRestarts = 6;
    // The environment variable a host program finds the channel's name in.
    static constexpr const char *kChannelVariable = "HALVI_LIVE_CHANNEL";

    explicit gameplayProxy(QObject *parent = nullptr);
    // Closes the channel, then kills and reaps every host process still running.
    ~gameplayProxy() override;

    // Opens the channel host programs connect to; from then on the proxy is set up and takes messages. True
    // when the channel listens (also when it already did).
    bool openChannel();
    bool isSetUp() const;
    // The name a host program is given to connect to; empty before the channel is open.
    QString channelName() const;

    // The widget the host program's window is shown in; its events are watched.
    void setProxyView(QWidget *view);
    // The room view, whose parent (the main window) has its events watched.
    void setRoomWidget(QWidget *view);
    QWidget *roomWidget() const;

    // The program a start runs: the application directory's "HalviLive" unless set (tests run a stand-in).
    void setHostProgram(const QString &path);
    QString hostProgram() const;

    // Queues a host message from the channel's peer (0: from no connection) and posts one EVENT_HOST_MESSAGE
    // for it; dropped while the proxy is not set up.
    void appendIpcMsg(uint type, const QByteArray &payload, quint64 peer = 0);
    // Sends a message to the host's message window; nothing is sent while no host answers to it.
    void send_ipcmsg(uint type, const QByteArray &payload);
    void sendShowMinimum();
    void sendShowState(bool shown);
    void sendVisibleState(bool visible);

    // Host messages waiting to be handled.
    int pendingIpcMsgCount() const;
    // The host's message window as the host last announced it in a message, 0 before.
    quint64 hostMessageWindowId() const;
    // The host's Flash window as the host last announced it, 0 before.
    quint64 flashWindowId() const;
    // Whether the host program that announced that window is still connected.
    bool isHostConnected() const;
    // Host processes listed as this proxy's current hosts ("processsize").
    int hostCount() const;
    // The process ids of the listed hosts.
    QList<qint64> hostProcessIds() const;
    // Whether IPM_VIDEO_CONNECTED arrived since the last close.
    bool isVideoConnected() const;
    // The watchdog's timer id, 0 while none runs, and the alive mark (255 after a heartbeat, 0 after a tick).
    int heartBeatTimerId() const { return m_heartBeatTimer; }
    int aliveMark() const { return m_alive; }
    // Whether a restart waits for its time.
    bool isRestartPending() const;

    // The newest flash id heard in a heartbeat and its message window, for the whole run. The host that sent it
    // is remembered by its connection, which no other process can have.
    static quint32 newestFlashId();
    static quint64 newestFlashWindow();
    // The start counter: the flash id the last started host was given.
    static quint32 startCounter();

    // Failures in a row counted toward the restart limit.
    uint errortimes = 0;
    // Set once the room has offered the network test after lost frames; the proxy never reads it.
    uint32_t m_frameLostNotice = 0;
    // Set while the room shows no host video: a failure then gives up at once.
    bool m_bNoRestart = true;

signals:
    uint get_zoneid();
    qulonglong get_groupid();
    void process_vimolive_start_fail(QString txt);

public slots:
    // Starts one host program for the current group.
    void creatProxyWnd();
    void on_error(QProcess::ProcessError error);
    void normalizedExit(QProcess::ProcessState state);
    // Tells the current host program to quit, and forgets the failures counted so far.
    void closeProxyWnd();
    void shownormal();
    void appendOpertCode(qulonglong uid, uint type, uint code);
    // (Re)starts the heartbeat watchdog.
    void startHeartBeat();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void customEvent(QEvent *event) override;

private:
    friend class gameplayProxyPrivate;

    void terminateGameShowAndRenewProcess();
    // Counts one failure and restarts a host after kRestartDelayMs, or gives up.
    void countFailure();
    void showMainWindow();
    // A host's heartbeat: its flash id and message window, from the channel's peer.
    void onHeartBeat(quint32 id, quint64 window, quint64 peer);

    std::unique_ptr<gameplayProxyPrivate> d;
    int m_heartBeatTimer = 0;
    int m_alive = 0;
};
