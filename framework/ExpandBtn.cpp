/*
 * Paints a clickable strip whose fill and picture follow the mouse and the expanded flag. The
 * mouse handlers store a hover state and ask for a repaint, and paintEvent() turns that state into
 * a colour through fillColour(). A click only emits a signal: the flag changes through
 * setExpanded() alone, so the owner decides what folding means.
 */
#include "framework/ExpandBtn.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <mutex>

// The pictures are compiled into the core library, which keeps them only when they are registered
// explicitly.
static void registerPictures()
{
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(expandbtn); });
}

ExpandBtn::ExpandBtn(QWidget *parent)
    : QWidget(parent)
{
    registerPictures();
}

void ExpandBtn::setExpanded(bool expanded)
{
    m_expanded = expanded ? 1 : 0;
    update();
}

QColor ExpandBtn::fillColour(int hoverState, bool expanded)
{
    switch (hoverState) {
    case Hover:
        return expanded ? QColor(92, 92, 92, 255) : QColor(255, 255, 255, 153);
    case Pressed:
        return expanded ? QColor(54, 51, 51, 255) : QColor(178, 178, 178, 102);
    case Faded:
        return expanded ? QColor(72, 69, 69, 51) : QColor(178, 178, 178, 51);
    default:
        // Serves Normal and any value outside the enum.
        return expanded ? QColor(72, 69, 69, 102) : QColor(255, 255, 255, 102);
    }
}

void ExpandBtn::enterEvent(QEvent *event)
{
    m_hoverState = Hover;
    update();
    QWidget::enterEvent(event);
}

void ExpandBtn::leaveEvent(QEvent *event)
{
    m_hoverState = Normal;
    update();
    QWidget::leaveEvent(event);
}

void ExpandBtn::mousePressEvent(QMouseEvent *event)
{
    m_pressed = 1;
    m_hoverState = Pressed;
    update();
    QWidget::mousePressEvent(event);
}

void ExpandBtn::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressed = 0;
    // The state becomes Normal even with the cursor still inside, so the hover fill returns only
    // at the next enter or press.
    m_hoverState = Normal;
    update();
    if (rect().contains(event->pos()))
        emit clicked();
}

void ExpandBtn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), fillColour(m_hoverState, m_expanded != 0));
    const QPixmap picture(
        m_expanded ? QStringLiteral(":/client/collpase_normal.png") : QStringLiteral(":/client/expandtip_normal.png"));
    // Set after the fill, so only the picture is dimmed, to about 78 %; the fill carries its own
    // alpha.
    if (m_hoverState == Normal)
        painter.setOpacity(200.0 / 255.0);
    painter.drawPixmap(QRect(QPoint(0, 0), size()), picture);
}
