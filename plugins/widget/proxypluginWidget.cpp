/*
 * Keeps the latest frame and paints it centred, in its own proportions, with black bands filling
 * the rest. A new frame goes from set_image through a synchronous repaint to paint_fitted, which
 * is static so that other widgets can draw a frame the same way.
 */
#include "plugins/widget/proxypluginWidget.h"

#include <QPainter>
#include <QVariant>

proxypluginWidget::proxypluginWidget(QWidget *parent)
    : QWidget(parent)
{
    // Every frame covers the area it paints; nothing is erased between frames.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setProperty("framesPainted", QVariant(qulonglong(0)));
}

proxypluginWidget::~proxypluginWidget() = default;

void proxypluginWidget::set_image(const QImage &frame)
{
    m_frame = frame;
    repaintNow();
}

void proxypluginWidget::repaintNow()
{
    // Unlike update(), repaint() does not queue and merge requests, so a visible widget paints
    // before set_image returns.
    repaint();
}

QRect proxypluginWidget::fit_rect(const QSize &widget, const QSize &frame)
{
    const qint64 w = widget.width();
    const qint64 h = widget.height();
    const qint64 W = frame.width();
    const qint64 H = frame.height();
    if (W <= 0 || H <= 0)
        return QRect();
    // Compares the proportions by cross-multiplying, in 64 bits so that the products cannot
    // overflow. A 640x480 frame in an 800x400 widget gives 256000 < 384000: the picture would be
    // 533 wide, 133 is lost on each side, and the result is 534x400 at x = 133.
    if (W * h < H * w) {
        const qint64 lost = (w - (W * h) / H) / 2;
        return QRect(int(lost), 0, int(w - 2 * lost), int(h));
    }
    const qint64 lost = (h - (H * w) / W) / 2;
    return QRect(0, int(lost), int(w), int(h - 2 * lost));
}

void proxypluginWidget::paint_fitted(QPainter &painter, const QRect &area, const QImage &frame)
{
    if (frame.isNull())
        return;
    const QRect target = fit_rect(area.size(), frame.size()).translated(area.topLeft());
    // The bands beside the picture are black rather than what the screen held before.
    const QRegion bands = QRegion(area).subtracted(QRegion(target));
    for (const QRect &band : bands)
        painter.fillRect(band, Qt::black);
    painter.drawImage(target, frame);
}

void proxypluginWidget::customEvent(QEvent *)
{ }

void proxypluginWidget::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
}

void proxypluginWidget::paintEvent(QPaintEvent *)
{
    if (m_frame.isNull())
        return;
    QPainter painter(this);
    paint_fitted(painter, rect(), m_frame);
    setProperty("framesPainted", QVariant(++m_painted));
}
