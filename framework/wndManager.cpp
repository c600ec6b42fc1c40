/*
 * Keeps the program's windows in a map from name to guarded pointer and routes messages, camera
 * frames and password results to them. A window deleted elsewhere leaves a null entry, which
 * getWnd() reports just like an unknown name. Removal takes entries out of the map before it
 * destroys their windows, because destructors and handlers may call back into the registry. The
 * free functions at the top bring a window to the front and do not use the registry.
 */
#include "framework/wndManager.h"

#include "framework/IInputpassWnd.h"
#include "framework/IMainWnd.h"
#include "zelui/ZelResourceManager.h"
#include "zelui/ZelTheme.h"

#include <QApplication>
#include <QVector>

#include <string>
#include <utility>

namespace {

void restoreIfMinimised(QWidget *window)
{
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
}

} // namespace

// Works on the top-level window that holds the widget. A hidden window stays hidden and gives
// false, unlike forceForegroundWnd(), which shows it first.
bool activateWnd(QWidget *window)
{
    if (!window)
        return false;
    window = window->window();
    if (!window->isVisible())
        return false;
    restoreIfMinimised(window);
    window->raise();
    window->activateWindow();
    return true;
}

// Returns true on each path, also for a null window, so the result does not tell whether a window
// came forward.
bool forceForegroundWnd(QWidget *window)
{
    if (!window)
        return true;
    window = window->window();
    if (!window->isVisible())
        window->show();
    restoreIfMinimised(window);
    window->raise();
    window->activateWindow();
    return true;
}

wndManager::wndManager(QWidget *parent)
    : QWidget(parent)
    , m_skinName(QStringLiteral("green"))
{
    // An explicitly hidden child widget is not shown along with its parent, so the manager itself
    // stays off the screen.
    hide();
    // A filter on the application object sees events before their target objects do, so whatever
    // it does runs very often.
    if (qApp)
        qApp->installEventFilter(this);
}

wndManager::~wndManager()
{
    // Runs while the map still exists, so window destructors that reach the registry find it
    // usable.
    removeAllWnd();
}

QWidget *wndManager::getWnd(const QString &name) const
{
    const auto found = m_windows.constFind(name);
    return found == m_windows.constEnd() ? nullptr : found.value().data();
}

void wndManager::removeWnd(const QString &name, bool deleteWindow)
{
    const auto found = m_windows.find(name);
    if (found == m_windows.end())
        return;
    // Forget the name first: the window's destructor may reach the registry again.
    const QPointer<QWidget> window = found.value();
    m_windows.erase(found);
    if (deleteWindow && window)
        delete window.data();
}

// Lets a caller drop the name only while it still stands for the given window; one registered
// since under the same name stays.
void wndManager::removeWnd(const QString &name, bool deleteWindow, const QWidget *onlyIf)
{
    if (getWnd(name) == onlyIf)
        removeWnd(name, deleteWindow);
}

void wndManager::retireWnd(const QString &name)
{
    // take() gives a null pointer for an unknown name, so nothing happens then. deleteLater()
    // leaves the deletion to the event loop, which lets a window retire itself from one of its own
    // slots.
    const QPointer<QWidget> window = m_windows.take(name);
    if (window) {
        window->hide();
        window->deleteLater();
    }
}

void wndManager::removeAllWnd()
{
    QMap<QString, QPointer<QWidget>> windows;
    // After the swap the registry is already empty, so a destructor that looks up or removes a
    // name cannot disturb this loop.
    windows.swap(m_windows);
    for (const QPointer<QWidget> &window : qAsConst(windows)) {
        // Deleting one window may delete another, its child for instance; the guarded pointer is
        // null by then and the entry is skipped.
        if (window)
            delete window.data();
    }
}

void wndManager::registerWnd(const QString &name, QWidget *window)
{
    // An earlier window under the same name is only forgotten here, not deleted.
    m_windows.insert(name, QPointer<QWidget>(window));
}

