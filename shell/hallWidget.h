#pragma once

#include "engine/include/DataHead.h"

#include <QWidget>

// The hall half of the main window. The main window hands it every engine notice before the room sees it.
// This first shape answers the system pop-up notice; the hall page, its lists and its time-outs come next.
class hallWidget : public QWidget
{
    Q_OBJECT

public:
    explicit hallWidget(QWidget *parent = nullptr);

    void onServerMsg(uint code, DataHead *data);

private:
    void onmsg_sys_pop(DataHead *data);
};
