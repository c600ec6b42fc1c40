#include "framework/wndManager.h"

#include "platform/NativeWindows.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>

namespace {

// The client's windows the user may be in: no menus, tool tips or other pop-ups, which give the keyboard back
// themselves.
bool isUsersWindow(const QObject *object)
{
    if (!object->isWidgetType())
        return false;
    const auto *widget = static_cast<const QWidget *>(object);
    if (!widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen && type != Qt::Desktop;
}

bool canTakeTheKeys(const QWidget *window, const QWidget *closing)
{
    return window && window != closing && window->isVisible() && !window->isMinimized();
}

// The widget whose window the handle is; null for a handle that is no widget's.
QWidget *widgetOf(const QWindow *handle)
{
    if (!handle)
        return nullptr;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->windowHandle() == handle)
            return window;
    }
    return nullptr;
}

} // namespace

bool wndManager::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::WindowActivate && type != QEvent::Hide) || !isUsersWindow(watched))
        return QWidget::eventFilter(watched, event);
    auto *window = static_cast<QWidget *>(watched);
    if (type == QEvent::WindowActivate) {
        noteActivated(window);
    } else if (!event->spontaneous()) {
        // A window manager gives the keyboard to the window under one that goes. Without one the X server leaves it
        // on the root window, and what the user types next goes astray until he clicks a window. Qt may not know
        // yet that the window had it (a click on its close button asks for the keyboard and closes it at once), the
        // X server does.
        QWidget *next = windowUnder(window);
        if (next && !NativeWindows::managerRuns() && NativeWindows::keyboardLost())
            next->activateWindow();
    }
    return QWidget::eventFilter(watched, event);
}

void wndManager::noteActivated(QWidget *window)
{
    m_activated.removeAll(nullptr);
    m_activated.removeAll(QPointer<QWidget>(window));
    m_activated.prepend(window);
    // Enough to find one still shown behind a few that closed.
    constexpr int kRemembered = 8;
    while (m_activated.size() > kRemembered)
        m_activated.removeLast();
}

QWidget *wndManager::windowUnder(const QWidget *closing) const
{
    QWidget *modal = QApplication::activeModalWidget();
    if (canTakeTheKeys(modal, closing))
        return modal;
    const QWindow *handle = closing->windowHandle();
    QWidget *owner = widgetOf(handle ? handle->transientParent() : nullptr);
    if (canTakeTheKeys(owner, closing))
        return owner;
    for (const QPointer<QWidget> &before : m_activated) {
        if (canTakeTheKeys(before, closing))
            return before;
    }
    QWidget *main = mainWidget();
    return canTakeTheKeys(main, closing) ? main : nullptr;
}
