#include "shell/mainwindow/diffTipWidget.h"

#include <QBitmap>
#include <QEvent>
#include <QPainter>

diffTipWidget::diffTipWidget(QWidget *parent, const QString &path)
    : QWidget(parent)
{
    setWindowFlags(Qt::ToolTip);
    installEventFilter(this);
    if (!path.isEmpty())
        loadPixmap(path);
}

void diffTipWidget::setPixmap(const QPixmap &pixmap)
{
    m_pixmap = pixmap;
    if (pixmap.isNull())
        return;
    resize(pixmap.size());
    setMask(pixmap.mask());
}

void diffTipWidget::loadPixmap(const QString &path)
{
    setPixmap(QPixmap(path));
}

bool diffTipWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::WindowDeactivate)
        hide();
    return QWidget::eventFilter(watched, event);
}

void diffTipWidget::setVisible(bool visible)
{
    QWidget::setVisible(visible && !m_pixmap.isNull());
}

void diffTipWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    activateWindow();
}

void diffTipWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_pixmap);
}
