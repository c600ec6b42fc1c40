#include "plugins/widget/ZelFloatManager.h"

#include "plugins/WebKitPluginInterface.h"
#include "plugins/widget/VideoBar.h"
#include "plugins/widget/ZelVoWidget.h"
#include "plugins/widget/fullscreenWidget.h"
#include "plugins/widget/proxypluginWidget.h"
#include "zelui/ScreenLookup.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QVariantMap>
#include <QWindowStateChangeEvent>

#include <algorithm>

namespace {

constexpr int kMinimumProxyWidth = 320;
constexpr int kMinimumProxyHeight = 240;
// A frame's side; anything larger is no frame of the engine's.
constexpr uint kMaxFrameSide = 8192;
// How long the main window stands still after its last move or resize before the bar is placed again: a window
// manager moves and sizes a window in steps, and the bar is not to flicker along.
constexpr int kSettleMs = 250;

} // namespace

ZelFloatManager::ZelFloatManager(ZelVoWidget *video)
    : m_video(video)
{
    m_settleTimer.setSingleShot(true);
    m_settleTimer.setInterval(kSettleMs);
    connect(&m_settleTimer, &QTimer::timeout, this, &ZelFloatManager::placeSettledPlaybar);
}

ZelFloatManager::~ZelFloatManager()
{
    // The proxy and the play bar belong to the host's pane and the full-screen window to nobody: they go with
    // the video widget, or a reloaded page would leave them behind. They stop being watched first: a widget's
    // base class hides it while it is destroyed, and that event would reach this filter with the widget no
    // longer what the guarded pointer names.
    if (m_playbar)
        m_playbar->removeEventFilter(this);
    if (m_proxy)
        m_proxy->removeEventFilter(this);
    if (m_fullscreen)
        m_fullscreen->removeEventFilter(this);
    unwatchVideoHolders();
    delete m_playbar.data();
    delete m_proxy.data();
    delete m_fullscreen.data();
}

void ZelFloatManager::enable_playbar(bool on)
{
    m_playbarEnabled = on;
    create_playbar();
}

void ZelFloatManager::enable_proxy(bool on)
{
    m_proxyMode = on;
    create_proxy();
}

QWidget *ZelFloatManager::videoTarget() const
{
    if (m_proxyMode)
        return m_proxy;
    return m_video;
}

void ZelFloatManager::sendVideoWindow(QWidget *widget)
{
    emit set_vediohwnd(WebKitPluginHandles::handleOf(widget));
}

void ZelFloatManager::set_parent(QObject *host)
{
    m_host = host;
    if (m_proxyMode)
        create_proxy();
    if (m_playbarEnabled)
        create_playbar();
    if (!host)
        return;
    host->installEventFilter(this);
    if (host->isWidgetType()) {
        m_topWindow = static_cast<QWidget *>(host)->window();
        if (m_topWindow != host)
            m_topWindow->installEventFilter(this);
    }
    watchVideoHolders();
    QObject *room = host->findChild<QObject *>(QStringLiteral("room.view"));
    WebKitPluginHelpers::bindBySignature(this, SIGNAL(set_vediohwnd(quint64)), host, SLOT(setplayer_qwidget(quint64)));
    WebKitPluginHelpers::bindBySignature(room, SIGNAL(exit_fullscreen_player()), this, SLOT(exit_fullscreen()));
    WebKitPluginHelpers::bindBySignature(this, SIGNAL(call_js(QString)), room, SLOT(envalue_js(QString)));
    WebKitPluginHelpers::bindBySignature(room, SIGNAL(show_palybar(bool)), this, SLOT(set_palybar_visible(bool)));
    WebKitPluginHelpers::bindBySignature(this, SIGNAL(get_volume()), room, SLOT(get_volume()));
    WebKitPluginHelpers::bindBySignature(room, SIGNAL(postimagedata(quint8 *, quint32, quint32, quint32)), this,
        SLOT(ImageDataArrive(quint8 *, quint32, quint32, quint32)), true, Qt::DirectConnection);
}

