#pragma once

#include "plugins/widget/fullscreenWidget.h"
#include "plugins/widget/proxypluginWidget.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QSlider>
#include <QTimer>
#include <QVariant>

class QScreen;
class ZelVoWidget;

// The video widget's companion: it wires the widget to its host (the main window) and the host's room view
// by signature, builds the proxy, the floating play bar and the full-screen window, places them and hands
// frames to the proxy. Everything it builds is held by guarded pointers and goes with the video widget.
class ZelFloatManager : public QObject
{
    Q_OBJECT

public:
    explicit ZelFloatManager(ZelVoWidget *video);
    ~ZelFloatManager() override;

    void enable_playbar(bool on);
    void enable_proxy(bool on);
    bool isProxyMode() const { return m_proxyMode; }

    void set_parent(QObject *host);
    // Shows (true) or hides the proxy and the play bar.
    void show(bool visible);
    // The page's video rectangle in the "play_view" pane; empty when the page gives none.
    QRect get_player_rect();
    void move_proxy();
    void move_playbar();

    QObject *host() const { return m_host; }
    proxypluginWidget *proxy() const { return m_proxy; }
    QWidget *playbar() const { return m_playbar; }
    fullscreenWidget *fullscreen() const { return m_fullscreen; }
    // The widget that shows the video outside full screen: the proxy in proxy mode, else the video widget.
    QWidget *videoTarget() const;

signals:
    void set_vediohwnd(qulonglong hwnd);
    QVariant call_js(QString funcode);
    void set_volume(int volume);
    int get_volume();

public slots:
    void onclick_fullscreen();
    void exit_fullscreen();
    void set_palybar_visible(bool visible);
    void ImageDataArrive(quint8 *pBuffer, uint length, uint width, uint height);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class fullscreenWidget;
    void create_proxy();
    void create_playbar();
    void create_fullscreen();
    void collapse_playbar();
    // Places the play bar over the video, folded to 0 x 0 while the pointer is not on the video.
    void place_playbar();
    // Shows the play bar when it is not suppressed and the video it serves is on screen.
    void show_playbar_with_video();
    // Whether the full-screen window shows.
    bool isFullScreen() const;
    // Full screen has ended, by whatever way.
    void leftFullScreen();
    // Once the main window has stood still after a move, a resize or a change of state, the bar folded meanwhile
    // comes back over the video when the pointer is there.
    void placeSettledPlaybar();
    // The video's rectangle on the screen as far as its pane and the widgets holding it show it; empty without a
    // video.
    QRect shownVideo() const;
    // Watches the widgets between the proxy and the top-level window, whose moves move the video.
    void watchVideoHolders();
    void unwatchVideoHolders();
    bool isVideoHolder(const QObject *object) const;
    bool pointerOverProxy() const;
    // The screen the video is on, where full screen goes.
    QScreen *videoScreen() const;
    // Emits set_vediohwnd with the handle of the widget.
    void sendVideoWindow(QWidget *widget);

    ZelVoWidget *m_video = nullptr;
    QPointer<QWidget> m_playbar;
    QPointer<QObject> m_host;
    QPointer<fullscreenWidget> m_fullscreen;
    QPointer<proxypluginWidget> m_proxy;
    QPointer<QPushButton> m_fullscreenButton;
    QPointer<QSlider> m_volume;
    QPointer<QWidget> m_topWindow;
    QList<QPointer<QWidget>> m_videoHolders;
    QTimer m_settleTimer;
    bool m_playbarEnabled = false;
    bool m_proxyMode = false;
    bool m_playbarSuppressed = false;
    // The full-screen window had the keyboard when it was closed.
    bool m_keysInFullScreen = false;
};
