#include "shell/mainwindow/diffTipWidget.h"

#include "framework/TipCloser.h"

#include <QBitmap>
#include <QPainter>

diffTipWidget::diffTipWidget(QWidget *parent, const QString &path)
    : QWidget(parent)
{
    setWindowFlags(Qt::ToolTip);
    // No window manager hands the focus to or back from a tool tip's window: one that made itself the active
    // window would keep the program's keys after it hid.
    TipCloser::keepOutOfTheWay(this);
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

void diffTipWidget::setVisible(bool visible)
{
    QWidget::setVisible(visible && !m_pixmap.isNull());
}

void diffTipWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_pixmap);
}
