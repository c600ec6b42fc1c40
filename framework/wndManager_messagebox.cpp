#include "framework/wndManager.h"

#include "framework/tipsWidget.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QPointer>

#include <algorithm>

namespace {

// Over the middle of the window the box speaks for, as far as that window's screen allows. Left to itself Qt
// guesses a window frame where there is none and puts the box off the middle; a hidden window has no place to
// speak from, and the box goes where Qt puts it.
void placeOver(QWidget *box, const QWidget *parent)
{
    const QWidget *window = parent ? parent->window() : nullptr;
    if (!window || !window->isVisible())
        return;
    QRect place(QPoint(), box->size());
    place.moveCenter(window->frameGeometry().center());
    const QRect screen = QApplication::desktop()->availableGeometry(window);
    place.moveLeft(std::max(screen.left(), std::min(place.left(), screen.right() + 1 - place.width())));
    place.moveTop(std::max(screen.top(), std::min(place.top(), screen.bottom() + 1 - place.height())));
    box->move(place.topLeft());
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
