/*
 * Hides a tip through two event filters and a signal. The filter on the tip follows its Show and
 * Hide events and switches a second filter, on the whole application, on and off, so other
 * widgets' events pass through here only while the tip is up. That second filter looks for mouse
 * presses outside the tip, and the application state signal covers a switch to another program.
 */
#include "framework/TipCloser.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

TipCloser::TipCloser(QWidget *tip)
    : QObject(tip)
    , m_tip(tip)
{
    tip->installEventFilter(this);
    // A tip that is already visible has had its Show event, so the filter would not learn of it.
    if (tip->isVisible())
        watchApplication(true);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (m_tip && state != Qt::ApplicationActive)
            m_tip->hide();
    });
}

void TipCloser::keepOutOfTheWay(QWidget *tip)
{
    tip->setAttribute(Qt::WA_ShowWithoutActivating);
    new TipCloser(tip);
}

void TipCloser::watchApplication(bool on)
{
    // m_watching keeps installs and removals paired when Show or Hide repeats a state already
    // reached.
    if (on == m_watching || !qApp)
        return;
    m_watching = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool TipCloser::isInsideTip(QObject *object) const
{
    if (auto *widget = qobject_cast<QWidget *>(object))
        return widget == m_tip || m_tip->isAncestorOf(widget);
    // A press reaches the native window before the widget under it, so the tip's own window must
    // count as inside, or clicking the tip would hide it.
    if (auto *window = qobject_cast<QWindow *>(object))
        return window == m_tip->windowHandle();
    return false;
}

bool TipCloser::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_tip)
        return false;
    if (watched == m_tip) {
        if (event->type() == QEvent::Show)
            watchApplication(true);
        else if (event->type() == QEvent::Hide)
            watchApplication(false);
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
        if (!isInsideTip(watched))
            m_tip->hide();
        break;
    default:
        break;
    }
    // The press is only observed: it still reaches what was clicked.
    return false;
}
