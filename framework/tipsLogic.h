#pragma once

#include "framework/basic_logic.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

// The page object of the message box, "tipswnd" on the page "roomAlert": it hands the page what to show and
// keeps the button the user pressed.
class tipsLogic : public basic_logic
{
    Q_OBJECT

public:
    explicit tipsLogic(QObject *parent = nullptr);

    void setSize(int width, int height);
    void setOwner(QWidget *owner);
    void setTips(int tipsType, int btnType, const QString &tipsStr, bool nevershowType, int second);
    // 0 sets the OK caption, 1 the cancel caption; any other index is ignored.
    void setButtonName(int index, const QString &name);
    int getResult() const { return result; }

public slots:
    // With button type 1 the answer becomes 1 (OK); otherwise it stays. Closes the box. A box whose OK does
    // more overrides it.
    virtual void btn_ok_click();
    // The answer becomes 2 (close or cancel). Closes the box.
    void btn_close_click();
    // What the page draws: "tipsType", "btnType", "tipsStr", "width", "height", "nevershowType",
    // "btnOkName", "btnCancelName" and "second".
    QVariant get_current_tipsinfo();

protected:
    QWidget *ownerWindow() const { return owner; }

private:
    QPointer<QWidget> owner;
    int second = 0;
    bool nevershowType = false;
    int tipsType = 0;
    int btnType = 0;
    int width = 0;
    int height = 0;
    int result = -1;
    QString tipsStr;
    QString btnOkName;
    QString btnCancelName;
};