void ZelFloatManager::create_proxy()
{
    if (m_proxy || !m_host)
        return;
    QWidget *pane = m_host->findChild<QWidget *>(QStringLiteral("play_view"));
    m_proxy = new proxypluginWidget(pane);
    m_proxy->setObjectName(QStringLiteral("mproxyPlayer"));
    m_proxy->installEventFilter(this);
    m_proxy->setMinimumSize(kMinimumProxyWidth, kMinimumProxyHeight);
    m_proxy->hide();
}

void ZelFloatManager::create_playbar()
{
    if (m_playbar || !m_proxy)
        return;
    const VideoBar made
        = VideoBar::build(m_proxy->parentWidget(), QStringLiteral("全屏显示"), QStringLiteral("fullscreen"));
    m_playbar = made.bar;
    m_fullscreenButton = made.button;
    m_volume = made.volume;
    m_fullscreenButton->setGeometry(QRect(QPoint(120, 9), QPoint(137, 26)));
    m_playbar->installEventFilter(this);
    connect(made.button, &QPushButton::clicked, this, &ZelFloatManager::onclick_fullscreen);
}

void ZelFloatManager::show(bool visible)
{
    if (!visible) {
        if (m_playbar)
            m_playbar->hide();
        if (m_proxy)
            m_proxy->hide();
        return;
    }
    sendVideoWindow(videoTarget());
    if (m_proxy)
        move_proxy();
    place_playbar();
    if (m_proxy) {
        m_proxy->show();
        m_proxy->raise();
    }
    show_playbar_with_video();
    if (m_volume)
        m_volume->setValue(get_volume());
}

QRect ZelFloatManager::get_player_rect()
{
    const QVariant result = call_js(QStringLiteral("get_player_rect()"));
    if (!result.isValid())
        return QRect();
    const QVariantMap map = result.toMap();
    if (map.isEmpty())
        return QRect();
    return QRect(int(map.value(QStringLiteral("nleft")).toUInt()), int(map.value(QStringLiteral("ntop")).toUInt()),
        int(map.value(QStringLiteral("nwidth")).toUInt()), int(map.value(QStringLiteral("nheight")).toUInt()));
}

void ZelFloatManager::move_proxy()
{
    if (!m_proxy)
        return;
    m_proxy->setGeometry(get_player_rect());
    m_proxy->raise();
    // The bar is a window of its own: left where it was, it would lie over what now takes the video's old place.
    if (m_playbar && m_playbar->isVisible())
        place_playbar();
}

void ZelFloatManager::move_playbar()
{
    if (!m_playbar || !m_proxy)
        return;
    const QRect shown = shownVideo();
    const int left = shown.left();
    const int right = left + shown.width();
    const int bottom = shown.top() + shown.height();
    const int W = right - left;
    // A sliver of video too thin or too low to hold any of the bar gets none: a window of no width or height has
    // nothing to paint into, and its button's style would paint there all the same.
    const QRect bar = QRect(QPoint(left + 1, bottom - 41), QPoint(right - 1, bottom - 2)) & shown;
    if (bar.isEmpty()) {
        collapse_playbar();
        return;
    }
    m_playbar->setGeometry(bar);
    if (m_fullscreenButton)
        m_fullscreenButton->setGeometry(QRect(QPoint(W - 28, 9), QPoint(W - 11, 26)));
    if (m_volume)
        m_volume->setGeometry(QRect(QPoint(W - 110, 9), QPoint(W - 35, 26)));
    if (m_playbar->isVisible())
        m_playbar->raise();
}

void ZelFloatManager::collapse_playbar()
{
    if (m_playbar)
        m_playbar->resize(0, 0);
}

