#include "VideoViewWidget.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QPainter>
#include <QTimer>
#include <QWebView>

namespace {

constexpr int kSysKeyUp = 0x105;
constexpr int kF4 = 0x73;

} // namespace

VideoViewWidget::VideoViewWidget(bool windowMode, QWidget *parent, Qt::WindowFlags flags)
    : ShockwaveFlash(parent, flags)
    , m_windowMode(windowMode)
{
    setProperty("Quality2", QStringLiteral("high"));
    setProperty("AllowFullScreen", QStringLiteral("true"));
    setProperty("AllowScriptAccess", QStringLiteral("always"));
    setProperty("AllowFullScreenInteractive", QStringLiteral("true"));
    setProperty("EmbedMovie", true);
    setProperty("WMode", QStringLiteral("transparent"));
    setProperty("Menu", false);
    setAttribute(Qt::WA_TranslucentBackground);
}

VideoViewWidget::~VideoViewWidget() = default;

bool VideoViewWidget::translateKeyEvent(int message, int keycode) const
{
    // In full screen Alt+F4 would reach the movie; it is not the movie's to handle.
    return !(message == kSysKeyUp && keycode == kF4 && isFullScreen());
}

bool VideoViewWidget::event(QEvent *event)
{
    return ShockwaveFlash::event(event);
}

void VideoViewWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    requestMaskUpdate();
    if (!m_picture.isNull()) {
        QPainter painter(this);
        painter.drawImage(rect(), m_picture);
    }
}

bool VideoViewWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The movie covers this widget, which then gets no paint of its own: the movie's repaints move the mask.
    if (watched == movieView() && event->type() == QEvent::Paint)
        requestMaskUpdate();
    return ShockwaveFlash::eventFilter(watched, event);
}

void VideoViewWidget::requestMaskUpdate()
{
    // Never during a paint, and at most every kMaskIntervalMs; a repaint within the interval is taken up at its end.
    if (m_maskQueued)
        return;
    m_maskQueued = true;
    const qint64 wait = m_maskClock.isValid() ? qMax<qint64>(0, kMaskIntervalMs - m_maskClock.elapsed()) : 0;
    QTimer::singleShot(int(wait), this, [this] {
        m_maskQueued = false;
        updateMask();
    });
}

void VideoViewWidget::updateMask()
{
    m_maskClock.restart();
    // The picture comes from the movie's own rendering: grabbing this widget here would paint it again, and again.
    m_picture = renderMovie();
    if (m_picture.isNull())
        return;
    // Pure white is left out: those areas are neither drawn nor clickable.
    const QRegion region(QBitmap::fromImage(m_picture.createMaskFromColor(qRgb(255, 255, 255), Qt::MaskInColor)));
    if (region != m_maskRegion) {
        m_maskRegion = region;
        setMask(region);
    }
}

void VideoViewWidget::resizeEvent(QResizeEvent *event)
{
    ShockwaveFlash::resizeEvent(event);
}

void VideoViewWidget::closeEvent(QCloseEvent *event)
{
    if (m_windowMode && objectName() == QLatin1String("VideoViewWidget"))
        emit quitRequested();
    ShockwaveFlash::closeEvent(event);
}
