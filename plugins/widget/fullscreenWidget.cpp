/*
 * Shows the frame held by the owner's proxy in a top-level window and runs the bar at its bottom
 * edge. Mouse moves decide whether the bar is placed and shown or hidden. A double-click, Escape
 * and the bar's button all end in on_exitfullscreen, which gives the video target back to the
 * owner before the bar and the window close. Bar and button sit in QPointers, so they are tested
 * for null before use.
 */
#include "plugins/widget/fullscreenWidget.h"

#include "plugins/widget/VideoBar.h"
#include "plugins/widget/ZelFloatManager.h"
#include "plugins/widget/proxypluginWidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

namespace {

constexpr int kBarHeight = 40;
// One row more than the bar: in a window 1080 high the bar covers rows 1040 to 1079, and the
// pointer brings it up from row 1039.
constexpr int kHotRows = 41;

} // namespace

fullscreenWidget::fullscreenWidget(ZelFloatManager *owner)
    : QWidget(nullptr, Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint)
    , m_owner(owner)
{
    // The style sheet below selects by this name, which keeps the black background off child
    // widgets.
    setObjectName(QStringLiteral("m_fullscreenPlayer"));
    create_bottombar();
    // Without tracking, move events arrive only while a button is held, and hovering would not
    // bring up the bar.
    setAttribute(Qt::WA_MouseTracking);
    setMouseTracking(true);
    setStyleSheet(QStringLiteral("QWidget#m_fullscreenPlayer{background-color:#000000; }"));
}

fullscreenWidget::~fullscreenWidget() = default;

void fullscreenWidget::create_bottombar()
{
    const VideoBar made = VideoBar::build(this, QStringLiteral("退出全屏"), QStringLiteral("restore"));
    m_bottombar = made.bar;
    m_restoreButton = made.button;
    connect(made.button, &QPushButton::clicked, this, &fullscreenWidget::on_exitfullscreen);
}

void fullscreenWidget::move_bottombar()
{
    if (!m_bottombar)
        return;
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    const int left = topLeft.x();
    const int right = left + width();
    const int bottom = topLeft.y() + height();
    const int W = right - left;
    // A QRect built from two points includes both corners, hence the -1. The bar takes screen
    // coordinates; button and slider take the bar's own, so at W = 1920 the button spans x 1892 to
    // 1909.
    m_bottombar->setGeometry(QRect(QPoint(left, bottom - kBarHeight), QPoint(right - 1, bottom - 1)));
    if (m_restoreButton)
        m_restoreButton->setGeometry(QRect(QPoint(W - 28, 6), QPoint(W - 11, 23)));
    if (auto *slider = m_bottombar->findChild<QSlider *>(QStringLiteral("m_sldVoice")))
        slider->setGeometry(QRect(QPoint(W - 140, 6), QPoint(W - 41, 23)));
    if (!m_bottombar->isVisible()) {
        m_bottombar->show();
        m_bottombar->raise();
    }
}

void fullscreenWidget::on_exitfullscreen()
{
    if (m_owner)
        m_owner->sendVideoWindow(m_owner->videoTarget());
    if (m_bottombar)
        m_bottombar->close();
    close();
}

bool fullscreenWidget::event(QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick)
        on_exitfullscreen();
    return QWidget::event(event);
}

void fullscreenWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_bottombar) {
        if (event->pos().y() >= height() - kHotRows)
            move_bottombar();
        else
            m_bottombar->hide();
    }
    QWidget::mouseMoveEvent(event);
}

void fullscreenWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        on_exitfullscreen();
        return;
    }
    QWidget::keyPressEvent(event);
}

void fullscreenWidget::showEvent(QShowEvent *event)
{
    if (m_bottombar)
        m_bottombar->update();
    QWidget::showEvent(event);
}

void fullscreenWidget::paintEvent(QPaintEvent *event)
{
    const proxypluginWidget *proxy = m_owner ? m_owner->proxy() : nullptr;
    if (!proxy || proxy->frame().isNull()) {
        QWidget::paintEvent(event);
        return;
    }
    QPainter painter(this);
    proxypluginWidget::paint_fitted(painter, rect(), proxy->frame());
}