QRect ZelFloatManager::shownVideo() const
{
    if (!m_proxy)
        return QRect();
    // A video larger than its pane (it keeps a smallest size) reaches past it, over what lies beside the pane (the
    // room's chat box), and a pane may reach past the widgets holding it or the main window: only the part that
    // all of them show is the video's. The places are the widgets' own, taken through the window: a pane laid
    // out while hidden has its native window moved only once it shows, after its show event.
    QWidget *window = m_proxy->window();
    QRect shown(m_proxy->mapTo(window, QPoint(0, 0)), m_proxy->size());
    for (QWidget *holder = m_proxy->parentWidget(); holder && holder != window; holder = holder->parentWidget())
        shown &= QRect(holder->mapTo(window, QPoint(0, 0)), holder->size());
    return (shown & window->rect()).translated(window->mapToGlobal(QPoint(0, 0)));
}

void ZelFloatManager::watchVideoHolders()
{
    unwatchVideoHolders();
    if (!m_proxy)
        return;
    for (QWidget *holder = m_proxy->parentWidget(); holder && !holder->isWindow(); holder = holder->parentWidget()) {
        holder->installEventFilter(this);
        m_videoHolders.append(holder);
    }
}

bool ZelFloatManager::isVideoHolder(const QObject *object) const
{
    return std::any_of(m_videoHolders.begin(), m_videoHolders.end(),
        [object](const QPointer<QWidget> &holder) { return holder.data() == object; });
}

void ZelFloatManager::unwatchVideoHolders()
{
    for (const QPointer<QWidget> &holder : qAsConst(m_videoHolders)) {
        if (holder)
            holder->removeEventFilter(this);
    }
    m_videoHolders.clear();
}

bool ZelFloatManager::pointerOverProxy() const
{
    return shownVideo().contains(QCursor::pos());
}

void ZelFloatManager::place_playbar()
{
    // Folded at once, not placed first: a placed bar would show for a moment where the pointer is not.
    if (pointerOverProxy())
        move_playbar();
    else
        collapse_playbar();
}

void ZelFloatManager::show_playbar_with_video()
{
    // The bar is a window of its own, which Qt would show even while the pane or the main window holding the video
    // is hidden (the room's video page loads before anyone signs in): it shows only where the video is on screen.
    if (m_playbar && !m_playbarSuppressed && m_proxy && m_proxy->isVisible() && !isFullScreen())
        m_playbar->setVisible(true);
}

bool ZelFloatManager::isFullScreen() const
{
    return m_fullscreen && m_fullscreen->isVisible();
}

void ZelFloatManager::leftFullScreen()
{
    // The keyboard was the full-screen window's: it goes back to the main window, whose widget that had it before
    // takes it again. A window manager would hand it to some window once the full-screen one is gone; without one,
    // nothing would, and the keys typed next would be lost.
    if (m_keysInFullScreen && m_topWindow && m_topWindow->isVisible() && !m_topWindow->isMinimized())
        m_topWindow->activateWindow();
    m_keysInFullScreen = false;
    // The video is back in the pane, and the play bar with it: over the video where the pointer rests there.
    if (m_playbar && m_proxy && m_proxy->isVisible() && m_video->isVisible()) {
        place_playbar();
        show_playbar_with_video();
    }
}

void ZelFloatManager::placeSettledPlaybar()
{
    if (m_playbar && m_playbar->isVisible() && !m_playbarSuppressed && m_topWindow && !m_topWindow->isMinimized())
        place_playbar();
}

void ZelFloatManager::set_palybar_visible(bool visible)
{
    if (m_playbar) {
        if (!visible)
            m_playbar->hide();
        else if (m_proxy && m_video->isVisible() && m_proxy->isVisible() && !isFullScreen())
            m_playbar->setVisible(true);
    }
    m_playbarSuppressed = !visible;
}

void ZelFloatManager::create_fullscreen()
{
    if (m_fullscreen)
        return;
    m_fullscreen = new fullscreenWidget(this);
    m_fullscreen->installEventFilter(this);
}