void wndManager::applyShowing(SelfWnd *window, Showing showing)
{
    switch (showing) {
    case Showing::Hidden:
        window->hide();
        break;
    case Showing::Shown:
        window->show();
        break;
    case Showing::Modal:
        // Modality is set before show() because Qt does not apply a change of it to a window that
        // is already visible.
        window->setModal(true);
        window->show();
        break;
    case Showing::AsConstructed:
        break;
    }
}

void wndManager::giveOwner(SelfWnd *window) const
{
    QWidget *main = mainWidget();
    QWidget *login = getWnd(createLoginWnd.name());
    if (!window || window == main || window == login)
        return;
    // The main window comes first and the login window second; when neither is visible the window
    // keeps the owner it has.
    if (main && main->isVisible())
        window->setOwner(main);
    else if (login && login->isVisible())
        window->setOwner(login);
}

int wndManager::broadcastServerMsg(uint code, DataHead *data)
{
    // A handler may open, replace or remove windows (a message box runs a nested event loop), so the walk
    // goes over a copy and checks each entry again just before its window is called.
    QVector<std::pair<QString, QPointer<QWidget>>> snapshot;
    snapshot.reserve(m_windows.size());
    for (auto it = m_windows.cbegin(); it != m_windows.cend(); ++it)
        snapshot.append({ it.key(), it.value() });
    for (const auto &entry : qAsConst(snapshot)) {
        QWidget *window = entry.second.data();
        // Skips a window that was deleted, removed or replaced by an earlier handler. One
        // registered during the walk is not in the copy and does not get this message.
        if (!window || getWnd(entry.first) != window)
            continue;
        if (auto *self = qobject_cast<SelfWnd *>(window))
            self->onServerMsg(code, data);
    }
    return 0;
}

void wndManager::forwardImageData(uint unused1, uint unused2, const uchar *data, uint size, uint width, uint height)
{
    // The main window gets the frame whether visible or not; the cast gives null when there is no
    // such window.
    if (auto *main = qobject_cast<SelfWnd *>(mainWidget()))
        main->onImageData(unused1, unused2, data, size, width, height);
    // The account dialog's camera preview paints the same frames while it is open.
    if (auto *account = qobject_cast<SelfWnd *>(getWnd(QStringLiteral("userinfoWidget")));
        account && account->isVisible())
        account->onImageData(unused1, unused2, data, size, width, height);
}

QWidget *wndManager::mainWidget() const
{
    return getWnd(QLatin1String(kMainWndName));
}

IMainWnd *wndManager::mainWndInterface() const
{
    return dynamic_cast<IMainWnd *>(mainWidget());
}

int wndManager::handleProcessParam()
{
    IMainWnd *main = mainWndInterface();
    return main ? main->execWebProtocal() : 0;
}

void wndManager::applySkin(int value)
{
    if (value == 0)
        return;
    ZelTheme *theme = GetResourceManager()->theme();
    if (!theme)
        return;
    // The local string owns the buffer behind c_str() and must live until applySkin() returns.
    const std::u16string name = m_skinName.toStdU16String();
    theme->applySkin(name.c_str(), value);
}

void wndManager::notifyPasswordResult(int a, int b)
{
    QWidget *open = getWnd(createInputpassWnd.name());
    if (!open || !open->isVisible())
        return;
    if (auto *dialog = dynamic_cast<IInputpassWnd *>(open))
        dialog->on_pass_result(a, b);
}

void wndManager::showInputpassWnd(uint32_t zoneId, uint64_t groupId, int result)
{
    QWidget *open = getWnd(createInputpassWnd.name());
    // With the dialog already open, only the result is passed on and the two ids are ignored.
    // Otherwise the ids open a new dialog and the result is not used; if both are 0 nothing opens.
    if (open && open->isVisible()) {
        notifyPasswordResult(result, 0);
        return;
    }
    if (zoneId == 0 && groupId == 0)
        return;
    createInputpassWnd(zoneId, groupId);
}
