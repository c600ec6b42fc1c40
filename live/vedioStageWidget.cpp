#include "live/vedioStageWidget.h"

// The stage page scrolls its own list with the client's thin scroll bars; the view keeps the base's setting and
// shows none of its own.
vedioStageWidget::vedioStageWidget(QWidget *parent)
    : roomStageWidget(parent)
{ }

void vedioStageWidget::enterGroup()
{
    markEntered();
}

void vedioStageWidget::logoutStage()
{ }