void ZelFloatManager::onclick_fullscreen()
{
    create_fullscreen();
    // Full screen is the window manager's to grant, and a display may have none that does: the window covers
    // the video's screen itself.
    if (QScreen *screen = videoScreen())
        m_fullscreen->setGeometry(screen->geometry());
    // The play bar belongs to the video in the pane, which the full-screen window covers and which has a bar of its
    // own: left where it was, the bar would lie over the full-screen picture, its button without a use there.
    if (m_playbar)
        m_playbar->hide();
    m_fullscreen->showFullScreen();
    m_fullscreen->raise();
    sendVideoWindow(m_fullscreen);
}

void ZelFloatManager::exit_fullscreen()
{
    if (m_fullscreen && m_fullscreen->isVisible())
        m_fullscreen->on_exitfullscreen();
    collapse_playbar();
}

void ZelFloatManager::ImageDataArrive(quint8 *pBuffer, uint length, uint width, uint height)
{
    // The frame is read only when the buffer holds all of it: a short or unsized frame is dropped.
    const quint64 needed = quint64(width) * quint64(height) * 4;
    const bool usable = pBuffer && width >= 1 && height >= 1 && width <= kMaxFrameSide && height <= kMaxFrameSide
        && quint64(length) >= needed;
    // The engine's rows run bottom-up; the copy made by the flip is what outlives the call.
    const auto upright = [&] {
        return QImage(pBuffer, int(width), int(height), int(width) * 4, QImage::Format_RGB32).mirrored(false, true);
    };
    if (!m_proxy) {
        // Without a proxy the widget itself is the video window (a dialog's camera preview): it paints the frames.
        if (usable)
            m_video->set_frame(upright());
        return;
    }
    if (usable)
        m_proxy->set_image(upright());
    else
        m_proxy->repaintNow();
    // In full screen the video window is the full-screen one, which paints the proxy's frame.
    if (m_fullscreen && m_fullscreen->isVisible())
        m_fullscreen->repaint();
}

QScreen *ZelFloatManager::videoScreen() const
{
    return ScreenLookup::screenOf(videoTarget());
}

bool ZelFloatManager::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (m_fullscreen && watched == m_fullscreen) {
        // Every way out of full screen closes the window (its own keys and buttons, the room's request, the window
        // manager's close); by the time it is hidden it has let go of the keyboard.
        if (type == QEvent::Close)
            m_keysInFullScreen = m_fullscreen->isActiveWindow();
        else if (type == QEvent::Hide)
            leftFullScreen();
    } else if (m_proxy && watched == m_proxy) {
        if (type == QEvent::Enter) {
            if (m_playbar && !m_playbarSuppressed)
                move_playbar();
        } else if (type == QEvent::Leave) {
            if (m_playbar && !pointerOverProxy())
                collapse_playbar();
        } else if (type == QEvent::MouseButtonDblClick) {
            onclick_fullscreen();
        } else if (type == QEvent::Hide && m_playbar) {
            // The bar is a window of its own: it goes with the video, also when the page holding the video is
            // hidden (another group's video takes the room).
            m_playbar->hide();
        } else if (type == QEvent::Show && m_playbar) {
            // ...and comes back with it.
            place_playbar();
            show_playbar_with_video();
        }
    } else if (m_playbar && isVideoHolder(watched)) {
        // The room lays its panes out anew (another group's layout) without a move of the proxy or the main
        // window: the video moves under the bar, a window of its own placed on the screen, which goes with it.
        if (type == QEvent::ParentChange)
            watchVideoHolders();
        if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::ParentChange) && m_playbar->isVisible())
            place_playbar();
    } else if (m_playbar && watched == m_playbar) {
        if (type == QEvent::Leave && !pointerOverProxy())
            collapse_playbar();
    } else if (m_playbar && watched == m_topWindow) {
        if (type == QEvent::Hide)
            m_playbar->hide();
        else if (type == QEvent::Close)
            m_playbar->close();
        else if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowStateChange) {
            // The bar is a window of its own, left behind while the main window moves: it folds away, and comes
            // back once the window has settled with the pointer resting on the video, which sends no Enter.
            collapse_playbar();
            m_settleTimer.start();
        }
    }
    return QObject::eventFilter(watched, event);
}
