#include "framework/wndManager.h"

#include "framework/PopupPlace.h"
#include "framework/tipsWidget.h"
#include "platform/NativeWindows.h"
#include "zelui/ScreenLookup.h"

#include <QApplication>
#include <QPointer>
#include <QWindow>

namespace {

// Where the window stands on the screen. Under a window manager Qt's own record can be stale for good: the
// place the manager gave a new window is not always reported (Qt keeps 0,0), or its frame was measured while the
// manager was still building it (1 x 1). The display server knows where the window is.
QRect shownPlace(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    const QRect shown = handle ? NativeWindows::screenPlace(handle->winId()) : QRect();
    return shown.isEmpty() ? window->frameGeometry() : shown;
}

// Over the middle of the window the box speaks for, as far as that window's screen allows. Left to itself Qt
// guesses a window frame where there is none and puts the box off the middle; a hidden window has no place to
// speak from, and the box goes where Qt puts it.
void placeOver(QWidget *box, const QWidget *parent)
{
    const QWidget *window = parent ? parent->window() : nullptr;
    if (!window || !window->isVisible())
        return;
    const QRect shown = shownPlace(window);
    // The screen the window is on where it really stands.
    box->move(PopupPlace::overWindow(shown, box->size(), ScreenLookup::areaAt(shown.center())));
}

} // namespace

int wndManager::showMessageBox(QWidget *parent, const QString &text, const QString &caption, int tipsType, int btnType,
    bool neverShow, int width, int height, const QString &btnOkName, const QString &btnCancelName, int second)
{
    if (!parent)
        parent = mainWidget();
    QPointer<tipsWidget> box = new tipsWidget(
        text.trimmed(), caption, tipsType, btnType, width, height, parent, neverShow, btnOkName, btnCancelName, second);
    placeOver(box, parent);

    if (btnType == 0) {
        // A notice: nobody reads its answer, so it goes away once it is closed.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return box->result();
    }
    box->exec();
    // The nested event loop keeps handling notices and timers: the parent, and the box with it, may be gone.
    if (!box)
        return -1;
    const int answer = box->result();
    box->deleteLater();
    return answer;
}

int wndManager::showMainMessageBox(const QString &text, const QString &caption, int tipsType, int btnType,
    bool neverShow, int width, int height, const QString &btnOkName, const QString &btnCancelName)
{
    return showMessageBox(
        mainWidget(), text, caption, tipsType, btnType, neverShow, width, height, btnOkName, btnCancelName, 0);
}
