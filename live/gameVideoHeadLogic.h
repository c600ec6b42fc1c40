#pragma once

#include "framework/basic_logic.h"

// The page object "videotitle" of the live-video title page.
class gameVideoHeadLogic : public basic_logic
{
    Q_OBJECT

public:
    explicit gameVideoHeadLogic(QObject *parent = nullptr);

    // The measured network delay starts over (a group was entered).
    void reset_network_delay();

public slots:
    void loadFinished(bool ok);
};
