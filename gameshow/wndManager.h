#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class CGlobalHelper;
class HostMessageClient;
class VideoViewWidget;
class gameVideoFlashLogic;
class ipcHanderWnd;

// The host program's windows and its side of the channel to the client: it builds the Flash widget, the bridge
// and the message window, sends the host's messages, beats every 3 s and, embedded, ends the program when the
// client's window is gone.
class wndManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int kBeatIntervalMs = 3000;
    // The environment variable that names the client's channel.
    static constexpr const char *kChannelVariable = "HALVI_LIVE_CHANNEL";

    // Starts the beat timer, connects to the client's channel and builds the windows. The settings stay the
    // caller's and must outlive this object.
    explicit wndManager(CGlobalHelper &settings, QObject *parent = nullptr);
    ~wndManager() override;

    void initWindows();
    void attachClientWnd();
    // Deletes the Flash widget registered as "play.view".
    void deleteFlashWidget();

    void send_ipcmsg(quint32 type, const QByteArray &payload);
    void send_hwnd();
    void hwndChanged();
    void send_heartbeat();
    // One beat: embedded, ends the program when the client's window is gone; then the heartbeat.
    void tick();
    // The client's window is there: an id, a live channel and, on X11, a window of that id.
    bool isClientWindowAlive() const;

    // "msg.run" and "play.view".
    QObject *object(const QString &name) const { return m_objects.value(name); }
    ipcHanderWnd *messageWindow() const { return m_ipc; }
    VideoViewWidget *flashWidget() const;
    gameVideoFlashLogic *flashLogic() const { return m_logic; }
    HostMessageClient *channel() const { return m_channel; }

public slots:
    void clientWinIdChangedSlot(quint64 windowId);
    void connectToVideoChannelSuccess(bool success);
    void fullscreen(bool on);
    void netspeedtest();

signals:
    // The program should end: the client said so, its window is gone, or (window mode) the window was closed.
    void quitRequested();

protected:
    void timerEvent(QTimerEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sendWindowIds(quint32 type);

    CGlobalHelper &m_settings;
    HostMessageClient *m_channel = nullptr;
    QHash<QString, QPointer<QObject>> m_objects;
    QPointer<VideoViewWidget> m_flash;
    gameVideoFlashLogic *m_logic = nullptr;
    ipcHanderWnd *m_ipc = nullptr;
    int m_timerId = 0;
};
