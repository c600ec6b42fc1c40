/*
 * Carries a message box's settings to its page and the user's answer back. The setters fill the
 * fields first, get_current_tipsinfo() hands them to the page as one map, and a click slot records
 * the answer and closes the owner window. getResult() then reads it.
 */
#include "framework/tipsLogic.h"

#include <QVariantMap>

tipsLogic::tipsLogic(QObject *parent)
    : basic_logic(parent)
{ }

void tipsLogic::setSize(int w, int h)
{
    width = w;
    height = h;
}

void tipsLogic::setOwner(QWidget *window)
{
    owner = window;
}

void tipsLogic::setTips(int type, int buttons, const QString &text, bool neverShow, int seconds)
{
    tipsType = type;
    btnType = buttons;
    tipsStr = text;
    nevershowType = neverShow;
    second = seconds;
}

void tipsLogic::setButtonName(int index, const QString &name)
{
    if (index == 0)
        btnOkName = name;
    else if (index == 1)
        btnCancelName = name;
}

void tipsLogic::btn_ok_click()
{
    if (btnType == 1)
        result = 1;
    // The answer is set before close(), so code that runs during closing already sees it. The
    // guarded pointer is null once the window is gone.
    if (owner)
        owner->close();
}

void tipsLogic::btn_close_click()
{
    result = 2;
    if (owner)
        owner->close();
}

QVariant tipsLogic::get_current_tipsinfo()
{
    // The page reads these values by key, so a renamed key must change in its script too.
    QVariantMap info;
    info.insert(QStringLiteral("tipsType"), tipsType);
    info.insert(QStringLiteral("btnType"), btnType);
    info.insert(QStringLiteral("tipsStr"), tipsStr);
    info.insert(QStringLiteral("width"), width);
    info.insert(QStringLiteral("height"), height);
    info.insert(QStringLiteral("nevershowType"), nevershowType);
    info.insert(QStringLiteral("btnOkName"), btnOkName);
    info.insert(QStringLiteral("btnCancelName"), btnCancelName);
    info.insert(QStringLiteral("second"), second);
    return info;
}
