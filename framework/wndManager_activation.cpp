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
    if (type == QEvent::Expose && watched->isWindowType() && QGuiApplication::modalWindow()
        && QGuiApplication::applicationState() == Qt::ApplicationActive) {
        // Some window managers raise a blocked window the user clicks and leave the keyboard where it was: the part
        // of it that comes in sight is drawn all the same.
        keepTheModalInFrontOf(widgetOf(static_cast<QWindow *>(watched)));
        return QWidget::eventFilter(watched, event);
    }
    const bool watchedType = type == QEvent::WindowActivate || type == QEvent::Hide || type == QEvent::WindowBlocked
        || type == QEvent::WindowUnblocked;
    if (!watchedType || !isUsersWindow(watched))
        return QWidget::eventFilter(watched, event);
    auto *window = static_cast<QWidget *>(watched);
    m_blocked.removeAll(nullptr);
    if (type == QEvent::WindowBlocked) {
        if (!m_blocked.contains(window))
            m_blocked.append(window);
    } else if (type == QEvent::WindowUnblocked) {
        m_blocked.removeAll(window);
    } else if (type == QEvent::WindowActivate) {
        noteActivated(window);
        keepTheModalInFrontOf(window);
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

void wndManager::keepTheModalInFrontOf(QWidget *window)
{
    // A window manager raises the window the user clicks, also one that a modal window blocks, and some raise it
    // over the modal one, even over one that is transient for the same owner: the modal window is hidden, and the
    // window in sight answers nothing. So whenever the keyboard goes to the modal window or to one it blocks, or one
    // it blocks comes in sight, the modal window comes back to the front. It is only raised, never activated: some
    // window managers hand the keyboard straight back to the window it blocks.
    QWidget *modal = QApplication::activeModalWidget();
    if (window && modal && modal->isVisible() && (window == modal || m_blocked.contains(window)))
        modal->raise();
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
