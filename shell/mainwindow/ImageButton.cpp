/*
 * Swaps between three pictures by a state number that the mouse handlers set and paintEvent reads.
 * setImages leaves state 0, and from then on the base class no longer paints. Press and release
 * are not passed to QPushButton, so clicked() is emitted here.
 */
#include "shell/mainwindow/ImageButton.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

ImageButton::ImageButton(QWidget *parent)
    : QPushButton(parent)
{ }

void ImageButton::setImages(const QString &normal, const QString &hover, const QString &pressed)
{
    m_state = 1;
    m_normal = normal;
    m_hover = hover;
    m_pressed = pressed;
    setFixedSize(QPixmap(normal).size());
    update();
}

void ImageButton::setState(int state)
{
    // Without pictures the state must stay 0, or the first mouse entry would make paintEvent look
    // for an empty path.
    if (m_state == 0)
        return;
    m_state = state;
    update();
}

void ImageButton::enterEvent(QEvent *)
{
    setState(2);
}

void ImageButton::leaveEvent(QEvent *)
{
    setState(1);
}

void ImageButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        setState(3);
}

void ImageButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setState(2);
    if (rect().contains(event->pos()))
        emit clicked();
}

void ImageButton::paintEvent(QPaintEvent *event)
{
    if (m_state == 0) {
        QPushButton::paintEvent(event);
        return;
    }
    const QString &path = m_state == 2 ? m_hover : (m_state == 3 ? m_pressed : m_normal);
    const QPixmap picture(path);
    if (picture.isNull())
        return;
    // The mask follows the current picture, so its transparent pixels take no mouse events either.
    setMask(picture.mask());
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture);
}

void ImageButton::resizeEvent(QResizeEvent *event)
{
    if (m_state == 0)
        QPushButton::resizeEvent(event);
}
