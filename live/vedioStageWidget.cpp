#include "live/vedioStageWidget.h"

#include <QWebFrame>
#include <QWebPage>

vedioStageWidget::vedioStageWidget(QWidget *parent)
    : roomStageWidget(parent)
{
    page()->mainFrame()->setScrollBarPolicy(Qt::Vertical, Qt::ScrollBarAlwaysOn);
    page()->mainFrame()->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOn);
}

void vedioStageWidget::enterGroup()
{
    markEntered();
}

void vedioStageWidget::logoutStage()
{ }
