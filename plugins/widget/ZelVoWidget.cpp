#include "plugins/widget/ZelVoWidget.h"

#include "plugins/WebKitPluginInterface.h"
#include "plugins/widget/proxypluginWidget.h"

#include <QPainter>

ZelVoWidget::ZelVoWidget()
    : m_manager(this)
{
    setObjectName(QStringLiteral("mplayer"));
    // The video is drawn over the whole area: no background is erased between frames.
    setAttribute(Qt::WA_OpaquePaintEvent);
    installEventFilter(&m_manager);
}

ZelVoWidget::~ZelVoWidget()
{
    removeEventFilter(&m_manager);
}

void ZelVoWidget::set_params(const QStringList &names, const QStringList &values)
{
    const int count = qMin(names.size(), values.size());
    for (int i = 0; i < count; ++i) {
        if (names.at(i) == QLatin1String("playbar"))
            m_manager.enable_playbar(true);
        else if (names.at(i) == QLatin1String("proxy"))
            m_manager.enable_proxy(true);
    }
}

QVariant ZelVoWidget::getHwnd()
{
    if (m_manager.isProxyMode()) {
        setGeometry(0, 0, 0, 0);
        proxypluginWidget *proxy = m_manager.proxy();
        return proxy ? QVariant(qulonglong(proxy->winId())) : QVariant();
    }
    return QVariant(qulonglong(winId()));
}

qulonglong ZelVoWidget::get_video_handle()
{
    QWidget *video = m_manager.isProxyMode() ? static_cast<QWidget *>(m_manager.proxy()) : this;
    return video ? WebKitPluginHandles::handleOf(video) : 0;
}

void ZelVoWidget::set_parent(qulonglong parent)
{
    if (parent == 0)
        return;
    // The page names the host by handle; an unknown or stale handle names nobody.
    QObject *host = WebKitPluginHandles::objectOf(parent);
    if (host)
        m_manager.set_parent(host);
}

void ZelVoWidget::resize_player(uint, uint)
{
    m_manager.move_proxy();
}

void ZelVoWidget::update()
{ }

void ZelVoWidget::set_visible(bool visible)
{
    setVisible(visible);
    m_manager.show(visible);
}

bool ZelVoWidget::event(QEvent *event)
{
    return QWidget::event(event);
}

void ZelVoWidget::set_frame(const QImage &frame)
{
    m_frame = frame;
    repaint();
}

void ZelVoWidget::paintEvent(QPaintEvent *)
{
    // In proxy mode the proxy paints the video and the page shows through here (its texts over the video area).
    if (m_manager.isProxyMode())
        return;
    QPainter painter(this);
    // As the video window, before the first frame it is black, not what the screen held before.
    if (m_frame.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    proxypluginWidget::paint_fitted(painter, rect(), m_frame);
    setProperty("framesPainted", QVariant(++m_painted));
}

void ZelVoWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
}

void ZelVoWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
}
