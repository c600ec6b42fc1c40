#include "zelui/MaskWidget.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOption>

MaskWidget::MaskWidget(QWidget *parent)
    : QWidget(parent)
{ }

void MaskWidget::setOuterWnd(QWidget *outer)
{
    m_outer = outer;
    if (m_floating) {
        watch(outerWnd());
        fitToOuter();
    }
}

QWidget *MaskWidget::outerWnd() const
{
    return m_outer ? m_outer.data() : parentWidget();
}

void MaskWidget::floatWnd(bool floating)
{
    m_floating = floating;
    watch(floating ? outerWnd() : nullptr);
    if (floating) {
        fitToOuter();
        raise();
    }
}

void MaskWidget::watch(QWidget *outer)
{
    for (QWidget *old : { m_watched.data(), m_watchedParent.data() }) {
        if (old)
            old->removeEventFilter(this);
    }
    m_watched = outer;
    m_watchedParent = outer ? parentWidget() : nullptr;
    for (QWidget *now : { m_watched.data(), m_watchedParent.data() }) {
        if (now)
            now->installEventFilter(this);
    }
}

void MaskWidget::fitToOuter()
{
    QWidget *outer = outerWnd();
    QWidget *parent = parentWidget();
    if (!outer || !parent)
        return;
    // The outer window's top-left corner in the coordinates of this panel's parent.
    const QPoint origin = (outer == parent) ? QPoint(0, 0) : parent->mapFromGlobal(outer->mapToGlobal(QPoint(0, 0)));
    // An outer window larger than the parent (the main window around the room view) is covered only where the
    // parent shows it, so no part of the panel lies out of sight.
    const QRect area = QRect(origin, outer->size()).intersected(parent->rect());
    if (area.isEmpty())
        return;
    setGeometry(area.x(), area.y(), width(), area.height());
}

bool MaskWidget::eventFilter(QObject *watched, QEvent *event)
{
    const bool watchedOne = watched == m_watched || watched == m_watchedParent;
    if (m_floating && watchedOne && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        fitToOuter();
    return QWidget::eventFilter(watched, event);
}

void MaskWidget::paintEvent(QPaintEvent *)
{
    // Lets style sheets give the panel its background.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
