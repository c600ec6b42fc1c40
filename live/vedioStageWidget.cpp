#include "live/vedioStageWidget.h"

vedioStageWidget::vedioStageWidget(QWidget *parent)
    : QWidget(parent)
{ }

void vedioStageWidget::recv_msg(uint type, const QString &content)
{
    Q_UNUSED(type)
    Q_UNUSED(content)
}
