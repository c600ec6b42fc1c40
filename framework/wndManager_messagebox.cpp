#include "framework/wndManager.h"

#include "framework/tipsWidget.h"

#include <QPointer>

int wndManager::showMessageBox(QWidget *parent, const QString &text, const QString &caption, int tipsType, int btnType,
    bool neverShow, int width, int height, const QString &btnOkName, const QString &btnCancelName, int second)
{
    if (!parent)
        parent = mainWidget();
    QPointer<tipsWidget> box = new tipsWidget(
        text.trimmed(), caption, tipsType, btnType, width, height, parent, neverShow, btnOkName, btnCancelName, second);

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
    return showMessageBox(mainWidget(), text, caption, tipsType, btnType, neverShow, width,
        height, btnOkName, btnCancelName, 0);
}
