#pragma once

#include "live/roomStageWidget.h"

// The stage view the room's layout places ("stage_vedio"): hidden until a stage group is entered.
class vedioStageWidget : public roomStageWidget
{
    Q_OBJECT

public:
    explicit vedioStageWidget(QWidget *parent = nullptr);

    // A stage group was entered (its page is loading): guests' wait before chatting counts from here.
    void enterGroup();
    // The group or the room is left; the stage keeps no login to end.
    void logoutStage();
};
